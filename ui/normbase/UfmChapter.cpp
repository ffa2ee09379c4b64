/*
 * Builds a dialog that lists the price collection families, shows the chosen family's contents as
 * a tree and leaves the picked position's basis in Basis. The constructor only makes and connects
 * widgets; showEvent then fills the family list and loads the first contents. LoadChapters is the
 * single place that replaces FNodes: it reads the family's record, parses it and rebuilds the
 * tree. Tree items hold bare pointers into FNodes, so the tree has to be cleared and refilled
 * together with it. Searches walk these nodes and move the tree focus, while the find list parses
 * every listed family afresh and leads back through links naming family and basis.
 */
#include "UfmChapter.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UEditDBData.h"
#include "UNormBaseHost.h"
#include "URunShowingError.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Item data keys: NodeRole holds a node's address on tree items, TagRole the packed collection
// type and family number on family list items.
constexpr int NodeRole = Qt::UserRole + 1;
constexpr int TagRole = Qt::UserRole + 2;

// Null for a null item and for an item without node data. The pointer does not own the node and is
// valid only while the FNodes it came from is unchanged.
TChapterNode *NodeOf(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<TChapterNode *>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

// Recurses so that the tree nests as the nodes do; a null parent makes top-level items. The items
// do not keep the nodes alive, so the caller has to hold `nodes` as long as the items exist.
void AddItems(QTreeWidget *tree, QTreeWidgetItem *parent, const TChapterNodes &nodes)
{
    for (const auto &n : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n->Name);
        item->setText(1, n->Obosnov);
        item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(n.get())));
        // State 1 strikes out and greys column 1 only. Repaint colours column 0, so search marking
        // and this look do not overwrite each other.
        if (n->State == 1) {
            QFont f = item->font(1);
            f.setStrikeOut(true);
            item->setFont(1, f);
            item->setForeground(1, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        }
        AddItems(tree, item, n->Children);
    }
}

// Compares addresses, not texts, so two positions with equal names or bases stay distinct. It
// walks the whole tree, and gives null when the node has no item.
QTreeWidgetItem *ItemOf(QTreeWidget *tree, const TChapterNode *node)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if (NodeOf(*it) == node)
            return *it;
    return nullptr;
}

// Kept untranslated at namespace level; Tr is applied where the error is thrown, when the
// interface language is in effect.
const QString ChapterLinkError = QStringLiteral("При выборе сборника произошла ошибка. Окно будет закрыто.");

} // namespace

// Without a database connection Ftpbook keeps -1, so no family is chosen beforehand. Initial check
// states are set before the signals are connected, so no handler runs against a half-built window.
TfmChapter::TfmChapter(QWidget *owner, int /*tpBase*/, const QString &basis, bool showHidden, int lang)
    : QDialog(owner), Basis(basis), FLanguage(lang), IsShowSbornikHide(showHidden)
{
    setObjectName(QStringLiteral("fmChapter"));
    setWindowTitle(Tr(QStringLiteral("Содержание")));
    setMinimumSize(652, 492);
    resize(900, 640);
    if (dmData && dmData->DB.Connected())
        Ftpbook = dmData->GetTpBookByBasisKey(basis);

    auto *layout = new QVBoxLayout(this);
    auto *tb = new QToolBar(this);
    tb->addWidget(new QLabel(Tr(QStringLiteral("Искомый текст")) + QLatin1Char(' '), tb));
    e_filter = new QLineEdit(tb);
    e_filter->setObjectName(QStringLiteral("e_filter"));
    e_filter->setMinimumWidth(240);
    tb->addWidget(e_filter);
    QAction *actSearch = tb->addAction(Tr(QStringLiteral("Поиск")));
    actSearch->setObjectName(QStringLiteral("actSearch"));
    QAction *actSearchNext = tb->addAction(Tr(QStringLiteral("Искать далее")));
    actSearchNext->setObjectName(QStringLiteral("actSearchNext"));
    QAction *actFavAdd = tb->addAction(Tr(QStringLiteral("Добавить в избранное")));
    actFavAdd->setObjectName(QStringLiteral("actFavAdd"));
    layout->addWidget(tb);

    auto *options = new QHBoxLayout;
    chbox_ShowSborniksList = new QCheckBox(Tr(QStringLiteral("Отображать список сборников")), this);
    chbox_ShowSborniksList->setObjectName(QStringLiteral("chbox_ShowSborniksList"));
    chbox_ShowSborniksList->setChecked(true);
    chSbornikHide = new QCheckBox(Tr(QStringLiteral("Отображать отмененные сборники")), this);
    chSbornikHide->setObjectName(QStringLiteral("chSbornikHide"));
    chbox_HighlightFindRasc = new QCheckBox(Tr(QStringLiteral("Подсветка найденых позиций")), this);
    chbox_HighlightFindRasc->setObjectName(QStringLiteral("chbox_HighlightFindRasc"));
    chbox_HighlightFindRasc->setChecked(true);
    chbox_ShowFindNames = new QCheckBox(Tr(QStringLiteral("Отображать список найденных позициий")), this);
    chbox_ShowFindNames->setObjectName(QStringLiteral("chbox_ShowFindNames"));
    chbox_ShowFindNames->setChecked(true);
    // Hidden but checked: while it stays so, the find list is in use and SearchText ends quietly
    // when nothing is found instead of offering to start again.
    chbox_ShowFindNames->hide();
    for (QCheckBox *c : {chbox_ShowSborniksList, chSbornikHide, chbox_HighlightFindRasc, chbox_ShowFindNames})
        options->addWidget(c);
    options->addStretch();
    layout->addLayout(options);

    auto *split = new QSplitter(Qt::Horizontal, this);
    FSborniksBox = new QGroupBox(Tr(QStringLiteral("Список сборников")), split);
    auto *sl = new QVBoxLayout(FSborniksBox);
    gb_Sborniks = new QListWidget(FSborniksBox);
    gb_Sborniks->setObjectName(QStringLiteral("gb_Sborniks"));
    sl->addWidget(gb_Sborniks);
    auto *right = new QSplitter(Qt::Vertical, split);
    auto *treeHolder = new QWidget(right);
    auto *stack = new QStackedLayout(treeHolder);
    // StackAll lets the label and the tree share one area with both shown, so pan_empty is
    // switched by its own visibility and not by changing the current page.
    stack->setStackingMode(QStackedLayout::StackAll);
    pan_empty = new QLabel(Tr(QStringLiteral("По данному сборнику нет содержания")), treeHolder);
    pan_empty->setObjectName(QStringLiteral("pan_empty"));
    pan_empty->setAlignment(Qt::AlignCenter);
    pan_empty->hide();
    dxChapter = new QTreeWidget(treeHolder);
    dxChapter->setObjectName(QStringLiteral("dxChapter"));
    dxChapter->setColumnCount(2);
    dxChapter->setHeaderLabels({Tr(QStringLiteral("Содержание")), Tr(QStringLiteral("Обоснование"))});
    dxChapter->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    dxChapter->header()->setStretchLastSection(false);
    dxChapter->setColumnWidth(1, 140);
    dxChapter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stack->addWidget(pan_empty);
    stack->addWidget(dxChapter);
    pan_findlist = new QWidget(right);
    pan_findlist->setObjectName(QStringLiteral("pan_findlist"));
    auto *fl = new QVBoxLayout(pan_findlist);
    fl->setContentsMargins(0, 0, 0, 0);
    hv_find = new QTextBrowser(pan_findlist);
    hv_find->setObjectName(QStringLiteral("hv_find"));
    // Links are not opened by the browser itself; anchorClicked hands them to SearchObosnov, which
    // would otherwise compete with an attempt to load the link as a document.
    hv_find->setOpenLinks(false);
    fl->addWidget(hv_find);
    pan_findlist->hide();
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    panSbornikInfo = new QWidget(this);
    panSbornikInfo->setObjectName(QStringLiteral("panSbornikInfo"));
    auto *il = new QVBoxLayout(panSbornikInfo);
    il->setContentsMargins(0, 0, 0, 0);
    viewer = new QTextBrowser(panSbornikInfo);
    viewer->setObjectName(QStringLiteral("viewer"));
    viewer->setOpenLinks(false);
    viewer->setMaximumHeight(70);
    il->addWidget(viewer);
    panSbornikInfo->hide();
    bottom->addWidget(panSbornikInfo, 1);
    bottom->addStretch();
    auto *BtnOk = new QPushButton(Tr(QStringLiteral("Применить")), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter in the search
    // field would also press a button and could close the window instead of just searching.
    BtnOk->setAutoDefault(false);
    auto *BtnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    layout->addLayout(bottom);

    // A new search starts at the first position of the family shown, then rebuilds the find list
    // over all families, and repaints last so that the red marks follow the new text.
    auto search = [this] {
        RunShowingError([this] {
            SearchText(FNodes.empty() ? nullptr : FNodes.front().get());
            UpdateFindList2();
            Repaint();
        });
    };
    connect(actSearch, &QAction::triggered, this, search);
    connect(e_filter, &QLineEdit::returnPressed, this, search);
    // Continues from the node after the focused one and does nothing when no position has focus.
    // The find list is left alone, since the text is searched further, not anew.
    connect(actSearchNext, &QAction::triggered, this, [this] {
        RunShowingError([this] {
            if (TChapterNode *focused = FocusedNode())
                SearchText(NextChapterNode(focused, FNodes));
        });
    });
    connect(actFavAdd, &QAction::triggered, this, [this] { RunShowingError([this] { FavAdd(); }); });
    connect(chbox_ShowSborniksList, &QCheckBox::toggled, FSborniksBox, &QWidget::setVisible);
    // The flag is set before the reload because LoadChapters passes it to the parser; the
    // cancelled entries are decided there, not by hiding tree items.
    connect(chSbornikHide, &QCheckBox::toggled, this, [this](bool on) {
        RunShowingError([this, on] {
            IsShowSbornikHide = on;
            LoadChapters(FtpBase, Basis, Ftpbook);
            DisplaySbornikStateInfo(FNodes.empty() ? nullptr : FNodes.front().get());
        });
    });
    connect(chbox_HighlightFindRasc, &QCheckBox::toggled, this, [this] { Repaint(); });
    connect(chbox_ShowFindNames, &QCheckBox::toggled, this, [this] { UpdateFindList(); });
    connect(gb_Sborniks, &QListWidget::itemClicked, this, [this] { RunShowingError([this] { OnClickSbornik(); }); });
    connect(dxChapter, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { DisplaySbornikStateInfo(NodeOf(current)); });
    connect(dxChapter, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!item)
            Basis.clear();
        else if (item->childCount() > 0)
            item->setExpanded(true);
    });
    // Pick works on the current item, not on an item passed by the signal, and closes the window
    // itself when called with true.
    connect(dxChapter, &QTreeWidget::itemDoubleClicked, this, [this] { RunShowingError([this] { Pick(true); }); });
    // Pick(false) leaves the closing to this handler, so accept() also runs when no position had
    // focus and the basis was taken from the database.
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        RunShowingError([this] { Pick(false); });
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Apply = false;
        reject();
    });
    connect(hv_find, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { RunShowingError([this, url] { SearchObosnov(url.toString()); }); });
}

TfmChapter::~TfmChapter() = default;

// Each showing by the program reloads the family list and the contents.
void TfmChapter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // reloading then would lose the user's place in the tree.
    if (event->spontaneous())
        return;
    RunShowingError([this] {
        LoadSborniks();
        LoadChapters(FtpBase, Basis, Ftpbook);
        chSbornikHide->hide();
        {
            // Without the blocker, setChecked would fire the toggled handler and load the contents
            // a second time.
            const QSignalBlocker hold(chSbornikHide);
            chSbornikHide->setChecked(IsShowSbornikHide);
        }
        FSborniksBox->setVisible(chbox_ShowSborniksList->isChecked());
        UpdateFindList();
    });
}

// Gives the stored contents of one family through three outcomes: no row (exists false), a row
// with no contents (isNull true), or the blob. `name` is written only in the last case, so the
// caller's value survives the others. Throws without a connection, unlike LoadSborniks, which just
// leaves its list empty.
QByteArray TfmChapter::ReadChapterBlob(int tpBook, bool &exists, bool &isNull, QString &name) const
{
    if (!dmData || !dmData->DB.Connected())
        throw std::runtime_error(Tr(QStringLiteral("Нет подключения к нормативной базе")).toStdString());
    TIBSQL q(dmData->DB);
    q.SetSQL(QStringLiteral("select CHAPTER, CHAPTERUA, NAME, NAMEUA from LISTBOOK where TPBOOK = :TPBOOK"));
    q.ParamByName(QStringLiteral("TPBOOK")).SetInteger(tpBook);
    q.ExecQuery();
    exists = !q.Eof();
    isNull = exists && q.Fields(0).IsNull();
    QByteArray blob;
    if (exists && !isNull) {
        blob = q.Fields(Language == 1 ? 1 : 0).AsBytes();
        name = q.Fields(FLanguage == 1 ? 3 : 2).AsString().trimmed();
    }
    q.Close();
    return blob;
}

// Filling the list does not load contents: setCurrentItem marks the family, but only a click is
// connected to OnClickSbornik.
void TfmChapter::LoadSborniks()
{
    gb_Sborniks->clear();
    if (!dmData || !dmData->DB.Connected())
        return;
    TIBSQL q(dmData->DB);
    q.SetSQL(QStringLiteral("select TPBOOK, NAME, NAMEUA, 0 as TPBASE from LISTBOOK"));
    q.ExecQuery();
    while (!q.Eof()) {
        const int tpBook = q.Fields(0).AsInteger();
        const int tpBase = q.Fields(3).AsInteger();
        auto *item = new QListWidgetItem(q.Fields(FLanguage == 1 ? 2 : 1).AsString().trimmed(), gb_Sborniks);
        // The type goes into the high 16 bits and the family into the low 16. Type 0 with family
        // 12 gives 12; type 1 with family 12 would give 65548. Readers undo it with >> 16 and &
        // 0xFFFF, and SearchObosnov compares whole tags, so all of them must change together.
        item->setData(TagRole, (tpBase << 16) | (tpBook & 0xFFFF));
        if (tpBook == Ftpbook)
            gb_Sborniks->setCurrentItem(item);
        q.Next();
    }
    q.Close();
}

// Takes the family from the current item's tag, so a caller other than the click has to set the
// current item first.
void TfmChapter::OnClickSbornik()
{
    QListWidgetItem *item = gb_Sborniks->currentItem();
    if (!item)
        return;
    const int tag = item->data(TagRole).toInt();
    FtpBase = tag >> 16;
    Ftpbook = tag & 0xFFFF;
    // With an empty basis LoadChapters opens at the start of the contents and leaves Basis as it
    // was.
    LoadChapters(FtpBase, QString(), Ftpbook);
    DisplaySbornikStateInfo(FNodes.empty() ? nullptr : FNodes.front().get());
}

// `basis` may refer to the member Basis itself, as in the call from showEvent, so it must not be
// read after Basis has been changed. Nodes obtained before the call are dead after it, whichever
// way it ends.
void TfmChapter::LoadChapters(int tpBase, const QString &basis, int tpBook)
{
    bool exists = false;
    bool isNull = false;
    QString name;
    const QByteArray blob = ReadChapterBlob(tpBook, exists, isNull, name);
    // An empty contents field is an ordinary case: it shows the label and returns before the wait
    // cursor is set, so nothing has to be restored.
    if (exists && isNull) {
        dxChapter->clear();
        FNodes.clear();
        pan_empty->show();
        return;
    }
    if (exists)
        FtpBookName = name;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the wait cursor and the stopped tree updates on every way out, exceptions included.
    // The label follows FNodes as it is at that moment, so it also appears after a failed parse,
    // when FNodes is still empty.
    struct TRestore {
        TfmChapter *f;
        ~TRestore()
        {
            f->dxChapter->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
            f->pan_empty->setVisible(f->FNodes.empty());
        }
    } restore{this};
    dxChapter->setUpdatesEnabled(false);
    // The items go before the nodes they point to, so no item is left with the address of a freed
    // node.
    dxChapter->clear();
    FNodes.clear();
    try {
        FNodes = LoadChapterXml(blob, Language, IsShowSbornikHide, tpBase, tpBook);
    } catch (const EChapterError &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Ошибка при чтении оглавления: ") + QString::fromUtf8(e.what()));
        // The wait cursor is lifted for the message and set again afterwards, because the guard's
        // destructor restores one more time; without the second call the override cursors would
        // not balance.
        QApplication::restoreOverrideCursor();
        QVMessageBox(Tr(QStringLiteral("Ошибка при чтении оглавления!")), ProgramName, MB_OK | MB_ICONERROR);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    FillTree();
    // The basis is looked up in the freshly parsed nodes only after FillTree, since FocusNode
    // needs the node's item to exist.
    TChapterNode *found = basis.trimmed().isEmpty() ? nullptr : SearchNode(FNodes, basis, tpBase);
    if (found) {
        FocusNode(found);
        Basis = MskObosnov(found->Obosnov);
    } else {
        // A basis that was asked for but not found is dropped, so that Obosnov() does not report a
        // position absent from these contents. An empty request leaves Basis alone.
        if (!basis.trimmed().isEmpty())
            Basis.clear();
        if (dxChapter->topLevelItemCount() > 0)
            dxChapter->topLevelItem(0)->setExpanded(true);
    }
}

// Ends with Repaint because new items carry no marks; the current search text is thus highlighted
// in a newly loaded family too.
void TfmChapter::FillTree()
{
    dxChapter->clear();
    AddItems(dxChapter, nullptr, FNodes);
    Repaint();
}

TChapterNode *TfmChapter::FocusedNode() const { return NodeOf(dxChapter->currentItem()); }

// Does nothing for a node without an item, null included.
void TfmChapter::FocusNode(TChapterNode *node)
{
    QTreeWidgetItem *item = ItemOf(dxChapter, node);
    if (!item)
        return;
    dxChapter->setCurrentItem(item);
    item->setSelected(true);
    dxChapter->scrollToItem(item);
    // setCurrentItem already brings this about through currentItemChanged, but that signal is not
    // sent when the item was current before; the direct call covers that case.
    DisplaySbornikStateInfo(node);
}

// The comment is shown for states 1 and 2; any other state, or no node, hides the panel.
void TfmChapter::DisplaySbornikStateInfo(const TChapterNode *node)
{
    if (node && (node->State == 1 || node->State == 2)) {
        panSbornikInfo->setToolTip(node->Comment);
        viewer->setHtml(node->Comment);
        panSbornikInfo->show();
    } else {
        panSbornikInfo->hide();
    }
}

// Recolours the existing items without rebuilding them, so focus and expanded branches are kept. A
// blank text or switched-off highlighting removes the marks.
void TfmChapter::Repaint()
{
    const QString text = e_filter->text();
    const QStringList words = ChapterFindWords(text);
    const bool mark = chbox_HighlightFindRasc->isChecked() && !text.trimmed().isEmpty();
    QTreeWidgetItemIterator it(dxChapter);
    for (; *it; ++it) {
        const TChapterNode *n = NodeOf(*it);
        if (mark && n && ChapterNameMatches(n->Name, words))
            (*it)->setForeground(0, QColor(Qt::red));
        else
            (*it)->setData(0, Qt::ForegroundRole, QVariant());
    }
}

// Searches only the family shown; a blank text does nothing. A hit moves the focus, from which the
// next search continues.
void TfmChapter::SearchText(TChapterNode *from)
{
    const QString text = e_filter->text();
    if (text.trimmed().isEmpty())
        return;
    TChapterNode *found = SearchChapterText(from, FNodes, text);
    if (found) {
        FocusNode(found);
        return;
    }
    // With the find list on, the question is skipped, as the list already shows the hits of all
    // families.
    if (chbox_ShowFindNames->isChecked())
        return;
    // Yes searches again from the first position. If the text is nowhere in the family, that
    // search ends here too and the question comes back until it is declined.
    if (QVMessageBox(Tr(QStringLiteral("Поиск по содержанию закончен.")) + QLatin1Char('\n')
                         + Tr(QStringLiteral("Продолжить поиск с начала содержания?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION)
        == IDYES)
        SearchText(FNodes.empty() ? nullptr : FNodes.front().get());
}

// Lists hits from the family already in memory, with no database access; UpdateFindList2 does the
// same over all families. Here the panel is hidden whenever there are no hits.
void TfmChapter::UpdateFindList()
{
    if (!chbox_ShowFindNames->isChecked()) {
        pan_findlist->hide();
        return;
    }
    const QString rows = ChapterFindRows(FNodes, ChapterFindWords(e_filter->text()));
    hv_find->clear();
    if (!rows.isEmpty())
        hv_find->setHtml(ChapterFindPage(rows));
    pan_findlist->setVisible(!rows.isEmpty());
}

// Reads and parses each listed family in turn, so its cost grows with the whole list. FNodes and
// the tree are not touched.
void TfmChapter::UpdateFindList2()
{
    if (!chbox_ShowFindNames->isChecked())
        return;
    const QString text = e_filter->text();
    const QStringList words = ChapterFindWords(text);
    QString rows;
    for (int i = 0; i < gb_Sborniks->count(); ++i) {
        const int tag = gb_Sborniks->item(i)->data(TagRole).toInt();
        bool exists = false;
        bool isNull = false;
        QString name;
        const QByteArray blob = ReadChapterBlob(tag & 0xFFFF, exists, isNull, name);
        // Families with no row, no contents or contents that are not chapter XML are passed over
        // without a log entry.
        if (!exists || isNull || !IsChapterXml(blob))
            continue;
        try {
            // The parsed nodes are a temporary, freed at the end of this statement; only the text
            // of the rows outlives them. A family that fails to parse is logged and the others are
            // still listed.
            rows += ChapterFindRows(LoadChapterXml(blob, Language, IsShowSbornikHide, tag >> 16, tag & 0xFFFF), words);
        } catch (const EChapterError &e) {
            if (LogFile)
                LogFile->Write(QStringLiteral("Ошибка при чтении оглавления: ") + QString::fromUtf8(e.what()));
        }
    }
    hv_find->clear();
    hv_find->clearHistory();
    hv_find->setHtml(ChapterFindPage(rows));
    // A typed text keeps the panel open even with no rows, so the user sees that the search ran
    // and found nothing.
    pan_findlist->setVisible(!rows.isEmpty() || !text.isEmpty());
}

// The link has the form type@family=basis. For "0@12=X" the numbers are 0 and 12, the tag sought
// is 12 and the basis is X. Only the first "=" divides, so the basis may contain further ones.
void TfmChapter::SearchObosnov(const QString &link)
{
    const qsizetype eq = link.indexOf(QLatin1Char('='));
    const QString numbers = eq < 0 ? QString() : link.left(eq);
    const QString basis = eq < 0 ? QString() : link.mid(eq + 1);
    bool okBase = false;
    bool okBook = false;
    const int tpBase = numbers.section(QLatin1Char('@'), 0, 0).toInt(&okBase);
    const int tpBook = numbers.section(QLatin1Char('@'), 1, 1).toInt(&okBook);
    QListWidgetItem *target = nullptr;
    // Without "=" the numbers are empty and both conversions fail, so the loop does not run and
    // the link ends in the error below, as does a family absent from the list.
    for (int i = 0; okBase && okBook && i < gb_Sborniks->count(); ++i)
        if (gb_Sborniks->item(i)->data(TagRole).toInt() == ((tpBase << 16) | (tpBook & 0xFFFF)))
            target = gb_Sborniks->item(i);
    if (!target)
        throw std::runtime_error(Tr(ChapterLinkError).toStdString());
    // A family already current is not loaded again. Otherwise setCurrentItem alone would not load
    // it, as no click takes place, hence the direct call; FNodes is replaced by it and may be read
    // only afterwards.
    if (gb_Sborniks->currentItem() != target) {
        gb_Sborniks->setCurrentItem(target);
        OnClickSbornik();
    }
    // Walks on from the first position until NextChapterNode gives null. The comparison is exact,
    // with no trimming or change of case, and the first match wins.
    for (TChapterNode *n = FNodes.empty() ? nullptr : FNodes.front().get(); n; n = NextChapterNode(n, FNodes))
        if (n->Obosnov == basis) {
            FocusNode(n);
            return;
        }
    QVMessageBox(Tr(QStringLiteral("Искомое обоснование не найдено.")), ProgramName, MB_OK | MB_ICONINFORMATION);
}

// Sets Apply and the resulting Basis. `close` takes effect only when a position has focus; without
// one the window is left for the caller to close.
void TfmChapter::Pick(bool close)
{
    Apply = true;
    if (TChapterNode *n = FocusedNode()) {
        // A heading may have no basis of its own, so the pick moves forward to the next position
        // that has one. If none follows, Basis becomes empty.
        while (n && n->Obosnov.trimmed().isEmpty())
            n = NextChapterNode(n, FNodes);
        Basis = n ? n->Obosnov : QString();
        if (close)
            accept();
        return;
    }
    // With no position in focus, for example in a family without contents, a basis from the
    // family's own book rows stands in. It stays empty when there is no connection or no row.
    Basis.clear();
    if (!dmData || !dmData->DB.Connected())
        return;
    TIBSQL q(dmData->DB);
    q.SetSQL(QStringLiteral("select first 1 OBOSNOV from BOOK where TPBASE = :TPBASE and TPBOOK = :TPBOOK "
                            "order by TPBASE, TPBOOK"));
    q.ParamByName(QStringLiteral("TPBASE")).SetInteger(FtpBase);
    q.ParamByName(QStringLiteral("TPBOOK")).SetInteger(Ftpbook);
    q.ExecQuery();
    if (!q.Eof())
        Basis = TObosnovVEZ::MakeShortObosnov(q.Fields(0).AsString().trimmed());
    q.Close();
}

void TfmChapter::FavAdd()
{
    const TChapterNode *n = FocusedNode();
    if (!n)
        return;
    QString name = n->Name;
    // The separator is taken out of the name so that the name cannot bring an extra one into the
    // stored entry.
    name.replace(FavoriteSeparator, QLatin1Char(' '));
    const QString entry = TObosnovVEZ::GetRascBookTableS(n->Obosnov) + QStringLiteral(" : ") + name;
    TUserParams &user = CurUser();
    // A position already among the favourites is not added again.
    if (!user.FavoriteSbornki.contains(entry))
        user.FavoriteSbornki << entry;
    // Sorting comes before the host is given the list, so what it shows and saves is already in
    // order. Without a host the entry stays in the user's settings in memory and is not saved
    // here.
    if (user.FavSbornikSort)
        user.SortFavSborniki();
    if (NormBaseHost) {
        NormBaseHost->LoadFavoritesSborniki(user.FavoriteSbornki);
        NormBaseHost->SaveUserOptions();
    }
    QVMessageBox(Tr(QStringLiteral("Позиция была успешно добавлена в \"Избранное\"")), ProgramName,
                 MB_OK | MB_ICONINFORMATION);
}
