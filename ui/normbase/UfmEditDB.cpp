/*
 * Drives the normative base window: a family box and book list, a tree of tables and rates filled
 * on demand, and tabbed pages for the focused row. Choosing a book goes through SetSbornik to
 * LoadSbornik, which reads its tables; LoadRascByTable reads a table's rates when they are first
 * needed. A change of the tree's current row runs RascChangeNode, which refills the pages. Book,
 * table and rate reads share the statement from Query, and Guard turns failures into log entries
 * and messages. fl_Loading, fl_LoadTable and FHoldBookChange keep selection signals from starting
 * nested loads.
 */
#include "UfmEditDB.h"
#include "UEditDBEditing.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UShutdown.h"
#include "UJobStop.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "ULoadTechPart.h"
#include "UNormBaseHost.h"
#include "UParamsDef.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UfmPopravki.h"
#include "UCopyRasc.h"
#include "UQVClipboard.h"
#include "UdmSearch.h"
#include "UfmChapter.h"
#include "UfmSearchInDB.h"
#include "UfrPopravki.h"
#include "UfrTech.h"
#include "UfrClipboard.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

// May be null, so each use in this file tests it first; the window then works without a status
// line, progress or project menu.
INormBaseHost *NormBaseHost = nullptr;

namespace {

// Calls its function whenever the watched widget takes the focus.
class TFocusInHook : public QObject {
public:
    TFocusInHook(QObject *parent, std::function<void()> onFocusIn) : QObject(parent), FOnFocusIn(std::move(onFocusIn)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            FOnFocusIn();
        // False lets the watched widget handle the event as usual; true would swallow the focus
        // change.
        return false;
    }

private:
    std::function<void()> FOnFocusIn;
};

// True while a book is being loaded, in any window.
bool fl_Loading = false;

const QString fmtConstr = QStringLiteral("#0.######");
const QColor OddRowColor(0xE4, 0xEC, 0xF7); // $F7ECE4 as BGR

// The full form of a code: a full form cut after its rate part (as
// SearchRasc cuts it) is padded again, any other form made full.
QString FullOf(const QString &code)
{
    const QString c = code.trimmed();
    // Four characters get sixteen zeros and twelve get eight. Text with a hyphen, a length not
    // divisible by four or no known book letter goes to MakeFullObosnov instead.
    if (!c.contains(QLatin1Char('-')) && c.size() >= 4 && c.size() <= 20 && c.size() % 4 == 0
        && !TObosnovVEZ::GetBookLetter(c.leftJustified(20, QLatin1Char('0'))).isEmpty())
        return c.leftJustified(20, QLatin1Char('0'));
    return TObosnovVEZ::MakeFullObosnov(c);
}

// Restores the window's busy state however a load ends.
class TLoadScope {
public:
    // Raises the flag, the wait cursor and the status text together. The flag is held by
    // reference, so it has to outlive the scope.
    TLoadScope(bool &flag, const QString &status) : FFlag(flag)
    {
        FFlag = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (NormBaseHost)
            NormBaseHost->SetStatusString(status);
    }
    ~TLoadScope()
    {
        // The flag is lowered and not put back to an earlier value, so two scopes over one flag
        // must not nest. Callers test the flag before opening a scope.
        FFlag = false;
        QApplication::restoreOverrideCursor();
        if (NormBaseHost) {
            NormBaseHost->SetStatusString(QString());
            NormBaseHost->SetProgressRz(0);
        }
    }
    // A copy would lower the flag and pop the override cursor a second time.
    TLoadScope(const TLoadScope &) = delete;
    TLoadScope &operator=(const TLoadScope &) = delete;

private:
    bool &FFlag;
};

void Message(const QString &text, int icon) { QVMessageBox(text, ProgramName, MB_OK | icon); }

} // namespace

// Quick-search texts that found something, shared by the windows: QuickSearch appends to it and
// BuildUi fills a new window's box from it.
QStringList QuickSearchList;

TfmEditDB::TfmEditDB(QWidget *parent, const QString &bookCode, const QString &rascCode, bool showHidden)
    : TMDIChild(parent), isShowSbornikHide(showHidden)
{
    setObjectName(QStringLiteral("fmEditDB"));
    // The widgets have to exist before Retranslate, which sets captions on the models, tabs and
    // clipboard frame made here.
    BuildUi();
    Retranslate();
    frTech->Init();
    FEditing = new TEditDBEditing(*this);
    // A failed load inside the constructor is shown as a message and still leaves a usable, empty
    // window. A rate code takes precedence over a book code.
    Guard("TfmEditDB.Create", [&] {
        if (!rascCode.isEmpty()) {
            FindRasc(rascCode, false);
        } else {
            // An empty code fills the lists with family 1 and focuses its first book, but loads no
            // rates, since FindBook only positions the lists.
            FindBook(bookCode);
            if (!bookCode.isEmpty())
                SetSbornik(bookCode);
        }
        VisiableClipboardBuffer();
    });
}

TfmEditDB::~TfmEditDB() = default;

// Hands out the window's one statement, created on first use, and throws when the base is not
// connected. Because it is shared, a caller has to finish with its rows before it calls another
// method that reads the base.
TIBSQL &TfmEditDB::Query()
{
    if (!dmData || !dmData->DB.Connected())
        throw std::runtime_error(Tr(QStringLiteral("Нет подключения к нормативной базе")).toStdString());
    if (!FQuery)
        FQuery = std::make_unique<TIBSQL>(dmData->DB);
    return *FQuery;
}

// Runs the work and keeps standard exceptions from reaching Qt's event loop. A stop at the
// program's end is only logged, while other failures are logged under the given name and shown.
// Nested use is normal: the inner call reports the failure and the outer work carries on after it.
void TfmEditDB::Guard(const char *where, const std::function<void()> &work)
{
    try {
        work();
    } catch (const EJobStopped &e) {
        // Stopped at the program's end, not failed.
        if (LogFile)
            LogFile->Write(QString::fromUtf8(where) + QStringLiteral(": ") + e.Reason);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Ошибка в процедуре: ") + QString::fromUtf8(where) + QLatin1Char('\n') + text);
        Message(text, MB_ICONERROR);
    }
}

// Creates the widgets and wires their signals. Tabs must be added in the order of the pg constants
// and of the captions in Retranslate, because pages are addressed by index. The family and book
// lists are connected last, when the tree and the pages their handlers fill already exist.
void TfmEditDB::BuildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splitLeft"));
    layout->addWidget(split);

    // Left: families, books and the state of the focused book.
    auto *left = new QWidget(split);
    left->setObjectName(QStringLiteral("panLeft"));
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(2, 2, 2, 2);
    cbox_books = new QComboBox(left);
    cbox_books->setObjectName(QStringLiteral("cbox_books"));
    cbox_books->setMaxVisibleItems(15);
    cbox_books->view()->setMinimumWidth(450);
    ll->addWidget(cbox_books);
    FBooksModel = new QStandardItemModel(0, 2, this);
    dxBooks = new QTreeView(left);
    dxBooks->setObjectName(QStringLiteral("dxBooks"));
    dxBooks->setModel(FBooksModel);
    dxBooks->setRootIsDecorated(false);
    dxBooks->setWordWrap(true);
    dxBooks->setUniformRowHeights(false);
    dxBooks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxBooks->header()->setStretchLastSection(true);
    dxBooks->setItemDelegate(new TWrapDelegate(dxBooks));
    dxBooks->setTextElideMode(Qt::ElideNone);
    ll->addWidget(dxBooks, 1);
    panState = new QWidget(left);
    panState->setObjectName(QStringLiteral("panState"));
    auto *sl = new QVBoxLayout(panState);
    sl->setContentsMargins(0, 0, 0, 0);
    htmlState = new QTextBrowser(panState);
    htmlState->setObjectName(QStringLiteral("htmlState"));
    htmlState->setOpenLinks(false);
    htmlState->setMaximumHeight(120);
    sl->addWidget(htmlState);
    panState->hide();
    ll->addWidget(panState);

    // Right: quick search, novelty panel, rates tree and the pages.
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *tb = new QToolBar(right);
    tb->setObjectName(QStringLiteral("tbSearch"));
    tb->addWidget(new QLabel(Tr(QStringLiteral("Поисковый образ  ")), tb));
    cbox_fastsearch = new QComboBox(tb);
    cbox_fastsearch->setObjectName(QStringLiteral("cbox_fastsearch"));
    cbox_fastsearch->setEditable(true);
    // Enter must not add the typed text by itself: entries come from searches with hits or from
    // the paste command below.
    cbox_fastsearch->setInsertPolicy(QComboBox::NoInsert);
    cbox_fastsearch->setMinimumWidth(300);
    cbox_fastsearch->setToolTip(Tr(QStringLiteral("Поиск в текущем разделе, ")) + QLatin1Char('\n')
                                + Tr(QStringLiteral("введите текст расценки или обоснование")));
    cbox_fastsearch->addItems(QuickSearchList);
    cbox_fastsearch->setCurrentText(QString());
    tb->addWidget(cbox_fastsearch);
    QAction *actFastSearch = tb->addAction(Tr(QStringLiteral("Быстрый поиск")));
    actFastSearch->setObjectName(QStringLiteral("actFastSearch"));
    actFastSearch->setToolTip(Tr(QStringLiteral("Поиск")));
    QAction *actClear = tb->addAction(Tr(QStringLiteral("Очистить")));
    actClear->setObjectName(QStringLiteral("actClearSearch"));
    actClear->setToolTip(Tr(QStringLiteral("Очистить строку поиска")));
    rl->addWidget(tb);
    connect(actFastSearch, &QAction::triggered, this, [this] { QuickSearch(cbox_fastsearch->currentText()); });
    connect(actClear, &QAction::triggered, this, [this] { cbox_fastsearch->setCurrentText(QString()); });
    connect(cbox_fastsearch->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { QuickSearch(cbox_fastsearch->currentText()); });
    cbox_fastsearch->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbox_fastsearch->lineEdit(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        QAction *copy = menu.addAction(Tr(QStringLiteral("Копировать")));
        copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
        QAction *paste = menu.addAction(Tr(QStringLiteral("Вставить")));
        paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
        // Dismissing the menu returns null, which matches neither action.
        QAction *chosen = menu.exec(cbox_fastsearch->lineEdit()->mapToGlobal(at));
        if (chosen == copy) {
            QApplication::clipboard()->setText(cbox_fastsearch->currentText());
        } else if (chosen == paste) {
            const QString text = QApplication::clipboard()->text();
            cbox_fastsearch->setCurrentText(text);
            if (cbox_fastsearch->findText(text) < 0)
                cbox_fastsearch->addItem(text);
        }
    });

    pan_n2 = new QWidget(right);
    pan_n2->setObjectName(QStringLiteral("pan_n2"));
    auto *nl = new QHBoxLayout(pan_n2);
    nl->setContentsMargins(2, 2, 2, 2);
    nl->addWidget(new QLabel(Tr(QStringLiteral("Группа новизны")), pan_n2));
    cbox_novizna = new QComboBox(pan_n2);
    cbox_novizna->setObjectName(QStringLiteral("cbox_novizna"));
    cbox_novizna->addItems({QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"),
                            QStringLiteral("Д")});
    nl->addWidget(cbox_novizna);
    nl->addWidget(new QLabel(Tr(QStringLiteral("Категория сложности")), pan_n2));
    cbox_hard = new QComboBox(pan_n2);
    cbox_hard->setObjectName(QStringLiteral("cbox_hard"));
    for (int i = 1; i <= 6; ++i)
        cbox_hard->addItem(QString::number(i));
    nl->addWidget(cbox_hard);
    nl->addStretch();
    pan_n2->hide();
    rl->addWidget(pan_n2);
    auto groups = [this] { FRasc->SetGroups(cbox_novizna->currentIndex(), cbox_hard->currentIndex()); };
    // Connected after both boxes are filled: adding the first item changes the current index, and
    // FRasc is not created until further down.
    connect(cbox_novizna, &QComboBox::currentIndexChanged, this, groups);
    connect(cbox_hard, &QComboBox::currentIndexChanged, this, groups);

    auto *vsplit = new QSplitter(Qt::Vertical, right);
    vsplit->setObjectName(QStringLiteral("splitBottom"));
    rl->addWidget(vsplit, 1);
    FRasc = new TRascTreeModel(this);
    dxRasc = new QTreeView(vsplit);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setModel(FRasc);
    dxRasc->setWordWrap(true);
    dxRasc->setUniformRowHeights(false);
    dxRasc->setAlternatingRowColors(false);
    dxRasc->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxRasc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxRasc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column takes the width the others leave, so long names wrap instead of widening the
    // tree.
    dxRasc->header()->setSectionResizeMode(rcName, QHeaderView::Stretch);
    dxRasc->header()->setStretchLastSection(false);
    dxRasc->setColumnWidth(rcObosnov, 130);
    dxRasc->setColumnWidth(rcSize, 130);
    dxRasc->setItemDelegate(new TWrapDelegate(dxRasc));
    dxRasc->setTextElideMode(Qt::ElideNone);
    // The selection model has to be taken after setModel, which installs a new one.
    connect(dxRasc->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { Guard("TfmEditDB.dxRascChangeNode", [&] { RascChangeNode(current); }); });
    connect(dxRasc, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // Rates are read when a table is first opened. Only top-level rows are tables, and
        // fl_LoadTable stops an expansion that happens during a load from starting another.
        if (!index.parent().isValid() && FRasc->IsTableUnread(index.row()) && !fl_LoadTable)
            Guard("TfmEditDB.dxRascExpanded", [&] { LoadRascByTable(index.row(), false, false, QString()); });
    });

    pmRasc = new QMenu(this);
    pmRasc->setObjectName(QStringLiteral("pmRasc"));
    // Ten entries sending the focused rate to the open project windows.
    QList<QAction *> sendEntries;
    for (int i = 0; i < 10; ++i) {
        QAction *e = pmRasc->addAction(QString());
        e->setObjectName(QStringLiteral("mmRascToSmeta%1").arg(i));
        // Entry 0 gets Ctrl+1, entry 8 gets Ctrl+9 and entry 9 wraps round to Ctrl+0.
        e->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + (i + 1) % 10)));
        e->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        e->setVisible(false);
        // Adding the action to the window as well lets its shortcut work from the child widgets
        // while the menu is closed.
        addAction(e);
        connect(e, &QAction::triggered, this, [this, e] {
            Guard("TfmEditDB.SendRascInProj", [&] {
                if (NormBaseHost && FocusedRate())
                    NormBaseHost->SendRascInProj(e);
            });
        });
        sendEntries << e;
    }
    pmRasc->addSeparator();
    QAction *copy = pmRasc->addAction(Tr(QStringLiteral("Копировать")));
    copy->setObjectName(QStringLiteral("actCopy"));
    // Ctrl+C is the main window's copy command, which reaches CopySMT.
    copy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    copy->setShortcutContext(Qt::WidgetShortcut);
    copy->setVisible(false);
    QAction *copyPlus = pmRasc->addAction(Tr(QStringLiteral("Добавить в буфер")));
    copyPlus->setObjectName(QStringLiteral("actCopyPlus"));
    QAction *copyVid = pmRasc->addAction(Tr(QStringLiteral("Копировать виды работ")));
    copyVid->setObjectName(QStringLiteral("actCopyVidRabot"));
    connect(copy, &QAction::triggered, this, [this] { Guard("TfmEditDB.CopySMT", [&] { CopySMT(false); }); });
    connect(copyPlus, &QAction::triggered, this, [this] { CopyPlusSMT(); });
    connect(copyVid, &QAction::triggered, this, [this] { Guard("TfmEditDB.CopyVidRabot", [&] { CopyVidRabot(); }); });
    connect(pmRasc, &QMenu::aboutToShow, this, [this, sendEntries] {
        if (NormBaseHost)
            NormBaseHost->LoadProjectsForCopy(pmRasc, true);
        const bool withObject = FocusedRate() || FocusedTable();
        for (QAction *e : sendEntries)
            e->setEnabled(withObject);
    });
    // A hidden entry's shortcut does not fire: the entries follow the open
    // estimates also whenever the rate tree takes the focus, so that Ctrl+1
    // sends a rate before the pop-up menu was ever opened.
    dxRasc->installEventFilter(new TFocusInHook(dxRasc, [this] {
        if (NormBaseHost)
            NormBaseHost->LoadProjectsForCopy(pmRasc, true);
    }));
    pmRasc->addSeparator();
    QAction *expandAll = pmRasc->addAction(Tr(QStringLiteral("Раскрыть все")));
    expandAll->setObjectName(QStringLiteral("actExpandAll"));
    QAction *collapseAll = pmRasc->addAction(Tr(QStringLiteral("Свернуть все")));
    collapseAll->setObjectName(QStringLiteral("actCollapseAll"));
    pmRasc->addSeparator();
    QAction *fav = pmRasc->addAction(Tr(QStringLiteral("Добавить таблицу в избранное")));
    fav->setObjectName(QStringLiteral("actFavAdd"));
    QAction *search = pmRasc->addAction(Tr(QStringLiteral("Поиск в нормативной базе")));
    search->setObjectName(QStringLiteral("actSearchInDB"));
    // Shown in the menu only: the main window's Ctrl+F reaches this window's
    // search, and a second window-wide Ctrl+F would make the key ambiguous.
    search->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    search->setShortcutContext(Qt::WidgetShortcut);
    connect(search, &QAction::triggered, this, [this] { SearchInDB(); });
    pmRasc->addSeparator();
    QAction *tech = pmRasc->addAction(Tr(QStringLiteral("Техническая часть")));
    tech->setObjectName(QStringLiteral("actTechPart"));
    pmRasc->addSeparator();
    actShowProcVariants = pmRasc->addAction(Tr(QStringLiteral("Отображать варианты видов проектных работ")));
    actShowProcVariants->setObjectName(QStringLiteral("actShowProcVariants"));
    actShowProcVariants->setCheckable(true);
    actShowProcVariants->setEnabled(false);
    connect(expandAll, &QAction::triggered, this, [this] {
        Guard("TfmEditDB.ExpandAll", [&] {
            // Expanding an unread table runs the expanded handler, so this command reads the rates
            // of the whole book.
            for (int t = 0; t < FRasc->TableCount(); ++t)
                dxRasc->expand(FRasc->TableIndex(t));
        });
    });
    connect(collapseAll, &QAction::triggered, dxRasc, &QTreeView::collapseAll);
    connect(fav, &QAction::triggered, this, [this] { Guard("TfmEditDB.FavoritesAdd", [&] { FavoritesAdd(); }); });
    connect(tech, &QAction::triggered, this, [this] { Guard("TfmEditDB.TechPart", [&] { TechPart(); }); });
    connect(actShowProcVariants, &QAction::toggled, this, [this] {
        Guard("TfmEditDB.ShowProcVariants", [&] { RascChangeNode(dxRasc->currentIndex()); });
    });
    // F7 in the tree goes to the quick-search box.
    new QShortcut(QKeySequence(Qt::Key_F7), dxRasc, cbox_fastsearch, qOverload<>(&QWidget::setFocus),
                  Qt::WidgetShortcut);
    // A double click on a rate adds it to the clipboard.
    connect(dxRasc, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only rates have a parent; a double click on a table keeps its usual meaning of opening
        // or closing the row.
        if (index.parent().isValid())
            CopyPlusSMT();
    });
    dxRasc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dxRasc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmRasc->exec(dxRasc->viewport()->mapToGlobal(at)); });

    pcBottom = new QTabWidget(vsplit);
    pcBottom->setObjectName(QStringLiteral("pcBottom"));
    // "Состав работ".
    auto *pgS = new QWidget;
    pgS->setObjectName(QStringLiteral("tsSostav"));
    auto *psl = new QVBoxLayout(pgS);
    panSostav = new QWidget(pgS);
    panSostav->setObjectName(QStringLiteral("panSostav"));
    auto *pl = new QVBoxLayout(panSostav);
    pl->setContentsMargins(0, 0, 0, 0);
    auto label = [&](const char *name) {
        auto *l = new QLabel(panSostav);
        l->setObjectName(QString::fromUtf8(name));
        l->setWordWrap(true);
        pl->addWidget(l);
        return l;
    };
    lbVidZatrat = label("lbVidZatrat");
    lbVidIzisk = label("lbVidIzisk");
    lbTypeIzisk = label("lbTypeIzisk");
    lbFormulaCaption = label("lbFormulaCaption");
    lbFormula = label("lbFormula");
    lbK1 = label("lbK1");
    lbK2 = label("lbK2");
    mmSostav = new QPlainTextEdit(panSostav);
    mmSostav->setObjectName(QStringLiteral("mmSostav"));
    mmSostav->setReadOnly(true);
    pl->addWidget(mmSostav, 1);
    psl->addWidget(panSostav, 1);
    FResModel = new QStandardItemModel(0, 4, this);
    dxRes = new QTreeView(pgS);
    dxRes->setObjectName(QStringLiteral("dxRes"));
    dxRes->setModel(FResModel);
    dxRes->setRootIsDecorated(false);
    dxRes->setWordWrap(true);
    dxRes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxRes->setItemDelegate(new TWrapDelegate(dxRes));
    dxRes->hide();
    psl->addWidget(dxRes, 1);
    pcBottom->addTab(pgS, QString());
    // "Виды проектных работ".
    auto *pgV = new QWidget;
    pgV->setObjectName(QStringLiteral("tsVidRabot"));
    auto *pvl = new QHBoxLayout(pgV);
    lvProcVariants = new QListWidget(pgV);
    lvProcVariants->setObjectName(QStringLiteral("lvProcVariants"));
    lvProcVariants->setMaximumWidth(220);
    lvProcVariants->hide();
    pvl->addWidget(lvProcVariants);
    FVidRabotModel = new QStandardItemModel(0, 2, this);
    dxVidRabot = new QTreeView(pgV);
    dxVidRabot->setObjectName(QStringLiteral("dxVidRabot"));
    dxVidRabot->setModel(FVidRabotModel);
    dxVidRabot->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pvl->addWidget(dxVidRabot, 1);
    pcBottom->addTab(pgV, QString());
    connect(lvProcVariants, &QListWidget::currentRowChanged, this,
            [this](int row) { Guard("TfmEditDB.ProcVariant", [&] { ShowVariant(row); }); });
    // "Конструктивные элементы".
    auto *pgC = new QWidget;
    pgC->setObjectName(QStringLiteral("tsConstr"));
    auto *pcl = new QHBoxLayout(pgC);
    lvConstrVariants = new QListWidget(pgC);
    lvConstrVariants->setObjectName(QStringLiteral("lvConstrVariants"));
    lvConstrVariants->setMaximumWidth(220);
    pcl->addWidget(lvConstrVariants);
    FConstrModel = new QStandardItemModel(0, 2, this);
    dxConstr = new QTreeView(pgC);
    dxConstr->setObjectName(QStringLiteral("dxConstr"));
    dxConstr->setModel(FConstrModel);
    dxConstr->setRootIsDecorated(false);
    dxConstr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pcl->addWidget(dxConstr, 1);
    lbNoConstr = new QLabel(pgC);
    lbNoConstr->setObjectName(QStringLiteral("lbNoConstr"));
    pcl->addWidget(lbNoConstr, 1);
    pcBottom->addTab(pgC, QString());
    connect(lvConstrVariants, &QListWidget::currentRowChanged, this, [this](int row) {
        Guard("TfmEditDB.ConstrVariant", [&] {
            // The choice is kept in the record's own collection, so it is still in force when the
            // rate is focused again. LoadProjPart blocks the list's signals while it sets the row
            // and so does not come back here.
            const TIBRascenkaParent *r = FocusedRate();
            if (r && r->ProjPart && row >= 0) {
                r->ProjPart->SetCurrent(row);
                LoadProjPart(r);
            }
        });
    });
    // "Поправки".
    frPopravki = new TfrPopravki;
    pcBottom->addTab(frPopravki, QString());
    frPopravki->OnRowDoubleClicked = [this] { Guard("ShowPopravkiList", [this] { ShowPopravkiList(); }); };
    // "Результаты поиска".
    auto *pgR = new QWidget;
    pgR->setObjectName(QStringLiteral("tsSearch"));
    auto *prl = new QVBoxLayout(pgR);
    auto *rtb = new QToolBar(pgR);
    rtb->addWidget(new QLabel(Tr(QStringLiteral("Фильтр")), rtb));
    cbox_search = new QComboBox(rtb);
    cbox_search->setObjectName(QStringLiteral("cbox_search"));
    cbox_search->setEditable(true);
    cbox_search->setInsertPolicy(QComboBox::NoInsert);
    cbox_search->setMinimumWidth(200);
    rtb->addWidget(cbox_search);
    QAction *actFilter = rtb->addAction(Tr(QStringLiteral("Фильтр")));
    actFilter->setObjectName(QStringLiteral("actFilter"));
    actFilter->setToolTip(Tr(QStringLiteral("Фильтровать результаты поиска")));
    QAction *actClearFilter = rtb->addAction(Tr(QStringLiteral("Очистить фильтр")));
    actClearFilter->setObjectName(QStringLiteral("actClearFilter"));
    actClearFilter->setToolTip(Tr(QStringLiteral("Очистить фильтр по результатам")));
    btnHighlight = new QToolButton(rtb);
    btnHighlight->setObjectName(QStringLiteral("btnHighlight"));
    btnHighlight->setCheckable(true);
    btnHighlight->setText(Tr(QStringLiteral("Подсветка")));
    btnHighlight->setToolTip(Tr(QStringLiteral("Подсветить расценки")));
    rtb->addWidget(btnHighlight);
    cbox_color = new QComboBox(rtb);
    cbox_color->setObjectName(QStringLiteral("cbox_color"));
    for (const QColor &c : {QColor(255, 255, 160), QColor(200, 255, 200), QColor(255, 210, 210), QColor(200, 225, 255)}) {
        QPixmap swatch(16, 16);
        swatch.fill(c);
        // The colour travels as the item's data and the text stays empty, so the box shows only a
        // swatch; the highlight function reads the data back.
        cbox_color->addItem(QIcon(swatch), QString(), c);
    }
    // A widget in a toolbar is shown or hidden through the action that addWidget returns, not
    // through the widget itself.
    QAction *colorAction = rtb->addWidget(cbox_color);
    colorAction->setVisible(false);
    QAction *actCloseSearch = rtb->addAction(Tr(QStringLiteral("Закрыть страницу результата поиска")));
    actCloseSearch->setObjectName(QStringLiteral("actCloseSearch"));
    prl->addWidget(rtb);
    htmlSearch = new QTextBrowser(pgR);
    htmlSearch->setObjectName(QStringLiteral("htmlSearch"));
    htmlSearch->setOpenLinks(false);
    prl->addWidget(htmlSearch, 1);
    auto *status = new QHBoxLayout;
    lbSearchStatus1 = new QLabel(pgR);
    lbSearchStatus1->setObjectName(QStringLiteral("lbSearchStatus1"));
    lbSearchStatus2 = new QLabel(pgR);
    lbSearchStatus2->setObjectName(QStringLiteral("lbSearchStatus2"));
    status->addWidget(lbSearchStatus1);
    status->addWidget(lbSearchStatus2, 1);
    prl->addLayout(status);
    pcBottom->addTab(pgR, QString());
    // Marks the codes of the listed hits in the tree, taking the part before the equals sign. It
    // reads the filtered list, so hits the filter dropped lose their mark. With the button off an
    // invalid colour is passed.
    auto highlight = [this, colorAction] {
        colorAction->setVisible(btnHighlight->isChecked());
        QSet<QString> codes;
        for (const QString &line : std::as_const(FFindRascListTemp))
            codes.insert(line.section(QLatin1Char('='), 0, 0));
        FRasc->SetHighlight(codes, btnHighlight->isChecked() ? cbox_color->currentData().value<QColor>() : QColor());
    };
    // Kept as a member so that ShowSearchPage can refresh the marks when new results arrive.
    FRefreshHighlight = highlight;
    connect(btnHighlight, &QToolButton::toggled, this, highlight);
    connect(cbox_color, &QComboBox::currentIndexChanged, this, highlight);
    // The filter runs first because the highlight reads the list it rebuilds.
    connect(actFilter, &QAction::triggered, this, [this, highlight] {
        ApplyResultFilter();
        highlight();
    });
    connect(cbox_search->lineEdit(), &QLineEdit::returnPressed, this, [this, highlight] {
        ApplyResultFilter();
        highlight();
    });
    connect(actClearFilter, &QAction::triggered, this, [this, highlight] {
        cbox_search->setCurrentText(QString());
        ApplyResultFilter();
        highlight();
    });
    connect(actCloseSearch, &QAction::triggered, this, [this] { CloseSearchResults(); });
    connect(htmlSearch, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        Guard("TfmEditDB.SearchLink", [&] {
            const QString target = url.toString();
            // A link holds either a command, recognised by "cmd", or the code of a rate. Commands
            // are sorted out first so that they are not looked up as codes.
            if (target.contains(QStringLiteral("cmd"))) {
                if (target.contains(QStringLiteral("cmd_SearchInBase")))
                    QuickSearch(cbox_fastsearch->currentText(), true);
                else if (target.contains(QStringLiteral("cmd_Close")))
                    CloseSearchResults();
                return;
            }
            // The failure is thrown again with a heading, so the message from Guard says that
            // following the link failed and why.
            try {
                SearchRasc(target, true);
            } catch (const std::exception &e) {
                throw std::runtime_error((Tr(QStringLiteral("Ошибка при переходе на расценку")) + QLatin1Char('\n')
                                          + QString::fromUtf8(e.what()))
                                             .toStdString());
            }
            dxRasc->setFocus();
        });
    });
    // "Буфер обмена" and "Техническая часть".
    auto *pgB = new QWidget;
    pgB->setObjectName(QStringLiteral("tsBuffer"));
    auto *pbl = new QVBoxLayout(pgB);
    pbl->setContentsMargins(0, 0, 0, 0);
    frClipboard = new TfrClipboard(pgB);
    frClipboard->Init(this, 0);
    pbl->addWidget(frClipboard);
    pcBottom->addTab(pgB, QString());
    frTech = new TfrTech;
    pcBottom->addTab(frTech, QString());
    // Hidden tabs keep their index, so the pg constants stay valid. ShowSearchPage and
    // VisiableClipboardBuffer bring these two pages up when they have content.
    pcBottom->setTabVisible(pgSearch, false);
    pcBottom->setTabVisible(pgBuffer, false);
    pcBottom->setCurrentIndex(pgSostav);
    // The technical part is loaded only when its page is opened; while the page stays current,
    // RascChangeNode keeps it in step with the row.
    connect(pcBottom, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == pgTech)
            Guard("TfmEditDB.pcBottomChange", [&] { LoadTechForRow(); });
    });
    vsplit->setStretchFactor(0, 3);
    vsplit->setStretchFactor(1, 2);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 900});

    // The activated signal comes from the user's choice only, so setting the box from code does
    // not reload the books.
    connect(cbox_books, &QComboBox::activated, this, [this](int index) {
        Guard("TfmEditDB.cbox_booksChange", [&] {
            tpBookCur = cbox_books->itemData(index).toInt();
            LoadBooks(tpBookCur, true, QString());
            // LoadBooks opens no book for an empty family, so the previous book's tables have to
            // be removed here.
            if (FBooks.empty())
                FRasc->Clear();
        });
    });
    connect(dxBooks->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // LoadBooks selects a row while it refills the list; without this test that selection
        // would already load a book.
        if (FHoldBookChange || !current.isValid())
            return;
        Guard("TfmEditDB.dxBooksChangeNode", [&] {
            const int row = current.row();
            if (row >= 0 && row < static_cast<int>(FBooks.size())) {
                SetSbornik(FBooks[row].Info->obosnov_full);
                ShowBookState();
            }
        });
    });
}

void TfmEditDB::Retranslate()
{
    setWindowTitle(Tr(QStringLiteral("Нормативная база")));
    FBooksModel->setHorizontalHeaderLabels({Tr(QStringLiteral("№")), Tr(QStringLiteral("Наименование"))});
    FResModel->setHorizontalHeaderLabels({Tr(QStringLiteral("№")), Tr(QStringLiteral("Наименование")),
                                          Tr(QStringLiteral("Ед. измер.")), Tr(QStringLiteral("Трудоемкость"))});
    FVidRabotModel->setHorizontalHeaderLabels({Tr(QStringLiteral("Вид работ")), Tr(QStringLiteral("%"))});
    FConstrModel->setHorizontalHeaderLabels({Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("%"))});
    lbNoConstr->setText(Tr(QStringLiteral("Нет разбивки по конструктивным элементам")));
    // The order must match the order in which BuildUi adds the tabs, since the caption is set by
    // index. A new page needs an entry here and a larger loop bound.
    const char *pages[] = {"Состав работ", "Виды проектных работ", "Конструктивные элементы", "Поправки",
                           "Результаты поиска", "Буфер обмена", "Техническая часть"};
    for (int i = 0; i < 7; ++i)
        pcBottom->setTabText(i, Tr(QString::fromUtf8(pages[i])));
    frClipboard->Retranslate();
}

void TfmEditDB::RetranslateLang()
{
    TMDIChild::RetranslateLang();
    Retranslate();
}

// --- Families and books.

void TfmEditDB::LoadListBook(const QString &code)
{
    // Family 1 is the fallback, both for an empty code and, after a message, for a code whose
    // family is unknown.
    int family = 1;
    if (!code.trimmed().isEmpty()) {
        const QString full = FullOf(code);
        family = GetTPBook(full, true);
        if (family < 0) {
            Message(Tr(QStringLiteral("Нет типа книги для буквы сборника ")) + TObosnovVEZ::GetBookLetter(full),
                    MB_ICONINFORMATION);
            family = 1;
        }
    }
    const QSignalBlocker hold(cbox_books);
    FFamilies = ReadFamilies(Query());
    cbox_books->clear();
    for (const TFamilyRow &f : FFamilies)
        cbox_books->addItem(Language == 1 ? f.Name[1] : f.Name[0], f.TpBook);
    // The family number sits in the item data, which the box's handler reads back. A family that
    // is not in the list gives index -1, so nothing is selected.
    cbox_books->setCurrentIndex(cbox_books->findData(family));
    tpBookCur = family;
}

// Refills the book list with one family and focuses the book of findCode, or the first row when
// there is no match. With reload the focused book is also loaded into the tree; callers that pass
// false load the book themselves or keep the tree as it is.
void TfmEditDB::LoadBooks(int family, bool reload, const QString &findCode)
{
    int focus = 0;
    {
        // Raised before the rows are removed, because removing and selecting rows both move the
        // current index.
        FHoldBookChange = true;
        FBooks = ReadBooks(Query(), family, isShowSbornikHide);
        FBooksModel->removeRows(0, FBooksModel->rowCount());
        const QString findBook = findCode.isEmpty() ? QString() : TObosnovVEZ::GetBook(FullOf(findCode));
        for (int i = 0; i < static_cast<int>(FBooks.size()); ++i) {
            const TSbornikInfo &b = *FBooks[i].Info;
            auto *num = new QStandardItem(FBooks[i].Num);
            auto *name = new QStandardItem(b.GetNameByLang(Language).trimmed());
            name->setToolTip(name->text());
            // A name missing in the current language is greyed, so the reader can tell that the
            // text shown is a substitute.
            if (!b.IsNameExistByLang(Language))
                name->setForeground(Qt::gray);
            if (b.State == ssDeleted) {
                QFont f;
                f.setStrikeOut(true);
                num->setFont(f);
                num->setForeground(Qt::gray);
            }
            if (i % 2 == 1) {
                num->setBackground(OddRowColor);
                name->setBackground(OddRowColor);
            }
            FBooksModel->appendRow({num, name});
            if (b.Razdel() == findBook)
                focus = i;
        }
        if (!FBooks.empty())
            dxBooks->setCurrentIndex(FBooksModel->index(focus, 0));
        FHoldBookChange = false;
    }
    // Called directly because the selection handler, which normally does it, was held off above.
    ShowBookState();
    if (reload && !FBooks.empty())
        SetSbornik(FBooks[focus].Info->obosnov_full);
}

void TfmEditDB::ShowBookState()
{
    const int row = dxBooks->currentIndex().row();
    // No current row gives -1 and so a null book, which hides the panel and leaves no name in
    // bold.
    const TSbornikInfo *b = row >= 0 && row < static_cast<int>(FBooks.size()) ? FBooks[row].Info.get() : nullptr;
    const bool show = b && (b->State == ssDeleted || b->State == ssPartDeleted);
    panState->setVisible(show);
    // The state comment is the base's own HTML text.
    htmlState->setHtml(show ? b->State_Comment : QString());
    // Every row is set again, so the bold leaves the previously focused book. Only the name column
    // is touched; the strike-out of deleted books is on the number column and survives.
    for (int i = 0; i < FBooksModel->rowCount(); ++i) {
        QFont f = FBooksModel->item(i, 1)->font();
        f.setBold(i == row);
        FBooksModel->item(i, 1)->setFont(f);
    }
}

// Positions the family box and the book list on a code without loading rates. The order matters:
// LoadListBook sets tpBookCur, which LoadBooks then reads. Callers that want the tree as well
// follow with SetSbornik.
void TfmEditDB::FindBook(const QString &code)
{
    LoadListBook(code);
    LoadBooks(tpBookCur, false, code);
}

// Loads a book into the tree and makes it the current one. The book list should already stand on
// it, as after FindBook, because the name is taken from the focused row and not from the code.
void TfmEditDB::SetSbornik(const QString &code)
{
    // The flag is common to all windows, so a request made while any of them loads a book is
    // dropped, not queued.
    if (fl_Loading)
        return;
    LoadSbornik(code);
    const QString full = FullOf(code);
    // Set after the load: if that throws, the number of the previous book stays.
    FSbornikNum = TObosnovVEZ::GetBook(full);
    ParamDef().SetCurSbornik(full);
    FSbornikName.clear();
    const int row = dxBooks->currentIndex().row();
    if (row >= 0 && row < static_cast<int>(FBooks.size()))
        FSbornikName = FBooks[row].Info->GetNameByLang(Language).trimmed();
    // Written last, because the load scopes clear the status text when they end.
    if (NormBaseHost)
        NormBaseHost->SetStatusString(TObosnovVEZ::MakeShortObosnov(FSbornikNum) + QLatin1Char(' ') + FSbornikName);
}

// Replaces the tree with the tables of the code's book, then reads the rates of one table: the one
// named in the code, or the first. Only that table is filled here; the others wait until they are
// expanded or searched.
void TfmEditDB::LoadSbornik(const QString &code)
{
    const QString full = FullOf(code);
    const QString bookPart = TObosnovVEZ::GetBook(full);
    int findNode = -1;
    {
        TLoadScope scope(fl_Loading, Tr(QStringLiteral("Загрузка сборника")));
        ParamDef().SetCurSbornik(full);
        dxRasc->setUpdatesEnabled(false);
        // The tree is drawn again however the load ends.
        const std::unique_ptr<QTreeView, void (*)(QTreeView *)> updates(
            dxRasc, [](QTreeView *view) { view->setUpdatesEnabled(true); });
        FRasc->Clear();
        const int count = CountRates(Query(), bookPart, isShowSbornikHide);
        if (count > 0 && NormBaseHost)
            NormBaseHost->SetProgressRz(count - 1);
        auto tables = ReadTables(Query(), bookPart, isShowSbornikHide);
        // A code with table part "0000" names the whole book, so no table is looked for and
        // findNode stays -1.
        const QString wanted = TObosnovVEZ::GetTable(full);
        for (int i = 0; i < static_cast<int>(tables.size()); ++i)
            if (wanted != QStringLiteral("0000") && !wanted.isEmpty()
                && TObosnovVEZ::GetTable(tables[i]->obosnov_full) == wanted)
                findNode = i;
        FRasc->SetTpBook(tpBookCur);
        FRasc->SetTables(std::move(tables));
        SetColumnsByFamily(FColumns, tpBookCur, bookPart);
        ApplyColumns();
    }
    // A book without tables ends here with an empty tree; the code below needs at least one row.
    if (FRasc->TableCount() == 0)
        return;
    if (findNode < 0)
        findNode = 0;
    FocusRow(FRasc->TableIndex(findNode));
    // The scope above has already lowered the flag, so it is raised again to keep other book loads
    // out while the rates are read. The cursor and status text come from the scope in
    // LoadRascByTable.
    fl_Loading = true;
    try {
        // The full code goes along so that the rate it names gets the focus. A code that matches
        // no rate leaves the focus on the table.
        LoadRascByTable(findNode, true, false, full);
    } catch (...) {
        fl_Loading = false;
        throw;
    }
    fl_Loading = false;
}

// Carries the column choice made by SetColumnsByFamily over to the view, the model's caption and
// the novelty panel. It must run again whenever FColumns changes.
void TfmEditDB::ApplyColumns()
{
    for (int c = 0; c < rcCount; ++c)
        dxRasc->setColumnHidden(c, !FColumns.Visible[c]);
    FRasc->SetTrudCaption(FColumns.TrudCaption);
    pan_n2->setVisible(FColumns.PanN2);
}

// Makes the row current and the only one selected, although the tree allows several. The change of
// current row fires RascChangeNode, so calling this also refills the pages.
void TfmEditDB::FocusRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    dxRasc->scrollTo(index);
    dxRasc->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- Rates.

void TfmEditDB::LoadRascByTable(int table, bool expand, bool clear, const QString &findCode)
{
    // Reads one table's rates, or reuses them, then moves the focus. A count of 0 returns at once,
    // so an unread table has to report at least one row for its rates to be read.
    if (fl_LoadTable || FRasc->RateCount(table) == 0 || !FRasc->Table(table))
        return;
    const QString findFull = findCode.isEmpty() ? QString() : FullOf(findCode);
    // Focuses the rate whose full code equals findFull, or the table row if there is none. Both
    // the reuse path and the read path end with it.
    auto focusFound = [&] {
        if (expand)
            dxRasc->expand(FRasc->TableIndex(table));
        QModelIndex target = FRasc->TableIndex(table);
        if (!findFull.isEmpty())
            for (int i = 0; i < FRasc->RateCount(table); ++i)
                if (FRasc->Rate(table, i)->FObosnov == findFull) {
                    target = FRasc->RateIndex(table, i);
                    break;
                }
        // Keyboard focus is taken only in the active window, so a load in the background does not
        // pull the user away.
        if (isActiveWindow())
            dxRasc->setFocus();
        FocusRow(target);
    };
    // Rates already read are reused; clear forces a new read, for example after the stored rows
    // have changed.
    if (!FRasc->IsTableUnread(table) && !clear) {
        focusFound();
        return;
    }
    {
        TLoadScope scope(fl_LoadTable, Tr(QStringLiteral("Загрузка расценок")));
        const QString tableFull = FRasc->Table(table)->obosnov_full;
        const int count = CountRates(Query(), TablePrefix(tableFull), isShowSbornikHide);
        if (NormBaseHost)
            NormBaseHost->SetProgressRz(count);
        auto rates = ReadTableRates(Query(), tableFull, isShowSbornikHide, [] {
            if (NormBaseHost)
                NormBaseHost->MakeProgressStepRZ();
        });
        // An empty result leaves the table's rows alone unless clear was asked for, in which case
        // the old rates must go even if nothing replaces them.
        if (!rates.empty() || clear)
            FRasc->SetRates(table, std::move(rates));
    }
    // Runs after the scope has ended, so the pages refilled by the new focus work with the flag
    // lowered and the normal cursor.
    focusFound();
}

// Goes to a rate by its code. In the open book the loaded tables are searched; for another book
// the base is asked first, and the window changes book only when a matching rate exists. The
// result tells QuickSearch whether the text was a code at all.
bool TfmEditDB::SearchRasc(const QString &text, bool alert)
{
    QString cut;
    // Text that cannot be cut to a code returns false without a message, even when alert is set.
    if (!CutSearchCode(text, FSbornikNum, cut))
        return false;
    // With book "0В38" open, a cut code "0В380001" is sought in the tree, while one starting with
    // other characters goes to the query below.
    if (!FSbornikNum.isEmpty() && cut.left(4) == FSbornikNum) {
        const bool found = SearchByObosnov(cut);
        if (!found && alert)
            Message(Tr(QStringLiteral("Расценки ")) + fn_GetBasis(FullOf(cut)) + Tr(QStringLiteral(" не существет в базе!")),
                    MB_ICONERROR);
        return found;
    }
    // A rate's code is at most the width of its column: longer text (words
    // typed into the quick search) is no code, and the database would refuse
    // it as a parameter of that column.
    constexpr int CodeColumnWidth = 20;
    bool exists = false;
    if (cut.size() <= CodeColumnWidth) {
        TIBSQL &q = Query();
        q.Close();
        // A prefix is enough: one rate that starts with the cut code proves there is something to
        // open, so a single row is fetched.
        q.SetSQL(QStringLiteral("select first 1 OBOSNOV from RASC where OBOSNOV starting with :P"));
        q.ParamByName(QStringLiteral("P")).SetString(cut);
        q.ExecQuery();
        exists = !q.Eof();
        // Closed before FindBook, which uses the same statement for its own reads.
        q.Close();
    }
    if (exists) {
        FindBook(cut);
        SetSbornik(cut);
        return true;
    }
    if (alert)
        Message(Tr(QStringLiteral("Расценки ")) + text + Tr(QStringLiteral(" не существет в базе!")), MB_ICONERROR);
    return false;
}

// Finds the code's table among those loaded, by its short code, and lets LoadRascByTable focus the
// rate. True means that the table was found; if the rate itself is not in it, the focus stays on
// the table row.
bool TfmEditDB::SearchByObosnov(const QString &code)
{
    const QString full = FullOf(code);
    // The part up to the table is padded with zeros to 20 characters before shortening, so codes
    // of different rates in one table give the same short form.
    const QString tableShort = fn_GetBasis(TablePrefix(full).leftJustified(20, QLatin1Char('0')));
    for (int t = 0; t < FRasc->TableCount(); ++t)
        if (FRasc->Table(t)->FShifr == tableShort) {
            if (!dxRasc->isExpanded(FRasc->TableIndex(t)))
                FocusRow(FRasc->TableIndex(t));
            LoadRascByTable(t, true, false, full);
            return true;
        }
    return false;
}

// Tries the text as a code first and only then as words to be found in names. The word search
// covers the open book, or the whole base when wholeBase is set or no book is open, and its hits
// go to the results page.
void TfmEditDB::QuickSearch(const QString &text, bool wholeBase)
{
    Guard("TfmEditDB.QuickSearch", [&] {
        if (SearchRasc(text, false))
            return;
        FFindRascList.clear();
        FSearchWords.clear();
        FFindRascListTemp.clear();
        FSearchWordsTemp.clear();
        TSearchOptions options;
        TSearchResults results;
        options.SearchCondition = text;
        options.SearchParams = spAllWords;
        options.IsWholyWords = false;
        // Without an entry here the search is not limited to a book.
        if (!wholeBase && !FSbornikNum.isEmpty())
            options.SearchRegion << FSbornikNum;
        options.LangBase = Language;
        Query(); // the normative base must be open
        bool searched = false;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // A local object restores the cursor, so it is also reset when the search throws, as
            // it does when JobStopPoint stops it.
            struct TRestore {
                ~TRestore() { QApplication::restoreOverrideCursor(); }
            } restore;
            searched = ::SearchInDB(dmData->DB, &options, &results, [](const QString &status, int count, int position) {
                if (!NormBaseHost)
                    return;
                NormBaseHost->SetStatusString(status);
                // A count of 0xFFFF leaves the progress range as it is, and a negative position
                // advances it by one step.
                if (count != 0xFFFF)
                    NormBaseHost->SetProgressRz(count);
                if (position < 0)
                    NormBaseHost->MakeProgressStepRZ();
                // Keeps the window painted during a long search, while leaving out user input so
                // that no second command starts in the middle of it.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                // A hit listed: the search ends here at the program's end
                // (not as its display is cleared, by a destructor).
                if (position != 0)
                    JobStopPoint();
            });
        }
        if (!searched)
            return;
        // The page text arrives as Windows-1251 bytes and has to be converted before it is shown.
        ShowSearchPage(FromWin1251(results.HtmlMem.Bytes()), results.FindRascList, results.SearchWords);
        // Only texts with hits are remembered, and each of them once.
        if (results.nCount > 0 && !QuickSearchList.contains(text))
            QuickSearchList << text;
        // Clearing the box also wipes its edit line, so the typed text is saved and put back after
        // the refill.
        const QString typed = cbox_fastsearch->currentText();
        cbox_fastsearch->clear();
        cbox_fastsearch->addItems(QuickSearchList);
        cbox_fastsearch->setCurrentText(typed);
    });
}

void TfmEditDB::SearchInDB()
{
    Guard("TfmEditDB.SearchInDB", [&] { fmSearchInDBDlg(this, this, isShowSbornikHide, FSbornikNum); });
}

// Tries to focus the rate. If it is not found and selectSbornik is set, just its book is opened;
// if it is found, the book is changed only when the open one differs, which avoids a needless
// reload.
void TfmEditDB::LocateObosnov(const QString &code, bool selectSbornik)
{
    Guard("TfmEditDB.FindRasc", [&] {
        if (!code.isEmpty() && !FindRasc(code, false) && selectSbornik) {
            FindBook(code);
            SetSbornik(code);
        } else if (selectSbornik && FSbornikNum != TObosnovVEZ::GetBook(FullOf(code))) {
            FindBook(code);
            SetSbornik(code);
        }
    });
}

// Gives the record under the cursor, or null on a table row or with no row. The result can be a
// placeholder, so callers that need real data test IsPlaceholder too. The tree model holds the
// record, so the pointer should not be kept across a reload.
TIBRascenkaParent *TfmEditDB::FocusedRate() const
{
    const QModelIndex i = dxRasc->currentIndex();
    const int t = TRascTreeModel::TableOf(i);
    return t >= 0 ? FRasc->Rate(t, i.row()) : nullptr;
}

// The counterpart of FocusedRate for top-level rows: for one position at most one of the two
// returns a record.
TSbornikInfo *TfmEditDB::FocusedTable() const
{
    const QModelIndex i = dxRasc->currentIndex();
    return i.isValid() && !i.parent().isValid() ? FRasc->Table(i.row()) : nullptr;
}

// --- The focused row's pages.

void TfmEditDB::ClearRateViews()
{
    // Empties the pages that depend on a rate, so that data of the previous row does not stay
    // beside a table or another kind of rate.
    for (QLabel *l : {lbVidZatrat, lbVidIzisk, lbTypeIzisk, lbFormulaCaption, lbFormula, lbK1, lbK2})
        l->clear();
    mmSostav->clear();
    FVidRabotModel->removeRows(0, FVidRabotModel->rowCount());
    frPopravki->ClearGrid();
    lvProcVariants->hide();
    actShowProcVariants->setEnabled(false);
    // Unchecking the action would otherwise fire its toggled handler, which runs RascChangeNode
    // and leads back here.
    const QSignalBlocker hold(actShowProcVariants);
    actShowProcVariants->setChecked(false);
    LoadProjPart(nullptr);
}

// Chooses what the pages show by the kind of the focused record. An ordinary rate is handed over
// whole to ShowOrdinaryRate; for anything else the pages are emptied first and then only those
// that apply are filled. The index is tested for validity only, as the record comes from the
// tree's current row.
void TfmEditDB::RascChangeNode(const QModelIndex &index)
{
    // Tested before the kind of row, because the technical part is shown for tables as well as
    // rates.
    if (pcBottom->currentIndex() == pgTech)
        LoadTechForRow();
    const TIBRascenkaParent *record = FocusedRate();
    if (index.isValid() && record && !IsPlaceholder(record) && dynamic_cast<const TIBRascenka *>(record)) {
        ShowOrdinaryRate(*record);
        return;
    }
    ClearRateViews();
    FResModel->removeRows(0, FResModel->rowCount());
    panSostav->show();
    dxRes->hide();
    if (!record || IsPlaceholder(record))
        return;
    if (const auto *obs = dynamic_cast<const TIBRascenkaObserve *>(record)) {
        ParamDef().SetCurSbornik(obs->FObosnov);
        // This kind shows a list of resources in place of the work description, so the two widgets
        // swap places; the lines above restore the usual view for the next row.
        panSostav->hide();
        dxRes->show();
        // A record without a resource collection simply leaves the list empty.
        for (int i = 0; obs->Res && i < obs->Res->GetCount(); ++i) {
            const TResObserve *res = obs->Res->GetItem(i);
            FResModel->appendRow({new QStandardItem(QString::number(res->id)),
                                  new QStandardItem(res->GetNameByLang(Language)),
                                  new QStandardItem(res->GetSizeByLang(Language)),
                                  new QStandardItem(fv(QStringLiteral("#0.###"), res->Value))});
        }
        frPopravki->LoadPopravki(obs->FObosnov, QString(), FFilterKind);
    } else if (dynamic_cast<const TIBRascenkaKonstMetal *>(record)) {
        ParamDef().SetCurSbornik(record->FObosnov);
        frPopravki->LoadPopravki(record->FObosnov, QString(), FFilterKind);
    }
}

void TfmEditDB::ShowPopravkiList()
{
    const TIBRascenkaParent *record = FocusedRate();
    // A table row or a placeholder has no corrections to list, so no dialog opens.
    if (!record || IsPlaceholder(record))
        return;
    TfmPopravki fm(this, 0);
    fm.LoadRascDB(record->FObosnov);
    fm.exec();
}

void TfmEditDB::ShowOrdinaryRate(const TIBRascenkaParent &record)
{
    // The cast is unchecked: the caller must already have established the type, as RascChangeNode
    // does with its dynamic_cast.
    const auto &r = static_cast<const TIBRascenka &>(record);
    ParamDef().SetCurSbornik(r.FObosnov);
    panSostav->show();
    dxRes->hide();
    // Variants of the percentages of kinds of design works.
    const int variants = r.CollProc ? r.CollProc->GetCount() : 0;
    // Three variants enable the switch, check it and show the list. With one there is nothing to
    // choose, so the switch is off and ShowVariant falls back to the rate's own list.
    actShowProcVariants->setEnabled(variants > 1);
    {
        // Setting the check mark must not fire the toggled handler, which would run RascChangeNode
        // and enter this method again.
        const QSignalBlocker hold(actShowProcVariants);
        actShowProcVariants->setChecked(variants > 1);
    }
    lvProcVariants->setVisible(variants > 1);
    {
        // Clearing and refilling would call ShowVariant for passing rows; it is called once,
        // further down, when the list is complete.
        const QSignalBlocker hold(lvProcVariants);
        lvProcVariants->clear();
        for (int i = 0; i < variants; ++i)
            lvProcVariants->addItem(r.CollProc->GetItem(i)->Name);
        if (variants > 0)
            lvProcVariants->setCurrentRow(0);
    }
    // Composition of work.
    lbVidZatrat->setText(GetVidZatratName(r.VidZatrat, Language));
    const bool izisk = vzIziskGroup.Contains(r.VidZatrat);
    lbVidIzisk->setVisible(izisk);
    lbTypeIzisk->setVisible(izisk);
    lbVidIzisk->setText(izisk ? GetVidIziskName(r.VidIzisk, Language) : QString());
    lbTypeIzisk->setText(izisk ? GetTypeIziskName(r.IziskType, Language) : QString());
    // The formula lines need both a kind of cost from the group and a formula text; otherwise
    // caption and value are hidden together.
    const bool formula = vzProektGroup.Contains(r.VidZatrat) && !r.FormulaCalc.isEmpty();
    lbFormulaCaption->setVisible(formula);
    lbFormula->setVisible(formula);
    lbFormulaCaption->setText(formula ? Tr(QStringLiteral("Формула расчета")) : QString());
    lbFormula->setText(formula ? r.FormulaCalc : QString());
    const int family = GetTPBook(r.FObosnov, true);
    // The two coefficients are shown for families 1 and 2 and for one further book that is
    // recognised by its code.
    const bool k = family == 1 || family == 2 || TObosnovVEZ::GetBook(r.FObosnov) == QStringLiteral("0В38");
    lbK1->setVisible(k);
    lbK2->setVisible(k);
    lbK1->setText(QStringLiteral("К1 (Проект) = ") + fv(QStringLiteral("#0.#####"), r.k1));
    lbK2->setText(QStringLiteral("К2 (Рабочий проект) = ") + fv(QStringLiteral("#0.#####"), r.k2));
    mmSostav->setPlainText(r.GetSostavByLang(Language) + QStringLiteral("\r\n") + r.GetCategoryByLang(Language));
    // Kinds of design works.
    ShowVariant(variants > 0 ? 0 : -1);
    // Corrections.
    frPopravki->ClearGrid();
    frPopravki->SetLanguage(Language);
    frPopravki->LoadPopravki(r.FObosnov, QString(), FFilterKind);
    // Constructive elements.
    LoadProjPart(&r);
}

// Fills the list of percentages for one variant of the focused rate. It looks the rate up again
// itself, so it can be called straight from the list's signal.
void TfmEditDB::ShowVariant(int index)
{
    FVidRabotModel->removeRows(0, FVidRabotModel->rowCount());
    const auto *r = dynamic_cast<const TIBRascenka *>(FocusedRate());
    if (!r)
        return;
    const TCollProcentRasc *list = nullptr;
    // The variant is used only with a valid index and the switch on. In other cases, such as index
    // -1 from an emptied list, the rate's own list is shown, and if that is null too the page
    // stays empty.
    if (index >= 0 && r->CollProc && index < r->CollProc->GetCount() && actShowProcVariants->isChecked())
        list = r->CollProc->GetItem(index);
    else
        list = r->Proc.get();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        const TProcentRasc *p = list->GetItem(i);
        FVidRabotModel->appendRow(
            {new QStandardItem(p->GetNameValue(Language)), new QStandardItem(fv(QStringLiteral("#0.##"), p->Get_Value(0)))});
    }
}

// Shows the current set of constructive elements of a record, or a note when there is none. Null
// is allowed and is how ClearRateViews empties the page.
void TfmEditDB::LoadProjPart(const TIBRascenkaParent *record)
{
    FConstrModel->removeRows(0, FConstrModel->rowCount());
    const TCollConstructivVid *vid = record ? record->ProjPart.get() : nullptr;
    const bool has = vid && vid->GetCount() > 0;
    lbNoConstr->setVisible(!has);
    dxConstr->setVisible(has);
    {
        const QSignalBlocker hold(lvConstrVariants);
        // The variant list is rebuilt only for another record or another count. When a click in
        // that very list led here, its items are kept, so the clicked row is not destroyed under
        // its own signal.
        if (!has || lvConstrVariants->count() != vid->GetCount() || FVariantsRecord != record) {
            lvConstrVariants->clear();
            for (int i = 0; has && i < vid->GetCount(); ++i)
                lvConstrVariants->addItem(vid->GetItem(i)->NameColl);
        }
        lvConstrVariants->setVisible(has && vid->GetCount() >= 2);
        // A negative current index, meaning no set chosen yet, is shown as the first row.
        if (has)
            lvConstrVariants->setCurrentRow(std::max(0, vid->Current()));
    }
    // Remembered for the comparison above only; the pointer is not followed from this member, so a
    // record freed since then does no harm here.
    FVariantsRecord = record;
    if (!has)
        return;
    const TCollConstructiv *set = vid->GetCurrentConstructiv();
    for (int i = 0; set && i < set->GetCount(); ++i) {
        const TConstructivElement *e = set->Getitem(i);
        auto *name = new QStandardItem(e->GetNameValue(Language));
        auto *value = new QStandardItem(fv(fmtConstr, e->Value()));
        if (i % 2 == 1) {
            name->setBackground(OddRowColor);
            value->setBackground(OddRowColor);
        }
        FConstrModel->appendRow({name, value});
    }
    // The total follows as a last, bold row with an empty name. It is the set's own sum, formatted
    // like the values above it.
    if (set) {
        auto *footer = new QStandardItem(QString());
        auto *sum = new QStandardItem(fv(fmtConstr, set->Summ()));
        QFont f;
        f.setBold(true);
        sum->setFont(f);
        FConstrModel->appendRow({footer, sum});
    }
}

void TfmEditDB::LoadTechForRow()
{
    // An ordinary rate is looked up by its code and kind, a table by its code alone. Any other
    // row, including rates of other kinds, passes an empty code.
    const TIBRascenkaParent *r = FocusedRate();
    if (r && !IsPlaceholder(r) && dynamic_cast<const TIBRascenka *>(r))
        frTech->LoadTech(r->FObosnov, r->VidIzisk, 0);
    else if (const TSbornikInfo *t = FocusedTable())
        frTech->LoadTech(t->obosnov_full, viNone, 0);
    else
        frTech->LoadTech(QString(), viNone, 0);
}

// --- Commands.

QString TfmEditDB::FavoriteLine() const
{
    QString line;
    return FavoriteLineOf(FocusedTable(), FocusedRate(), line) ? line : QString();
}

void TfmEditDB::FavoritesAdd()
{
    QString line;
    // FavoriteLineOf decides what qualifies and builds the line; a row it rejects ends in a
    // message and leaves the list unchanged.
    if (!FavoriteLineOf(FocusedTable(), FocusedRate(), line)) {
        Message(Tr(QStringLiteral("Выбранный элемент не может быть добавлен в избранное")), MB_ICONINFORMATION);
        return;
    }
    TUserParams &user = CurUser();
    // A line already in the list is not added twice, though the menu is still reloaded and the
    // options saved below.
    if (!user.FavoriteSbornki.contains(line))
        user.FavoriteSbornki << line;
    if (user.FavSbornikSort)
        user.SortFavSborniki();
    if (NormBaseHost) {
        NormBaseHost->LoadFavoritesSborniki(user.FavoriteSbornki);
        // Stored at once, whichever menu added it.
        NormBaseHost->SaveUserOptions();
    }
}

void TfmEditDB::ChaptersDB()
{
    Guard("TfmEditDB.ChaptersDB", [&] {
        QString code;
        // The starting point is the focused rate, then the focused table, then the open book.
        if (const TIBRascenkaParent *r = FocusedRate(); r && !IsPlaceholder(r))
            code = r->FObosnov.trimmed();
        else if (const TSbornikInfo *t = FocusedTable())
            code = t->obosnov_full.trimmed();
        // With no row the contents open at the current book.
        if (code.isEmpty())
            code = FSbornikNum;
        // The code is cut back to its table and made full again, so that a rate opens the contents
        // at the table it belongs to.
        if (!code.isEmpty())
            code = TObosnovVEZ::MakeFullObosnov(TObosnovVEZ::GetRascBookTable(FullOf(code)));
        TfmChapter chapters(this, -1, code, true, Language);
        // The window moves only when the dialog could be shown, was accepted, asks for the change
        // and returned a code.
        if (!chapters.FCanShow || chapters.exec() != QDialog::Accepted || !chapters.Apply
            || chapters.Basis.trimmed().isEmpty())
            return;
        // Lets the closed dialog vanish from the screen before the load occupies the thread.
        QCoreApplication::processEvents();
        const QString full = MskObosnov(chapters.Basis);
        FindBook(full);
        SetSbornik(full);
    });
}

// Reads the state text of the book a code belongs to, or returns an empty string when the book has
// no row. It uses the shared statement and closes it before returning.
QString TfmEditDB::BookStateComment(const QString &code)
{
    TIBSQL &q = Query();
    q.Close();
    q.SetSQL(QStringLiteral("select STATE_COMMENT from BOOK where OBOSNOV = :OBOSNOV"));
    q.ParamByName(QStringLiteral("OBOSNOV")).SetString(TObosnovVEZ::GetBook(FullOf(code)));
    q.ExecQuery();
    const QString comment = q.Eof() ? QString() : q.Fields(0).AsString();
    q.Close();
    return comment;
}

// Copies the focused rate to the clipboard and passes send on to the copying code. A table is
// ignored silently, while a placeholder row gives a message, because there the user did point at a
// rate line.
void TfmEditDB::CopySMT(bool send)
{
    TIBRascenkaParent *r = FocusedRate();
    if (!r)
        return; // no row, or a table
    if (IsPlaceholder(r)) {
        Message(Tr(QStringLiteral("Ошибка при копировании. Не выбрана расценка!")), MB_ICONERROR);
        return;
    }
    auto *metal = dynamic_cast<TIBRascenkaKonstMetal *>(r);
    if (metal) {
        // The two groups are chosen in this window and are not part of the row as focused, so they
        // are written into the record just before it is copied. CopyPlusSMT does the same.
        metal->GrNovizni = cbox_novizna->currentIndex();
        metal->GrHard = cbox_hard->currentIndex();
    }
    ParamDef().SetCurSbornik(metal ? r->FObosnov : FullOf(r->FObosnov));
    CopyRascToClipboard(ClipBoardSP(), *r, BookStateComment(r->FObosnov), send, Language);
    VisiableClipboardBuffer();
}

// Adds the focused rate to those already on the clipboard. It carries its own Guard, as the menu
// and the double click call it directly.
void TfmEditDB::CopyPlusSMT()
{
    Guard("TfmEditDB.CopyPlusSMT", [&] {
        TIBRascenkaParent *r = FocusedRate();
        if (!r) {
            if (FocusedTable())
                EmptyProjectLineFormats(ClipBoardSP());
            return;
        }
        if (IsPlaceholder(r)) {
            Message(Tr(QStringLiteral("Ошибка при копировании. Не выбрана расценка!")), MB_ICONERROR);
            return;
        }
        if (auto *metal = dynamic_cast<TIBRascenkaKonstMetal *>(r)) {
            metal->GrNovizni = cbox_novizna->currentIndex();
            metal->GrHard = cbox_hard->currentIndex();
        }
        // A failure leaves the format as it was; Guard logs and shows it.
        CopyPlusRascToClipboard(ClipBoardSP(), *r, BookStateComment(r->FObosnov), Language);
        VisiableClipboardBuffer();
    });
}

void TfmEditDB::CopyVidRabot()
{
    const TIBRascenkaParent *r = FocusedRate();
    // Only an ordinary rate has kinds of work to copy; for other rows the clipboard is left as it
    // was.
    if (!r || IsPlaceholder(r) || !dynamic_cast<const TIBRascenka *>(r))
        return;
    CopyVidRabotToClipboard(ClipBoardSP(), *r);
    TMDIChild::CopyVidRabot();
}

void TfmEditDB::SearchRascFromBuffer()
{
    Guard("TfmEditDB.SearchRascFromBuffer", [&] {
        const QString code = frClipboard->getCurrentCode();
        // No code under the clipboard page's cursor means nothing to do; otherwise a rate that
        // cannot be found is reported.
        if (!code.isEmpty())
            SearchRasc(code, true);
    });
}

void TfmEditDB::CreateNewSmeta2PProj()
{
    Guard("TfmEditDB.CreateNewSmeta2PProj", [&] {
        // The clipboard is emptied only once its rates reached the new
        // estimate: a wizard that made nothing loses nothing.
        if (!NormBaseHost || !NormBaseHost->NewSmetaFromBuffer())
            return;
        ClipBoardSP().Clear();
        VisiableClipboardBuffer();
    });
}

// Brings the clipboard page into line with the clipboard: shown and in front while it holds rates,
// hidden otherwise. Code that changes the clipboard calls it afterwards, since the page does not
// follow by itself.
void TfmEditDB::VisiableClipboardBuffer()
{
    TQVCLipboard &cb = ClipBoardSP();
    const bool wanted = ClipboardHoldsRates(cb);
    // With the page already hidden there is nothing to change, and going on would throw the user
    // back to the first page.
    if (!wanted && !pcBottom->isTabVisible(pgBuffer))
        return;
    pcBottom->setTabVisible(pgBuffer, wanted);
    if (!wanted) {
        pcBottom->setCurrentIndex(pgSostav);
        return;
    }
    pcBottom->setCurrentIndex(pgBuffer);
    frClipboard->LoadByFormat(QString());
    frClipboard->SetOpenProjectList();
    // Creating a new estimate is switched off while the clipboard holds rates in this one format.
    frClipboard->SetNewSmetaEnabled(!cb.HasFormat(cbRascObsBase));
}

void TfmEditDB::TechPart()
{
    QString code;
    if (const TIBRascenkaParent *r = FocusedRate(); r && !IsPlaceholder(r))
        code = r->FObosnov.trimmed();
    else if (const TSbornikInfo *t = FocusedTable())
        code = t->obosnov_full.trimmed();
    // The check is made on the short form of the code. An empty code, as with no row focused, ends
    // in the same message.
    if (code.isEmpty() || !TObosnovVEZ::CheckObosnov(fn_GetBasis(code))) {
        Message(Tr(QStringLiteral("Не выбрана расценка")), MB_ICONERROR);
        return;
    }
    QString error;
    if (!LoadTechPart(FullOf(code), error) && !error.isEmpty())
        Message(Tr(error), MB_ICONERROR);
}

void TfmEditDB::WindowStateSave()
{
    // Inside an MDI area the frame around this widget carries the position and the maximized
    // state, so it is measured in place of the widget.
    QWidget *frame = parentWidget() ? parentWidget() : this;
    TParamsDef &p = ParamDef();
    p.SetNormBaseMaximaize(frame->isMaximized());
    p.SetNormBasePos({frame->x(), frame->y(), frame->width(), frame->height()});
    p.SetNormBaseBottom(pcBottom->height());
    // The list fills its panel except for the margins, so the width of the parent panel is what
    // the splitter really gave the left side.
    p.SetNormBaseLeft(dxBooks->parentWidget()->width());
}

// Renews what the window shows, for instance in another language. The lists are reread and the
// pages refilled, but the book is not loaded again, so the tables and rates in the tree stay read.
void TfmEditDB::ReshowView()
{
    Guard("TfmEditDB.ReshowView", [&] {
        if (!FSbornikNum.isEmpty()) {
            LoadListBook(FSbornikNum);
            // The false keeps the tree from being reloaded; only the book list is read again and
            // put back on the open book.
            LoadBooks(tpBookCur, false, FSbornikNum);
        }
        RascChangeNode(dxRasc->currentIndex());
        FRasc->Reshow();
    });
}

// --- The search results page.

void TfmEditDB::ShowSearchResults(const std::vector<std::pair<QString, QString>> &hits, const QStringList &words)
{
    // The pairs are joined into "code=text" lines, the form quick search also delivers, so that
    // both searches share ShowSearchPage.
    QStringList entries;
    for (const auto &[code, text] : hits)
        entries << code + QLatin1Char('=') + text;
    ShowSearchPage(SearchHitsHtml(hits, words), entries, words);
}

// Puts a fresh set of results on the page and makes it current. The full lists are kept beside the
// Temp ones: the filter works on the latter, and the former stay as found.
void TfmEditDB::ShowSearchPage(const QString &html, const QStringList &entries, const QStringList &words)
{
    FHits.clear();
    for (const QString &e : entries) {
        // Only the first equals sign separates, so "1-2=a=b" gives the code "1-2" and the text
        // "a=b". Without one, left(-1) returns the whole line as the code and the text is empty.
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        FHits.emplace_back(e.left(eq), eq < 0 ? QString() : e.mid(eq + 1));
    }
    FFindRascList = entries;
    FFindRascListTemp = entries;
    FSearchWords = words;
    FSearchWordsTemp = words;
    cbox_search->setCurrentText(QString());
    pcBottom->setTabVisible(pgSearch, true);
    pcBottom->setCurrentIndex(pgSearch);
    lbSearchStatus1->setText(Tr(QStringLiteral("Поиск по наименованию")));
    lbSearchStatus2->setText(Tr(QStringLiteral("Количество найденных позиций: ")) + QString::number(entries.size()));
    htmlSearch->clearHistory();
    htmlSearch->setHtml(html);
    // Runs after the lists are set, because the highlight takes its codes from them. The test
    // covers a call before BuildUi has stored the function.
    if (FRefreshHighlight)
        FRefreshHighlight();
}

// Shows the hits whose text contains the filter, ignoring case. It starts from FHits each time, so
// filters do not add up: "brick" after "wall" searches all hits again, and an empty filter brings
// everything back.
void TfmEditDB::ApplyResultFilter()
{
    const QString filter = cbox_search->currentText().trimmed();
    FSearchWordsTemp = FSearchWords;
    // The filter is added to the search words, so that it is passed on for marking in the rebuilt
    // page too.
    if (!filter.isEmpty())
        FSearchWordsTemp << filter.toUpper();
    std::vector<std::pair<QString, QString>> kept;
    FFindRascListTemp.clear();
    for (const auto &hit : FHits)
        if (filter.isEmpty() || hit.second.contains(filter, Qt::CaseInsensitive)) {
            kept.push_back(hit);
            FFindRascListTemp << hit.first + QLatin1Char('=') + hit.second;
        }
    // Only a filter that kept something is remembered, the newest on top and without repeats.
    if (!kept.empty() && !filter.isEmpty() && cbox_search->findText(filter) < 0)
        cbox_search->insertItem(0, filter);
    htmlSearch->setHtml(SearchHitsHtml(kept, FSearchWordsTemp));
    lbSearchStatus2->setText(Tr(QStringLiteral("Количество найденых позиций")) + QStringLiteral(": ")
                             + QString::number(kept.size()));
}

// Drops the results and hides their page. The tree's marks are removed directly, because the
// highlight function would need the lists that have just been emptied.
void TfmEditDB::CloseSearchResults()
{
    htmlSearch->clear();
    htmlSearch->clearHistory();
    lbSearchStatus1->clear();
    lbSearchStatus2->clear();
    pcBottom->setTabVisible(pgSearch, false);
    FHits.clear();
    FFindRascList.clear();
    FSearchWords.clear();
    FFindRascListTemp.clear();
    FSearchWordsTemp.clear();
    FRasc->SetHighlight({}, QColor());
}

// Opens a window on a code, going to a rate when the code names a table and to the book alone when
// its table part is empty or "0000". Hidden books are included. The window is made without a
// parent, so placing and releasing it falls to the caller.
TfmEditDB *CreateNormBaseWindow(const QString &code)
{
    const QString full = FullOf(code);
    const QString table = TObosnovVEZ::GetTable(full);
    const bool bookOnly = code.trimmed().isEmpty() || table.isEmpty() || table == QStringLiteral("0000");
    return new TfmEditDB(nullptr, bookOnly ? code : QString(), bookOnly ? QString() : code, true);
}
