/*
 * Edits one cost item as a modal list of labels and values, working on text copies until the user
 * confirms. fmStructSmtCostDlg copies the item's fields into Rows, FillTree shows them, and
 * vtKoefNewText puts typed text back into Rows. The OK button, F2 and a double click all lead to
 * vtKoefDblClick, which checks the number and closes with result 1. Only after that are Rows
 * written to the item, so a cancel leaves it as it was. Tree rows and Rows are matched by index
 * and must keep the same order.
 */
#include "UfmKoefSelect2.h"

#include "Translation.h"
#include "UCellEditDelegate.h"
#include "UClassStructSmtCost.h"
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Row labels by language.
const QString StruFieldNames[2][4] = {
    {QStringLiteral("Номер"), QStringLiteral("Русское наименование"), QStringLiteral("Украинское наименование"),
     QStringLiteral("Процент прибыли")},
    {QStringLiteral("Номер"), QStringLiteral("Російське найменування"), QStringLiteral("Українське найменування"),
     QStringLiteral("Відсоток прибутку")},
};

// Positions in Rows, in StruFieldNames and in the values array of fmStructSmtCostDlg, which must
// all agree. The profit row stands last so that a row count of 3 leaves it out.
enum { RowNumber = 0, RowNameRu = 1, RowNameUa = 2, RowProfit = 3 };

const QColor EvenRowColor(228, 237, 247);

// Modal results.
constexpr int ResultOK = 1;
// Closing the window by its frame gives QDialog's own 0 instead, so callers should test for
// ResultOK and not for this value.
constexpr int ResultCancel = 2;

} // namespace

TfmKoefSelect2::TfmKoefSelect2(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmKoefSelect2"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(9);
    setFont(f);

    vtKoef = new TEditTree(this);
    vtKoef->setObjectName(QStringLiteral("vtKoef"));
    vtKoef->setColumnCount(4);
    vtKoef->setRootIsDecorated(false);
    vtKoef->setWordWrap(true);
    vtKoef->setUniformRowHeights(false);
    // The tree opens no editor by itself: a double click confirms the dialog, and editing starts
    // from the key handler or the row-change handler below.
    vtKoef->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtKoef->setColumnHidden(vtKoef_Hidden, true);
    vtKoef->setColumnHidden(vtKoef_Note, true);
    QHeaderView *header = vtKoef->header();
    header->setStretchLastSection(false);
    header->resizeSection(vtKoef_Name, 200);
    header->resizeSection(vtKoef_Value, 70);
    header->resizeSection(vtKoef_Note, 70);
    header->setSectionResizeMode(vtKoef_Value, QHeaderView::Stretch);
    // Lets the dialog see the keys before the tree acts on them.
    vtKoef->installEventFilter(this);

    FDelegate = new TCellEditDelegate(
        this, [](const QModelIndex &index) { return index.column() == vtKoef_Value; },
        [this](const QModelIndex &index, const QString &text) {
            vtKoefNewText(vtKoef->itemFromIndex(index), index.column(), text);
        },
        false);
    vtKoef->setItemDelegate(FDelegate);
    QObject::connect(vtKoef, &QTreeWidget::itemDoubleClicked, this, [this] { vtKoefDblClick(); });
    // A newly chosen row opens for editing.
    QObject::connect(vtKoef, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                         // Nothing opens while FillTree selects the first row, nor when there was
                         // no row before, nor when the label column is current.
                         if (!FFilling && current && previous && vtKoef->currentColumn() == vtKoef_Value)
                             vtKoef->editItem(current, vtKoef_Value);
                     });

    panNavigate = new QWidget(this);
    panNavigate->setObjectName(QStringLiteral("panNavigate"));
    btnOK = new QPushButton(panNavigate);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(panNavigate);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton *b : {btnOK, btnExit}) {
        // Otherwise Return could press a button, while here it is meant to open the current cell.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { vtKoefDblClick(); });
    QObject::connect(btnExit, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    auto *buttons = new QHBoxLayout(panNavigate);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vtKoef);
    layout->addWidget(panNavigate);
    FormCreate();
}

TfmKoefSelect2::~TfmKoefSelect2() = default;

void TfmKoefSelect2::FormCreate()
{
    QStringList captions(4);
    captions[vtKoef_Name] = Tr(QStringLiteral("Наименование параметра"));
    captions[vtKoef_Value] = Tr(QStringLiteral("Значение"));
    captions[vtKoef_Note] = Tr(QStringLiteral("Примечание"));
    vtKoef->setHeaderLabels(captions);
    vtKoef->headerItem()->setTextAlignment(vtKoef_Note, Qt::AlignCenter);
    btnOK->setText(Tr(QStringLiteral("Применить (F2)")));
    btnExit->setText(Tr(QStringLiteral("Отмена (ESC)")));
    // A default title; fmStructSmtCostDlg replaces it with its own caption.
    setWindowTitle(Tr(QStringLiteral("Выбор коэффициента")));
}

void TfmKoefSelect2::FillTree()
{
    vtKoef->clear();
    // Bounded by both counts, so a RootCount larger than Rows does not read past the end.
    for (int i = 0; i < RootCount && i < static_cast<int>(Rows.size()); ++i) {
        const TKoefRec &rec = Rows[static_cast<size_t>(i)];
        auto *node = new QTreeWidgetItem(vtKoef);
        node->setText(vtKoef_Name, rec.Discript.trimmed());
        node->setText(vtKoef_Value, rec.ValueStr);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        const QBrush back = i % 2 == 0 ? QBrush(EvenRowColor) : QBrush(Qt::white);
        for (int column = 0; column < 4; ++column)
            node->setBackground(column, back);
    }
    // Selecting the first row fires currentItemChanged; the flag tells that handler to open no
    // editor.
    FFilling = true;
    if (QTreeWidgetItem *first = vtKoef->topLevelItem(0))
        vtKoef->setCurrentItem(first, vtKoef_Value);
    FFilling = false;
}

QString TfmKoefSelect2::RowValue(int row) const
{
    // A row out of range reads as empty text.
    return row >= 0 && row < static_cast<int>(Rows.size()) ? Rows[static_cast<size_t>(row)].ValueStr : QString();
}

void TfmKoefSelect2::vtKoefNewText(QTreeWidgetItem *node, int column, QString text)
{
    if (!node || column != vtKoef_Value)
        return;
    // Line breaks are dropped and not replaced by spaces: "12", a line break and "3" become "123".
    text.remove(QChar('\r'));
    text.remove(QChar('\n'));
    const int row = vtKoef->indexOfTopLevelItem(node);
    if (row < 0 || row >= static_cast<int>(Rows.size()))
        return;
    // Rows is what gets read back after the dialog closes; the cell below only shows the same
    // text.
    Rows[static_cast<size_t>(row)].ValueStr = text;
    node->setText(vtKoef_Value, text);
}

void TfmKoefSelect2::vtKoefDblClick()
{
    // Must come first: text still in an open editor has not reached Rows, so the check below and
    // the caller would see the old value.
    FDelegate->CommitOpenEditor();
    // CurrentIndx still holds the edited item's position here. A refusal returns before it is
    // overwritten, so the next attempt checks the same item.
    const TStructSmtCost *item = CollStructSmtCost ? CollStructSmtCost->Item(CurrentIndx) : nullptr;
    const QString number = RowValue(RowNumber);
    // An unchanged number is let through without asking the table.
    if (item && number != item->NumStr && !CollStructSmtCost->CanSetItemNumStr(*item, number)) {
        // Totals of a group that contains itself would never end.
        QVMessageBox(Tr(QStringLiteral("Статья затрат не может входить в группу, которую она возглавляет.")),
                     ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    QTreeWidgetItem *node = vtKoef->currentItem() ? vtKoef->currentItem() : vtKoef->topLevelItem(0);
    const int row = node ? vtKoef->indexOfTopLevelItem(node) : -1;
    if (row >= 0 && row < static_cast<int>(Rows.size())) {
        // From here on CurrentIndx means the chosen row and no longer the item's position in the
        // table.
        CurrentIndx = Rows[static_cast<size_t>(row)].Indx;
        CurrentValue = Rows[static_cast<size_t>(row)].Value;
    }
    done(ResultOK);
}

bool TfmKoefSelect2::vtKoefKeyDown(QKeyEvent *event)
{
    // While an editor is open, and for keys with modifiers, the key is left to its usual handling.
    if (vtKoef->IsEditing() || event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        vtKoef->EditCurrent();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        // The visible columns are the label and the value.
        const QModelIndex current = vtKoef->currentIndex();
        // Moves within the same row straight between label and value, passing over the hidden
        // columns.
        if (current.isValid()) {
            const int column = event->key() == Qt::Key_Right ? vtKoef_Value : vtKoef_Name;
            vtKoef->setCurrentIndex(current.sibling(current.row(), column));
        }
        return true;
    }
    default:
        return false;
    }
}

bool TfmKoefSelect2::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps a handled key from the tree, which would otherwise also act on it.
    if (watched == vtKoef && event->type() == QEvent::KeyPress && vtKoefKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfmKoefSelect2::keyPressEvent(QKeyEvent *event)
{
    // With an editor open F2 does not confirm and goes on to the base class.
    if (!vtKoef->IsEditing() && event->key() == Qt::Key_F2) {
        btnOK->click();
        return;
    }
    // Handled here in both cases, so QDialog never closes the window itself on Escape. With an
    // editor open the dialog stays.
    if (event->key() == Qt::Key_Escape) {
        if (!vtKoef->IsEditing())
            btnExit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmKoefSelect2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // All rows in view, and the window inside the screen's work area.
    const int rows = vtKoef->RowsHeight();
    // The window only grows. With rows of 160, a header of 24, buttons of 40, a frame of 1,
    // margins of 9 and spacing of 6, the height is 160 + 24 + 40 + 10 + 2 + 18 + 6 = 260.
    if (vtKoef->viewport()->height() < rows)
        resize(width(), rows + vtKoef->header()->height() + panNavigate->sizeHint().height() + 10 +
                            2 * vtKoef->frameWidth() + layout()->contentsMargins().top() +
                            layout()->contentsMargins().bottom() + layout()->spacing());
    // The opening size becomes the smallest one, so the user cannot shrink the rows out of view.
    setMinimumSize(size());
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        // Moves the window up to leave 10 pixels below it: with the area's bottom at 1039 and a
        // frame 500 high, y becomes 529. A frame too tall for that starts at the area's top.
        if (frame.bottom() + 10 > area.bottom())
            move(x(), std::max(area.top(), area.bottom() - 10 - frame.height()));
    }
}

int fmStructSmtCostDlg(QWidget *AOwner, const QString &Caption, TCollStructSmtCost *Coll, int Lang, int StruCurrent)
{
    TStructSmtCost *item = Coll ? Coll->Item(StruCurrent) : nullptr;
    if (!item)
        return ResultCancel;
    TfmKoefSelect2 form(AOwner);
    form.KoefType = kt2StructSmtCost;
    form.CurrentIndx = StruCurrent;
    form.CollStructSmtCost = Coll;
    // Any language but 1 falls back to 0, which keeps the index within the two label sets.
    form.Lang = Lang == 1 ? 1 : 0;
    form.setWindowTitle(Tr(Caption));
    form.RootCount = item->Guid == StructGuidProfit ? 4 : 3;
    // Proc is a fraction shown as a percentage: 0.15 appears as 15 and is divided by 100 on the
    // way back.
    const QString values[4] = {item->NumStr, item->Name[0], item->Name[1],
                               FormatFloat(QStringLiteral("0.##########"), item->Proc * 100)};
    for (int i = 0; i < form.RootCount; ++i) {
        TKoefRec rec;
        rec.Indx = i;
        rec.Discript = StruFieldNames[form.Lang][i];
        rec.ValueStr = values[i];
        form.Rows.push_back(rec);
    }
    // Needs RootCount and Rows complete, as it builds the tree from both.
    form.FillTree();
    const int result = form.exec();
    if (result != ResultOK)
        return result;
    // The item may have left the table while the dialog was open.
    if (Coll->IndexOf(item) < 0)
        return result;
    // The table makes the change, since a new number can move the item to another group. An
    // unchanged number skips that work.
    if (form.RowValue(RowNumber) != item->NumStr)
        Coll->SetItemNumStr(*item, form.RowValue(RowNumber));
    item->Name[0] = form.RowValue(RowNameRu);
    item->Name[1] = form.RowValue(RowNameUa);
    double percent = 0;
    // Only the four-row form has a percentage to read. Text that is not a number leaves Proc as it
    // was, while the number and names are still saved.
    if (form.RootCount > RowProfit && ConvertFloatStr3(form.RowValue(RowProfit), percent))
        item->Proc = percent / 100;
    return result;
}
