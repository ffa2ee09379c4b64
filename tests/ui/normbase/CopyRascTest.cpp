// Rates leaving the normative base through the program's clipboard: the
// stream of each record kind, the accumulating copy, what a copy empties,
// refused records and a failing accumulation; the window's copy commands.

#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "IBSQL.h"
#include "Streams.h"
#include "UClassObosnovVEZ.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UConstStr.h"
#include "UCopyRasc.h"
#include "UBorvinaProgram.h"
#include "UMDIChildState.h"
#include "UMainForm.h"
#include "UNormBaseHost.h"
#include "UQVClipboard.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UfmEditDB.h"
#include "UfrClipboard.h"
#include "ProjectStorageSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassSmetaDocumentBase.h"
#include "USmetaBaseCommands.h"
#include "UfmProject.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>

namespace {

// The layout written by hand: little-endian int32, strings as a 16-bit
// byte count and Windows-1251 bytes.
QByteArray Int32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}
QByteArray Str(const QString &text)
{
    const QByteArray bytes = ToWin1251(text);
    QByteArray b(2, '\0');
    b[0] = char(bytes.size() & 0xFF);
    b[1] = char((bytes.size() >> 8) & 0xFF);
    return b + bytes;
}
QByteArray Body(TIBRascenkaParent &r)
{
    TMemoryStream s;
    r.SaveToStreamV7(s, true);
    return s.Bytes();
}
QByteArray Held(TQVCLipboard &cb, int format)
{
    TMemoryStream *s = cb.GetAsHandle(format);
    return s ? s->Bytes() : QByteArray();
}

std::unique_ptr<TIBRascenkaParent> Rate(int kind, const QString &code, const QString &ru, const QString &ua)
{
    std::unique_ptr<TIBRascenkaParent> r;
    if (kind == 0)
        r = std::make_unique<TIBRascenkaUa>();
    else if (kind == 1)
        r = std::make_unique<TIBRascenkaObserve>();
    else
        r = std::make_unique<TIBRascenkaKonstMetal>();
    r->ClearRasc();
    r->setObosnov(code);
    r->SetName(0, ru);
    r->SetName(1, ua);
    return r;
}

TEST(CopyRasc, OneStreamPerRecordKind)
{
    struct Case {
        int kind;
        QString code;
        int copyFormat;
        int sendFormat;
    };
    const Case cases[] = {{0, QStringLiteral("П1-1-2"), cbRascBase, cbRascBaseSend},
                          {1, QStringLiteral("ПБ1-1-1"), cbRascObsBase, cbRascObsBaseSend},
                          {2, QStringLiteral("Н2-1-1"), cbRascNestandCHM, cbRascNestandCHMSend}};
    TQVCLipboard cb;
    for (const QString &n : ClipboardFormatNames)
        cb.RegisterC(n);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        auto r = Rate(c.kind, c.code, QStringLiteral("Расценка \"А\""), QStringLiteral("Розцінка"));
        r->State = ssPartDeleted;
        ASSERT_TRUE(CopyRascToClipboard(cb, *r, QStringLiteral("<b>часть</b>"), false, 0));
        const QByteArray golden = Int32(1) + Int32(2) + Str(QStringLiteral("<b>часть</b>")) + Int32(r->CT)
                                  + Str(c.code) + Int32(Body(*r).size()) + Body(*r);
        EXPECT_EQ(Held(cb, c.copyFormat), golden);
        QString codes, names;
        cb.GetAsHandle(c.copyFormat, codes, names);
        EXPECT_EQ(codes, c.code);
        EXPECT_EQ(names, QStringLiteral("Расценка \"А\""));
        EXPECT_EQ(cb.CopyPlusStr, QStringList{c.code + QStringLiteral(" Расценка \"А\"")});
        ASSERT_TRUE(CopyRascToClipboard(cb, *r, QStringLiteral("<b>часть</b>"), true, 0));
        EXPECT_EQ(Held(cb, c.sendFormat), golden);
        cb.GetAsHandle(c.sendFormat, codes, names);
        EXPECT_TRUE(codes.isEmpty() && names.isEmpty());
    }
    // Copies of the other kinds keep their content.
    EXPECT_TRUE(cb.HasFormat(cbRascBase) && cb.HasFormat(cbRascObsBase) && cb.HasFormat(cbRascNestandCHM));
}

TEST(CopyRasc, ACopyEmptiesOnlyTheProjectLineFormats)
{
    TQVCLipboard cb;
    for (const QString &n : ClipboardFormatNames)
        cb.RegisterC(n);
    TMemoryStream any;
    any.WriteInt32(7);
    for (int f : {cbRascProjBase, cbRascProjObs, cbRascProjRes, cbSmetaBase, cbRascObsBase, cbRascBaseSend})
        cb.SetAsHandleEx(f, any, QStringLiteral("x"), QStringLiteral("y"));
    auto r = Rate(0, QStringLiteral("П1-1-1"), QStringLiteral("Дом"), QString());
    ASSERT_TRUE(CopyRascToClipboard(cb, *r, QString(), false, 0));
    for (int f : {cbRascProjBase, cbRascProjObs, cbRascProjRes})
        EXPECT_FALSE(cb.HasFormat(f)) << f;
    for (int f : {cbSmetaBase, cbRascObsBase, cbRascBaseSend, cbRascBase})
        EXPECT_TRUE(cb.HasFormat(f)) << f;
}

TEST(CopyRasc, AccumulatesRecordsCommentsAndLines)
{
    TQVCLipboard cb;
    for (const QString &n : ClipboardFormatNames)
        cb.RegisterC(n);
    std::vector<std::unique_ptr<TIBRascenkaParent>> rates;
    rates.push_back(Rate(0, QStringLiteral("П1-1-1"), QStringLiteral("Первая"), QStringLiteral("Перша")));
    rates.push_back(Rate(0, QStringLiteral("П1-1-2"), QString(), QStringLiteral("Тільки укр")));
    rates.push_back(Rate(0, QStringLiteral("П2-1-1"), QStringLiteral("Третья"), QString()));
    QByteArray records;
    for (auto &r : rates) {
        ASSERT_TRUE(CopyPlusRascToClipboard(cb, *r, QString(), 0));
        records += Int32(0) + Str(QString()) + Int32(r->CT) + Str(r->getObosnov()) + Int32(Body(*r).size()) + Body(*r);
    }
    EXPECT_EQ(Held(cb, cbRascBase), Int32(3) + records);
    QString codes, names;
    cb.GetAsHandle(cbRascBase, codes, names);
    EXPECT_EQ(codes, QStringLiteral("П1-1-1\nП1-1-2\nП2-1-1"));
    EXPECT_EQ(names, QStringLiteral("Первая\nТільки укр\nТретья"));
    // The line carries the name in the base language, empty when it has none.
    EXPECT_EQ(cb.CopyPlusStr, (QStringList{QStringLiteral("П1-1-1 Первая"), QStringLiteral("П1-1-2 "),
                                           QStringLiteral("П2-1-1 Третья")}));

    // Refused: no name at all; a failing record leaves the format as it was.
    const QByteArray before = Held(cb, cbRascBase);
    auto nameless = Rate(0, QStringLiteral("П2-1-2"), QString(), QString());
    EXPECT_FALSE(CopyPlusRascToClipboard(cb, *nameless, QString(), 0));
    auto bad = Rate(0, QStringLiteral("П2-1-3"), QStringLiteral("Без типа"), QString());
    bad->CT = -1;
    EXPECT_ANY_THROW(CopyPlusRascToClipboard(cb, *bad, QString(), 0));
    EXPECT_EQ(Held(cb, cbRascBase), before);
    EXPECT_EQ(cb.CopyPlusStr.size(), 3);
    EXPECT_FALSE(CopyRascToClipboard(cb, *nameless, QString(), false, 0));
}

class CopyWindowTest : public ::testing::Test {
protected:
    CopyWindowTest()
    {
        Language = 0;
        ClipBoardSP().Clear();
    }
    ~CopyWindowTest() override { ClipBoardSP().Clear(); }
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TNormbaseDm Db{TTestNormBase::Sample};
    TdmData &dm = Db.dm;
};

TEST_F(CopyWindowTest, CopiesFromTheTreeAndRefusesAPlaceholder)
{
    {
        // A table without rates keeps its placeholder row.
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("insert into TABLES (OBOSNOV, TPTABLE, NAMERU, NAMEUA, STATE) "
                                "values (:OBOSNOV, 0, 'Пустая', 'Порожня', 0)"));
        q.ParamByName(QStringLiteral("OBOSNOV")).SetString(TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-9")));
        q.ExecQuery();
        q.Transaction().Commit();
    }
    TfmEditDB w(nullptr, QStringLiteral("П1"), QString(), true);
    w.resize(1000, 700);
    w.show();
    ProcessEvents();
    auto *tree = FindByName<QTreeView>(&w, QStringLiteral("dxRasc"));
    auto *pages = FindByName<QTabWidget>(&w, QStringLiteral("pcBottom"));
    EXPECT_FALSE(pages->isTabVisible(pgBuffer));
    for (int i = 0; i < 3; ++i) {
        tree->setCurrentIndex(w.RascModel()->RateIndex(0, i % 2));
        w.CopyPlusSMT();
    }
    QString codes, names;
    ASSERT_NE(ClipBoardSP().GetAsHandle(cbRascBase, codes, names), nullptr);
    EXPECT_EQ(codes.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(pages->isTabVisible(pgBuffer));
    EXPECT_EQ(FindByName<QTreeWidget>(&w, QStringLiteral("dxClipboard"))->topLevelItemCount(), 3);
    EXPECT_EQ(ClipBoardSP().GetAsHandle(cbRascBase)->Bytes().left(4), Int32(3));
    // The plain copy starts again with one record.
    w.CopySMT(false);
    EXPECT_EQ(ClipBoardSP().GetAsHandle(cbRascBase)->Bytes().left(4), Int32(1));
    EXPECT_EQ(ClipBoardSP().CopyPlusStr.size(), 1);

    // A placeholder is refused with a message; the clipboard keeps its content.
    const int empty = w.RascModel()->TableCount() - 1;
    tree->expand(w.RascModel()->TableIndex(empty));
    ProcessEvents();
    tree->setCurrentIndex(w.RascModel()->RateIndex(empty, 0));
    ASSERT_NE(w.FocusedRate(), nullptr);
    EXPECT_TRUE(w.FocusedRate()->getObosnov().isEmpty()) << w.FocusedRate()->getObosnov().toStdString();
    const QByteArray held = ClipBoardSP().GetAsHandle(cbRascBase)->Bytes();
    TBoxWatcher watcher;
    const QStringList &texts = watcher.Texts;
    w.CopySMT(false);
    w.CopyPlusSMT();
    EXPECT_EQ(texts, QStringList(2, QStringLiteral("Ошибка при копировании. Не выбрана расценка!")));
    EXPECT_EQ(ClipBoardSP().GetAsHandle(cbRascBase)->Bytes(), held);
}

// An open project window that takes what is sent to it.
class TPasteTarget : public TMDIChild {
public:
    TMDIChildKind Kind() const override { return TMDIChildKind::Project; }
    int ActivePage() const override { return pgSmeta2P; }
    QString TargetCaption() const override { return QStringLiteral("Проект 1"); }
    void PasteSMT(bool send) override
    {
        Sends << send;
        if (TMemoryStream *s = ClipBoardSP().GetAsHandle(send ? cbRascBaseSend : cbRascBase))
            Received = s->Bytes();
    }
    QList<bool> Sends;
    QByteArray Received;
};

TEST_F(CopyWindowTest, SendingPutsTheRateIntoTheChosenProjectWindow)
{
    TMainForm form(BorvinaMainFormLinks());
    form.SetRunInitOnShow(false);
    form.show();
    ProcessEvents();
    auto *target = new TPasteTarget;
    form.AddChild(target);
    auto *w = new TfmEditDB(nullptr, QStringLiteral("П1"), QString(), true);
    form.AddChild(w);
    ProcessEvents();
    ASSERT_EQ(form.ActiveChild(), w);
    auto *tree = FindByName<QTreeView>(w, QStringLiteral("dxRasc"));
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 0));
    auto *menu = FindByName<QMenu>(w, QStringLiteral("pmRasc"));
    emit menu->aboutToShow();
    auto *entry = FindByName<QAction>(w, QStringLiteral("mmRascToSmeta0"));
    EXPECT_TRUE(entry->isVisible());
    EXPECT_TRUE(entry->text().contains(QStringLiteral("Проект 1")));
    EXPECT_FALSE(FindByName<QAction>(w, QStringLiteral("mmRascToSmeta1"))->isVisible());
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+1")));
    entry->trigger();
    ProcessEvents();
    EXPECT_EQ(target->Sends, QList<bool>{true});
    ASSERT_FALSE(target->Received.isEmpty());
    EXPECT_EQ(target->Received.left(4), Int32(1));
    EXPECT_TRUE(target->Received.contains(Str(w->RascModel()->Rate(0, 0)->getObosnov())));
    // Sending is not copying: the copy formats stay empty.
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascBase));
    NormBaseHost = nullptr;
}

// Rates sent one by one into an open estimate, as a user fills an estimate
// from the normative base: each send recalculates the project once (not once
// per line already there, nor again later), and nothing of a send stays
// behind to weigh on the next command: no object, widget or timer more after
// the first send, whatever their number. The estimate's totals are those of
// the same project saved, read back and recalculated.
TEST_F(CopyWindowTest, RatesSentOneByOneRecalculateOnceEachAndLeaveNothingBehind)
{
    dm.DBProj.SetDatabaseName(Db.Dbs.Projects());
    dm.DBProj.SetAccount(DefaultIBAccount());
    dm.DBProj.Open();
    const QString guid = GetNewId();
    InsertProjectsRow(dm.DBProj, guid);
    QString estimate;
    {
        std::unique_ptr<TCollSmetaDocument> project = MakeProject(guid, 1, 0);
        estimate = project->GetItem(0)->CodeSelf;
        project->SaveToBase(dm.DBProj);
    }
    TMainForm form(BorvinaMainFormLinks());
    form.SetRunInitOnShow(false);
    form.resize(1200, 900);
    form.show();
    ProcessEvents();
    auto *window = new TfmProject(guid, estimate);
    form.AddChild(window);
    ProcessEvents();
    auto *base = new TfmEditDB(nullptr, QStringLiteral("П1"), QString(), true);
    form.AddChild(base);
    ProcessEvents();
    ASSERT_EQ(window->ActivePage(), pgSmeta2P);
    auto *tree = FindByName<QTreeView>(base, QStringLiteral("dxRasc"));
    auto *menu = FindByName<QMenu>(base, QStringLiteral("pmRasc"));
    auto *entry = FindByName<QAction>(base, QStringLiteral("mmRascToSmeta0"));
    const int rates = base->RascModel()->RateCount(0);
    ASSERT_GT(rates, 0);
    auto counts = [&] {
        return std::array<qsizetype, 3>{form.findChildren<QObject *>().size(), QApplication::allWidgets().size(),
                                        form.findChildren<QTimer *>().size()};
    };
    constexpr int Sends = 30;
    std::array<qsizetype, 3> afterFirst{};
    QList<int> recalculations;
    for (int i = 0; i < Sends; ++i) {
        form.MDIClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(base->parentWidget()));
        tree->setCurrentIndex(base->RascModel()->RateIndex(0, i % rates));
        emit menu->aboutToShow();
        const int before = ProjectRecalculations();
        entry->trigger();
        ProcessEvents();
        recalculations << ProjectRecalculations() - before;
        if (i == 0)
            afterFirst = counts();
    }
    EXPECT_EQ(recalculations, QList<int>(Sends, 1));
    EXPECT_EQ(counts(), afterFirst) << "objects, widgets, timers";
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(window->Smeta());
    ASSERT_NE(smeta, nullptr);
    ASSERT_EQ(smeta->Rasc->Count(), Sends);
    const double shown = smeta->FSummaBezNds;
    EXPECT_GT(shown, 0);

    window->Project_Save();
    std::unique_ptr<TCollSmetaDocument> stored = LoadProject(dm.DBProj, guid);
    ASSERT_NE(stored, nullptr);
    stored->CalcDocument(nullptr, nullptr, false);
    auto *again = dynamic_cast<TSmetaDocumentBase *>(stored->GetItem(0));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Rasc->Count(), Sends);
    EXPECT_EQ(again->FSummaBezNds, shown);
    for (int i = 0; i < Sends; ++i)
        EXPECT_EQ(again->Rasc->GetItem(i)->FSumma, smeta->Rasc->GetItem(i)->FSumma) << "line " << i + 1;
}

// The clipboard page of the normative base window, each command from its
// own button or menu: delete one rate, go to a rate, paste into the open
// estimate (a plain button with one, a drop-down with several), paste into
// a new estimate (the clipboard emptied only when it was made), clear.
TEST_F(CopyWindowTest, TheClipboardPagesCommandsReachTheirTargets)
{
    TMainFormLinks links = BorvinaMainFormLinks();
    bool wizardMakes = false;
    QList<TPasteTarget *> made;
    links.ShowWizardSmetaCreate = [&](int mode, QString &project, QString &smeta) {
        EXPECT_EQ(mode, 1) << "the silent wizard";
        project = QStringLiteral("{NEW}");
        smeta = QStringLiteral("{SMETA}");
        return wizardMakes;
    };
    links.CreateProjectWindow = [&](const QString &, const QString &) -> TMDIChild * {
        made << new TPasteTarget;
        return made.last();
    };
    TMainForm form(std::move(links));
    form.SetRunInitOnShow(false);
    form.show();
    ProcessEvents();
    auto *target = new TPasteTarget;
    form.AddChild(target);
    auto *w = new TfmEditDB(nullptr, QStringLiteral("П1"), QString(), true);
    form.AddChild(w);
    ProcessEvents();
    auto *tree = FindByName<QTreeView>(w, QStringLiteral("dxRasc"));
    QStringList codes;
    for (int i = 0; i < 3; ++i) {
        tree->setCurrentIndex(w->RascModel()->RateIndex(0, i));
        codes << w->RascModel()->Rate(0, i)->getObosnov();
        w->CopyPlusSMT();
    }
    auto *pages = FindByName<QTabWidget>(w, QStringLiteral("pcBottom"));
    TfrClipboard *frame = w->ClipboardFrame();
    QTreeWidget *grid = frame->Grid();
    ASSERT_TRUE(pages->isTabVisible(pgBuffer));
    ASSERT_EQ(grid->topLevelItemCount(), 3);
    EXPECT_TRUE(grid->isColumnHidden(0)) << "the year column";
    EXPECT_EQ(frame->CountLabel()->text(), QStringLiteral("Количество расценок: 3"));
    const auto rowCodes = [&] {
        QStringList out;
        for (int r = 0; r < grid->topLevelItemCount(); ++r)
            out << grid->topLevelItem(r)->text(1);
        return out;
    };
    EXPECT_EQ(rowCodes(), codes);

    // "Удалить" of the grid's menu: the second rate goes, the third takes
    // the focus.
    grid->setCurrentItem(grid->topLevelItem(1));
    FindByName<QAction>(frame, QStringLiteral("actDel"))->trigger();
    EXPECT_EQ(rowCodes(), (QStringList{codes[0], codes[2]}));
    EXPECT_EQ(grid->currentItem(), grid->topLevelItem(1));
    EXPECT_EQ(ClipBoardSP().GetAsHandle(cbRascBase)->Bytes().left(4), Int32(2));

    // "Перейти к расценке": the window goes to the focused rate.
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 1));
    grid->setCurrentItem(grid->topLevelItem(0));
    FindByName<QToolButton>(frame, QStringLiteral("btnGoTo"))->click();
    ProcessEvents();
    ASSERT_NE(w->FocusedRate(), nullptr);
    EXPECT_EQ(w->FocusedRate()->getObosnov(), codes[0]);

    // "Добавить в смету" with one open estimate: a plain button.
    frame->SetOpenProjectList();
    auto *add = FindByName<QToolButton>(frame, QStringLiteral("btnAddToSmeta"));
    ASSERT_TRUE(add->isVisibleTo(frame));
    EXPECT_EQ(add->menu(), nullptr);
    add->click();
    ProcessEvents();
    EXPECT_EQ(target->Sends, QList<bool>{false});
    EXPECT_EQ(target->Received.left(4), Int32(2));
    // With two: a drop-down whose entries name them.
    auto *second = new TPasteTarget;
    form.AddChild(second);
    ProcessEvents();
    frame->SetOpenProjectList();
    ASSERT_NE(add->menu(), nullptr);
    emit add->menu()->aboutToShow();
    auto *entry = FindByName<QAction>(frame, QStringLiteral("mmRascToSmetaClip1"));
    ASSERT_TRUE(entry->isVisible());
    entry->trigger();
    ProcessEvents();
    // One paste more, into the window the entry names.
    EXPECT_EQ(target->Sends.size() + second->Sends.size(), 2);

    // "Добавить в новую смету": a wizard that makes nothing keeps the
    // clipboard; one that makes a project gets the rates pasted into it and
    // the clipboard emptied.
    auto *addNew = FindByName<QToolButton>(frame, QStringLiteral("btnAddNew"));
    ASSERT_TRUE(addNew->isEnabled());
    addNew->click();
    ProcessEvents();
    EXPECT_TRUE(made.isEmpty());
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbRascBase));
    wizardMakes = true;
    addNew->click();
    ProcessEvents();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->Sends, QList<bool>{false});
    EXPECT_EQ(made[0]->Received.left(4), Int32(2));
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascBase));
    EXPECT_FALSE(pages->isTabVisible(pgBuffer));

    // "Очистить": No keeps the rates, Yes empties the clipboard and the page
    // goes.
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 0));
    w->CopyPlusSMT();
    ASSERT_TRUE(pages->isTabVisible(pgBuffer));
    {
        TBoxWatcher no(IDNO);
        FindByName<QToolButton>(frame, QStringLiteral("btnClear"))->click();
        EXPECT_EQ(no.Texts, QStringList{QStringLiteral("Очистить буфер обмена?")});
    }
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbRascBase));
    {
        TBoxWatcher yes(IDYES);
        FindByName<QAction>(frame, QStringLiteral("actClear"))->trigger();
    }
    ProcessEvents();
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascBase));
    EXPECT_FALSE(pages->isTabVisible(pgBuffer));

    // The only rate deleted: the format is empty and the page goes.
    w->CopyPlusSMT();
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    grid->setCurrentItem(grid->topLevelItem(0));
    FindByName<QToolButton>(frame, QStringLiteral("btnDel"))->click();
    ProcessEvents();
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbRascBase));
    EXPECT_FALSE(pages->isTabVisible(pgBuffer));
    NormBaseHost = nullptr;
}

} // namespace
