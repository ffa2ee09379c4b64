/*
 * Shows the list of projects as a modal window: a folder tree on the left, the projects of the
 * selected folder on the right, their author, date and comment below. Selecting a node runs
 * NodeSelected, which has ReloadSelectedView fill the model from the data object, the recent list
 * or a search; FocusedRowChanged then fills the details. Tree items hold bare pointers to nodes
 * owned by FNodes, so the two are rebuilt together. SearchFolderCode and SearchProjectGuid carry
 * the wanted folder and row across reloads. fmManagerProgDLG runs the window and reads the choice
 * from it after exec.
 */
#include "UfmManagerProg.h"

#include "UGridSetusView.h"

#include "Translation.h"
#include "UProjectSeam.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UManagerProjectModel.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The one window of this kind: fmManagerProgDLG creates it on first use and shows the same object
// again later, until the destructor sets the pointer back to null.
TfmManagerProg *fmManagerProg = nullptr;

namespace {

constexpr int NodeRole = Qt::UserRole + 1;

// Without a LogFile the text is dropped, so callers need no check of their own.
void Log(const QString &text)
{
    if (LogFile)
        LogFile->Write(text);
}

// The picture of a node: the kind of root, the bin empty or not, a folder
// open or closed.
QIcon NodeIcon(const TFolderNode &node, bool root, bool expanded)
{
    QStyle *style = QApplication::style();
    if (root) {
        // For a root CodePar tells the kind of root, not a parent; AddPseudoRoot fills it with the
        // root's own code for that reason.
        switch (node.Data.CodePar) {
        case 2:
            return style->standardIcon(node.Data.IsEmpty ? QStyle::SP_TrashIcon : QStyle::SP_DialogDiscardButton);
        case 3:
            return style->standardIcon(QStyle::SP_DriveNetIcon);
        case FolderSearchResults:
            return style->standardIcon(QStyle::SP_FileDialogContentsView);
        case FolderRecentProjects:
            return style->standardIcon(QStyle::SP_BrowserReload);
        default:
            return style->standardIcon(QStyle::SP_DirHomeIcon);
        }
    }
    return style->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
}

// Gives null for a null item. The pointer does not own the node: it holds only as long as FNodes
// keeps that node alive.
TFolderNode *NodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<TFolderNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

} // namespace

TfmManagerProg::TfmManagerProg(QWidget *owner, TManagerProgData &data, const TLastProj *recent, int folderCode,
                               TRecentSource recentSource)
    : QDialog(owner), FData(data), FRecentSource(std::move(recentSource))
{
    setObjectName(QStringLiteral("fmManagerProg"));
    // A recent project outranks the passed folder code: its folder and its row are the ones to be
    // found. The tree is still empty here; LoadFolders, run by showEvent, uses both values.
    SearchFolderCode = recent ? recent->CodePar : folderCode;
    SearchProjectGuid = recent ? recent->Guid : QString();

    auto *layout = new QVBoxLayout(this);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FOpenAction = new QAction(this);
    FOpenAction->setObjectName(QStringLiteral("actProjectOpen"));
    // Opening is connected directly and not through AddCommand, so it does not pass through
    // RunCommand and is not in FCommands; RetranslateLang therefore sets its caption by hand.
    connect(FOpenAction, &QAction::triggered, this, &TfmManagerProg::actProjectOpenExecute);
    QAction *create = AddCommand("actProjectCreate", "Создать проект", &TfmManagerProg::actProjectCreateExecute);
    QAction *modify = AddCommand("actProjectModify", "Редактировать", &TfmManagerProg::actProjectModifyExecute);
    QAction *remove = AddCommand("actProjectDelete", "Удалить", &TfmManagerProg::actProjectDeleteExecute);
    QAction *move = AddCommand("actProjectMove", "Переместить проект", &TfmManagerProg::actProjectMoveExecute);
    // Recovering runs the same method as moving. The two actions differ in caption and in the
    // condition under which UpdateCommands enables them.
    QAction *recover =
        AddCommand("actProjectRecover", "Восстановить проект из корзины", &TfmManagerProg::actProjectMoveExecute);
    QAction *cut = AddCommand("actCut", "Вырезать", &TfmManagerProg::CutSMT);
    QAction *copy = AddCommand("actCopy", "Копировать", &TfmManagerProg::CopySMT);
    QAction *paste = AddCommand("actPaste", "Вставить", &TfmManagerProg::PasteSMT);
    cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    for (QAction *action : {cut, copy, paste})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QStyle *style = QApplication::style();
    create->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    FOpenAction->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    modify->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    remove->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    move->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
    FToolBar->addAction(create);
    FToolBar->addAction(FOpenAction);
    FToolBar->addAction(modify);
    FToolBar->addAction(remove);
    FToolBar->addSeparator();
    FSearchAction = FToolBar->addAction(QString());
    FSearchAction->setObjectName(QStringLiteral("actSearch"));
    FSearchAction->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    FSearchAction->setCheckable(true);
    FSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The signal is triggered and not toggled: setChecked called from code, as in
    // ReloadSelectedView and GoToProject, must change the button without starting ToggleSearch.
    connect(FSearchAction, &QAction::triggered, this, &TfmManagerProg::ToggleSearch);
    FToolBar->addSeparator();
    FToolBar->addAction(move);
    FToolBar->addSeparator();
    QAction *toArhiv = AddCommand("actArhivSave", "В архив", &TfmManagerProg::actProjectSaveToArhivExecute);
    QAction *fromArhiv = AddCommand("actArhivLoad", "Из архива", &TfmManagerProg::actProjectLoadFromArhivExecute);
    toArhiv->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    fromArhiv->setIcon(style->standardIcon(QStyle::SP_DirOpenIcon));
    FToolBar->addAction(toArhiv);
    FToolBar->addAction(fromArhiv);
    // The recent list is asked for at the moment of the click and may be missing. The grid is
    // refilled only when the recent projects are what it shows at that moment.
    FClearHistory = FToolBar->addAction(QString(), this, [this] {
        if (TCollLastProj *list = FRecentSource ? FRecentSource() : nullptr)
            list->Clear();
        if (SaveRecent)
            SaveRecent();
        if (CurFolderType == FolderRecentProjects)
            LoadRecent();
    });
    FClearHistory->setObjectName(QStringLiteral("actClearHistory"));
    FClearHistory->setIcon(style->standardIcon(QStyle::SP_DialogResetButton));
    FExitAction = FToolBar->addAction(QString(), this, [this] {
        FApply = false;
        reject();
    });
    FExitAction->setObjectName(QStringLiteral("actExit"));
    FExitAction->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));

    // The folder tree's pop-up menu.
    FFolderMenu = new QMenu(this);
    FFolderMenu->setObjectName(QStringLiteral("pmFolders"));
    FFolderMenu->setToolTipsVisible(true);
    FFolderMenu->addAction(AddCommand("actFolderCreate", "Создать папку", &TfmManagerProg::actFolderCreateExecute));
    FFolderMenu->addAction(AddCommand("actFolderMove", "Переместить", &TfmManagerProg::actFolderMoveExecute));
    FFolderMenu->addAction(AddCommand("actFolderRename", "Переименовать", &TfmManagerProg::actFolderRenameExecute));
    FFolderMenu->addAction(
        AddCommand("actFolderSaveArhiv", "Сохранить папку в архив", &TfmManagerProg::actFolderSaveToArhivExecute));
    FFolderMenu->addAction(AddCommand("actFolderDelete", "Удалить", &TfmManagerProg::actFolderDeleteExecute));
    FFolderMenu->addSeparator();
    FFolderMenu->addAction(AddCommand("actTrashClear", "Очистить корзину", &TfmManagerProg::actTrashClearExecute));
    FFolderMenu->addAction(
        AddCommand("actFolderRecover", "Восстановить папку из корзины", &TfmManagerProg::actFolderRecoverExecute));
    FFolderMenu->addSeparator();
    FFolderMenu->addAction(
        AddCommand("actFolderPrintSummary", "Печать сводки затрат", &TfmManagerProg::actFolderPrintSummaryExecute));
    // The project grid's pop-up menu.
    FProjectMenu = new QMenu(this);
    FProjectMenu->setObjectName(QStringLiteral("pmProjects"));
    FProjectMenu->addAction(FOpenAction);
    FProjectMenu->addSeparator();
    FProjectMenu->addActions({create, modify, remove, move, recover});
    FProjectMenu->addSeparator();
    // setChecked does not emit triggered, so the menu command flips the button and then calls
    // ToggleSearch itself.
    FSearchMenuAction = FProjectMenu->addAction(QString(), this, [this] {
        FSearchAction->setChecked(!FSearchAction->isChecked());
        ToggleSearch(FSearchAction->isChecked());
    });
    FSearchMenuAction->setObjectName(QStringLiteral("actSearchProjects"));
    FProjectMenu->addSeparator();
    FProjectMenu->addActions({cut, copy, paste});
    FProjectMenu->addSeparator();
    FProjectMenu->addAction(
        AddCommand("actProjectSaveArhiv", "Сохранить проект в архив", &TfmManagerProg::actProjectSaveToArhivExecute));
    FProjectMenu->addAction(AddCommand("actProjectLoadArhiv", "Восстановить проект из архива",
                                       &TfmManagerProg::actProjectLoadFromArhivExecute));
    // "Отправить копию проекта ...": kept hidden, its commands stay reachable
    // by name only.
    QMenu *send = FProjectMenu->addMenu(QString());
    send->setObjectName(QStringLiteral("pmSendCopy"));
    send->menuAction()->setObjectName(QStringLiteral("actSendCopy"));
    send->addAction(AddCommand("actSendArhiv", "В архив", &TfmManagerProg::actProjectSaveToArhivExecute));
    send->addAction(AddCommand("actProjectSaveTo35", "на диск 3.5\"", &TfmManagerProg::actProjectSaveTo35Execute));
    send->addAction(AddCommand("actProjectSendMail", "по электронной почте", &TfmManagerProg::actProjectSendMailExecute));
    send->menuAction()->setVisible(false);
    // The state of the commands is worked out afresh just before a menu opens, not only when
    // another node is selected.
    for (QMenu *menu : {FFolderMenu, FProjectMenu})
        connect(menu, &QMenu::aboutToShow, this, &TfmManagerProg::UpdateCommands);
    layout->addWidget(FToolBar);

    auto *splitter = new QSplitter(this);
    FTree = new QTreeWidget(splitter);
    FTree->setObjectName(QStringLiteral("tvFolders"));
    FTree->setHeaderLabel(QString());
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(FTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FFolderMenu->popup(FTree->viewport()->mapToGlobal(at)); });
    // itemChanged is emitted for any change of an item's data, a new icon on expanding included,
    // so RenameInTree is also entered when the text is the same. Code that fills the tree blocks
    // the tree's signals to keep out of it.
    connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { RenameInTree(item); });
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    FSearchBar = new QToolBar(right);
    FSearchBar->setObjectName(QStringLiteral("tbSearch"));
    FAreaButton = new QToolButton(FSearchBar);
    FAreaButton->setObjectName(QStringLiteral("btnSearchArea"));
    FAreaButton->setPopupMode(QToolButton::InstantPopup);
    auto *areaMenu = new QMenu(FAreaButton);
    FAreaButton->setMenu(areaMenu);
    FSearchBar->addWidget(FAreaButton);
    FSearchEdit = new QLineEdit(FSearchBar);
    FSearchEdit->setObjectName(QStringLiteral("edSearch"));
    FSearchEdit->installEventFilter(this);
    // Each edit restarts the timer, so the search starts one second after the last keystroke: with
    // keys at 0, 0.4 and 0.9 s it runs once, at about 1.9 s.
    connect(FSearchEdit, &QLineEdit::textEdited, this, [this] {
        if (FSearchTimer)
            killTimer(FSearchTimer);
        FSearchTimer = startTimer(1000);
    });
    FSearchBar->addWidget(FSearchEdit);
    FGoToAction = FSearchBar->addAction(QString(), this, &TfmManagerProg::GoToProject);
    FGoToAction->setObjectName(QStringLiteral("actGoToProject"));
    FSearchBar->setVisible(false);
    rightLayout->addWidget(FSearchBar);

    FModel = new TManagerProjectModel(this);
    FModel->Rename = [this](const CDataProject &project, const QString &name) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty()) {
            QVMessageBox(Tr(QStringLiteral("Введите имя проекта")), windowTitle(), MB_ICONWARNING);
            // The old name stays and the editor opens again.
            const int row = FModel->RowOf(project.Guid);
            // The editor is opened from the event loop, after the present edit has ended; opening
            // it here would fall into the middle of the commit. The row is looked up by Guid, as
            // the project may stand anywhere in the sorted list.
            QTimer::singleShot(0, this, [this, row] { FGrid->edit(FModel->index(row, TManagerProjectModel::colName)); });
            return false;
        }
        bool stored = false;
        // The list is not reloaded while the model is being edited.
        RunCommand(
            [&] {
                FData.RenameProject(project.Guid, trimmed);
                // Reached only when RenameProject has returned without an exception, so the model
                // is told true for a stored name and for nothing else.
                stored = true;
            },
            false);
        return stored;
    };
    FGrid = new QTableView(right);
    FGrid->setObjectName(QStringLiteral("dxManager"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setSortingEnabled(true);
    FGrid->horizontalHeader()->setSortIndicator(TManagerProjectModel::colName, Qt::AscendingOrder);
    FGrid->installEventFilter(this);
    FGrid->verticalHeader()->hide();
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { FProjectMenu->popup(FGrid->viewport()->mapToGlobal(at)); });
    // Default widths in the order of the model's columns; a column added without a width here
    // would get 0. The user's stored layout is applied after them and so takes precedence.
    static const int Widths[TManagerProjectModel::colCount] = {70, 60, 350, 160, 160, 160, 95};
    for (int column = 0; column < TManagerProjectModel::colCount; ++column)
        FGrid->setColumnWidth(column, Widths[column]);
    // The user's layout of the grid; the header's pop-up menu opens the
    // column dialog, whose result is stored in the user's options at once.
    if (const QString layout = CurUser().DxManagerOption(); !layout.isEmpty())
        SetGridSetus(*FGrid, ManagerGridColumns(), layout);
    auto *customize = new QAction(this);
    customize->setObjectName(QStringLiteral("actGridCustomize"));
    connect(customize, &QAction::triggered, this, &TfmManagerProg::GridCustomized);
    FGrid->horizontalHeader()->addAction(customize);
    FGrid->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FGrid, &QTableView::doubleClicked, this, [this] {
        // A double click with two or more rows selected is refused, since a single project is
        // opened: actProjectOpenExecute would take the current row and pass over the rest.
        if (FGrid->selectionModel()->selectedRows().size() >= 2) {
            QVMessageBox(Tr(QStringLiteral("Выбрано несколько проектов. Открыть проект невозможно!")),
                         windowTitle(), MB_ICONERROR);
            return;
        }
        actProjectOpenExecute();
    });
    // The selection model comes into being with setModel, so this connection has to follow it;
    // setting another model later would need the connection made again.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmManagerProg::FocusedRowChanged);
    rightLayout->addWidget(FGrid, 1);

    auto *details = new QTabWidget(right);
    details->setObjectName(QStringLiteral("pcDetails"));
    auto *props = new QWidget(details);
    auto *propsLayout = new QVBoxLayout(props);
    FOwner = new QLabel(props);
    FOwner->setObjectName(QStringLiteral("lbOwner"));
    FCreateDate = new QLabel(props);
    FCreateDate->setObjectName(QStringLiteral("lbCreateDate"));
    propsLayout->addWidget(FOwner);
    propsLayout->addWidget(FCreateDate);
    propsLayout->addStretch();
    auto *note = new QWidget(details);
    auto *noteLayout = new QVBoxLayout(note);
    FComment = new QPlainTextEdit(note);
    FComment->setObjectName(QStringLiteral("mmComment"));
    FComment->installEventFilter(this);
    FSaveComment = new QPushButton(note);
    FSaveComment->setObjectName(QStringLiteral("btnSaveComment"));
    connect(FSaveComment, &QPushButton::clicked, this, &TfmManagerProg::SaveComment);
    noteLayout->addWidget(FComment);
    noteLayout->addWidget(FSaveComment);
    details->addTab(props, QString());
    details->addTab(note, QString());
    details->setMaximumHeight(170);
    rightLayout->addWidget(details);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // The icon follows the open or closed state for folders below a root. A root has no parent
    // item and keeps the picture of its kind.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(FTree, signal, this, [](QTreeWidgetItem *item) {
            if (TFolderNode *node = NodeOf(item); node && item->parent())
                item->setIcon(0, NodeIcon(*node, false, item->isExpanded()));
        });
    connect(FTree, &QTreeWidget::currentItemChanged, this, &TfmManagerProg::NodeSelected);
    resize(1200, 650);
    splitter->setSizes({260, 940});
    // Has to stay last: it sets texts on the widgets built above, finds the tab widget through the
    // parents of FComment and ends in FocusedRowChanged, which reads the grid.
    RetranslateLang();
}

TfmManagerProg::~TfmManagerProg()
{
    // The owner may delete the window between two calls; with the pointer cleared,
    // fmManagerProgDLG creates a new one instead of using a dead object.
    if (fmManagerProg == this)
        fmManagerProg = nullptr;
}

// Can be run again whenever the language changes: each caption is translated from its source text
// and not from the text now on the screen.
void TfmManagerProg::RetranslateLang()
{
    setWindowTitle(Tr(QStringLiteral("Список проектов")));
    FTree->setHeaderLabel(Tr(QStringLiteral("Список папок")));
    FOpenAction->setText(Tr(QStringLiteral("Открыть")));
    FSearchAction->setText(Tr(QStringLiteral("Поиск")));
    FSearchAction->setToolTip(Tr(QStringLiteral("Поиск")));
    FClearHistory->setText(Tr(QStringLiteral("Очистить историю")));
    FExitAction->setText(Tr(QStringLiteral("Выход")));
    FGoToAction->setText(Tr(QStringLiteral("Перейти к проекту")));
    FSaveComment->setText(Tr(QStringLiteral("Сохранить")));
    FSearchMenuAction->setText(Tr(QStringLiteral("Поиск проектов")));
    if (QAction *customize = findChild<QAction *>(QStringLiteral("actGridCustomize")))
        customize->setText(Tr(QStringLiteral("Настройки")));
    if (QMenu *send = findChild<QMenu *>(QStringLiteral("pmSendCopy")))
        send->setTitle(Tr(QStringLiteral("Отправить копию проекта ...")));
    for (const auto &[action, caption] : FCommands)
        action->setText(Tr(caption));
    // Three steps up from the memo: its page, the stacked widget that QTabWidget keeps inside, and
    // the tab widget itself. A further container put around FComment would make this cast wrong.
    auto *tabs = static_cast<QTabWidget *>(FComment->parentWidget()->parentWidget()->parentWidget());
    tabs->setTabText(0, Tr(QStringLiteral("Свойства проекта")));
    tabs->setTabText(1, Tr(QStringLiteral("Примечание")));
    static const char *const Areas[] = {"везде", "в имени", "в шифре", "в номере", "=> заданной суммы",
                                        "в примечании"};
    QMenu *menu = FAreaButton->menu();
    menu->clear();
    // The captions in Areas must stand in the order of the search area constants, with tag 1 at
    // index 0, so that tag 3 gives "в шифре". The menu is rebuilt because its entries capture the
    // translated caption.
    for (int tag = saEverywhere; tag <= saComment; ++tag) {
        const QString caption = Tr(QString::fromUtf8(Areas[tag - 1]));
        menu->addAction(caption, this, [this, tag, caption] { SetSearchArea(tag, caption); });
    }
    FAreaButton->setText(Tr(QString::fromUtf8(Areas[FSearchArea - 1])));
    FocusedRowChanged();
}

// The area is remembered in any case; RunSearch then does nothing unless the results node is the
// selected one.
void TfmManagerProg::SetSearchArea(int tag, const QString &caption)
{
    FSearchArea = tag;
    FAreaButton->setText(caption);
    RunSearch();
}

void TfmManagerProg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The exit button stays reachable however long the translated captions.
    if (QWidget *exit = FToolBar->widgetForAction(FExitAction)) {
        // The button's right edge is taken in window coordinates and given 20 pixels of margin.
        // With the edge at 1190 in a window 1200 wide, 1210 is too much and the window grows to
        // 1210; with the edge at 1170 it stays as it is.
        const int right = FToolBar->mapTo(this, exit->geometry().bottomRight()).x();
        if (right + 20 > width())
            resize(right + 20, height());
    }
    // The same window object is shown again and again, so the answer of the previous showing is
    // wiped and the folders are read anew each time.
    FApply = false;
    LoadFolders();
}

// Adds the node and, by recursion, its whole subtree. Callers block the tree's signals, otherwise
// setting the text and icon of a new item would reach RenameInTree as if the user had renamed it.
QTreeWidgetItem *TfmManagerProg::AddNode(QTreeWidgetItem *parent, const TFolderNode &node)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    item->setText(0, node.Text);
    item->setIcon(0, NodeIcon(node, parent == nullptr, false));
    // The item keeps the address of the node itself, not a copy, so the node must neither be moved
    // in memory nor freed while the item exists.
    item->setData(0, NodeRole, QVariant::fromValue<void *>(const_cast<TFolderNode *>(&node)));
    // Roots are not renamed in place.
    if (parent)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (const auto &child : node.Children)
        AddNode(item, *child);
    return item;
}

// A root that is not among those read from the data object. The code goes into both fields because
// ReloadSelectedView and SearchNode look at CodeSelf, while NodeIcon and CurFolderType look at
// CodePar.
QTreeWidgetItem *TfmManagerProg::AddPseudoRoot(int code, const QString &text)
{
    auto node = std::make_unique<TFolderNode>();
    node->Data.CodeSelf = code;
    node->Data.CodePar = code;
    node->Text = text;
    QTreeWidgetItem *item = AddNode(nullptr, *node);
    // Moving the unique_ptr passes on ownership and leaves the node at its address, so the pointer
    // already stored in the item stays good.
    FNodes.push_back(std::move(node));
    return item;
}

// The presence of this root is the sign that a search is under way: LoadFolders puts the node back
// after a reload only if it was there before.
QTreeWidgetItem *TfmManagerProg::SearchNode() const
{
    for (int i = 0; i < FTree->topLevelItemCount(); ++i)
        if (TFolderNode *node = NodeOf(FTree->topLevelItem(i)); node && node->Data.CodeSelf == FolderSearchResults)
            return FTree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *TfmManagerProg::RootOf(QTreeWidgetItem *item) const
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// Rebuilds the tree and brings back the selection. The steps depend on their order: the current
// folder is remembered, the items go before their nodes, the roots are read, the pseudo roots
// follow, and then the wanted node is found and selected.
void TfmManagerProg::LoadFolders()
{
    Log(QStringLiteral("LoadFolders - загрузка папок- начало"));
    // Taken before the tree is cleared. While a search is on, SearchFolderCode is left alone, so
    // it keeps the folder from before the search instead of the code of the results node.
    const bool hadSearch = SearchNode() != nullptr;
    if (FTree->topLevelItemCount() > 0 && !hadSearch)
        if (const CDataFolder *folder = CurrentFolder())
            SearchFolderCode = folder->CodeSelf;
    Log(QStringLiteral("LoadFolders - SearchFolderCode- ") + QString::number(SearchFolderCode));

    FLastLoadError.clear();
    // Holds to the end of the method, so neither clear nor setCurrentItem runs NodeSelected; it is
    // called once by hand when the tree is complete.
    const QSignalBlocker block(FTree);
    FTree->setUpdatesEnabled(false);
    FTree->clear();
    FNodes.clear();
    try {
        // An exception here is kept in FLastLoadError and shown at the end. The recent projects
        // root is added regardless, so there is still a node to select.
        for (auto &root : FData.LoadFolderRoots()) {
            AddNode(nullptr, *root);
            FNodes.push_back(std::move(root));
        }
    } catch (const std::exception &e) {
        FLastLoadError = QString::fromUtf8(e.what());
        Log(QStringLiteral("LoadFolders - ошибка загрузки папок- ") + FLastLoadError);
    }
    AddPseudoRoot(FolderRecentProjects, Tr(QStringLiteral("Недавно открытые проекты")));
    if (hadSearch)
        AddPseudoRoot(FolderSearchResults, Tr(QStringLiteral("Результаты поиска")));
    FTree->setUpdatesEnabled(true);

    QTreeWidgetItem *target = nullptr;
    // The first node in tree order with the wanted code wins. If the folder no longer exists, the
    // first root is taken.
    for (QTreeWidgetItemIterator it(FTree); *it && !target; ++it)
        if (TFolderNode *node = NodeOf(*it); node && node->Data.CodeSelf == SearchFolderCode)
            target = *it;
    if (!target)
        target = FTree->topLevelItem(0);
    Log(QStringLiteral("LoadFolders - загрузка папок- успешно"));
    if (target) {
        FTree->scrollToItem(target);
        FTree->setCurrentItem(target);
    }
    NodeSelected();
    // The window stays usable with what was read; the user learns why the
    // folders are missing.
    if (!FLastLoadError.isEmpty())
        QVMessageBox(Tr(QStringLiteral("Ошибка при загрузке папок проектов.")) + QLatin1Char('\n') + FLastLoadError,
                     windowTitle(), MB_ICONERROR);
}

// Makes the folder with this code current, which loads its projects through NodeSelected if it was
// not current already. With an unknown code the selection stays and the result is false.
bool TfmManagerProg::SelectedFolder(int code)
{
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if (TFolderNode *node = NodeOf(*it); node && node->Data.CodeSelf == code) {
            FTree->setCurrentItem(*it);
            return true;
        }
    return false;
}

const CDataFolder *TfmManagerProg::FolderOf(const QTreeWidgetItem *item)
{
    TFolderNode *node = NodeOf(item);
    return node ? &node->Data : nullptr;
}

// LoadFolders first brings back the former selection; the wanted folder is selected after that. If
// its code is not in the tree, the former selection therefore stands.
void TfmManagerProg::LoadFoldersSelecting(int code)
{
    LoadFolders();
    SelectedFolder(code);
}

// Codes 1 and 2 count in either case, code 3 only when the caller asks for it: IsSystemFolder(3,
// false) is false.
bool TfmManagerProg::IsSystemFolder(int code, bool withCommon) { return code == 1 || code == 2 || (withCommon && code == 3); }

const CDataFolder *TfmManagerProg::CurrentFolder() const
{
    TFolderNode *node = NodeOf(FTree->currentItem());
    return node ? &node->Data : nullptr;
}

QString TfmManagerProg::CurrentFolderName() const
{
    TFolderNode *node = NodeOf(FTree->currentItem());
    return node ? node->Text : QString();
}

// The grid shows the model directly with no proxy between, so a row of the view is a row of the
// model. Callers test the result for null and copy the Guid before anything reloads the list.
const CDataProject *TfmManagerProg::CurrentProject() const { return FModel->Project(FGrid->currentIndex().row()); }

void TfmManagerProg::NodeSelected()
{
    TFolderNode *root = NodeOf(RootOf(FTree->currentItem()));
    // The kind comes from the root above the item, so a subfolder at any depth has the type of its
    // root; with nothing selected it is 0.
    CurFolderType = root ? root->Data.CodePar : 0;
    if (FSearchTimer) {
        killTimer(FSearchTimer);
        FSearchTimer = 0;
    }
    // An edited comment is stored before the new folder loads: CurProj still names the project it
    // belongs to, while FocusedRowChanged will soon put another Guid there and other text into the
    // memo.
    if (FComment->document()->isModified())
        SaveComment();
    FComment->clear();
    ReloadSelectedView();
    UpdateCommands();
}

// Chooses the source of the grid's rows by the code of the current node and brings the search
// button and bar into line with it. Without a current node the grid is emptied.
void TfmManagerProg::ReloadSelectedView()
{
    const CDataFolder *folder = CurrentFolder();
    if (!folder) {
        FModel->Clear();
        return;
    }
    if (folder->CodeSelf == FolderRecentProjects) {
        LoadRecent();
        // Must follow LoadRecent, which ends in FocusedRowChanged and would set the button's state
        // again.
        FSaveComment->setEnabled(false);
    } else if (folder->CodeSelf == FolderSearchResults) {
        const QSignalBlocker block(FSearchAction);
        FSearchAction->setChecked(true);
        FSearchBar->setVisible(true);
        RunSearch();
    } else {
        // Leaving the results for an ordinary folder hides the search bar, but the results node
        // stays in the tree and can be selected again.
        if (FSearchAction->isChecked()) {
            const QSignalBlocker block(FSearchAction);
            FSearchAction->setChecked(false);
            FSearchBar->setVisible(false);
        }
        FModel->SetNameCaption(FTree->currentItem()->text(0));
        LoadProjects(folder->CodeSelf);
    }
}

// Turns the grid's sort column into the order asked of the data object. A header with no sort
// column reports -1 and counts as sorted by number; columns without an order of their own give
// poOther.
TProjectOrder TfmManagerProg::Order() const
{
    switch (FGrid->horizontalHeader()->sortIndicatorSection()) {
    case TManagerProjectModel::colNum:
        return poNum;
    case TManagerProjectModel::colName:
        return poName;
    case TManagerProjectModel::colShifr:
        return poShifr;
    case TManagerProjectModel::colSummaAll:
        return poSumAll;
    case TManagerProjectModel::colDate:
        return poEditDate;
    case -1:
        return poNum;
    default:
        return poOther;
    }
}

// Fills the grid with a folder's projects or, for FolderSearchResults, with the matches of the
// search text, then places the cursor. The text is ignored for ordinary folders.
void TfmManagerProg::LoadProjects(int code, const QString &search)
{
    // The grid's list is refilled where it lies: a folder of thousands of
    // projects listed again keeps its memory.
    const TProjectOrder order = Order();
    FModel->RefillProjects([&](std::vector<CDataProject> &rows) {
        if (code == FolderSearchResults)
            FData.SearchProjects(search, FSearchArea, order, rows);
        else
            FData.ProjectsOfFolder(code, order, rows);
    });
    const auto header = FGrid->horizontalHeader();
    // The order passed above names the column but not the direction, so the model sorts once more
    // by what the header shows.
    FModel->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    // Looked up after the sort, which can move the rows. If the wanted project is not in the list,
    // the first row is taken; an empty list gets no current row.
    int row = FModel->RowOf(SearchProjectGuid);
    if (row < 0 && FModel->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        FGrid->setCurrentIndex(FModel->index(row, TManagerProjectModel::colNum));
        FGrid->scrollTo(FGrid->currentIndex());
    }
    // Called by hand because the row number can be the same as before, say row 0 in both folders,
    // while the project in it is another one.
    FocusedRowChanged();
    // The focus goes to the grid unless the user is typing in the search box, where a search
    // started by the timer would otherwise interrupt the typing.
    if (!FSearchEdit->hasFocus())
        FGrid->setFocus();
}

// Shows the recent list as it is now; without a source or a list the grid stays empty. No row is
// made current here, unlike in LoadProjects.
void TfmManagerProg::LoadRecent()
{
    FModel->SetNameCaption(FTree->currentItem() ? FTree->currentItem()->text(0) : QString());
    FModel->Clear();
    if (const TCollLastProj *recent = FRecentSource ? FRecentSource() : nullptr)
        FillRecentView(*FModel, *recent, QDate::currentDate());
    FocusedRowChanged();
}

void TfmManagerProg::RunSearch()
{
    if (const CDataFolder *folder = CurrentFolder(); folder && folder->CodeSelf == FolderSearchResults) {
        FModel->SetNameCaption(FTree->currentItem()->text(0));
        LoadProjects(FolderSearchResults, FSearchEdit->text());
    }
}

// Switching on adds the results node if needed and selects it; switching off removes the node and
// reloads the folders.
void TfmManagerProg::ToggleSearch(bool on)
{
    FSearchBar->setVisible(on);
    if (on) {
        QTreeWidgetItem *node = SearchNode();
        if (!node) {
            const QSignalBlocker block(FTree);
            node = AddPseudoRoot(FolderSearchResults, Tr(QStringLiteral("Результаты поиска")));
        }
        FTree->setCurrentItem(node);
        // setCurrentItem runs NodeSelected through the signal only if the current item changes;
        // this call covers the case where the results node was current already.
        NodeSelected();
        FSearchEdit->setFocus();
    } else {
        if (QTreeWidgetItem *node = SearchNode()) {
            const QSignalBlocker block(FTree);
            // Has to happen before LoadFolders, which would take the node for a running search and
            // add it again. The item leaves the tree with its deletion; its TFolderNode stays in
            // FNodes until the reload clears it.
            delete node;
        }
        LoadFolders();
    }
}

// Leaves the search results for the folder in which the found project lies and puts the cursor on
// that project.
void TfmManagerProg::GoToProject()
{
    const CDataProject *project = CurrentProject();
    if (!project)
        return;
    // Both values are copied first, because the reload below replaces the list that the project
    // pointer comes from.
    SearchProjectGuid = project->Guid;
    SearchFolderCode = project->CodePar;
    {
        const QSignalBlocker block(FSearchAction);
        FSearchAction->setChecked(false);
    }
    FSearchBar->setVisible(false);
    if (QTreeWidgetItem *node = SearchNode()) {
        const QSignalBlocker block(FTree);
        delete node;
    }
    // With an empty tree LoadFolders keeps the SearchFolderCode set above; with items left in it,
    // it would overwrite that with the code of whichever folder is current.
    FTree->clear();
    FNodes.clear();
    LoadFolders();
}

void TfmManagerProg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != FSearchTimer) {
        QDialog::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed; killing this one at its first event makes it fire once per
    // pause in typing. The zero marks that none is pending.
    killTimer(FSearchTimer);
    FSearchTimer = 0;
    const CDataFolder *folder = CurrentFolder();
    // A text equal to that of the last timed search is not searched again, for instance when a
    // letter is typed and deleted within the second.
    if (folder && folder->CodeSelf == FolderSearchResults && FSearchEdit->text() != FLastTimerText) {
        FLastTimerText = FSearchEdit->text();
        RunSearch();
    }
}

bool TfmManagerProg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == FSearchEdit) {
            // Enter searches at once, so the pending timer is dropped to avoid the same search a
            // moment later.
            if (FSearchTimer) {
                killTimer(FSearchTimer);
                FSearchTimer = 0;
            }
            RunSearch();
            // The key is swallowed; passed on, it could reach QDialog, which presses the default
            // button on Enter.
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == FGrid) {
            actProjectOpenExecute();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == FComment && FComment->document()->isModified()) {
        // Moving the focus out of the memo stores an edited comment without the button. The event
        // itself is still passed on.
        SaveComment();
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the author, creation date and comment of the current row. The captions are set bare first,
// so with no current project no data of the former one remains.
void TfmManagerProg::FocusedRowChanged()
{
    FOwner->setText(Tr(QStringLiteral("Автор проекта")) + QStringLiteral(": "));
    FCreateDate->setText(Tr(QStringLiteral("Дата создания")) + QStringLiteral(": "));
    const CDataProject *project = CurrentProject();
    {
        const QSignalBlocker block(FComment);
        FComment->clear();
    }
    FSaveComment->setEnabled(project != nullptr);
    if (!project)
        return;
    CurProj = project->Guid;
    FComment->setPlainText(project->Comment);
    // Marks the text just loaded as unchanged, so that only the user's own edits make NodeSelected
    // and the event filter save it.
    FComment->document()->setModified(false);
    FOwner->setText(FOwner->text() + project->OwnerName);
    if (project->CreateDate.isValid() && !project->CreateDate.isNull())
        FCreateDate->setText(FCreateDate->text() + project->CreateDate.toString(QStringLiteral("dd.MM.yyyy")));
}

// Stores the memo for CurProj, the project last shown in the details, and reloads the list with
// the cursor on that project again.
void TfmManagerProg::SaveComment()
{
    if (CurProj.isEmpty())
        return;
    QString text = FComment->toPlainText();
    // The stored text differs from the typed one: "об'єкт" is saved as "об`єкт" and appears so
    // after the reload.
    text.replace(QLatin1Char('\''), QLatin1Char('`'));
    FData.SaveComment(CurProj, text);
    // Cleared before the reload, which can move the focus to the grid; a memo still marked as
    // modified could then be saved a second time from the event filter.
    FComment->document()->setModified(false);
    SearchProjectGuid = CurProj;
    ReloadSelectedView();
}

// Leaves the chosen Guid and the flag for fmManagerProgDLG, which reads them after exec has
// returned. Without a current project the window stays open.
void TfmManagerProg::actProjectOpenExecute()
{
    const CDataProject *project = CurrentProject();
    if (!project)
        return;
    FProjectGUID = project->Guid;
    FApply = true;
    accept();
}

void TfmManagerProg::UpdateCommands()
{
    // The rules of what is allowed where lie in ManagerCommands, which gets the kind of root and
    // the current folder, null if none is selected; this method only carries the answer over to
    // the actions.
    const TManagerCommands c = ManagerCommands(CurFolderType, CurrentFolder());
    FClearHistory->setVisible(c.HistoryClearVisible);
    const auto set = [this](const char *name, bool enabled) {
        if (QAction *action = Action(QString::fromLatin1(name)))
            action->setEnabled(enabled);
    };
    set("actFolderRecover", c.FolderRecover);
    set("actFolderMove", c.FolderMoveDelete);
    set("actFolderDelete", c.FolderMoveDelete);
    set("actFolderRename", c.FolderRename);
    set("actProjectCreate", c.CreatePaste);
    set("actPaste", c.CreatePaste);
    set("actFolderCreate", c.CreatePaste);
    set("actProjectModify", c.ProjectModifyDelete);
    set("actProjectDelete", c.ProjectModifyDelete);
    set("actProjectRecover", c.ProjectRecover);
    set("actProjectMove", c.ProjectMove);
    set("actFolderSaveArhiv", c.FolderArchive);
    // Used without a null check, unlike in the helper above: the constructor must have created
    // this action under exactly this name, and the same holds for the summary action below.
    Action(QStringLiteral("actTrashClear"))->setVisible(c.TrashClearVisible);
    // The folder summary gathers every project of the folder first: without
    // a window to print it in that would be work for nothing.
    const TProjectSeam &seam = ProjectSeam();
    // Printing needs PrintFolder to be set. CanPrintFolder is an optional further condition, and
    // when it is not set printing counts as possible.
    const bool canPrint = seam.PrintFolder && (!seam.CanPrintFolder || seam.CanPrintFolder());
    QAction *summary = Action(QStringLiteral("actFolderPrintSummary"));
    summary->setEnabled(canPrint);
    summary->setToolTip(canPrint ? QString() : Tr(QStringLiteral("Печать сводки затрат еще не входит в программу")));
}

// The same names in the same order go to SetGridSetus when a layout is applied and to
// CustomizeGrid when one is made, so a change here affects both.
const QStringList &ManagerGridColumns()
{
    static const QStringList names = {QStringLiteral("dxManagerNum"),      QStringLiteral("dxManagerShifr"),
                                      QStringLiteral("dxManagerName"),     QStringLiteral("dxManagerSummaAll"),
                                      QStringLiteral("dxManagerSummaDC"),  QStringLiteral("dxManagerComment"),
                                      QStringLiteral("dxManagerDate")};
    return names;
}

void TfmManagerProg::GridCustomized()
{
    CurUser().SetDxManagerOption(CustomizeGrid(*FGrid, ManagerGridColumns(), true));
    if (SaveUserOptions)
        SaveUserOptions();
}

// Looks among the window's direct children only, which is where AddCommand puts its actions.
// Actions created by the toolbar or a menu belong to those and are not found here.
QAction *TfmManagerProg::Action(const QString &name) const
{
    for (QAction *action : findChildren<QAction *>(name, Qt::FindDirectChildrenOnly))
        return action;
    return nullptr;
}

// Creates a command whose method runs inside RunCommand. Adding the action to the window lets its
// shortcut work even if no toolbar holds it. The caption goes untranslated into FCommands, and the
// action has no text until RetranslateLang.
QAction *TfmManagerProg::AddCommand(const char *name, const char *caption, void (TfmManagerProg::*slot)())
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    addAction(action);
    connect(action, &QAction::triggered, this, [this, slot] { RunCommand([this, slot] { (this->*slot)(); }); });
    FCommands.emplace_back(action, QString::fromUtf8(caption));
    return action;
}

// Returns 1 with the Guid of the project to open, or 2 if the window was left without opening one.
// The latest recent project, if there is one, replaces the passed folder and Guid as the place to
// start from, so guid can change even when the result is 2.
int fmManagerProgDLG(QWidget *owner, QString &guid, int &folderCode, const TCollLastProj *recent,
                     const std::function<TfmManagerProg *(QWidget *, const TLastProj *, int)> &create)
{
    const TLastProj *first = recent && recent->Count() > 0 ? recent->Item(0) : nullptr;
    int searchFolder = folderCode;
    if (first) {
        searchFolder = first->CodePar;
        guid = first->Guid;
    }
    if (!fmManagerProg) {
        // The constructor makes the same choice between the recent project and the folder code as
        // the lines above, so a new window gets both as they are.
        fmManagerProg = create(owner, first, folderCode);
    } else {
        fmManagerProg->SearchFolderCode = searchFolder;
        fmManagerProg->SearchProjectGuid = guid;
    }
    fmManagerProg->exec();
    // The folder is handed back on cancel as well, so the caller can start from it next time. The
    // window is not deleted after exec and is still there to be read.
    folderCode = fmManagerProg->SearchFolderCode;
    if (fmManagerProg->Apply()) {
        guid = fmManagerProg->ProjectGUID();
        return 1;
    }
    return 2;
}
