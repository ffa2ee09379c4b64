/*
 * Shows the stages of one set of design stages with their percentages and lets the user switch
 * stages on or off and type percentages, within a total of 100. Mode 0 is a dialog that edits a
 * private copy and hands it back on Apply; another mode embeds the form in its parent and edits
 * the caller's object directly. Loading fills the chooser and builds the rows. Every accepted
 * click or edit then changes the stage object first, recalculates, notifies the parent form and
 * redraws the rows from the objects, so the tree itself holds no values of its own.
 */
#include "UfmClassSmetaStadii.h"

#include "Translation.h"
#include "UCellEditDelegate.h"
#include "UConstStr.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int ItemRole = Qt::UserRole;

// Typed percentages carry a few decimals; their binary sum must not be
// refused for exceeding 100 by a rounding error.
constexpr double ProcentTolerance = 1e-9;

// Judges the set as it stands, so callers store the new state first and take it back on refusal. A
// total of exactly 100 passes.
bool ExceedsHundred(const TCollSmetaStadii &set) { return set.GetProcentSum() > 100 + ProcentTolerance; }

// Undoes the cast to quintptr made when the item was filled. T must be the type stored there: a
// set for the chooser, a stage for a tree row.
template <class T>
T *PointerOf(const QVariant &data)
{
    return reinterpret_cast<T *>(data.value<quintptr>());
}

} // namespace

TfmClassSmetaStadii::TfmClassSmetaStadii(QWidget *parent, int mode) : QDialog(parent), FMode(mode)
{
    setObjectName(QStringLiteral("fmClassSmetaStadii"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(9);
    setFont(f);

    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    lbNabor = new QLabel(pnTop);
    lbNabor->setObjectName(QStringLiteral("lbNabor"));
    cbNabor = new QComboBox(pnTop);
    cbNabor->setObjectName(QStringLiteral("cbNabor"));
    cbNabor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lbNabor->setBuddy(cbNabor);
    auto *top = new QHBoxLayout(pnTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lbNabor);
    top->addWidget(cbNabor, 1);
    // A change that comes before LoadStadii is ignored by the handler, as there is no data yet.
    connect(cbNabor, &QComboBox::currentIndexChanged, this, [this](int index) { cbNaborChange(index); });

    dxStadii = new TEditTree(this);
    dxStadii->setObjectName(QStringLiteral("dxStadii"));
    dxStadii->setColumnCount(dxStadiiColumnCount);
    dxStadii->setRootIsDecorated(false);
    dxStadii->setUniformRowHeights(true);
    dxStadii->setAllColumnsShowFocus(true);
    dxStadii->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    QHeaderView *header = dxStadii->header();
    header->setStretchLastSection(false);
    header->resizeSection(dxStadii_IsCalc, 28);
    header->resizeSection(dxStadii_Name, 280);
    header->resizeSection(dxStadii_ValSt, 110);
    header->resizeSection(dxStadii_Value, 90);
    header->resizeSection(dxStadii_Calc, 120);
    header->setSectionResizeMode(dxStadii_Name, QHeaderView::Stretch);
    // The first callback decides which cells open an editor: the percentage of a row that still
    // has its stage. The second takes the typed text.
    FDelegate = new TCellEditDelegate(
        this,
        [this](const QModelIndex &index) {
            return index.column() == dxStadii_Value && StageOf(dxStadii->itemFromIndex(index));
        },
        [this](const QModelIndex &index, const QString &text) { dxStadiiEdited(dxStadii->itemFromIndex(index), text); },
        true);
    dxStadii->setItemDelegate(FDelegate);
    // Clicks on the first column switch the stage here, since the rows are not checkable by the
    // user as far as Qt is concerned.
    connect(dxStadii, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int column) {
        if (column == dxStadii_IsCalc)
            ToggleStage(node);
    });

    // The footer: the total percentage under the percentage column.
    dxFooter = new QTreeWidget(this);
    dxFooter->setObjectName(QStringLiteral("dxFooter"));
    dxFooter->setColumnCount(dxStadiiColumnCount);
    dxFooter->setHeaderHidden(true);
    dxFooter->setRootIsDecorated(false);
    dxFooter->setSelectionMode(QAbstractItemView::NoSelection);
    dxFooter->setFocusPolicy(Qt::NoFocus);
    dxFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *footerRow = new QTreeWidgetItem(dxFooter);
    footerRow->setTextAlignment(dxStadii_Value, Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = dxFooter->font();
    bold.setBold(true);
    for (int c = 0; c < dxStadiiColumnCount; ++c)
        footerRow->setFont(c, bold);
    // The height is taken from the footer's single row, so the row and its bold font must be set
    // before this.
    dxFooter->setFixedHeight(dxFooter->sizeHintForRow(0) + 2 * dxFooter->frameWidth() + 2);
    // The footer is a separate tree, so its columns stay under those of the main tree only by
    // copying each width change.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { dxFooter->header()->resizeSection(column, size); });
    // The widths set before the connection was made raised no signal for the footer and are copied
    // once here.
    for (int c = 0; c < dxStadiiColumnCount; ++c)
        dxFooter->header()->resizeSection(c, header->sectionSize(c));

    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    btnApply = new QPushButton(pnButtons);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnExit = new QPushButton(pnButtons);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnExit);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // An edit still open commits first (its text arrives queued).
        FDelegate->CommitOpenEditor();
        // Queued behind the editor's text, so that the text is taken in first. A direct call would
        // copy the set back without the percentage just typed.
        QMetaObject::invokeMethod(this, [this] { btnApplyClick(); }, Qt::QueuedConnection);
    });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnTop);
    layout->addWidget(dxStadii, 1);
    layout->addWidget(dxFooter);
    layout->addWidget(pnButtons);

    if (FMode == 0) {
        setSizeGripEnabled(true);
        dxStadii->setColumnHidden(dxStadii_Calc, true);
        dxFooter->setColumnHidden(dxStadii_Calc, true);
        resize(620, 280);
    } else {
        // Turns the dialog into an ordinary child widget, so that it can sit inside the parent
        // instead of opening a window.
        setWindowFlags(Qt::Widget);
        layout->setContentsMargins(0, 0, 0, 0);
        pnTop->hide();
        pnButtons->hide();
        // A parent that already has a layout is left alone and has to place the form itself.
        if (parent && !parent->layout()) {
            auto *fill = new QVBoxLayout(parent);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(this);
        }
    }
    // Comes last because it sets texts on the header, the footer row and the buttons, which must
    // exist by then.
    FormCreate();
}

TfmClassSmetaStadii::~TfmClassSmetaStadii() = default;

void TfmClassSmetaStadii::FormCreate()
{
    setWindowTitle(Tr(QStringLiteral("Удельный вес стоимости проектных работ")));
    lbNabor->setText(Tr(QStringLiteral("Набор стадий проектирования")));
    dxStadii->setHeaderLabels({QString(), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Рекомендуемое значение")),
                               Tr(QStringLiteral("Процент,  %")), Tr(QStringLiteral("Стоимость, грн."))});
    dxStadii->headerItem()->setTextAlignment(dxStadii_Value, Qt::AlignRight | Qt::AlignVCenter);
    dxStadii->headerItem()->setTextAlignment(dxStadii_Calc, Qt::AlignRight | Qt::AlignVCenter);
    // The captions of the narrow columns fit, in either language.
    QHeaderView *header = dxStadii->header();
    const QFontMetrics metrics(header->font());
    // Columns are only widened, to the caption plus two average characters and 8 pixels; one that
    // is wide enough keeps its width. The footer follows through the resize signal.
    for (int c : {dxStadii_ValSt, dxStadii_Value, dxStadii_Calc}) {
        const int needed = metrics.horizontalAdvance(dxStadii->headerItem()->text(c)) + 2 * metrics.averageCharWidth() + 8;
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
    dxFooter->topLevelItem(0)->setText(dxStadii_Name, Tr(QStringLiteral("Общий процент")));
    btnApply->setText(Tr(QStringLiteral("Применить")));
    btnExit->setText(Tr(QStringLiteral("Выход")));
}

QTreeWidget *TfmClassSmetaStadii::Tree() const { return dxStadii; }

// Gives the stage behind a row, or null. The stored pointer is only compared with the stages of
// the shown set and not dereferenced, so a row left from another set yields null instead of a
// dangling stage. Handlers rely on this and return on null.
TSmetaStadii *TfmClassSmetaStadii::StageOf(const QTreeWidgetItem *node) const
{
    TCollSmetaStadii *set = ShownSet();
    if (!node || !set)
        return nullptr;
    auto *stage = PointerOf<TSmetaStadii>(node->data(dxStadii_Name, ItemRole));
    for (int i = 0; i < set->Count(); ++i)
        if (set->Item(i) == stage)
            return stage;
    return nullptr;
}

TCollSmetaStadii *TfmClassSmetaStadii::ShownSet() const { return FStadii ? FStadii->Item(FCurIdx) : nullptr; }

void TfmClassSmetaStadii::LoadStadii(TNaborCollSmetaStadii &stadii, int lang)
{
    FLang = lang;
    if (FMode == 0) {
        // Edits go to a private copy, so leaving the dialog without Apply keeps the caller's sets
        // as they were. The digit count and the estimate's sum are set on the copy as well, as the
        // costs shown are calculated from it.
        FOrigStadii = &stadii;
        FOwnStadii = std::make_unique<TNaborCollSmetaStadii>();
        FOwnStadii->AssignFrom(stadii);
        FOwnStadii->SetDigCount(stadii.DigCount());
        FOwnStadii->FSummaSmt = stadii.FSummaSmt;
        FStadii = FOwnStadii.get();
    } else {
        // The caller's object is edited in place and must outlive its use by this form.
        FOrigStadii = &stadii;
        FOwnStadii.reset();
        FStadii = &stadii;
    }
    FCurIdx = FStadii->ActiveIndex;
    FillChooser();
    ShowStages();
}

void TfmClassSmetaStadii::FillChooser()
{
    // Filling the box would otherwise call cbNaborChange: with set 2 active, the first item added
    // becomes current and would overwrite the active index with 0.
    const QSignalBlocker block(cbNabor);
    cbNabor->clear();
    for (int i = 0; i < FStadii->Count(); ++i) {
        TCollSmetaStadii *set = FStadii->Item(i);
        cbNabor->addItem(set->Name[FLang == 1 ? 1 : 0], QVariant::fromValue(reinterpret_cast<quintptr>(set)));
    }
    // An active index outside the list leaves the box without a selection.
    cbNabor->setCurrentIndex(FCurIdx >= 0 && FCurIdx < FStadii->Count() ? FCurIdx : -1);
}

void TfmClassSmetaStadii::cbNaborChange(int index)
{
    if (!FStadii || index < 0)
        return;
    // The set is looked up by its pointer rather than by the row number, so a set that is no
    // longer in the collection is reported and the active one stays.
    const int at = FStadii->GetIndexByItem(PointerOf<TCollSmetaStadii>(cbNabor->itemData(index)));
    if (at < 0) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при выборе стадийности")), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    FStadii->ActiveIndex = at;
    FCurIdx = at;
    ShowStages();
}

void TfmClassSmetaStadii::ShowStages()
{
    // Builds bare rows that carry only the stage pointer, flags and alignment; RefreshRows puts in
    // the texts. Needed when the set changes, while a changed value needs the refresh alone.
    dxStadii->clear();
    if (TCollSmetaStadii *set = ShownSet()) {
        for (int i = 0; i < set->Count(); ++i) {
            auto *node = new QTreeWidgetItem(dxStadii);
            node->setData(dxStadii_Name, ItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(set->Item(i))));
            // Without the user-checkable flag Qt does not flip the box by itself, so a click has
            // to pass the 100% check in ToggleStage. The box is still drawn, because the row has a
            // check state.
            node->setFlags((node->flags() | Qt::ItemIsEditable) & ~Qt::ItemIsUserCheckable);
            node->setTextAlignment(dxStadii_ValSt, Qt::AlignCenter);
            node->setTextAlignment(dxStadii_Value, Qt::AlignRight | Qt::AlignVCenter);
            node->setTextAlignment(dxStadii_Calc, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    RefreshRows();
}

void TfmClassSmetaStadii::RefreshRows()
{
    const QColor grey(Qt::gray);
    for (int i = 0; i < dxStadii->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = dxStadii->topLevelItem(i);
        const TSmetaStadii *stage = StageOf(node);
        if (!stage)
            continue;
        node->setCheckState(dxStadii_IsCalc, stage->IsCalc ? Qt::Checked : Qt::Unchecked);
        node->setText(dxStadii_Name, stage->Name[FLang == 1 ? 1 : 0]);
        node->setText(dxStadii_ValSt, stage->ValSt);
        node->setText(dxStadii_Value, FormatFloat(fmtEasyCent, stage->Value));
        node->setText(dxStadii_Calc, FormatFloat(fmtEasyCent, stage->Calc));
        // Stages left out of the calculation are drawn in grey; a selected
        // row keeps the selection's colours.
        for (int c = 0; c < dxStadiiColumnCount; ++c)
            node->setData(c, Qt::ForegroundRole, stage->IsCalc ? QVariant() : QVariant(grey));
    }
    DrawFooter();
}

void TfmClassSmetaStadii::DrawFooter()
{
    double total = 0;
    if (const TCollSmetaStadii *set = ShownSet())
        for (int i = 0; i < set->Count(); ++i)
            total += set->Item(i)->Value;
    // Written even when no set is shown, so that the total of an earlier set does not remain.
    dxFooter->topLevelItem(0)->setText(dxStadii_Value, FormatFloat(fmtEasyCent, total));
}

void TfmClassSmetaStadii::AfterChange()
{
    // Must precede RefreshRows, which shows the Calc values found here. The event is posted, not
    // sent: the parent form handles it after this handler has returned, and Qt's queue owns and
    // deletes it.
    FStadii->Calculate();
    if (hwndParentForm)
        QCoreApplication::postEvent(hwndParentForm, new QEvent(static_cast<QEvent::Type>(WM_SMETASTADII_CHANGE)));
    RefreshRows();
}

void TfmClassSmetaStadii::dxStadiiEdited(QTreeWidgetItem *node, const QString &text)
{
    TSmetaStadii *stage = StageOf(node);
    if (!stage)
        return;
    double value = 0;
    if (!ConvertFloatStr3(text, value)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения!")), ProgramName, MB_OK | MB_ICONERROR);
        // The stage was not touched, so redrawing brings back its last valid percentage; no change
        // is announced.
        RefreshRows();
        return;
    }
    const double old = stage->Value;
    // Stored before the check because the check sums the set. With included stages at 40 and 60,
    // typing 61 for the second makes 101, so 60 is put back and the refresh in AfterChange shows
    // it again.
    stage->Value = value;
    if (ExceedsHundred(*ShownSet())) {
        stage->Value = old;
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения. Суммарный процент не должен превышать 100%!")),
                     ProgramName, MB_OK | MB_ICONERROR);
    }
    AfterChange();
}

void TfmClassSmetaStadii::ToggleStage(QTreeWidgetItem *node)
{
    TSmetaStadii *stage = StageOf(node);
    if (!stage)
        return;
    stage->IsCalc = !stage->IsCalc;
    // Tested only when a stage is switched on. With 70 already included, switching on a stage of
    // 40 would make 110, so it is switched off again.
    if (stage->IsCalc && ExceedsHundred(*ShownSet())) {
        stage->IsCalc = false;
        QVMessageBox(Tr(QStringLiteral("При включении выбранной стадии общий процент по всем стадиям будет больше 100%")) +
                         QStringLiteral("\n") + Tr(QStringLiteral("Включить выбранную стадию невозможно.")),
                     ProgramName, MB_OK | MB_ICONINFORMATION);
    }
    AfterChange();
}

void TfmClassSmetaStadii::btnApplyClick()
{
    // Only the private copy is written back; in the embedded mode both pointers name the same
    // object and there is nothing to copy.
    if (FMode == 0 && FOrigStadii && FStadii && FOrigStadii != FStadii)
        FOrigStadii->AssignFrom(*FStadii);
    accept();
}

bool ExecSmetaStadiiDialog(TNaborCollSmetaStadii &stadii, int lang)
{
    TfmClassSmetaStadii form(nullptr, 0);
    stadii.LoadWindow(&form, lang);
    // True means Apply was pressed and the edited sets are already copied into `stadii` by then;
    // the form lives only for this call.
    return form.exec() == QDialog::Accepted;
}
