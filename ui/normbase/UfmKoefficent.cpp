/*
 * Runs a modal window that shows coefficients and corrections by tabs and lets the user pick,
 * edit, copy, move and store them. The constructor copies the caller's collections, picks change
 * those copies, and the dialog functions at the end hand them back once Apply is set. A change of
 * tab goes through TabChanged to LoadFolders and LoadKoeff2, which rebuilds the tree together with
 * FObjects, the map from a row to the object it owns. Row and object pointers die with each
 * rebuild, so code that reloads keeps codes instead. Database work runs inside WithQuery, which
 * throws when there is no connection, and the callers turn the exception into a message.
 */
#include "UfmKoefficent.h"

#include "Calculator.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UKoefUserCommands.h"
#include "UKoeffBase.h"
#include "UKoeffInit.h"
#include "UPIRExceptions.h"
#include "UPravaOfCurrentUser.h"
#include "UCloseGuard.h"
#include "URunShowingError.h"
#include "UdmData.h"
#include "UfmKoeffAdd.h"
#include "UfmListBoxSel.h"
#include "UfmPopravkiAdd.h"
#include "UfrPopravki.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Two to five decimals: 1.5 is shown as 1.50, while 0.12345 keeps its five digits.
const QString FmtValue = QStringLiteral("#0.00###");
// The third section applies to zero, so a norm of 0 leaves the cell blank instead of showing 0.00.
const QString FmtNorm = QStringLiteral("#0.00###;-#0.00###; ");

// Translates its text itself, so callers pass the raw Russian string; Inform and ShowError show
// what they get, and their callers translate first.
int Ask(const QString &text)
{
    return QVMessageBox(Tr(text), ProgramName, MB_YESNO | MB_ICONQUESTION);
}
void Inform(const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONINFORMATION); }
void ShowError(const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); }

// A database error carries its text in Message(), so it is tried first; the text of other
// exceptions is read as UTF-8, which is also what toStdString produces in WithQuery.
QString ErrorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// A read of the normative database through a statement of its own.
template <class Work>
void WithQuery(Work &&work)
{
    // Thrown rather than returned, so that a missing connection reaches the user the same way as a
    // failed statement.
    if (!dmData || !dmData->DB.Connected())
        throw std::runtime_error(Tr(QStringLiteral("Нормативная база не подключена")).toStdString());
    // Local to the call: the statement is destroyed when the work ends, also when it throws, so
    // results must be copied out before the lambda returns.
    TIBSQL query(dmData->DB);
    work(query);
}

// The value column: its editor starts with the row's formula (empty on the
// "Нормативные" tab) and hands the typed text to the window.
class TValueDelegate : public QStyledItemDelegate {
public:
    // The form is both the QObject parent, which deletes the delegate, and the window the edits
    // are passed to.
    explicit TValueDelegate(TfmKoefficent *form) : QStyledItemDelegate(form), FForm(form) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // The view creates editors as children of its viewport, so the tree is one level above the
        // parent; from an editor it is two levels up.
        auto *tree = qobject_cast<QTreeWidget *>(parent->parentWidget());
        QTreeWidgetItem *row = tree ? tree->itemFromIndex(index) : nullptr;
        if (!row || !FForm->EditsFormula(row))
            return QStyledItemDelegate::createEditor(parent, option, index);
        // A formula with variables is edited in its own dialog, opened once
        // the view has finished starting the edit.
        QMetaObject::invokeMethod(
            FForm, [form = FForm, tree, row] {
                // The call is queued, and the tree may have been refilled before it runs. The
                // saved row pointer is therefore compared with the rows now in the tree before it
                // is used.
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if (*it == row) {
                        form->EditRowFormula(row);
                        return;
                    }
            },
            Qt::QueuedConnection);
        // A null editor tells the view that nothing is edited in place; the dialog takes over.
        return nullptr;
    }
    // Replaces the displayed number, which is rounded by the format, with the stored formula, so
    // that confirming without a change does not lose digits or the expression.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        auto *tree = qobject_cast<QTreeWidget *>(editor->parentWidget()->parentWidget());
        IKoefPopr *item = tree ? FForm->RowObject(tree->itemFromIndex(index)) : nullptr;
        // On the normative tab the editor opens empty, and in ConfirmValue an empty text stands
        // for the default value.
        edit->setText(item && FForm->CurTabKind() != ktNormative ? item->get_FormulaI() : QString());
    }
    // Leaves the model alone: the text goes to ConfirmValue, and the cell changes when the row is
    // redrawn or reloaded.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        auto *tree = qobject_cast<QTreeWidget *>(editor->parentWidget()->parentWidget());
        if (!edit || !tree)
            return;
        QTreeWidgetItem *row = tree->itemFromIndex(index);
        // Copied now, because the editor may be gone by the time the queued call runs.
        const QString text = edit->text();
        // The reload the confirmation ends with must not run inside the editor's own commit.
        QMetaObject::invokeMethod(
            FForm, [form = FForm, tree, row, text] {
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if (*it == row) {
                        form->ConfirmValue(row, text);
                        return;
                    }
            },
            Qt::QueuedConnection);
    }

private:
    TfmKoefficent *FForm;
};

// The Russian name of a row, by which the user tab sorts and which the
// height of a row follows.
constexpr int RussianNameRole = Qt::UserRole + 1;

// Row type that gives QTreeWidget its sort order; AddRow creates the rows of the grid with it.
class TKoefRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Ignores the clicked column and the shown language: the order follows the Russian name
    // without regard to case.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        return QString::compare(data(TfmKoefficent::colName, RussianNameRole).toString(),
                                other.data(TfmKoefficent::colName, RussianNameRole).toString(),
                                Qt::CaseInsensitive) < 0;
    }
};

// The name column: a row is as high as its name wrapped in the column
// needs, the Russian one or the one shown, whichever is longer.
// The columns other than the value show what is stored and take no editor:
// a text typed there would stand in the grid as if stored, and go with the
// window.
class TShownOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

// Adds the height calculation to the read-only behaviour. It keeps the tree because the wrap width
// depends on the column width, the indentation and the icon.
class TNameDelegate : public TShownOnlyDelegate {
public:
    explicit TNameDelegate(QTreeWidget *tree) : TShownOnlyDelegate(tree), FTree(tree) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base hint supplies the width and the least height; the code below can make the row
        // taller but not lower.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Number of indentation steps in front of the name: 1 for a top-level row, 2 for its
        // child.
        int depth = 1;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        // Width left for the text. With a column of 420, an indentation of 20 and an icon width of
        // 16, a row of depth 2 gets 420 - 40 - 16 - 12 = 352. The floor of 20 keeps the width
        // positive when the user narrows the column.
        const int width = std::max(20, FTree->columnWidth(TfmKoefficent::colName) - depth * FTree->indentation() -
                                           FTree->iconSize().width() - 12);
        const QFontMetrics metrics(option.font);
        int height = 0;
        // The very tall rectangle leaves the height free, so boundingRect returns the full height
        // of the wrapped text.
        for (const QString &text : {index.data(RussianNameRole).toString(), index.data(Qt::DisplayRole).toString()})
            height = std::max(height,
                              metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height());
        size.setHeight(std::max(size.height(), height + 4));
        return size;
    }

private:
    QTreeWidget *FTree;
};

} // namespace

// One list for the whole program run: DoFilter puts new texts in front, and each window offers
// them when it is first shown.
QStringList &KoefSearchList()
{
    static QStringList list;
    return list;
}

// Replaceable hook for the file dialogs. An empty result means that nothing was chosen, and both
// template commands then stop.
std::function<QString(QWidget *, bool, const QString &, const QString &)> TfmKoefficent::ChooseTemplateFile =
    [](QWidget *owner, bool save, const QString &filter, const QString &folder) {
        return save ? QFileDialog::getSaveFileName(owner, QString(), folder, filter)
                    : QFileDialog::getOpenFileName(owner, QString(), folder, filter);
    };
// Has no default: PasteClick does nothing until the program sets a source of clipboard bytes.
std::function<QByteArray()> TfmKoefficent::ClipboardKoef;
// Edits the item in place and returns whether the edit was accepted; callers also cope with an
// empty function.
std::function<bool(QWidget *, IKoefPopr &)> TfmKoefficent::EditFormula = [](QWidget *owner, IKoefPopr &item) {
    return ShowFormPopravkiAdd(owner, &item);
};
// The callers here pass callerKind 2 for a folder and 0 for a coefficient. The item is edited in
// place, and false means that the form was cancelled.
std::function<bool(QWidget *, int, bool, IKoefPopr &)> TfmKoefficent::EditKoefItem =
    [](QWidget *owner, int callerKind, bool add, IKoefPopr &item) {
        return ShowKoeffAdd(owner, callerKind, add ? oAdd : oEdit, item);
    };

// Works on copies of the caller's collections, so a cancelled window leaves the originals as they
// were. No grid rows are loaded here: that waits for the first showEvent, after the caller has set
// the language.
TfmKoefficent::TfmKoefficent(QWidget *owner, int mode, const TCollKoefficent *collKoef,
                             const TCollPopravka *collPopr, int docOwner, const QString &stObosnov, TVidZatrat vz,
                             int typeProj, int smetaKind, int smetaType)
    : QDialog(owner), FMode(mode), FDocOwner(docOwner), Fvz(vz), FTypeProj(typeProj), FSmetaKind(smetaKind),
      FSmetaType(smetaType), FstObosnov(stObosnov)
{
    setObjectName(QStringLiteral("fmKoefficent"));
    FKoef = std::make_unique<TKoefficent>();
    FAsuKoef = std::make_unique<TCollKoefficent>(QString());
    FCollKoef = std::make_unique<TCollKoefficent>(QString());
    FCollPopr = std::make_unique<TCollPopravka>();
    // Both collections are optional; a null pointer leaves the window's own collection empty.
    if (collKoef)
        FCollKoef->AssignCopy(*collKoef, 0);
    if (collPopr)
        FCollPopr->AssignFrom(*collPopr);
    // Must precede the rest of the constructor, which uses the frame, the buttons and the tab bar
    // created here.
    BuildUi();
    // A failed read does not stop the window from opening.
    if (!FstObosnov.trimmed().isEmpty())
        RunShowingError([&] { frPopravki1->LoadPopravki(FstObosnov, QString(), FMode == 3 ? 4 : 0); });
    btnApply->setVisible(FMode >= 1 && FMode <= 3);
    // The range check keeps the cast within 0 to 2: an owner of 61 selects variant 1.
    if (FDocOwner >= 60 && FDocOwner <= 62)
        InitASUTPKoef(*FAsuKoef, static_cast<uint8_t>(FDocOwner - 60));

    // The position in FTabs equals the index in TabCtrl, and ArrFindKoef and FTabFilter use the
    // same index; the four must keep the same length and order.
    FTabs = MakeKoefTabs(TKoefWindowContext{FMode, FDocOwner, FTypeProj, FSmetaKind, FSmetaType});
    {
        // The first tab added becomes current and would emit currentChanged; TabChanged would then
        // read ArrFindKoef and FTabFilter before they have their size.
        const QSignalBlocker block(TabCtrl);
        for (int kind : FTabs)
            TabCtrl->addTab(Tr(KoefTabCaption(kind)));
    }
    // The code of the last focused coefficient per tab, so that returning to a tab restores the
    // focus.
    ArrFindKoef = QStringList(static_cast<int>(FTabs.size()), QString());
    // The filter text per tab, put back into the box by TabChanged.
    FTabFilter = QStringList(static_cast<int>(FTabs.size()), QString());
    frPopravki1->SetProperty(true, true);
    // The frame asks for the check state each time instead of storing it, so FCollPopr remains the
    // single source of what is chosen.
    frPopravki1->IsChecked = [this](const TPopravka &popr) { return FCollPopr->GetIndexByCode(popr.Code) >= 0; };
    frPopravki1->OnCheckClicked = [this](const TPopravka &popr) { TogglePopravka(popr); };
}

TfmKoefficent::~TfmKoefficent() = default;

// Creates the widgets and connects them without reading data. Several handlers rely on TabCtrl,
// frPopravki1 and FActions, so signals that fire while the window is filled are blocked where they
// would run too early.
void TfmKoefficent::BuildUi()
{
    setWindowTitle(Tr(QStringLiteral("Коэффициенты")));
    auto *layout = new QVBoxLayout(this);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Registers the action under its name in FActions. UpdateActions and the context menu look
    // actions up by the same strings, and a name that differs would yield a null pointer there.
    const auto makeAction = [&](const char *name, const char *caption, void (TfmKoefficent::*slot)()) {
        auto *action = ToolBar->addAction(Tr(QString::fromUtf8(caption)));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        FActions[QString::fromLatin1(name)] = action;
        return action;
    };
    makeAction("actAddFolder", "Добавить папку", &TfmKoefficent::AddFolderClick);
    makeAction("actAdd", "Добавить", &TfmKoefficent::AddClick);
    makeAction("actEdit", "Редактировать", &TfmKoefficent::EditClick);
    // F3 is the window's own key: it also reaches index coefficients, whose
    // tab does not show the command.
    auto *editKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    editKey->setObjectName(QStringLiteral("scEdit"));
    connect(editKey, &QShortcut::activated, this, &TfmKoefficent::EditClick);
    makeAction("actDel", "Удалить", &TfmKoefficent::DeleteClick);
    makeAction("actRestore", "Отменить", &TfmKoefficent::RestoreClick);
    makeAction("actPurge", "Отчистить", &TfmKoefficent::PurgeClick);
    makeAction("actMove", "Переместить", &TfmKoefficent::MoveClick);
    makeAction("actCopyToUser", "Копировать в пользовательские", &TfmKoefficent::CopyToUserClick);
    makeAction("actLoadTmpl", "Загрузить шаблон", &TfmKoefficent::LoadTemplateClick);
    makeAction("actSaveTmpl", "Сохранить в шаблон", &TfmKoefficent::SaveTemplateClick);
    // UpdateActions does not touch this action, so it stays hidden; LoadKoeff2 can start the paste
    // by itself through flPasteAfterOpen.
    makeAction("actPaste", "Вставить", &TfmKoefficent::PasteClick)->setVisible(false);
    chShowDeleted = new QCheckBox(Tr(QStringLiteral("Отображать удаленные")), this);
    chShowDeleted->setObjectName(QStringLiteral("chShowDeleted"));
    // A widget in a tool bar is shown and hidden through the action that addWidget returns, so
    // that action is registered and not the check box.
    FActions[QStringLiteral("chShowDeleted")] = ToolBar->addWidget(chShowDeleted);
    connect(chShowDeleted, &QCheckBox::toggled, this, &TfmKoefficent::ShowDeletedClick);
    layout->addWidget(ToolBar);

    auto *filterRow = new QHBoxLayout;
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->setEditable(true);
    // Enter must not add the text by itself: DoFilter adds only texts that found something.
    cbFilter->setInsertPolicy(QComboBox::NoInsert);
    connect(cbFilter->lineEdit(), &QLineEdit::returnPressed, this, &TfmKoefficent::DoFilter);
    // activated comes from the user's choice alone, so filling the list in code does not start a
    // search.
    connect(cbFilter, &QComboBox::activated, this, [this] { DoFilter(); });
    btnClearFilter = new QPushButton(Tr(QStringLiteral("Очистить фильтр")), this);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    connect(btnClearFilter, &QPushButton::clicked, this, &TfmKoefficent::ClearFilter);
    filterRow->addWidget(cbFilter, 1);
    filterRow->addWidget(btnClearFilter);
    layout->addLayout(filterRow);

    TabCtrl = new QTabBar(this);
    TabCtrl->setObjectName(QStringLiteral("TabCtrl"));
    // Also emitted when code changes the tab; places that must not trigger a load block the
    // signals of TabCtrl.
    connect(TabCtrl, &QTabBar::currentChanged, this, &TfmKoefficent::TabChanged);
    layout->addWidget(TabCtrl);

    panIndex = new QWidget(this);
    panIndex->setObjectName(QStringLiteral("panIndex"));
    auto *indexRow = new QHBoxLayout(panIndex);
    indexRow->setContentsMargins(0, 0, 0, 0);
    cbFolders = new QComboBox(panIndex);
    cbFolders->setObjectName(QStringLiteral("cbFolders"));
    // Fires for changes made in code as well, which is why LoadFolders blocks the signals while it
    // refills the list.
    connect(cbFolders, &QComboBox::currentIndexChanged, this, &TfmKoefficent::ChooseFolder);
    btnSetDefault = new QPushButton(Tr(QStringLiteral("Установить по умолчанию")), panIndex);
    btnSetDefault->setObjectName(QStringLiteral("btnSetDefault"));
    connect(btnSetDefault, &QPushButton::clicked, this, &TfmKoefficent::SetDefaultClick);
    btnSetProject = new QPushButton(Tr(QStringLiteral("Установить для проекта")), panIndex);
    btnSetProject->setObjectName(QStringLiteral("btnSetProject"));
    connect(btnSetProject, &QPushButton::clicked, this, &TfmKoefficent::SetForProjectClick);
    indexRow->addWidget(cbFolders, 1);
    indexRow->addWidget(btnSetDefault);
    indexRow->addWidget(btnSetProject);
    layout->addWidget(panIndex);

    dxKoef = new QTreeWidget(this);
    dxKoef->setObjectName(QStringLiteral("dxKoef"));
    dxKoef->setColumnCount(6);
    dxKoef->setHeaderLabels({QString(), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Норма")),
                             Tr(QStringLiteral("Значение")), Tr(QStringLiteral("Примечание для печати")),
                             QStringLiteral("№")});
    // The check marks take column 0, so the branches and the indentation are moved to the name
    // column.
    dxKoef->setTreePosition(colName);
    dxKoef->setColumnHidden(colPrn, true);
    dxKoef->setColumnHidden(colNum, true);
    // Picking by check mark exists in modes 1 and 3; TabChanged narrows this further by tab.
    dxKoef->setColumnHidden(colCheck, FMode != 1 && FMode != 3);
    dxKoef->setColumnWidth(colCheck, 28);
    dxKoef->setColumnWidth(colName, 420);
    dxKoef->setWordWrap(true);
    dxKoef->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Double click is left out of the triggers because it picks the row; the value is edited by
    // the edit key or by a click on a selected row.
    dxKoef->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The default for the columns without a delegate of their own; the two column delegates below
    // take precedence.
    dxKoef->setItemDelegate(new TShownOnlyDelegate(dxKoef));
    dxKoef->setItemDelegateForColumn(colValue, new TValueDelegate(this));
    dxKoef->setItemDelegateForColumn(colName, new TNameDelegate(dxKoef));
    dxKoef->setUniformRowHeights(false);
    dxKoef->header()->setSectionsClickable(true);
    connect(dxKoef->header(), &QHeaderView::sectionClicked, this, &TfmKoefficent::SortClick);
    // The row heights come from the width of the name column, so a new width needs a new layout.
    connect(dxKoef->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == colName)
            dxKoef->doItemsLayout();
    });
    // The menu shows the same action objects as the tool bar and so follows the visibility and
    // state that UpdateActions sets.
    dxKoef->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name : {"actAddFolder", "actAdd", "actEdit", "actDel", "actCopyToUser"})
        dxKoef->addAction(FActions[QString::fromLatin1(name)]);
    connect(dxKoef, &QTreeWidget::currentItemChanged, this, [this] { RowChanged(); });
    connect(dxKoef, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == colCheck && !dxKoef->isColumnHidden(colCheck))
            ToggleRow(row, false);
    });
    // The value column is excluded, since clicks there belong to editing.
    connect(dxKoef, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column != colValue && (FMode == 1 || FMode == 3))
            ToggleRow(row, true);
    });
    layout->addWidget(dxKoef, 1);

    frPopravki1 = new TfrPopravki(this);
    frPopravki1->setObjectName(QStringLiteral("frPopravki1"));
    frPopravki1->hide();
    layout->addWidget(frPopravki1, 1);

    panPrn = new QWidget(this);
    panPrn->setObjectName(QStringLiteral("panPrn"));
    auto *prnRow = new QHBoxLayout(panPrn);
    prnRow->setContentsMargins(0, 0, 0, 0);
    btnLang = new QPushButton(QStringLiteral("RU"), panPrn);
    btnLang->setObjectName(QStringLiteral("btnLang"));
    // SetLang rewrites the rows, while the print note below the grid is refreshed by RowChanged.
    connect(btnLang, &QPushButton::clicked, this, [this] {
        SetLang(FLang == 0 ? 1 : 0);
        RowChanged();
    });
    lbPrn = new QLabel(panPrn);
    lbPrn->setObjectName(QStringLiteral("memPrn"));
    lbPrn->setWordWrap(true);
    prnRow->addWidget(btnLang);
    prnRow->addWidget(lbPrn, 1);
    layout->addWidget(panPrn);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    connect(btnApply, &QPushButton::clicked, this, &TfmKoefficent::ApplyClick);
    btnExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Closes without setting Apply, so the dialog functions return false and copy nothing back.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    resize(900, 600);
}

// Any value but 1 counts as 0, the Russian text. The rows are rewritten in place, without a read,
// so focus and unsaved values stay.
void TfmKoefficent::SetLang(int lang)
{
    FLang = lang == 1 ? 1 : 0;
    frPopravki1->SetLanguage(FLang);
    btnLang->setText(FLang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
    for (QTreeWidgetItemIterator it(dxKoef); *it; ++it)
        ShowRow(*it);
}

int TfmKoefficent::CurTabKind() const { return KoefTabKindAt(FTabs, TabCtrl->currentIndex()); }

// Does the first load, once per window: the property "opened" stops later show events from
// resetting the tab, the filter and Apply.
void TfmKoefficent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (property("opened").toBool())
        return;
    setProperty("opened", true);
    cbFilter->clear();
    cbFilter->addItems(KoefSearchList());
    // Filling an editable box puts its first item into the edit line; it is cleared so that the
    // window opens without a filter text.
    cbFilter->setEditText(QString());
    Apply = false;
    const bool hasItems = FCollKoef->Count() > 0 || FCollPopr->GetCount() > 0;
    const int opening = KoefOpeningTab(TKoefWindowContext{FMode, FDocOwner, FTypeProj, FSmetaKind, FSmetaType},
                                       FTabs, hasItems);
    {
        // setCurrentIndex emits nothing when the tab is already current. Blocking the signal and
        // calling TabChanged directly gives one load in both cases.
        const QSignalBlocker block(TabCtrl);
        TabCtrl->setCurrentIndex(opening);
    }
    TabChanged(opening);
    // The chosen items may all be hidden by CanShow; the window then falls back to the first tab,
    // and here the signal does the loading.
    if (CurTabKind() == ktSelected && dxKoef->topLevelItemCount() == 0 && TabCtrl->currentIndex() != 0)
        TabCtrl->setCurrentIndex(0);
    const int kind = CurTabKind();
    if (FMode == 2) {
        ToolBar->hide();
        cbFilter->hide();
        btnClearFilter->hide();
    } else {
        cbFilter->setEnabled(kind != ktIndex && kind != ktSelected);
        btnClearFilter->setEnabled(kind != ktIndex && kind != ktSelected);
    }
    btnSetDefault->setVisible(FMode == 0);
    btnSetProject->setVisible(FMode == 1 || FMode == 3);
}

// Reloads even when the tab is already current, where setCurrentIndex would emit no signal.
// PasteClick and CopyToUserClick rely on this to show the new row. A kind without a tab changes
// nothing.
void TfmKoefficent::SelectTab(int tabKind)
{
    for (size_t i = 0; i < FTabs.size(); ++i)
        if (FTabs[i] == tabKind) {
            if (TabCtrl->currentIndex() == static_cast<int>(i))
                TabChanged(static_cast<int>(i));
            else
                TabCtrl->setCurrentIndex(static_cast<int>(i));
            return;
        }
}

// Switches between the two views: the corrections frame for the technical part and the general
// instructions, the tree for the other tabs. The tab's own filter is restored before the load,
// because DoFilter reads it from the box.
void TfmKoefficent::TabChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(FTabs.size()))
        return;
    const int kind = FTabs[index];
    const bool filterable = kind != ktIndex && kind != ktAsuTechPart && kind != ktSelected;
    cbFilter->setEnabled(filterable);
    btnClearFilter->setEnabled(filterable);
    cbFilter->setEditText(FTabFilter[index]);
    if (kind == ktTechPart || kind == ktGeneralInstructions) {
        dxKoef->hide();
        panPrn->hide();
        panIndex->hide();
        frPopravki1->show();
        frPopravki1->CurTabKind = kind;
        // Owner 20 gets an empty basis. The technical part needs a basis and is otherwise cleared,
        // while the general instructions load without one.
        const QString basis = FDocOwner == 20 ? QString() : FstObosnov;
        if (!basis.trimmed().isEmpty() || kind == ktGeneralInstructions) {
            if (!FTabFilter[index].isEmpty())
                DoFilter();
            else
                RunShowingError([&] { frPopravki1->LoadPopravki(basis, QString(), FMode == 3 ? 4 : 0); });
        } else {
            frPopravki1->ClearGrid();
        }
        UpdateActions();
        return;
    }
    frPopravki1->hide();
    dxKoef->show();
    panPrn->show();
    // The columns are set anew on each change of tab, since the tree is shared by the tabs.
    dxKoef->setColumnHidden(colValue, kind == ktAsuTechPart);
    dxKoef->setColumnHidden(colNorm, kind == ktUser);
    panIndex->setVisible(kind == ktIndex);
    dxKoef->setColumnHidden(colCheck, !((FMode == 1 || FMode == 3) && kind != ktIndex));
    // Must come before the rows are loaded: it settles FCurFolder, which the index tab passes to
    // KoefTabRows.
    LoadFolders(FCurFolder);
    if (!FTabFilter[index].isEmpty())
        DoFilter();
    else
        LoadKoeff2(ArrFindKoef[index], QString(), FShowDeleted && kind == ktUser);
    UpdateActions();
}

// Rebuilds the grid for the current tab from the database, from FAsuKoef or from the chosen
// collections. The filter and showDeleted affect the database tabs alone. An empty focusCode, or
// one that is not found, leaves the focus unset. Earlier row and object pointers are invalid
// afterwards.
void TfmKoefficent::LoadKoeff2(const QString &focusCode, const QString &filter, bool showDeleted)
{
    const int kind = CurTabKind();
    // Clearing and filling move the current row; the flag keeps RowChanged from overwriting the
    // remembered code in ArrFindKoef meanwhile.
    FLoading = true;
    dxKoef->setUpdatesEnabled(false);
    dxKoef->clear();
    // Goes together with the rows: the map is keyed by row address, and a new row at an old
    // address must not find an old object.
    FObjects.clear();
    // Depends on the order of the tab kinds: those from ktUser to ktGuidance are read from the
    // database.
    if (kind >= ktUser && kind <= ktGuidance) {
        std::vector<TKoefTabNode> nodes;
        try {
            WithQuery([&](TIBSQL &query) { nodes = LoadKoefTab(query, *KoefTabRows(kind, FCurFolder), showDeleted); });
            FReadFailed = false;
        } catch (const std::exception &e) {
            // Remembered so that ApplyClick and SetForProjectClick refuse to replace the stored
            // indices with the empty grid of a failed read.
            FReadFailed = true;
            const QString text = Tr(QStringLiteral("Ошибка при чтении коэффициентов")) + QChar('\n') + ErrorText(e);
            if (LogFile)
                LogFile->Write(text);
            ShowError(text);
        }
        if (kind == ktIndex && FDocOwner != -1) {
            // The caller's own values of the set's coefficients.
            std::function<void(std::vector<TKoefTabNode> &)> own = [&](std::vector<TKoefTabNode> &level) {
                for (TKoefTabNode &node : level) {
                    if (const TKoefficent *mine = FCollKoef->GetKoefByGuid(node.Koef->Code)) {
                        // The row takes over the caller's data but keeps the BaseKind of the
                        // database row, by which CanWriteKind chooses the needed right.
                        const int baseKind = node.Koef->BaseKind;
                        node.Koef->AssignFromInterface(*mine);
                        node.Koef->BaseKind = baseKind;
                    }
                    own(node.Children);
                }
            };
            own(nodes);
        }
        // Runs after the caller's values are merged, so it sees the rows as they will be shown.
        FilterKoefTree(nodes, filter);
        FillTree(nodes, nullptr);
    } else if (kind == ktAsuTechPart) {
        // Rows are copies with normalised fields: State 0 shows them as live, and a cleared
        // flKoefIsPar lets them be picked and removed by hand.
        for (int i = 0; i < FAsuKoef->Count(); ++i) {
            auto copy = std::make_unique<TKoefficent>();
            copy->AssignFromInterface(*FAsuKoef->Item(i));
            copy->BaseKind = 600;
            copy->State = 0;
            copy->flKoefIsPar = false;
            AddRow(nullptr, std::move(copy));
        }
    } else if (kind == ktSelected) {
        // Corrections come first, then coefficients. The rows are copies, so an edit reaches the
        // chosen collections through KeepValue and not by itself.
        for (int i = 0; i < FCollPopr->GetCount(); ++i) {
            auto copy = std::make_unique<TPopravka>();
            copy->AssignFrom(*FCollPopr->GetItem(i));
            AddRow(nullptr, std::move(copy));
        }
        const QString sbornik =
            TKoefficent::IsKoefVedomstPos(FstObosnov) ? FstObosnov.left(4) : QString();
        for (int i = 0; i < FCollKoef->Count(); ++i) {
            const TKoefficent &k = *FCollKoef->Item(i);
            // A skipped coefficient is hidden but stays in FCollKoef and is handed back with the
            // others on Apply.
            if (!k.CanShow(FDocOwner, Fvz, sbornik))
                continue;
            auto copy = std::make_unique<TKoefficent>();
            copy->AssignKoef(k);
            copy->State = 0;
            AddRow(nullptr, std::move(copy));
        }
    }
    ApplySort();
    dxKoef->expandAll();
    dxKoef->setUpdatesEnabled(true);
    FLoading = false;
    QTreeWidgetItem *focus = focusCode.isEmpty() ? nullptr : FindRow(focusCode);
    if (focus) {
        dxKoef->setCurrentItem(focus);
        dxKoef->scrollToItem(focus);
    }
    // Called directly because setCurrentItem may not have run, or its signals came while FLoading
    // was set; it refreshes the note and the actions.
    RowChanged();
    // The flag is cleared first, since PasteClick selects the user tab, which leads back into this
    // method.
    if (flPasteAfterOpen) {
        flPasteAfterOpen = false;
        if (dxKoef->topLevelItemCount() > 0)
            dxKoef->setCurrentItem(dxKoef->topLevelItem(0));
        PasteClick();
    }
}

// Moves the objects out of the nodes into FObjects, so the nodes hold no coefficients afterwards.
// The row is created before its children because it is their parent.
void TfmKoefficent::FillTree(std::vector<TKoefTabNode> &nodes, QTreeWidgetItem *parent)
{
    for (TKoefTabNode &node : nodes) {
        QTreeWidgetItem *row = AddRow(parent, std::move(node.Koef));
        FillTree(node.Children, row);
    }
}

// The object must be in FObjects before ShowRow runs, which looks it up there and would otherwise
// leave the row blank.
QTreeWidgetItem *TfmKoefficent::AddRow(QTreeWidgetItem *parent, std::unique_ptr<TKoefPopr> object)
{
    auto *row = parent ? new TKoefRow(parent) : new TKoefRow(dxKoef);
    // The flag covers the whole row; the delegates then decide by column whether an editor opens.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    FObjects[row] = std::move(object);
    ShowRow(row);
    return row;
}

// Accepts a null or unknown row and returns null, so callers can pass CurrentRow() unchecked. The
// object stays owned by FObjects and lives until the next load.
IKoefPopr *TfmKoefficent::RowObject(QTreeWidgetItem *row) const
{
    const auto it = FObjects.find(row);
    return it == FObjects.end() ? nullptr : it->second.get();
}

// Returns the first match in tree order, or null.
QTreeWidgetItem *TfmKoefficent::FindRow(const QString &code) const
{
    for (QTreeWidgetItemIterator it(dxKoef); *it; ++it)
        if (const IKoefPopr *item = RowObject(*it); item && item->get_CodeI() == code)
            return *it;
    return nullptr;
}

// Corrections and coefficients are kept in separate collections, so the type of the item decides
// where its code is sought.
bool TfmKoefficent::IsSelected(const IKoefPopr &item) const
{
    if (dynamic_cast<const TPopravka *>(&item))
        return FCollPopr->GetIndexByCode(item.get_CodeI()) >= 0;
    return FCollKoef->GetKoefByGuid(item.get_CodeI()) != nullptr;
}

// Writes the whole row from its object and may be repeated. Each property set in one state is
// reset in the others, so nothing from an earlier pass remains.
void TfmKoefficent::ShowRow(QTreeWidgetItem *row)
{
    IKoefPopr *item = RowObject(row);
    if (!item)
        return;
    const int kind = TabCtrl->currentIndex() >= 0 ? CurTabKind() : -1;
    QString name = item->get_NameI(FLang);
    // A name missing in the shown language is replaced by the other one in grey.
    const bool other = name.isEmpty();
    if (other)
        name = item->get_NameI(FLang == 0 ? 1 : 0);
    row->setText(colName, name);
    row->setData(colName, RussianNameRole, item->get_NameI(0));
    row->setForeground(colName, other ? QBrush(Qt::gray) : QBrush());
    row->setText(colNorm, item->get_IsFolderI() ? QString() : FormatFloat(FmtNorm, item->get_DefValI()));
    // The user tab shows the value of each row that is not a folder; on other tabs the item itself
    // decides.
    const bool showValue = kind == ktUser ? !item->get_IsFolderI() : item->CanShowFakt();
    row->setText(colValue, showValue ? FormatFloat(FmtValue, item->get_FaktI()) : QString());
    row->setText(colPrn, item->get_NamePrnI(FLang));
    row->setText(colNum, QString::number(item->get_NumI()));
    static const QIcon folderIcon = dxKoef->style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon deletedIcon = dxKoef->style()->standardIcon(QStyle::SP_DialogDiscardButton);
    if (item->get_IsFolderI())
        row->setIcon(colName, folderIcon);
    else if (item->get_StateI() != 0)
        row->setIcon(colName, deletedIcon);
    else if (!row->icon(colName).isNull())
        row->setIcon(colName, QIcon());
    if (item->get_IsFolderI()) {
        // An empty value removes the box altogether, whereas Unchecked would draw an empty one.
        row->setData(colCheck, Qt::CheckStateRole, QVariant());
    } else if (!IsSelected(*item)) {
        row->setCheckState(colCheck, Qt::Unchecked);
    } else {
        const TKoefficent *chosen = FCollKoef->GetKoefByGuid(item->get_CodeI());
        // Half-checked marks a chosen coefficient that is bound by its origin: a set flKoefIsPar,
        // a vzK other than vzNone, or a Sbornik that IsKoefVedomstPos accepts. Corrections get the
        // full mark.
        const bool fixed = chosen && !dynamic_cast<const TPopravka *>(item) &&
                           (chosen->flKoefIsPar || chosen->vzK != vzNone ||
                            TKoefficent::IsKoefVedomstPos(chosen->Sbornik));
        row->setCheckState(colCheck, fixed ? Qt::PartiallyChecked : Qt::Checked);
    }
    if (kind == ktSelected) {
        QBrush back;
        switch (item->get_LevelI()) {
        case 2000: back = QColor(255, 233, 255); break;
        case 1000: back = QColor(224, 255, 255); break;
        case 500: back = QColor(255, 235, 215); break;
        default: break;
        }
        for (int c = 0; c < dxKoef->columnCount(); ++c)
            row->setBackground(c, back);
        QFont font = row->font(colName);
        // Italic needs level 0 and a BaseKind divisible by 1000: 0 and 1000 qualify, 600 does not.
        font.setItalic(item->get_LevelI() == 0 && item->get_BaseKindI() % 1000 == 0);
        row->setFont(colName, font);
    }
}

// The first click sorts ascending, and each further click reverses the order, also on another
// column.
void TfmKoefficent::SortClick(int column)
{
    if (CurTabKind() != ktUser)
        return;
    FSortOrder = FSorted && FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    FSorted = true;
    FSortColumn = column;
    ApplySort();
}

// Other tabs keep the order in which they were loaded. The sort state survives the change of tab
// and is applied again on return to the user tab. Children are sorted within their parent.
void TfmKoefficent::ApplySort()
{
    QHeaderView *header = dxKoef->header();
    const bool sorted = FSorted && CurTabKind() == ktUser;
    header->setSortIndicatorShown(sorted);
    if (!sorted)
        return;
    header->setSortIndicator(FSortColumn, FSortOrder);
    dxKoef->sortItems(FSortColumn, FSortOrder);
}

QTreeWidgetItem *TfmKoefficent::CurrentRow() const { return dxKoef->currentItem(); }

// Returned by value, so the code outlives the reload it is usually passed to; an empty string
// means no focus.
QString TfmKoefficent::FocusedCode() const
{
    const IKoefPopr *item = RowObject(CurrentRow());
    return item ? item->get_CodeI() : QString();
}

// Follows the current row: refreshes the print note, remembers the code for the tab and updates
// the commands.
void TfmKoefficent::RowChanged()
{
    if (FLoading)
        return;
    lbPrn->clear();
    QTreeWidgetItem *row = CurrentRow();
    // While a filter text is present, focus on a parent moves on to its first child, step by step
    // down to a row without children: folder, subfolder, coefficient takes two moves.
    if (row && cbFilter->isEnabled() && !cbFilter->currentText().trimmed().isEmpty() && row->childCount() > 0) {
        row->setExpanded(true);
        dxKoef->setCurrentItem(row->child(0));
        return; // the change of row comes back here for the child
    }
    IKoefPopr *item = RowObject(row);
    // Corrections are left out, so on the tab of chosen items the last focused coefficient remains
    // remembered.
    if (item && dynamic_cast<TKoefficent *>(item) && TabCtrl->currentIndex() >= 0)
        ArrFindKoef[TabCtrl->currentIndex()] = item->get_CodeI();
    if (item && !item->get_IsFolderI())
        lbPrn->setText(item->get_NamePrnI(FLang));
    UpdateActions();
}

// User rows need the user right. Index coefficients in modes 1 and 3 need none here, because
// EditClick writes to the database only if CanWriteKind agrees.
bool TfmKoefficent::CanEditRow(const IKoefPopr *item) const
{
    const int kind = CurTabKind();
    return item && ((kind == ktUser && PravaOfCurrentUser.CanEditUserNb) ||
                    ((FMode == 1 || FMode == 3) && kind == ktIndex && !item->get_IsFolderI()));
}

// Kinds from 100 up need the right to the normative base, lower ones the user right: 600 falls in
// the first group, a user coefficient (0) and a user folder (1) in the second.
bool TfmKoefficent::CanWriteKind(int kind) const
{
    return kind >= 100 ? PravaOfCurrentUser.CanEditNb : PravaOfCurrentUser.CanEditUserNb;
}

// Sets visibility by tab and availability by right and current item. It must run after changes of
// tab, row or the box of deleted rows.
void TfmKoefficent::UpdateActions()
{
    if (TabCtrl->currentIndex() < 0)
        return;
    const int kind = CurTabKind();
    const bool user = kind == ktUser;
    const bool userRight = PravaOfCurrentUser.CanEditUserNb;
    IKoefPopr *item = RowObject(CurrentRow());
    // On the two frame tabs the hidden tree may still have a current row, so the item is taken
    // from the frame; it may be null.
    if ((kind == ktTechPart || kind == ktGeneralInstructions))
        item = frPopravki1->GetCurPopravka_ptr();
    for (const char *name : {"actAdd", "actEdit", "actDel", "actRestore", "actAddFolder", "actLoadTmpl",
                             "actSaveTmpl", "chShowDeleted", "actMove"})
        FActions[QString::fromLatin1(name)]->setVisible(user);
    FActions[QStringLiteral("actCopyToUser")]->setVisible(!user);
    FActions[QStringLiteral("actPurge")]->setVisible(user && FShowDeleted);
    const bool isCoef = item && !item->get_IsFolderI();
    for (const char *name : {"actAdd", "actAddFolder", "actLoadTmpl"})
        FActions[QString::fromLatin1(name)]->setEnabled(userRight);
    FActions[QStringLiteral("actSaveTmpl")]->setEnabled(true);
    // Delete and restore exclude each other: State 0 is a live row, another value a deleted one.
    FActions[QStringLiteral("actDel")]->setEnabled(userRight && item && item->get_StateI() == 0);
    FActions[QStringLiteral("actRestore")]->setEnabled(userRight && item && item->get_StateI() != 0);
    FActions[QStringLiteral("actPurge")]->setEnabled(PravaOfCurrentUser.CanEditNb);
    FActions[QStringLiteral("actMove")]->setEnabled(userRight && isCoef);
    FActions[QStringLiteral("actCopyToUser")]->setEnabled(userRight && isCoef);
    FActions[QStringLiteral("actEdit")]->setEnabled(CanEditRow(item));
    btnSetDefault->setEnabled(PravaOfCurrentUser.CanEditNb);
}

// Lists coefficients in tree order, including folders and collapsed rows but not corrections. The
// pointers belong to FObjects and must be copied before a reload.
std::vector<const TKoefficent *> TfmKoefficent::ShownKoefs() const
{
    std::vector<const TKoefficent *> rows;
    for (QTreeWidgetItemIterator it(dxKoef); *it; ++it)
        if (const auto *k = dynamic_cast<const TKoefficent *>(RowObject(*it)))
            rows.push_back(k);
    return rows;
}

// Loads the tab without a filter, so that a new or changed row is found by its code even if the
// filter would have hidden it.
void TfmKoefficent::Reload(const QString &focusCode)
{
    LoadKoeff2(focusCode, QString(), FShowDeleted && CurTabKind() == ktUser);
}

// Refills the list of index sets and settles the current one. The set named by select wins, then
// the marked one, then the first; without sets FCurFolder keeps its value.
void TfmKoefficent::LoadFolders(const QString &select)
{
    try {
        WithQuery([&](TIBSQL &query) {
            // Found from the project's own coefficients while still empty; later
            // SetForProjectClick sets it.
            if (FIndexFolderGuidByProj.isEmpty())
                FIndexFolderGuidByProj = KoefIndexSetOfList(query, *FCollKoef);
            std::vector<TKoefIndexSet> sets = LoadKoefIndexSets(query);
            FSets.clear();
            // Clearing and adding change the current index, and each change would reload the grid
            // through ChooseFolder.
            const QSignalBlocker block(cbFolders);
            cbFolders->clear();
            int chosen = -1, preferred = -1;
            for (size_t i = 0; i < sets.size(); ++i) {
                const TKoefficent &set = *sets[i].Set;
                QString name = set.get_NameI(FLang);
                // Mode 0 marks the database default, the other modes mark the project's set; the
                // same rule picks the preferred one below.
                if (FMode == 0 && sets[i].Current)
                    name += QStringLiteral(" - (") + Tr(QStringLiteral("по умолчанию")) + QStringLiteral(")");
                else if (FMode != 0 && set.Code == FIndexFolderGuidByProj)
                    name += QStringLiteral(" - (") + Tr(QStringLiteral("по проекту")) + QStringLiteral(")");
                cbFolders->addItem(name);
                if (!select.isEmpty() && set.Code == select)
                    chosen = static_cast<int>(i);
                if ((FMode == 0 && sets[i].Current) || (FMode != 0 && set.Code == FIndexFolderGuidByProj))
                    preferred = static_cast<int>(i);
                // FSets keeps the order of the list items, since ChooseFolder uses the combo box
                // index directly.
                FSets.push_back(std::move(sets[i].Set));
            }
            if (FSets.empty())
                return;
            if (chosen < 0)
                chosen = preferred >= 0 ? preferred : 0;
            cbFolders->setCurrentIndex(chosen);
            FCurFolder = FSets[chosen]->Code;
            FCurFolderName = FSets[chosen]->get_NameI(FLang);
        });
    } catch (const std::exception &e) {
        FReadFailed = true;
        const QString text = Tr(QStringLiteral("Ошибка при чтении списка индексов")) + QChar('\n') + ErrorText(e);
        if (LogFile)
            LogFile->Write(text);
        ShowError(text);
    }
}

// An index outside FSets, such as -1 for no selection, is ignored.
void TfmKoefficent::ChooseFolder(int index)
{
    if (index < 0 || index >= static_cast<int>(FSets.size()))
        return;
    FCurFolder = FSets[index]->Code;
    FCurFolderName = FSets[index]->get_NameI(FLang);
    Reload(QString());
}

void TfmKoefficent::SetDefaultClick()
{
    if (FSets.empty() || !PravaOfCurrentUser.CanEditNb)
        return;
    if (Ask(QStringLiteral("Вы действительно хотите установить выбранные \nиндексы по умолчанию для новых проектов?")) !=
        IDYES)
        return;
    const QString code = FCurFolder;
    if (!RunShowingError([&] { WithQuery([&](TIBSQL &query) { SetDefaultIndexGroup(code, query); }); }))
        return;
    // Read again so that the default mark moves to the new set.
    LoadFolders(code);
    Reload(QString());
    Inform(Tr(QStringLiteral("Новые индексы установлены по умолчанию.")));
}

// Replaces the project's Level 2000 coefficients with those shown in the grid; other chosen
// coefficients stay. The database is not written.
void TfmKoefficent::SetForProjectClick()
{
    if (FSets.empty())
        return;
    // After a failed read the grid may be empty, and going on would delete the project's indices
    // without a replacement.
    if (FReadFailed) {
        ShowError(Tr(QStringLiteral("Индексы не прочитаны из базы, установить их нельзя.")));
        return;
    }
    if (Ask(QStringLiteral("Вы действительно хотите установить выбранные \nиндексы для текущего проекта?")) != IDYES)
        return;
    // Copied while the rows exist: the reload at the end destroys the objects that ShownKoefs
    // points to.
    std::vector<std::unique_ptr<TKoefficent>> shown;
    for (const TKoefficent *k : ShownKoefs())
        if (k->Level == 2000) {
            shown.push_back(std::make_unique<TKoefficent>());
            shown.back()->AssignKoef(*k);
        }
    FIndexFolderGuidByProj = FCurFolder;
    // Counts down so that a deletion does not shift the items still to be checked.
    for (int i = FCollKoef->Count() - 1; i >= 0; --i)
        if (FCollKoef->Item(i)->Level == 2000)
            FCollKoef->Delete(i);
    for (auto &k : shown)
        FCollKoef->Add(std::move(k));
    // Moves the project mark in the list, which follows the FIndexFolderGuidByProj set above.
    LoadFolders(FCurFolder);
    Reload(QString());
}

QString TfmKoefficent::TabFilter() const { return FTabFilter[TabCtrl->currentIndex()]; }

// Applies the text of the box to the current tab and remembers it there. An empty text loads the
// unfiltered rows, which is how ClearFilter works.
void TfmKoefficent::DoFilter()
{
    const QString text = cbFilter->currentText().trimmed();
    const int kind = CurTabKind();
    int shown = 0;
    if (kind == ktTechPart || kind == ktGeneralInstructions) {
        // The last argument is a sum: 1 for the general instructions plus 4 in mode 3, so both
        // together give 5.
        RunShowingError([&] {
            frPopravki1->LoadPopravki(FstObosnov, text, (kind == ktGeneralInstructions ? 1 : 0) + (FMode == 3 ? 4 : 0));
        });
        shown = frPopravki1->RowCount();
    } else if (kind == ktUser || kind == ktDbn2000 || (kind >= ktNormative && kind <= ktGuidance)) {
        LoadKoeff2(FocusedCode(), text, FShowDeleted && kind == ktUser);
        shown = dxKoef->topLevelItemCount();
    }
    // The history takes a text once, and only if it found something, so mistyped searches are not
    // offered again.
    if (shown > 0 && !text.isEmpty() && !KoefSearchList().contains(text)) {
        KoefSearchList().prepend(text);
        const QSignalBlocker block(cbFilter);
        // Inserting can alter the edit line, so the text is put back; signals stay blocked
        // meanwhile.
        cbFilter->insertItem(0, text);
        cbFilter->setEditText(text);
    }
    // Stored even when nothing was found, so the tab shows the same result when the user returns.
    FTabFilter[TabCtrl->currentIndex()] = cbFilter->currentText();
}

void TfmKoefficent::ClearFilter()
{
    // Emptied before the call, because DoFilter reads the text from the box.
    cbFilter->setEditText(QString());
    FTabFilter[TabCtrl->currentIndex()].clear();
    DoFilter();
}

// In modes 1 and 3 the picks are already in the collections. Mode 2 has no check marks, so the
// shown indices are taken as a whole here.
void TfmKoefficent::ApplyClick()
{
    if (FMode == 2) {
        // Checked before Clear, so a failed read cannot empty the collection.
        if (FReadFailed) {
            ShowError(Tr(QStringLiteral("Индексы не прочитаны из базы, применить их нельзя.")));
            return;
        }
        FCollKoef->Clear();
        for (const TKoefficent *k : ShownKoefs())
            if (k->Level == 2000)
                FCollKoef->AddCopy(*k);
    }
    // FKoef receives the focused coefficient as well; with a correction or no row in focus it
    // stays unchanged.
    if (const auto *focused = dynamic_cast<const TKoefficent *>(RowObject(CurrentRow())))
        FKoef->AssignKoef(*focused);
    Apply = true;
    accept();
}

// Picks or removes one item. Folders and rows with children are not pickable.
void TfmKoefficent::ToggleRow(QTreeWidgetItem *row, bool doubleClick)
{
    IKoefPopr *item = RowObject(row);
    if (!item || row->childCount() > 0 || item->get_IsFolderI())
        return;
    if (doubleClick) {
        AddKoefPoprToRasc(*item, koToggle);
    } else if (auto *k = dynamic_cast<TKoefficent *>(item)) {
        // A click on the check mark removes a chosen coefficient unless flKoefIsPar is set; a
        // double click goes through AddKoefPoprToRasc, which also keeps those with a vzK.
        const TKoefficent *chosen = FCollKoef->GetKoefByGuid(k->Code);
        if (!chosen)
            FCollKoef->AddCopy(*k);
        else if (!chosen->flKoefIsPar)
            FCollKoef->Delete(FCollKoef->GetInedxByGuid(k->Code));
    } else if (CurTabKind() == ktSelected) {
        AddKoefPoprToRasc(*item, koToggle);
    }
    // Just the mark changes. On the tab of chosen items a removed row stays as a copy until the
    // next load, so another click can add it back.
    ShowRow(row);
}

// Applies one operation to the chosen collections. Adding what is chosen or deleting what is not
// has no effect, and koSetValue works on coefficients alone.
void TfmKoefficent::AddKoefPoprToRasc(IKoefPopr &item, TKoeffOperationes op)
{
    if (auto *k = dynamic_cast<TKoefficent *>(&item)) {
        TKoefficent *chosen = FCollKoef->GetKoefByGuid(k->Code);
        // A coefficient bound by flKoefIsPar or vzK can neither be toggled nor deleted here, but
        // it may receive a new value.
        if (chosen && op != koSetValue && (chosen->flKoefIsPar || chosen->vzK != vzNone))
            return;
        if ((op == koToggle || op == koAdd) && !chosen) {
            const int index = FCollKoef->AddCopy(*k);
            // Sbornik survives only for picks from the index tab; elsewhere the chosen copy drops
            // it.
            if (CurTabKind() != ktIndex)
                FCollKoef->Item(index)->Sbornik.clear();
            return;
        }
        if ((op == koToggle || op == koDel) && chosen) {
            FCollKoef->Delete(FCollKoef->GetInedxByGuid(k->Code));
            return;
        }
        if (op == koSetValue && chosen) {
            // A formula in the chosen copy would be lost, so the user is asked; a refusal leaves
            // value and formula untouched.
            if (chosen->get_IsFormulaPresentI()) {
                if (Ask(QStringLiteral("Выбраный коэффициент содержит формулу, заменить ее введенным значением?")) !=
                    IDYES)
                    return;
                chosen->FormulaClear();
            }
            chosen->set_FaktI(k->get_FaktI());
            chosen->set_FormulaI(k->get_FormulaI());
            // The variables travel with the formula that uses them; a plain number needs none.
            if (k->get_IsFormulaPresentI()) {
                chosen->set_VarListI(&k->get_VarListI());
                chosen->set_VarListNamesI(&k->get_VarListNamesI());
            }
        }
        return;
    }
    auto *p = dynamic_cast<TPopravka *>(&item);
    if (!p || op == koSetValue)
        return;
    const int index = FCollPopr->GetIndexByCode(p->get_CodeI());
    if ((op == koToggle || op == koAdd) && index < 0) {
        auto copy = std::make_unique<TPopravka>();
        copy->AssignFrom(*p);
        FCollPopr->Add(std::move(copy));
    } else if ((op == koToggle || op == koDel) && index >= 0) {
        FCollPopr->Delete(index);
    }
}

// Answers the check mark in the corrections frame. The value is worked out before the copy joins
// FCollPopr, so a cancelled or invalid formula leaves nothing behind.
void TfmKoefficent::TogglePopravka(const TPopravka &popr)
{
    const int index = FCollPopr->GetIndexByCode(popr.Code);
    if (index >= 0) {
        FCollPopr->Delete(index);
        return;
    }
    auto copy = std::make_unique<TPopravka>();
    copy->AssignFrom(popr);
    QString text;
    if (copy->GetIsFormulaPresent()) {
        // The user gives the variables their values; Cancel adds nothing.
        if (!EditFormula || !EditFormula(this, *copy))
            return;
        text = copy->GetFormulaDigits();
    } else {
        // Without a formula one is built from the value. With TypeCalc 1 a value of 0.15 becomes
        // "1 - 0.15" and evaluates to 0.85; otherwise the value itself is the text.
        copy->Formula = (copy->TypeCalc == 1 ? QStringLiteral("1 - ") : QString()) +
                        FormatFloat(QStringLiteral("#0.00####"), copy->get_Value());
        text = copy->Formula;
    }
    double value = 0;
    // Returns an error text, empty on success, and puts the result into value.
    const QString error = GetFloatStr(text, value);
    if (!error.isEmpty()) {
        ShowError(Tr(error));
        return;
    }
    copy->set_FaktI(value);
    copy->set_DefValI(value);
    FCollPopr->Add(std::move(copy));
}

// Throws on failure, so callers wrap it in RunShowingError or in their own try block.
void TfmKoefficent::WriteRow(const TKoefficent &koef)
{
    WithQuery([&](TIBSQL &query) { SaveKoeffToBase(query, koef, true, true); });
}

// Takes the text typed in the value column. The formula is set first and then evaluated; if it
// does not evaluate, the old one is put back and the row redrawn. KeepValue does the storing.
void TfmKoefficent::ConfirmValue(QTreeWidgetItem *row, const QString &text)
{
    const int kind = CurTabKind();
    IKoefPopr *item = RowObject(row);
    if (!item || (kind != ktUser && kind != ktIndex && kind != ktNormative && kind != ktSelected))
        return;
    const QString old = item->get_FormulaI();
    const QString typed = text.trimmed();
    // An emptied cell means the default: with a default of 0.91 the formula becomes that number.
    if (typed != old)
        item->set_FormulaI(typed.isEmpty() ? FormatFloat(FmtValue, item->get_DefValI()) : typed);
    double value = 0;
    const QString error = GetFloatStr(item->get_FormulaI(), value);
    if (!error.isEmpty()) {
        item->set_FormulaI(old);
        ShowRow(row);
        ShowError(Tr(error));
        return;
    }
    // A user coefficient has no norm apart from its value, so the default follows; other kinds
    // keep their norm beside the typed value.
    if (item->get_BaseKindI() == 0)
        item->set_DefValI(value);
    item->set_FaktI(value);
    KeepValue(row);
}

// A formula beginning with "=" opens the dialog on the user tab and the tab of chosen items;
// elsewhere the cell is edited as text.
bool TfmKoefficent::EditsFormula(QTreeWidgetItem *row) const
{
    const int kind = CurTabKind();
    const IKoefPopr *item = RowObject(row);
    return item && (kind == ktUser || kind == ktSelected) && !item->get_IsFolderI() &&
           item->get_FormulaI().trimmed().startsWith(QLatin1Char('='));
}

void TfmKoefficent::EditRowFormula(QTreeWidgetItem *row)
{
    IKoefPopr *item = RowObject(row);
    // A cancelled dialog stores nothing; the row is redrawn from its object.
    if (!item || !EditFormula || !EditFormula(this, *item)) {
        if (item)
            ShowRow(row);
        return;
    }
    KeepValue(row);
}

// Carries a confirmed value to where it belongs: the chosen collection, the database, or both. The
// row must have an object, which both callers check.
void TfmKoefficent::KeepValue(QTreeWidgetItem *row)
{
    IKoefPopr *item = RowObject(row);
    const int kind = CurTabKind();
    // Copied because the reloads below destroy the item.
    const QString code = item->get_CodeI();
    // Rows here are copies, and the reload at the end reads the collections, so the value must be
    // written back first or it would vanish.
    if (kind == ktSelected) {
        IKoefPopr *chosen = dynamic_cast<TPopravka *>(item)
                                ? static_cast<IKoefPopr *>(FCollPopr->GetObjectByGuid(code))
                                : static_cast<IKoefPopr *>(FCollKoef->GetKoefByGuid(code));
        if (chosen) {
            chosen->set_FaktI(item->get_FaktI());
            chosen->set_FormulaI(item->get_FormulaI());
            // A formula keeps its variables, or it no longer evaluates.
            chosen->set_VarListI(&item->get_VarListI());
            chosen->set_VarListNamesI(&item->get_VarListNamesI());
        }
    }
    bool written = false;
    // Owner -1 is what ShowKoefWindow passes: there an edit goes to the database, while with a
    // document it concerns the chosen copy.
    if (FDocOwner == -1 && kind != ktSelected) {
        auto *k = dynamic_cast<TKoefficent *>(item);
        // Without the right the typed value stays in the window only.
        if (k && CanWriteKind(k->BaseKind)) {
            // A value the database refused is not shown as stored: the
            // rows as the database holds them, after its reason.
            if (!RunShowingError([&] { WriteRow(*k); })) {
                Reload(code);
                return;
            }
            written = true;
        }
    }
    // The chosen collection holds its own copy of the coefficient, which does not follow the row
    // unless the user agrees.
    if (kind != ktSelected && IsSelected(*item) &&
        QVMessageBox(Tr(QStringLiteral("Применить новое значение к выбранному коэффициенту?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
        AddKoefPoprToRasc(*item, koSetValue);
    // A reload would replace the typed value with the stored one, so an unwritten value is just
    // redrawn.
    if (FDocOwner == -1 && kind != ktSelected && !written) {
        ShowRow(row);
        return;
    }
    LoadKoeff2(code, QString(), false);
}

// Creates a user coefficient (baseKind 0) or a folder (1) under the given parent and focuses it
// after the reload.
void TfmKoefficent::AddUserRow(int baseKind, const QString &parent)
{
    if (!PravaOfCurrentUser.CanEditUserNb || !EditKoefItem)
        return;
    TKoefficent koef;
    // The code is set before the form opens, so repeated attempts keep the same identity.
    koef.Code = GetNewId();
    koef.CodeParent = parent;
    koef.BaseKind = baseKind;
    // A new coefficient the database refuses comes back in its form, with
    // what was typed.
    if (EditUntilStored([&] { return EditKoefItem(this, baseKind == 1 ? 2 : 0, true, koef); },
                        [&] { return RunShowingError([&] { WriteRow(koef); }); }))
        Reload(koef.Code);
}

// The new coefficient goes into the focused folder or beside the focused coefficient, and to the
// top level when nothing is in focus.
void TfmKoefficent::AddClick()
{
    QString parent = KoeffRootCode;
    if (const auto *focused = dynamic_cast<const TKoefficent *>(RowObject(CurrentRow())))
        parent = focused->get_IsFolderI() ? focused->Code : focused->CodeParent;
    AddUserRow(0, parent);
}

// With a coefficient in focus the folder is created beside it; with a folder in focus it goes to
// the top level, not inside.
void TfmKoefficent::AddFolderClick()
{
    QString parent = KoeffRootCode;
    if (const auto *focused = dynamic_cast<const TKoefficent *>(RowObject(CurrentRow())))
        if (!focused->get_IsFolderI())
            parent = focused->CodeParent;
    AddUserRow(1, parent);
}

void TfmKoefficent::EditClick()
{
    QTreeWidgetItem *row = CurrentRow();
    auto *koef = dynamic_cast<TKoefficent *>(RowObject(row));
    // Not the action's state: a hidden action is disabled, and F3 reaches
    // the index tab, where the command is not shown.
    if (!koef || !EditKoefItem || !CanEditRow(koef))
        return;
    // The form edits a copy: the row shows what is stored until the
    // database took the edit, and a write it refuses (its reason shown)
    // brings the form back with the edit. Without the right to write the
    // edit stays in the window only.
    TKoefficent edited;
    edited.AssignKoef(*koef);
    // State is set separately after AssignKoef, here and when the edit is copied back.
    edited.State = koef->State;
    const auto edit = [&] { return EditKoefItem(this, koef->get_IsFolderI() ? 2 : 0, false, edited); };
    const bool taken = CanWriteKind(koef->BaseKind)
                           ? EditUntilStored(edit, [&] { return RunShowingError([&] { WriteRow(edited); }); })
                           : edit();
    if (!taken)
        return;
    // No reload has taken place, so koef and row are still valid.
    koef->AssignKoef(edited);
    koef->State = edited.State;
    ShowRow(row);
}

// Leaves deleted rows and protected kinds alone. After the deletion the focus goes to the row
// above, or to the first row if there was none.
void TfmKoefficent::DeleteClick()
{
    QTreeWidgetItem *row = CurrentRow();
    const auto *koef = dynamic_cast<const TKoefficent *>(RowObject(row));
    if (!koef || koef->State != 0 || KoefKindIsProtected(koef->BaseKind) || !PravaOfCurrentUser.CanEditUserNb)
        return;
    if (Ask(koef->get_IsFolderI()
                ? QStringLiteral("Вы действительно хотите удалить выбраную папку и все коэффициенты находящиеся в ней?")
                : QStringLiteral("Вы действительно хотите удалить выбранный коэффициент?")) != IDYES)
        return;
    QTreeWidgetItem *above = dxKoef->itemAbove(row);
    const IKoefPopr *before = RowObject(above);
    const QString focus = before ? before->get_CodeI() : QString();
    // Code and focus are copied because the reload destroys both objects.
    const QString code = koef->Code;
    if (!RunShowingError([&] { WithQuery([&](TIBSQL &query) { KoefDeleteRow(query, code); }); }))
        return;
    Reload(focus);
    if (!dxKoef->currentItem() && dxKoef->topLevelItemCount() > 0)
        dxKoef->setCurrentItem(dxKoef->topLevelItem(0));
}

// The counterpart of DeleteClick for rows whose State is not 0; the restored row keeps the focus.
void TfmKoefficent::RestoreClick()
{
    const auto *koef = dynamic_cast<const TKoefficent *>(RowObject(CurrentRow()));
    if (!koef || koef->State == 0 || !PravaOfCurrentUser.CanEditUserNb)
        return;
    if (Ask(QStringLiteral("Вы действительно хотите восстановить выбранный коэффициент?")) == IDNO)
        return;
    const QString code = koef->Code;
    if (RunShowingError([&] { WithQuery([&](TIBSQL &query) { KoefRestoreRow(query, code); }); }))
        Reload(code);
}

namespace {
// The folder the user picks in the list dialog; empty when none is picked.
QString PickFolder(const QString &caption, const std::vector<TKoefFolderChoice> &folders)
{
    // Owns the entries that items points to. It must live until chosen->id is read, and the
    // unique_ptr keeps the addresses stable while the vector grows.
    std::vector<std::unique_ptr<TSelectListItem>> ids;
    TSelectListItems items;
    for (const TKoefFolderChoice &f : folders) {
        ids.push_back(std::make_unique<TSelectListItem>(f.Code));
        items.emplace_back(f.Name, ids.back().get());
    }
    QString text;
    const TSelectListItem *chosen = nullptr;
    if (!SelectFromListBox(caption, items, 0, text, chosen) || !chosen)
        return {};
    return chosen->id;
}

// A failed write of a command that copies coefficients into KOEFF.
void ShowSaveError(const QString &action, const std::exception &e)
{
    // Three lines: what failed, the caption of the command, and the system's message.
    const QString message = Tr(QStringLiteral("Ошибка при сохранении коэффициента в базу")) + QChar('\n') +
                            Tr(QStringLiteral("Действие")) + QStringLiteral(": ") + action + QChar('\n') +
                            Tr(QStringLiteral("Системное сообщение")) + QStringLiteral(": ") + ErrorText(e);
    if (LogFile)
        LogFile->Write(message);
    ShowError(message);
}

// The nearest live row at or above the row.
QString NearestLive(const TfmKoefficent &form, QTreeWidget *tree, QTreeWidgetItem *row)
{
    // Walks upwards past deleted rows, because those may be missing after the reload. If only
    // deleted rows lie above, the result is empty and no row gets the focus.
    for (QTreeWidgetItem *it = row; it; it = tree->itemAbove(it))
        if (const IKoefPopr *item = form.RowObject(it); item && item->get_StateI() == 0)
            return item->get_CodeI();
    return {};
}
} // namespace

void TfmKoefficent::ShowDeletedClick(bool on)
{
    FShowDeleted = on;
    // Brings the box in line when the method is not called by the box itself; blocked, or the
    // toggle would call back here.
    if (chShowDeleted->isChecked() != on) {
        const QSignalBlocker block(chShowDeleted);
        chShowDeleted->setChecked(on);
    }
    if (CurTabKind() == ktUser)
        Reload(NearestLive(*this, dxKoef, CurrentRow()));
    UpdateActions();
}

void TfmKoefficent::PurgeClick()
{
    if (!PravaOfCurrentUser.CanEditNb)
        return;
    if (Ask(QStringLiteral("Вы действительно хотите очистить базу от удаленных коэффициентов?")) != IDYES)
        return;
    // Determined before the purge, since the focused row may be among those removed.
    const QString focus = NearestLive(*this, dxKoef, CurrentRow());
    if (!RunShowingError([&] { WithQuery([&](TIBSQL &query) { KoefPurgeDeleted(query); }); }))
        return;
    Inform(Tr(QStringLiteral("База очищена от удаленных коэффициентов")));
    Reload(focus);
}

// Moves the selected rows to the top level or into a live top-level folder; nested folders are not
// offered. The first moved row gets the focus.
void TfmKoefficent::MoveClick()
{
    if (!PravaOfCurrentUser.CanEditUserNb)
        return;
    QStringList codes;
    for (QTreeWidgetItem *row : dxKoef->selectedItems())
        if (const IKoefPopr *item = RowObject(row))
            codes << item->get_CodeI();
    if (codes.isEmpty()) {
        Inform(Tr(QStringLiteral("Не выбран ни один коэффициент!")));
        return;
    }
    std::vector<TKoefFolderChoice> folders{{KoeffRootCode, Tr(QStringLiteral("[Верхний уровень]"))}};
    for (int i = 0; i < dxKoef->topLevelItemCount(); ++i) {
        const IKoefPopr *item = RowObject(dxKoef->topLevelItem(i));
        if (item && item->get_IsFolderI() && item->get_StateI() == 0)
            folders.push_back({item->get_CodeI(), item->get_NameI(0)});
    }
    const QString parent =
        PickFolder(Tr(QStringLiteral("Выбор папки для перемещения выбранных коэффициентов")), folders);
    if (parent.isEmpty())
        return;
    if (RunShowingError([&] { WithQuery([&](TIBSQL &query) { KoefMoveRows(query, codes, parent); }); }))
        Reload(codes.first());
}

// Stores a copy of the current coefficient or correction as a user coefficient, then switches to
// the user tab with the copy in focus.
void TfmKoefficent::CopyToUserClick()
{
    if (!PravaOfCurrentUser.CanEditUserNb)
        return;
    const int kind = CurTabKind();
    IKoefPopr *item = kind == ktTechPart || kind == ktGeneralInstructions
                          ? static_cast<IKoefPopr *>(frPopravki1->GetCurPopravka_ptr())
                          : RowObject(CurrentRow());
    if (!item || item->get_IsFolderI())
        return;
    // Read from the database, as the grid holds another tab at this point.
    std::vector<TKoefFolderChoice> folders;
    if (!RunShowingError([&] { WithQuery([&](TIBSQL &query) { folders = KoefUserFolderChoices(query); }); }))
        return;
    const QString parent =
        PickFolder(Tr(QStringLiteral("Выбор папки для перемещения выбранного коэффициента")), folders);
    if (parent.isEmpty())
        return;
    TKoefficent koef;
    koef.AssignFromInterface(*item);
    // A new code makes the copy independent of its source; kind 0 and State 0 make it a live user
    // coefficient.
    koef.Code = GetNewId();
    koef.CodeParent = parent;
    koef.BaseKind = 0;
    koef.State = 0;
    // Caught here instead of by RunShowingError, so that the message names the command.
    try {
        WriteRow(koef);
    } catch (const std::exception &e) {
        ShowSaveError(FActions[QStringLiteral("actCopyToUser")]->text(), e);
        return;
    }
    // The coefficient is already stored at this point; the message concerns just the switch to the
    // tab.
    if (std::find(FTabs.begin(), FTabs.end(), ktUser) == FTabs.end()) {
        ShowError(Tr(QStringLiteral("Ошибка при переходе на вкладку пользовательских коэффициентов")) + QChar('\n') +
                  Tr(QStringLiteral("Вкладка отсутствует")));
        return;
    }
    const int index = static_cast<int>(std::find(FTabs.begin(), FTabs.end(), ktUser) - FTabs.begin());
    // Set before SelectTab, because TabChanged passes this code on as the focus.
    ArrFindKoef[index] = koef.Code;
    SelectTab(ktUser);
}

// Writes the rows now in the grid, so a filter and the display of deleted rows determine what the
// archive contains.
void TfmKoefficent::SaveTemplateClick()
{
    const QString file = ChooseTemplateFile(
        this, true, Tr(QStringLiteral("Архив пользовательских коэффициентов (*.tmpl)")) + QStringLiteral(";;") +
                        Tr(QStringLiteral("Все форматы (*.*)")),
        CurUser().FolderShabloniDopZat);
    if (file.isEmpty())
        return;
    TCollKoefficent list{QString()};
    for (const TKoefficent *k : ShownKoefs())
        list.AddCopy(*k);
    if (RunShowingError([&] { SaveKoeffListToTemplate(file, list); }))
        Inform(Tr(QStringLiteral("Архив пользовательских коэффициентов  успешно сохранен.")));
}

void TfmKoefficent::LoadTemplateClick()
{
    if (!PravaOfCurrentUser.CanEditUserNb)
        return;
    const QString file = ChooseTemplateFile(
        this, false, Tr(QStringLiteral("Шаблон дополнительных затрат (*.tmpl)")) + QStringLiteral(";;") +
                         Tr(QStringLiteral("Все форматы (*.*)")),
        CurUser().FolderShabloniDopZat);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    try {
        // The template error is caught first and shown with its own text; other failures are
        // reported with the command's name.
        WithQuery([&](TIBSQL &query) { LoadKoefTemplateToBase(query, file); });
    } catch (const EKoefTemplate &e) {
        ShowError(e.Message);
    } catch (const std::exception &e) {
        ShowSaveError(FActions[QStringLiteral("actLoadTmpl")]->text(), e);
    }
    // Runs after success and failure alike, so the grid shows what the database holds.
    Reload(FocusedCode());
}

void TfmKoefficent::PasteClick()
{
    // The clipboard's coefficient becomes a user coefficient in the focused
    // user folder (the top level otherwise); the window stays open.
    if (!ClipboardKoef || !PravaOfCurrentUser.CanEditUserNb)
        return;
    const auto user = std::find(FTabs.begin(), FTabs.end(), ktUser);
    // Null when the bytes yield no coefficient; the paste then ends without a message.
    std::unique_ptr<TKoefficent> koef = KoefFromClipboardBytes(ClipboardKoef());
    if (!koef || user == FTabs.end())
        return;
    QString parent = KoeffRootCode;
    if (const auto *focused = dynamic_cast<const TKoefficent *>(RowObject(CurrentRow())))
        if (focused->BaseKind == 1)
            parent = focused->Code;
    koef->Code = GetNewId();
    koef->CodeParent = parent;
    koef->BaseKind = 0;
    koef->State = 0;
    if (!RunShowingError([&] { WriteRow(*koef); }))
        return;
    // Set before SelectTab, so that the reload focuses the pasted row.
    ArrFindKoef[static_cast<int>(user - FTabs.begin())] = koef->Code;
    SelectTab(ktUser);
}

// Returns true only after Apply, and koef and popr are changed only then. The window keeps its own
// copies, so the result may go into the same collections that were passed as the start.
bool KoefficentDlg(QWidget *owner, int mode, const TCollKoefficent *startKoef, const TCollPopravka *startPopr,
                   int docOwner, const QString &basis, TVidZatrat vz, int typeProj, int smetaKind, int smetaType,
                   int lang, TCollKoefficent &koef, TCollPopravka &popr)
{
    TfmKoefficent window(owner, mode, startKoef, startPopr, docOwner, basis, vz, typeProj, smetaKind, smetaType);
    // Called before exec, so the first load already shows names in this language.
    window.SetLang(lang);
    window.exec();
    if (!window.Apply)
        return false;
    koef.AssignCopy(window.CollKoef(), 0);
    popr.AssignFrom(window.CollPopr());
    return true;
}

// Opens the window for maintaining the base itself: mode 0 has no picking, and owner -1 sends
// edits to the database, so there is no result to return.
void ShowKoefWindow(QWidget *owner, int lang)
{
    TfmKoefficent window(owner, 0, nullptr, nullptr, -1, QString(), vzNone, -1, 0, -1);
    window.SetLang(lang);
    window.exec();
}

// Mode 2 offers a choice of index set. The list serves as input, where its own values replace
// those of the set, and as output after Apply; on cancel the list, folderCode and folderName stay
// unchanged.
bool ShowIndexKoefWindow(QWidget *owner, TCollKoefficent &list, int lang, QString &folderCode, QString &folderName)
{
    TfmKoefficent window(owner, 2, &list, nullptr, 0, QString(), vzNone, -1, 0, -1);
    window.SetLang(lang);
    window.exec();
    if (!window.Apply)
        return false;
    list.AssignCopy(window.CollKoef(), 0);
    folderCode = window.CurFolderCode();
    folderName = window.CurFolderName();
    return true;
}
