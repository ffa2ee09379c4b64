// The performers list: its rules of reading, storing, ticking and editing
// on the test databases (PROJECTS.ISPOL, OPTIONS code 150), and the dialog
// driven offscreen.

#include "CellEditTestSupport.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "Streams.h"
#include "TestDataModule.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UClassVidZatrat.h"
#include "UListIspolWork.h"
#include "UdmData.h"
#include "UfmJobPos.h"
#include "UfmListIspol.h"
#include "UfmSmetaManualQuestion.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A stored list: the rate, the performers, then (when given) the ten
// indicators and (when given) the version.
QByteArray StoredList(double stavka, std::vector<std::pair<QString, double>> performers, const double *indicators,
                      const int32_t *version)
{
    // The fields are written back to back in the order the reader expects, with a count before the
    // performers but none before the indicators. Only the tail can be left off: a version without
    // indicators would lie where the first indicator belongs, so callers that pass a version pass
    // indicators too.
    TMemoryStream s;
    s.WriteDouble(stavka);
    s.WriteInt32(static_cast<int32_t>(performers.size()));
    int n = 0;
    for (auto &[name, indx] : performers) {
        TIspolBase p(kndispBase);
        p.Code = QStringLiteral("C%1").arg(++n);
        p.Dolgnost = name;
        p.DolgnostUa = name + QStringLiteral(" (укр)");
        p.indx = indx;
        // The wage is derived from the index, so the two agree in the stored data: index 2 at 355
        // gives 710.
        p.ZP = indx * stavka;
        p.SaveToStream(s);
    }
    if (indicators)
        for (int i = 0; i < VidZatratCount; ++i)
            s.WriteDouble(indicators[i]);
    if (version)
        s.WriteInt32(*version);
    return s.Bytes();
}

// Fixture for the tests that need stored lists: the data module base supplies the databases, and
// the helpers write or read the two places a list can live, PROJECTS.ISPOL and the OPTIONS row
// with code 150. Blobs are handed back as raw bytes, so a test can show that a value was left
// exactly as it was.
class ListIspol : public ::testing::Test, protected TTestDataModule {
protected:
    void Project(const QString &guid, const QByteArray &ispol = QByteArray())
    {
        ExecCommit(dm.DBProj, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM) values ('%1', 1, 1)").arg(guid));
        // A null array and an empty one differ here: the default leaves ISPOL unset, while a
        // non-null empty array is stored as an empty value, which is a case of its own in the
        // reading rules.
        if (!ispol.isNull())
            ExecCommit(dm.DBProj, QStringLiteral("update PROJECTS set ISPOL = :B where GUID = '%1'").arg(guid), ispol);
    }
    QByteArray ProjectBlob(const QString &guid)
    {
        TIBSQL q(dm.DBProj);
        q.SetSQL(QStringLiteral("select ISPOL from PROJECTS where GUID = :G"));
        q.ParamByName(QStringLiteral("G")).SetString(guid);
        q.ExecQuery();
        return q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
    }
    QStringList OptionRows() { return QueryRows(Users, QStringLiteral("select CODE from OPTIONS where CODE = 150")); }
    QByteArray OptionBlob()
    {
        TIBSQL q(Users);
        q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = 150"));
        q.ExecQuery();
        return q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};

// The recorded questions and errors of the rules, answered from a list.
struct TPromptLog {
    // Both callbacks keep a pointer to this log, so it has to stay in place for as long as work
    // may ask or report. The answer is fixed at construction: a test wanting No passes false.
    explicit TPromptLog(TListIspolWork &work, bool yes = true)
    {
        work.Prompts.Ask = [this, yes](const QString &text) {
            Asked << text;
            return yes;
        };
        work.Prompts.Error = [this](const QString &text) { Errors << text; };
    }
    QStringList Asked;
    QStringList Errors;
};

// Index and wage are set independently, with no pricing, so a test can start from a pair that does
// not agree, such as index 2 with wage 0. The collection owns the performer, and the reference
// lets the test look at it.
TIspolBase &Performer(TListIspolWork &work, double indx, double zp, const QString &code = QStringLiteral("P"))
{
    auto p = std::make_unique<TIspolBase>(kndispUser);
    p->Code = code;
    p->Dolgnost = QStringLiteral("Инженер ") + code;
    p->DolgnostUa = QStringLiteral("Інженер ") + code;
    p->indx = indx;
    p->ZP = zp;
    TIspolBase &ref = *p;
    work.CollIsp->Add(std::move(p));
    return ref;
}

class ListIspolRules : public ::testing::Test {
protected:
    // Decimal comma and blank thousands separator for the length of a test; typed values such as
    // 600,5 and expected cells such as 1 625 depend on them.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};


TEST_F(ListIspol, ReadingRulesOfTheStoredList)
{
    // These values differ from the project types' own at the three indicators checked: 100, 200
    // and 500 after reading mean that the stored set was kept.
    const double mine[VidZatratCount] = {100, 100, 200, 100, 300, 400, 300, 7, 500, 600};
    // The 355 set is stored under versions 1 and 2: the first is replaced by the project type's
    // indicators, the second is kept.
    double old355[VidZatratCount] = {355, 355, 467, 355, 434, 393, 434, 7, 1996, 2315};
    const int32_t v0 = 0, v1 = 1, v2 = 2;
    struct Case {
        const char *what;
        int projType;
        QByteArray blob;
        double proj;  // vzProj after reading
        double izisk; // vzIzisk after reading
        int count;
    };
    // An absent version is treated like version 0: the stored indicators give way to those of the
    // project type, so type 4 gives 1350 and 1625. Types 0 and 1 share the same two values. Under
    // version 1 the 355 set is replaced too, for type 5 by 1780 and 2080, but 100 and 200 stay as
    // a choice. Version 2 keeps what it holds.
    const Case cases[] = {
        {"empty value", 1, QByteArray(""), 355, 467, 0},
        {"indicators and version missing", 3, StoredList(355, {{"Инженер", 2}}, nullptr, nullptr), 513, 674, 1},
        {"version missing", 4, StoredList(355, {}, mine, nullptr), 1350, 1625, 0},
        {"version 0, type 2", 2, StoredList(355, {}, mine, &v0), 515, 678, 0},
        {"version 0, type 3", 3, StoredList(355, {}, mine, &v0), 513, 674, 0},
        {"version 0, type 4", 4, StoredList(355, {}, mine, &v0), 1350, 1625, 0},
        {"version 0, type 5", 5, StoredList(355, {}, mine, &v0), 1780, 2080, 0},
        {"version 0, type 1", 1, StoredList(355, {}, mine, &v0), 355, 467, 0},
        {"version 0, type 0", 0, StoredList(355, {}, mine, &v0), 355, 467, 0},
        {"version 1 with 355", 5, StoredList(355, {}, old355, &v1), 1780, 2080, 0},
        {"version 1 chosen", 5, StoredList(355, {}, mine, &v1), 100, 200, 0},
        {"version 2 kept", 5, StoredList(355, {}, old355, &v2), 355, 467, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString guid = QStringLiteral("R%1").arg(++n);
        Project(guid, c.blob);
        TListIspolWork work(likItem, 0, vzProj, 0, guid, c.projType);
        work.LoadIspols(dm, false);
        EXPECT_EQ(work.CollIsp->Count(), c.count);
        EXPECT_EQ(work.CollIsp->FOsnPokaz[vzProj], c.proj);
        EXPECT_EQ(work.CollIsp->FOsnPokaz[vzIzisk], c.izisk);
        // This indicator is 500 only where the chosen set was kept; the other cases expect 1996
        // whatever the project type.
        EXPECT_EQ(work.CollIsp->FOsnPokaz[vzinspVisual], c.proj == 100 ? 500 : 1996);
        // After reading, the version is 2 whichever was stored. The empty value is the one case
        // that skips this check, having neither performers nor bytes.
        if (c.count > 0 || c.blob.size() > 0) {
            EXPECT_EQ(work.CollIsp->Ver, 2);
        }
    }
}

TEST_F(ListIspol, AProjectWithoutAListOpensTheDefaultAndSavingWritesOnlyTheProject)
{
    Project(QStringLiteral("P1"));
    // Nothing stored anywhere: nothing is loaded.
    TListIspolWork work(likItem, 0, vzProj, 0, QStringLiteral("P1"), 1);
    EXPECT_FALSE(work.LoadIspols(dm, false));

    const QByteArray common = StoredList(300, {{"Главный инженер", 3}}, nullptr, nullptr);
    ExecCommit(Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"), common);
    // The same work object reads again: the project's ISPOL is still unset, so the OPTIONS row now
    // supplies the list.
    ASSERT_TRUE(work.LoadIspols(dm, false));
    ASSERT_EQ(work.CollIsp->Count(), 1);
    EXPECT_EQ(work.CollIsp->Item(0)->Dolgnost, QStringLiteral("Главный инженер"));
    EXPECT_EQ(work.CollIsp->Stavka1, 300);

    TPromptLog log(work);
    // Kind likItem refuses to save with nothing ticked, so this has to come before SaveStep.
    work.Tick(*work.CollIsp->Item(0));
    ASSERT_TRUE(work.SaveStep(dm, QStringLiteral("  Обмеры  ")));
    EXPECT_EQ(work.FRascName, QStringLiteral("Обмеры"));
    EXPECT_FALSE(work.FModify);
    EXPECT_TRUE(work.Apply);
    // The project holds the list now; the default list is as it was.
    TCollIspolBase stored(1);
    TMemoryStream s(ProjectBlob(QStringLiteral("P1")));
    stored.LoadFromStream(s);
    ASSERT_EQ(stored.Count(), 1);
    EXPECT_EQ(stored.Item(0)->Dolgnost, QStringLiteral("Главный инженер"));
    EXPECT_EQ(OptionBlob(), common);
    // The result: the ticked line priced and totalled.
    TCollIspol result(0);
    work.GetCollIsps(result);
    ASSERT_EQ(result.GetCount(), 1);
    EXPECT_EQ(result.GetItem(0)->ZP1, 900);
}

TEST_F(ListIspol, TheDefaultListIsInsertedThenUpdated)
{
    TListIspolWork work(likBase, -1, vzNone, 0, QString(), 1);
    TPromptLog log(work);
    EXPECT_TRUE(OptionRows().isEmpty());
    Performer(work, 1, 0, QStringLiteral("A"));
    work.CollIsp->Stavka1 = 400;
    // Kind 0 saves with nothing ticked.
    ASSERT_TRUE(work.SaveStep(dm, QString()));
    EXPECT_EQ(OptionRows(), QStringList{QStringLiteral("150")});
    work.CollIsp->Stavka1 = 410;
    // The row exists by now, so this save has to update it. The row count rules out a second
    // insert, and the 410 read back by a new object rules out a save that wrote nothing.
    work.SaveCollIsp(dm);
    EXPECT_EQ(OptionRows(), QStringList{QStringLiteral("150")});
    TListIspolWork again(likBase, -1, vzNone, 0, QString(), 1);
    ASSERT_TRUE(again.LoadIspols(dm, true));
    EXPECT_EQ(again.CollIsp->Stavka1, 410);
    EXPECT_EQ(again.CollIsp->Item(0)->Code, QStringLiteral("A"));
    EXPECT_TRUE(log.Errors.isEmpty());
}

TEST_F(ListIspol, KindsOneAndTwoRefuseToSaveWithNothingTicked)
{
    for (int kind : {likItem, likUpdate}) {
        TListIspolWork work(kind, 0, vzProj, 0, QStringLiteral("P9"), 1);
        TPromptLog log(work);
        Performer(work, 1, 100);
        EXPECT_FALSE(work.SaveStep(dm, QStringLiteral("Работа")));
        EXPECT_EQ(log.Errors, QStringList{Tr(QStringLiteral("Не выбран исполнитель!"))});
        EXPECT_FALSE(work.Apply);
    }
}

TEST_F(ListIspolRules, WageAndIndexEditsAtABaseRate)
{
    struct Case {
        const char *what;
        double rate;
        double indx, zp;     // before
        int column;
        const char *text;
        bool answer;
        bool rebuilt;
        double indxAfter, zpAfter;
        int questions;
        const char *error;
    };
    // A typed wage becomes an index when it divides by the rate as 710 / 355 = 2. 700 / 355 is
    // about 1.97 and 532,5 / 355 is 1.5, and both end as a fixed wage with index 0. The question
    // comes when an index would be dropped or when one is typed over a fixed wage; going from one
    // fixed wage to another asks nothing. At rate 0 there is nothing to divide by, so the wage is
    // fixed. Text that is no number changes nothing and gives an error without a question.
    const Case cases[] = {
        {"710 at 355 is index 2", 355, 0, 500, licZP, "710", true, true, 2, 710, 0, nullptr},
        {"700 at 355 is fixed after the question", 355, 2, 710, licZP, "700", true, true, 0, 700, 1, nullptr},
        {"No keeps the index", 355, 2, 710, licZP, "700", false, false, 2, 710, 1, nullptr},
        {"a fixed wage stays fixed", 355, 0, 500, licZP, "600,5", true, true, 0, 600.5, 0, nullptr},
        {"the same fixed wage changes nothing", 355, 0, 500, licZP, "500", true, false, 0, 500, 0, nullptr},
        // Dropping the index alone is a change of its own (the wage stays).
        {"an index dropped at the same wage", 355, 1.5, 532.5, licZP, "532,5", true, true, 0, 532.5, 1, nullptr},
        {"rate 0 fixes the wage", 0, 0, 500, licZP, "710", true, true, 0, 710, 0, nullptr},
        {"rate 0 asks to drop an index", 0, 2, 500, licZP, "710", true, true, 0, 710, 1, nullptr},
        {"a wage that is no number", 355, 2, 710, licZP, "abc", true, false, 2, 710, 0,
         "Ошибка при вводе заработной платы!"},
        {"an index asks once and prices", 355, 0, 500, licIdx, "3", true, true, 3, 1065, 1, nullptr},
        {"the index-0 question keeps the wage fixed", 355, 2, 710, licIdx, "0", true, true, 0, 710, 1, nullptr},
        {"No to the index-0 question", 355, 2, 710, licIdx, "0", false, false, 2, 710, 1, nullptr},
        {"an unchanged index", 355, 2, 710, licIdx, "2", true, false, 2, 710, 0, nullptr},
        {"an index that is no number", 355, 2, 710, licIdx, "x", true, false, 2, 710, 0, "Ошибка при вводе индекса!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TListIspolWork work(likItem, 0, vzProj, 0, QString(), 1);
        TPromptLog log(work, c.answer);
        work.CollIsp->Stavka1 = c.rate;
        TIspolBase &p = Performer(work, c.indx, c.zp);
        work.Tick(p);
        // Cleared after the setup, so the check on FModify below sees the effect of SetCell alone.
        work.FModify = false;
        // The returned value says whether the rows need rebuilding, and the table expects FModify
        // to follow it: a refused, unchanged or unreadable entry gives false for both.
        EXPECT_EQ(work.SetCell(p, c.column, QString::fromUtf8(c.text)), c.rebuilt);
        EXPECT_EQ(p.indx, c.indxAfter);
        EXPECT_EQ(p.ZP, c.zpAfter);
        EXPECT_EQ(log.Asked.size(), c.questions) << log.Asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.Errors, c.error ? QStringList{Tr(QString::fromUtf8(c.error))} : QStringList());
        EXPECT_EQ(work.FModify, c.rebuilt);
        // A changed wage of types 0 and 2 goes into the ticked line too.
        if (c.rebuilt && c.column != licZP) {
            // Typing index 3 at 355 prices the performer at 1065, and the line ticked earlier has
            // to show the same figure.
            EXPECT_EQ(work.TickedLine(QStringLiteral("P"))->ZP1, c.zpAfter);
        }
    }
}

TEST_F(ListIspolRules, TheIndexZeroQuestionText)
{
    TListIspolWork work(likItem, 0, vzProj, 0, QString(), 1);
    TPromptLog log(work);
    work.CollIsp->Stavka1 = 355;
    TIspolBase &p = Performer(work, 2, 710);
    work.EditIndex(p, QStringLiteral("0"));
    EXPECT_EQ(log.Asked, QStringList{Tr(QStringLiteral("При обнулении значения индекса, заработная плата будет принята "
                                                       "фиксированной!")) +
                                     QLatin1Char('\n') + Tr(QStringLiteral("Установить индекс в ноль?"))});
}

TEST_F(ListIspolRules, TickingTakesTheMainIndicatorUnderTypesOneAndThree)
{
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        TListIspolWork work(likItem, type, vzIzisk, 0, QString(), 4);
        // The performer's own wage of 900 differs from the indicator, so ZP1 shows which of the
        // two was taken. No list is loaded: the constructor has already set the indicators for
        // project type 4, with 1625 for vzIzisk.
        TIspolBase &p = Performer(work, 0, 900);
        work.Tick(p);
        ASSERT_TRUE(work.IsTicked(p));
        const bool osn = type == 1 || type == 3;
        EXPECT_EQ(work.TickedLine(p.Code)->ZP1, osn ? 1625 : 900);
        // The wage column shows the indicator for those types.
        EXPECT_EQ(work.CellText(p, licZP), osn ? QStringLiteral("1 625") : QStringLiteral("900"));
        // A second toggle unticks.
        work.Tick(p);
        EXPECT_FALSE(work.IsTicked(p));
    }
}

TEST_F(ListIspolRules, TheRateLineAndTheItemWage)
{
    TListIspolWork work(likItem, 0, vzProj, 0, QString(), 1);
    TPromptLog log(work);
    // A is priced by its index, B has a fixed wage. At 400 A becomes 2 * 400 = 800, while B keeps
    // its 800 because its index is 0.
    TIspolBase &a = Performer(work, 2, 0, QStringLiteral("A"));
    TIspolBase &b = Performer(work, 0, 800, QStringLiteral("B"));
    work.Tick(a);
    EXPECT_TRUE(work.SetStavka(QStringLiteral("400")));
    EXPECT_EQ(a.ZP, 800);
    EXPECT_EQ(b.ZP, 800);
    EXPECT_FALSE(work.SetStavka(QStringLiteral("четыреста")));
    EXPECT_EQ(log.Errors, QStringList{Tr(QStringLiteral("Ошибка при вводе ставки!"))});
    // The ticked line takes the performer's wage on request.
    work.SetStavkaRasc();
    // A was ticked while its wage was still 0, so the 800 here cannot come from the tick itself.
    EXPECT_EQ(work.TickedLine(QStringLiteral("A"))->ZP1, 800);
    // An unticked performer's item wage is closed while another is ticked.
    EXPECT_FALSE(work.CanEdit(b, licZPRasc));
    EXPECT_TRUE(work.CanEdit(a, licZPRasc));
    EXPECT_TRUE(work.SetCell(a, licZPRasc, QStringLiteral("1234,5")));
    EXPECT_EQ(work.TickedLine(QStringLiteral("A"))->ZP1, 1234.5);
    EXPECT_EQ(work.CellText(a, licZPRasc), QStringLiteral("1234,5"));
    EXPECT_EQ(work.CellText(b, licZPRasc), QString());
}

// A project's list with its rate changed to 777: every way out asks
// whether to save first. The recalculation question belongs to the Yes:
// closing it stores nothing and keeps the window with the change; a store
// the database refuses (a trigger) says why and keeps them too; No drops
// the change. "Применить" asks the recalculation question only, with the
// same outcome when it is closed or refused.
TEST_F(ListIspol, AProjectsListAsksBeforeEveryWayOutAndKeepsWhatIsNotStored)
{
    Project(QStringLiteral("P7"), StoredList(300, {{"Инженер", 1}}, nullptr, nullptr));
    const QByteArray before = ProjectBlob(QStringLiteral("P7"));
    ExecCommit(dm.DBProj, QStringLiteral("CREATE EXCEPTION E_NO_ISPOL 'performers refused here'"));
    const QString question = Tr(QStringLiteral("Сохранить изменения?"));
    // The recalculation question: closed, or applied.
    bool applyRecalc = false;
    int recalcAsked = 0;
    QTimer recalc;
    recalc.setInterval(5);
    // The recalculation question is modal, so the call that opens it does not return until it is
    // answered. The timer keeps firing inside that nested event loop and answers from there.
    // Matching the object name leaves message boxes to TBoxRecorder, and the captured flag and
    // counter are set before the steps that rely on them.
    QObject::connect(&recalc, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->objectName() != QStringLiteral("fmSmetaManualQuestion"))
            return;
        ++recalcAsked;
        if (applyRecalc)
            FindByName<QPushButton>(w, QStringLiteral("btApply"))->click();
        else
            w->close();
    });
    recalc.start();
    // Asks tells whether the way out leads to the save question first. Применить goes straight to
    // the recalculation question, so the steps below expect one box fewer for it.
    const struct {
        const char *Name;
        bool Asks;
        std::function<void(TfmListIspol &)> Take;
    } ways[] = {
        {"Esc", true, [](TfmListIspol &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the title bar's X", true, [](TfmListIspol &d) { d.close(); }},
        {"Выход", true, [](TfmListIspol &d) { FindByName<QAction>(&d, QStringLiteral("actExit"))->trigger(); }},
        {"Применить", false, [](TfmListIspol &d) { FindByName<QAction>(&d, QStringLiteral("actApply"))->trigger(); }},
        // Reading the base's list again would drop the change.
        {"Обновить", true, [](TfmListIspol &d) { FindByName<QAction>(&d, QStringLiteral("actRefresh"))->trigger(); }},
    };
    // The list opened and 777 typed as its rate.
    const auto typeRate = [](TfmListIspol &dialog) {
        dialog.show();
        ProcessEvents();
        auto *stavka = FindByName<QLineEdit>(&dialog, QStringLiteral("e_Stavka"));
        stavka->setFocus();
        stavka->selectAll();
        // Keys are sent instead of calling setText, because QLineEdit marks typed text as modified
        // and setText clears that mark.
        QTest::keyClicks(stavka, QStringLiteral("777"));
        return stavka;
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        TfmListIspol dialog(nullptr, likProject, 0, vzProj, 0, QStringLiteral("P7"), 1);
        QLineEdit *stavka = typeRate(dialog);
        QTest::keyClick(stavka, Qt::Key_Return);
        ASSERT_TRUE(dialog.Work().FModify);
        // What has to hold after a cancelled, unanswered or refused save: window open, 777 still
        // in the field, the change still pending and the project's bytes the same as at the start.
        // Apply stays false, so a caller sees nothing accepted.
        const auto kept = [&] {
            EXPECT_TRUE(dialog.isVisible()) << "the window stays";
            EXPECT_EQ(stavka->text(), QStringLiteral("777")) << "with the change";
            EXPECT_TRUE(dialog.Work().FModify);
            EXPECT_FALSE(dialog.Apply());
            EXPECT_EQ(ProjectBlob(QStringLiteral("P7")), before) << "nothing stored";
        };
        if (way.Asks) {
            // Cancel stops at the first question: the recalculation question does not come up at
            // all.
            TBoxRecorder boxes(IDCANCEL);
            recalcAsked = 0;
            way.Take(dialog);
            ProcessEvents();
            EXPECT_EQ(boxes.Texts, QStringList{question});
            EXPECT_EQ(recalcAsked, 0);
            kept();
        }
        {
            // Yes, then the recalculation question closed.
            TBoxRecorder boxes(IDYES);
            applyRecalc = false;
            recalcAsked = 0;
            way.Take(dialog);
            ProcessEvents();
            EXPECT_EQ(boxes.Texts, way.Asks ? QStringList{question} : QStringList());
            EXPECT_EQ(recalcAsked, 1);
            kept();
        }
        {
            // Yes, the recalculation applied, the store refused.
            ExecCommit(dm.DBProj, QStringLiteral("CREATE TRIGGER PROJECTS_NO_ISPOL FOR PROJECTS BEFORE UPDATE AS "
                                                 "BEGIN EXCEPTION E_NO_ISPOL; END"));
            // Yes for the save question and OK for whatever else comes up, here the message that
            // the store was refused.
            TBoxRecorder boxes([&](const QString &text) { return text == question ? IDYES : IDOK; });
            applyRecalc = true;
            recalcAsked = 0;
            way.Take(dialog);
            ProcessEvents();
            ASSERT_EQ(boxes.Texts.size(), way.Asks ? 2 : 1) << boxes.Texts.join(u'|').toStdString();
            EXPECT_TRUE(boxes.Texts.last().startsWith(Tr(QStringLiteral("Изменения не сохранены.")) + u'\n'));
            EXPECT_TRUE(boxes.Texts.last().contains(QStringLiteral("performers refused here")));
            EXPECT_EQ(recalcAsked, 1);
            kept();
            // Dropped before the next way out, which creates the trigger under the same name
            // again.
            ExecCommit(dm.DBProj, QStringLiteral("DROP TRIGGER PROJECTS_NO_ISPOL"));
        }
        {
            // No drops the change.
            TBoxRecorder boxes(IDNO);
            // Esc is used here whichever way is being tried, because Применить does not ask the
            // question and Обновить would leave the window open.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            ProcessEvents();
            EXPECT_EQ(boxes.Texts, QStringList{question});
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_FALSE(dialog.Apply());
            EXPECT_EQ(ProjectBlob(QStringLiteral("P7")), before);
        }
    }
    {
        // "Обновить" answered No reads the base's list, the change dropped
        // as asked; the window stays.
        TfmListIspol dialog(nullptr, likProject, 0, vzProj, 0, QStringLiteral("P7"), 1);
        // No Return follows this time, so the rate is still being typed when the refresh comes; it
        // has to count as a change all the same.
        QLineEdit *stavka = typeRate(dialog);
        TBoxRecorder boxes(IDNO);
        FindByName<QAction>(&dialog, QStringLiteral("actRefresh"))->trigger();
        ProcessEvents();
        EXPECT_EQ(boxes.Texts, QStringList{question});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(stavka->text(), QStringLiteral("777"));
        EXPECT_FALSE(stavka->isModified());
        EXPECT_EQ(ProjectBlob(QStringLiteral("P7")), before);
    }
}

TEST_F(ListIspol, ALanguageSwitchKeepsUnsavedChanges)
{
    ExecCommit(Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"),
               StoredList(300, {{"Инженер", 1}}, nullptr, nullptr));
    TfmListIspol dialog(nullptr, likBase, -1, vzNone, 0, QString(), 1);
    dialog.show();
    ProcessEvents();
    auto *grid = FindByName<QTreeWidget>(&dialog, QStringLiteral("dxIspols"));
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    EXPECT_EQ(grid->topLevelItem(0)->text(licDolgnost), QStringLiteral("Инженер"));
    auto *stavka = FindByName<QLineEdit>(&dialog, QStringLiteral("e_Stavka"));
    EXPECT_EQ(stavka->text(), QStringLiteral("300,00"));
    stavka->setText(QStringLiteral("350"));
    // setText clears the modified mark, so it is set by hand before SetStavka, in place of real
    // typing.
    stavka->setModified(true);
    dialog.SetStavka();
    EXPECT_EQ(grid->topLevelItem(0)->text(licZP), QStringLiteral("350"));
    // The switch has to refill the names from the list in memory: a fresh read would bring back
    // the stored rate of 300 and lose the 350.
    dialog.SetLang(1);
    EXPECT_EQ(grid->topLevelItem(0)->text(licDolgnost), QStringLiteral("Инженер (укр)"));
    EXPECT_EQ(grid->topLevelItem(0)->text(licZP), QStringLiteral("350"));
    EXPECT_EQ(dialog.Work().CollIsp->Stavka1, 350);
    EXPECT_TRUE(dialog.Work().FModify);
    dialog.Work().FModify = false;
}

TEST_F(ListIspol, ADoubleClickInTheTickColumnIsOneToggle)
{
    ExecCommit(Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"),
               StoredList(300, {{"Инженер", 1}, {"Техник", 0.5}}, nullptr, nullptr));
    Project(QStringLiteral("P1"));
    TfmListIspol dialog(nullptr, likItem, 0, vzProj, 0, QStringLiteral("P1"), 1);
    dialog.resize(900, 500);
    dialog.show();
    ProcessEvents();
    auto *grid = FindByName<QTreeWidget>(&dialog, QStringLiteral("dxIspols"));
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    const QPoint at = grid->visualItemRect(grid->topLevelItem(1)).topLeft() + QPoint(10, 5);
    auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    // As the platform delivers a double click.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                           QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(t);
    ProcessEvents();
    // Two toggles would cancel out and leave the row unticked, so a tick here shows that the whole
    // sequence counted once.
    EXPECT_TRUE(dialog.Work().IsTicked(*dialog.Work().CollIsp->Item(1)));
    EXPECT_EQ(dialog.Work().FIspolCheckList->GetCount(), 1);
    EXPECT_EQ(grid->topLevelItem(1)->data(licCheck, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(grid->topLevelItem(1)->text(licZPRasc), QStringLiteral("150"));
    // Editing the wage in the grid as the user does.
    TypeIntoCell(grid, grid->topLevelItem(1), licZP, QStringLiteral("600"));
    // 600 / 300 = 2, so the typed wage is taken as index 2 in place of 0,5.
    EXPECT_EQ(dialog.Work().CollIsp->Item(1)->indx, 2);
    EXPECT_EQ(grid->topLevelItem(1)->text(licZP), QStringLiteral("600"));
    EXPECT_EQ(grid->topLevelItem(1)->text(licIdx), QStringLiteral("2"));
    dialog.Work().FModify = false;
}

TEST_F(ListIspol, TheSmallDialogs)
{
    // The job position: an empty Russian name is pointed out; OK goes on.
    TIspolBase p(kndispUser);
    p.Code = QStringLiteral(" C1 ");
    int result = 0;
    // The dialog blocks AddJobPosDlg, so the steps run in a callback while it is open. Its apply
    // action opens a message box in turn, which is why a second modal helper is nested in the
    // first.
    WithModal([&] { result = AddJobPosDlg(nullptr, p); },
              [&](QWidget *dialog) {
                  FindByName<QLineEdit>(dialog, QStringLiteral("edDolgnostUa"))->setText(QStringLiteral("Геодезист"));
                  WithModalOver(
                      dialog, [&] { static_cast<TfmJobPos *>(dialog)->actApplyExecute(); },
                      [](QWidget *box) {
                          EXPECT_TRUE(BoxText(box).startsWith(
                              Tr(QStringLiteral("Не введено наименование должности исполнителя %s! "))
                                  .replace(QStringLiteral("%s"), Tr(QStringLiteral("по-русски")))
                                  .trimmed()))
                              << BoxText(box).toStdString();
                          Answer(box, IDOK);
                      });
              });
    EXPECT_EQ(result, 1);
    // The warning does not stop the dialog: the empty name is accepted once the box is closed. The
    // code, given with blanks around it, comes back trimmed.
    EXPECT_EQ(p.Dolgnost, QString());
    EXPECT_EQ(p.DolgnostUa, QStringLiteral("Геодезист"));
    EXPECT_EQ(p.Code, QStringLiteral("C1"));

    // The recalculation question: 255 asks about every estimate, giving 0.
    int index = 255;
    WithModal([&] { result = fmSmetaManualQuestionDlg(nullptr, index); },
              [](QWidget *dialog) {
                  // With 255 there is no single estimate to choose for, so the option group stays
                  // hidden.
                  EXPECT_FALSE(FindByName<QWidget>(dialog, QStringLiteral("rgQuestion"))->isVisible());
                  FindByName<QPushButton>(dialog, QStringLiteral("btApply"))->click();
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(index, 0);
    index = 0;
    WithModal([&] { result = fmSmetaManualQuestionDlg(nullptr, index); },
              [](QWidget *dialog) {
                  FindByName<QRadioButton>(dialog, QStringLiteral("rbIndex1"))->setChecked(true);
                  FindByName<QPushButton>(dialog, QStringLiteral("btCancel"))->click();
              });
    EXPECT_EQ(result, 2);
    // Cancel returns 2 and leaves index as it was, although another option had been selected
    // before.
    EXPECT_EQ(index, 0);
}

} // namespace
