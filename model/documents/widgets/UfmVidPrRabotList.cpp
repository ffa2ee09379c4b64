/*
 * Shows the known kinds of design works with a check per row and lets the user pick which ones a
 * split holds. The constructor copies the split into FCopy; ToggleRow adds and removes kinds
 * there, and SelectVidRab writes the copy back once the dialog is accepted. Rebuild makes the rows
 * from FNames and stores the id in the check column, by which IdOf ties a row to FCopy. Filter
 * hides rows and FindNext walks the visible ones. Adding or renaming a kind reloads the names and
 * rebuilds the grid; the checks survive because they are read from FCopy.
 */
#include "UfmVidPrRabotList.h"

#include "IBSQL.h"
#include "UConstStr.h"
#include "UPravaOfCurrentUser.h"
#include "UdmData.h"
#include "fmAddVidRabU.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// A replaceable hook. Without a data module it returns with the names unchanged; an exception
// thrown while loading passes on to AfterNameDialog, which reports it.
std::function<void()> ReloadVidRabNames = [] {
    if (!dmData)
        return;
    TIBSQL q(dmData->DB);
    LoadProcentNames(q);
};

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(Tr(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a Qt dialog are auto-default unless told otherwise, so Enter pressed in the
    // grid could trigger one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfmVidPrRabotList::TfmVidPrRabotList(QWidget *owner, TNamedObjects<TProcentName> &names, int lang,
                                     const TCollProcentRasc &split)
    : QDialog(owner),
      FNames(names),
      FLang(lang == 1 ? 1 : 0),
      FCopy(std::make_unique<TCollProcentRasc>()),
      FGrid(new QTreeWidget(this)),
      FSearch(new QLineEdit(this)),
      FOnlySelected(new QCheckBox(Tr(QStringLiteral("Отображать только выбранные")), this)),
      FAdd(Button(this, "btAddName", QStringLiteral("Добавить наименование вида работ"))),
      FEdit(Button(this, "btEditName", QStringLiteral("Редактировать наименование  вида работ")))
{
    setObjectName(QStringLiteral("fmVidPrRabotList"));
    setWindowTitle(Tr(QStringLiteral("Список видов проектных работ")));
    FCopy->AssignFrom(split);

    FGrid->setObjectName(QStringLiteral("tlVidRab"));
    FGrid->setColumnCount(colCount);
    FGrid->setHeaderLabels({QString(), Tr(QStringLiteral("Краткое наименование")), Tr(QStringLiteral("Наименование"))});
    // Hidden, yet Rebuild still fills it: Filter reads the Russian short name from this column's
    // user data.
    FGrid->setColumnHidden(colShortName, true);
    FGrid->setRootIsDecorated(false);
    FGrid->setColumnWidth(colCheck, 24);
    FGrid->installEventFilter(this);
    connect(FGrid, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == colCheck)
            ToggleRow(row);
    });

    FSearch->setObjectName(QStringLiteral("edSearch"));
    FSearch->installEventFilter(this);
    connect(FSearch, &QLineEdit::textChanged, this, [this] { Filter(); });
    QPushButton *search = Button(this, "btSearch", QStringLiteral("Поиск"));
    connect(search, &QPushButton::clicked, this, [this] { FindNext(); });
    FOnlySelected->setObjectName(QStringLiteral("cbOnlySelected"));
    connect(FOnlySelected, &QCheckBox::toggled, this, [this](bool on) { ShowOnlySelected(on); });

    // The names belong to the normative base that every user shares.
    FAdd->setEnabled(PravaOfCurrentUser.CanEditNb);
    FEdit->setEnabled(PravaOfCurrentUser.CanEditNb);
    connect(FAdd, &QPushButton::clicked, this, [this] { AddName(); });
    connect(FEdit, &QPushButton::clicked, this, [this] { EditName(); });
    QPushButton *apply = Button(this, "btApply", QStringLiteral("Применить"));
    QPushButton *exit = Button(this, "btExit", QStringLiteral("Выход"));
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(FSearch);
    top->addWidget(search);
    top->addWidget(FOnlySelected);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FAdd);
    bottom->addWidget(FEdit);
    bottom->addStretch();
    bottom->addWidget(apply);
    bottom->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FGrid);
    layout->addLayout(bottom);
    resize(640, 480);
    // Comes last, since Rebuild reads FCopy for the checks and, through Filter, the search field
    // and FOnlySelected.
    Rebuild(-100);
}

TfmVidPrRabotList::~TfmVidPrRabotList() = default;

// The id sits in the user data of the check column; a null row gives 0.
int TfmVidPrRabotList::IdOf(const QTreeWidgetItem *row) { return row ? row->data(colCheck, Qt::UserRole).toInt() : 0; }

void TfmVidPrRabotList::Rebuild(int focusId)
{
    FGrid->clear();
    // FLastFound is a row position and means nothing once the rows are rebuilt; -1 makes the next
    // search start at row 0.
    FLastFound = -1;
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < FNames.Count(); ++i) {
        const TProcentName *name = FNames.Objects(i);
        bool ok = false;
        // The string of an entry is its id in text form. An entry whose string is no integer, or
        // whose object is null, gets no row.
        const int id = FNames.Strings(i).toInt(&ok);
        if (!name || !ok)
            continue;
        auto *row = new QTreeWidgetItem(FGrid);
        row->setData(colCheck, Qt::UserRole, id);
        row->setText(colShortName, name->NameShortByLang(FLang));
        row->setText(colName, name->NameByLang(FLang));
        // The Russian names are kept beside the shown ones so that Filter can match them when the
        // grid shows the other language.
        row->setData(colName, Qt::UserRole, name->NameRU);
        row->setData(colShortName, Qt::UserRole, name->NameShortRU);
        row->setCheckState(colCheck, FCopy->IndexOfID(id) >= 0 ? Qt::Checked : Qt::Unchecked);
        // Leaving out Qt::ItemIsUserCheckable stops Qt from flipping the box itself on a click;
        // the box changes in ToggleRow, together with FCopy.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (id == focusId)
            focus = row;
    }
    Filter();
    if (focus) {
        FGrid->setCurrentItem(focus);
        FGrid->scrollToItem(focus);
    }
}

// Presence in FCopy is the state and the box follows it. Unchecking deletes the kind with whatever
// values it held, so checking it again adds a fresh one with just the id and the two flags set.
void TfmVidPrRabotList::ToggleRow(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const int id = IdOf(row);
    const int index = FCopy->IndexOfID(id);
    if (index >= 0) {
        FCopy->Delete(index);
        row->setCheckState(colCheck, Qt::Unchecked);
    } else {
        auto kind = std::make_unique<TProcentRasc>();
        kind->ID = id;
        kind->FIsEnable = true;
        kind->FIsNew = true;
        FCopy->Add(std::move(kind));
        row->setCheckState(colCheck, Qt::Checked);
    }
    // A row unchecked while just the chosen ones are shown has to disappear at once.
    if (FOnlySelected->isChecked())
        ShowOnlySelected(true);
}

void TfmVidPrRabotList::Filter()
{
    const QString text = FSearch->text().toUpper();
    for (int i = 0; i < FGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = FGrid->topLevelItem(i);
        // Only the Russian names, whatever the dialog shows.
        const bool match = text.isEmpty() || row->data(colShortName, Qt::UserRole).toString().toUpper().contains(text) ||
                           row->data(colName, Qt::UserRole).toString().toUpper().contains(text);
        const bool selected = !FOnlySelected->isChecked() || row->checkState(colCheck) == Qt::Checked;
        row->setHidden(!match || !selected);
    }
}

// Continues after FLastFound. With matches in rows 2 and 7, three calls select row 2, select row
// 7, then report the end and reset, so the fourth finds row 2 again. An empty text matches every
// visible row and so steps through them one by one.
void TfmVidPrRabotList::FindNext()
{
    const QString text = FSearch->text().toUpper();
    for (int i = FLastFound + 1; i < FGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = FGrid->topLevelItem(i);
        if (!row->isHidden() && row->text(colName).toUpper().contains(text)) {
            FLastFound = i;
            FGrid->setCurrentItem(row);
            row->setSelected(true);
            FGrid->scrollToItem(row);
            return;
        }
    }
    FLastFound = -1;
    QVMessageBox(Tr(QStringLiteral("Поиск завершен. Искомая строка не найдена")), ProgramName,
                 MB_OK | MB_ICONINFORMATION);
}

// The argument is ignored because Filter reads the state of FOnlySelected itself.
void TfmVidPrRabotList::ShowOnlySelected(bool) { Filter(); }

// A failed reload is reported and the grid is still rebuilt from what FNames holds then. FNames is
// a reference, so new names appear if the reload refills that same list.
void TfmVidPrRabotList::AfterNameDialog(int id)
{
    if (ReloadVidRabNames) {
        try {
            ReloadVidRabNames();
        } catch (const std::exception &e) {
            QVMessageBox(QString::fromStdString(e.what()), ProgramName, MB_OK | MB_ICONERROR);
        }
    }
    Rebuild(id);
}

void TfmVidPrRabotList::AddName()
{
    // EditName passes the id of the current row instead. Whatever id holds after the dialog is the
    // row that Rebuild focuses.
    int id = -2;
    TProcentName name;
    if (AddVidRabDlg(id, name) == 1)
        AfterNameDialog(id);
}

void TfmVidPrRabotList::EditName()
{
    QTreeWidgetItem *row = FGrid->currentItem();
    if (!row) {
        QVMessageBox(Tr(QStringLiteral("Выберите вид работ")), ProgramName, MB_OK | MB_ICONINFORMATION);
        return;
    }
    int id = IdOf(row);
    TProcentName name;
    try {
        if (AddVidRabDlg(id, name) == 1)
            AfterNameDialog(id);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromStdString(e.what()), ProgramName, MB_OK | MB_ICONERROR);
    }
}

bool TfmVidPrRabotList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((watched == FSearch && (key == Qt::Key_Return || key == Qt::Key_Enter)) ||
            (watched == FGrid && key == Qt::Key_F3)) {
            FindNext();
            // Swallowing the key keeps Enter in the search field from travelling on to the
            // dialog's own key handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool SelectVidRab(QWidget *owner, TNamedObjects<TProcentName> &names, int lang, TCollProcentRasc &split)
{
    TfmVidPrRabotList dialog(owner, names, lang, split);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The copy belongs to the dialog and dies with it when this function returns, so its contents
    // are assigned into the split.
    split.AssignFrom(dialog.Copy());
    return true;
}
