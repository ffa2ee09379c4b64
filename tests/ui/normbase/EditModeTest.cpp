// The editing mode of the normative base window: unreachable with its flags
// off; with them on, rates edited, added, moved and deleted, A and B
// swapped, corrections written with their ranges, the edit log and the
// record of deleted corrections.

#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "TestDatabases.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "Translation.h"
#include "UConstStr.h"
#include "UIBRascenkaDB.h"
#include "UNormBaseEditing.h"
#include "UNormBaseWriter.h"
#include "URatesContext.h"
#include "URascTreeModel.h"
#include "UfmEditDB.h"
#include "UfmPopravkiEdit.h"
#include "UfrPopravki.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Expands a short code such as П1-1-1 to the full form in which the database keeps codes. Expected
// values and where clauses go through it, while rate records and the editor's fields are compared
// by the short code.
QString ModeFull(const QString &code) { return TObosnovVEZ::MakeFullObosnov(code); }

// Book П1 of family 1: table П1-1 with rates П1-1-1 and П1-1-2, table П1-2
// without rates; correction П1-99-1 over the whole book.
TNormBase SmallBase()
{
    // Row 0 of the first table is П1-1-1 and row 1 is П1-1-2; the window tests address the rates
    // by these positions, so adding or reordering rates here changes what they act on.
    TNormBase base;
    base.Families = {{1, {QStringLiteral("Проектные работы"), QStringLiteral("Проектні роботи")}}};
    TNbBook book;
    book.Code = TObosnovVEZ::GetBook(ModeFull(QStringLiteral("П1-1")));
    book.TpBook = 1;
    book.Name = {QStringLiteral("Сборник П1"), QStringLiteral("Збірник П1")};
    book.Tables.push_back({ModeFull(QStringLiteral("П1-1")), 0, {QStringLiteral("Таблица П1-1"), QString()}, 0});
    book.Tables.push_back({ModeFull(QStringLiteral("П1-2")), 0, {QStringLiteral("Таблица П1-2"), QString()}, 0});
    // A and B differ within a rate and between the two rates, so a swap or a mixed-up row shows:
    // П1-1-1 has 100 and 2, П1-1-2 has 200 and 3. The codes are plain char pointers here, hence
    // the fromUtf8 conversions.
    for (const auto &[code, a, b] : {std::tuple{"П1-1-1", 100.0, 2.0}, std::tuple{"П1-1-2", 200.0, 3.0}}) {
        auto rec = std::make_unique<TIBRascenkaUa>();
        rec->ClearRasc();
        rec->setObosnov(QString::fromUtf8(code));
        rec->tpBook = 1;
        rec->SetName(0, QStringLiteral("Расценка ") + QString::fromUtf8(code));
        rec->SetName(1, QStringLiteral("Розцінка ") + QString::fromUtf8(code));
        rec->A = a;
        rec->B = b;
        // The record is held by a unique_ptr, so it is moved in one at a time; an initializer list
        // would need a copy.
        book.Rates.push_back({std::move(rec), 0});
    }
    base.Books.push_back(std::move(book));
    auto p = std::make_unique<TPopravka>();
    p->Code = ModeFull(QStringLiteral("П1-99-1"));
    p->Name[0] = QStringLiteral("Сложность");
    p->FValue = p->FDefVal = 1.1;
    QStringList low, high;
    // The range text П1 is expanded into parallel lists of lower and upper ends. It yields one
    // pair, which spans the whole book, so the correction also applies to П1-1-1 and is listed
    // beside any correction a test adds for that rate.
    ReadObosnovDiap(QStringLiteral("П1"), low, high);
    std::vector<TNbRange> links{{low[0], high[0]}};
    base.Corrections.push_back({std::move(p), std::move(links)});
    return base;
}

// Fixture of the mode tests. gtest builds a new one for each test, so each starts from SmallBase
// written to the database. A test sets the flags with ModeOn before it calls Open, then drives the
// window through KeyOnRate or its named actions and checks the outcome with Rows, Rasc, Read and
// FileText.
class EditModeTest : public NormbaseDbTest {
protected:
    EditModeTest() { WriteNormBase(dm.DB, SmallBase()); }
    // The flags and the two editor hooks are globals and would leak into the next test. The hooks
    // also hold lambdas that capture locals of the test body by reference, and those locals are
    // gone by now. This runs even when an ASSERT leaves the body early.
    ~EditModeTest() override
    {
        flDevelMode = flEditorMode = false;
        RunRascEditor = nullptr;
        RunPoprEditor = nullptr;
    }

    // The right to edit is separate from the two mode flags: a mode switched on without it still
    // shows no commands, which the second case of FlagsOffNothingIsReachable checks.
    void ModeOn(bool devel, bool editor, bool right)
    {
        flDevelMode = devel;
        flEditorMode = editor;
        PravaOfCurrentUser.CanEditNb = right;
    }
    // Opens the window on book П1 and waits until it is active, because Qt delivers shortcuts and
    // keyboard focus only in the active window. The caller owns the window; destroying it before
    // changing the flags lets the next one open in the new mode.
    std::unique_ptr<TfmEditDB> Open()
    {
        auto w = std::make_unique<TfmEditDB>(nullptr, QStringLiteral("П1"), QString(), true);
        w->resize(1200, 800);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ProcessEvents();
        return w;
    }
    // Focuses the rate row of the first table and types the key into the tree.
    void KeyOnRate(TfmEditDB &w, int row, Qt::Key key)
    {
        auto *tree = FindByName<QTreeView>(&w, QStringLiteral("dxRasc"));
        tree->setCurrentIndex(w.RascModel()->RateIndex(0, row));
        // A message box closed before may have taken the activation along.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        // Focus takes effect only in an active window, so this follows the wait above, and the
        // events are processed before the key is sent. Callers read the database and the model
        // straight after this method returns.
        tree->setFocus();
        ProcessEvents();
        QTest::keyClick(tree, key);
        ProcessEvents();
    }
    QStringList Rows(const QString &sql) { return QueryRows(dm.DB, sql); }
    // Gives the rates as "full code|search name" lines, the same shape Row builds. Sorting by code
    // makes the whole list comparable with one EXPECT_EQ, so an extra or a lost row fails as well
    // as a wrong name.
    QStringList Rasc()
    {
        return Rows(QStringLiteral("select OBOSNOV, SEARCHNAME from RASC order by OBOSNOV"));
    }
    // Reads the stored row afresh through its own statement, so a check sees what was written and
    // not what the window keeps in memory. Takes the short code; the caller owns the record.
    std::unique_ptr<TIBRascenkaParent> Read(const QString &code)
    {
        TIBSQL q(dm.DB);
        return ReadIBRascRow(q, code);
    }
    // A file that is missing or cannot be opened reads as empty, so for the tests "no log" and "an
    // empty log" are the same. The file is opened without text mode, which keeps its line ends
    // exactly as written; the checks compare them.
    static QString FileText(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

};

const QString R1 = QStringLiteral("П1-1-1");

// Builds the line Rasc is expected to return for a rate. The name goes through GetSearchName
// because the query reads SEARCHNAME and not the name itself.
QString Row(const QString &code, const QString &name)
{
    return ModeFull(code) + QLatin1Char('|') + GetSearchName(name).trimmed();
}

// Every command of the mode stays out of reach in every run of the program,
// and with a mode on but without the right to edit the base.
TEST_F(EditModeTest, FlagsOffNothingIsReachable)
{
    struct Case {
        bool devel, editor, right;
    };
    // The first case has the right but no mode, the second has both modes but no right. Either
    // lack alone must hide the commands.
    for (const Case c : {Case{false, false, true}, Case{true, true, false}}) {
        ModeOn(c.devel, c.editor, c.right);
        int opened = 0;
        // Counts the calls and returns ecNone, so an editor reached by mistake is noticed without
        // also writing to the base.
        RunRascEditor = [&](QWidget *, TIBRascenkaParent &, TRascKind) {
            ++opened;
            return ecNone;
        };
        auto w = Open();
        for (const char *name : {"actEditRasc", "actSwapAB", "actDeleteRasc", "actEditPopr", "actNewTable",
                                 "actEditTable", "actRefreshTable", "actNewSection", "actEditSection", "actNewBook",
                                 "actEditBook", "actSaveTch"}) {
            // The actions exist even when the mode is off; they are hidden, not absent. The ASSERT
            // keeps a renamed action from passing as a hidden one.
            auto *a = w->findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(a, nullptr) << name;
            EXPECT_FALSE(a->isVisible()) << name;
        }
        auto *books = w->findChild<QMenu *>(QStringLiteral("pmBooks"));
        ASSERT_NE(books, nullptr);
        for (QAction *a : books->actions())
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
        // The absence of shortcuts is asserted only with both flags off. In the other case the
        // modes are on, and the key presses below check that the keys do nothing without the
        // right.
        if (!c.devel && !c.editor) {
            // No shortcut of the mode exists, and no corrections menu.
            for (QAction *a : w->findChildren<QAction *>())
                for (const QKeySequence &key : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_F5), QKeySequence(Qt::Key_F9)})
                    EXPECT_NE(a->shortcut(), key) << a->objectName().toStdString();
            EXPECT_EQ(w->findChild<QMenu *>(QStringLiteral("pmPopr")), nullptr);
        }
        // Answering Yes makes this strict: if F9 or another key did reach a command, its question
        // would be recorded and agreed to, and a lost rate would show in the row count at the end.
        TBoxWatcher boxes(IDYES);
        for (Qt::Key key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F9})
            KeyOnRate(*w, 0, key);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(boxes.Texts.isEmpty());
        EXPECT_EQ(Rasc().size(), 2);
    }
}

// Writing an edited rate: code present or not, by how the editor closed,
// by kind, and by the answer to "Добавить расценку ?".
TEST_F(EditModeTest, EditedRateIsUpdatedAddedOrMovedByCode)
{
    struct Case {
        const char *what;
        const char *newCode;
        TEditClose close;
        TRascKind kind;
        // The answer given if the question is asked. In rows where asked is 0 it has no effect,
        // and true there shows that a Yes was never requested.
        bool yes;
        QStringList rows; // RASC after the write
        bool written, added;
        const char *log;   // a text the edit log holds; empty: no log
        // How many times the question callback and the message callback must run.
        int asked, told;
    };
    const QString name = QStringLiteral("Новое имя");
    const QString old1 = QStringLiteral("Расценка П1-1-1"), old2 = QStringLiteral("Расценка П1-1-2");
    // The rows pair a way of closing the editor with a code that is present or missing. A move
    // shows as П1-1-1 gone and П1-1-3 there, with Written true but Added false; only closing with
    // ecNew sets Added. The refused inspection rate is told once and never asked, although its
    // answer would be Yes.
    const Case cases[] = {
        {"same code edited", "П1-1-1", ecEdit, rkOrdinary, false, {Row(R1, name), Row("П1-1-2", old2)}, true, false,
         "#editrasc=П1-1-1", 0, 0},
        {"new code added", "П1-1-3", ecNew, rkOrdinary, false,
         {Row(R1, old1), Row("П1-1-2", old2), Row("П1-1-3", name)}, true, true, "#newrasc=П1-1-3", 0, 0},
        {"edit to a missing code, Yes: moved", "П1-1-3", ecEdit, rkOrdinary, true,
         {Row("П1-1-2", old2), Row("П1-1-3", name)}, true, false, "П1-1-1  --->  П1-1-3", 1, 0},
        {"edit to a missing code, No: nothing", "П1-1-3", ecEdit, rkOrdinary, false,
         {Row(R1, old1), Row("П1-1-2", old2)}, false, false, "", 1, 0},
        {"next to follow, missing code, Yes", "П1-1-3", ecEditNext, rkOrdinary, true,
         {Row("П1-1-2", old2), Row("П1-1-3", name)}, true, false, "#editrasc", 1, 0},
        {"inspection rate to a missing code: refused", "П1-1-3", ecEdit, rkObserve, true,
         {Row(R1, old1), Row("П1-1-2", old2)}, false, false, "", 0, 1},
        {"non-standard equipment moved without a log", "П1-1-3", ecEdit, rkN2, true,
         {Row("П1-1-2", old2), Row("П1-1-3", name)}, true, false, "", 1, 0},
        {"not applied", "П1-1-3", ecNone, rkOrdinary, true, {Row(R1, old1), Row("П1-1-2", old2)}, false, false, "", 0,
         0},
    };
    for (const Case &c : cases) {
        // The cases change the rates, so the table is emptied and the two starting rows are
        // written again before each one. Their names must match old1 and old2 above.
        ExecCommit(dm.DB, QStringLiteral("delete from RASC"));
        TIBDatabase &db = dm.DB;
        {
            TIBSQL q(db);
            for (const QString &code : {R1, QStringLiteral("П1-1-2")}) {
                TIBRascenkaUa r;
                r.ClearRasc();
                r.setObosnov(code);
                r.SetName(0, QStringLiteral("Расценка ") + code);
                r.A = 100;
                WriteIBRascRow(q, r);
            }
        }
        // Removed so that the text checked at the end of the loop comes from this case alone;
        // without this an earlier entry could satisfy or break the log check.
        QFile::remove(EditorLogFileName());
        TIBSQL q(db);
        // The write needs both states of the rate: the one read from the database, which still has
        // П1-1-1, and a separate copy with the new code and name. Changing the first in place
        // would lose the code to be replaced.
        auto old = Read(R1);
        auto edited = CopyRasc(*old);
        edited->setObosnov(QString::fromUtf8(c.newCode));
        edited->SetName(0, name);
        int asked = 0, told = 0;
        QString question;
        // The question and the message are passed in as callbacks, so the rules can be tested
        // without a window. The first returns the user's answer, the second only reports.
        const TRascWrite done = WriteEditedRasc(q, *old, *edited, c.close, c.kind,
                                                {[&](const QString &text) {
                                                     ++asked;
                                                     question = text;
                                                     return c.yes;
                                                 },
                                                 [&](const QString &) { ++told; }});
        EXPECT_EQ(Rasc(), c.rows) << c.what;
        EXPECT_EQ(done.Written, c.written) << c.what;
        EXPECT_EQ(done.Added, c.added) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(told, c.told) << c.what;
        // The cases that ask all carry the new code П1-1-3, so one fixed text serves for them.
        if (asked) {
            EXPECT_EQ(question, QStringLiteral("Расценки с указанным обоснованием П1-1-3 нет в базе. \nДобавить расценку ?"))
                << c.what;
        }
        const QString log = FileText(EditorLogFileName());
        if (*c.log)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.log))) << c.what << ": " << log.toStdString();
        else
            EXPECT_TRUE(log.isEmpty()) << c.what << ": " << log.toStdString();
    }
}

TEST_F(EditModeTest, SwapABLogBlockAndFileNames)
{
    // Single-digit parts show the two formats apart: month 3 and day 5 become 05.03 in the log
    // block but _3_5 in the file name.
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 7));
    // The block is framed by two lines of 67 dashes, and its lines end in "\n\r", line feed first.
    // The record of deleted corrections uses "\r\n" instead, so the two files cannot be split the
    // same way.
    const QString rule(67, QLatin1Char('-'));
    EXPECT_EQ(SwapABLogBlock(QStringLiteral("П1-1-1"), at),
              rule + QStringLiteral("\n\r#editrasc=П1-1-1\n\r#datetime=05.03.26 - 09:07\n\r") + rule + QStringLiteral("\n\r"));
    EXPECT_TRUE(PoprDeletionFileName(QDate(2026, 3, 5)).endsWith(QStringLiteral("/Удаление поправок_ua_2026_3_5.txt")));
    // Both files must lie under the root of the test databases, where the tests can read and
    // delete them.
    EXPECT_TRUE(EditorLogFileName().startsWith(Dbs.Root()));
    EXPECT_TRUE(PoprDeletionFileName(QDate(2026, 3, 5)).startsWith(Dbs.Root()));
}

// Through the window: F4 edits the focused rate and the row keeps the new
// record; swapping A and B; deleting a rate.
TEST_F(EditModeTest, WindowEditsSwapsAndDeletesRates)
{
    ModeOn(false, true, true);
    // Takes the place of the editor dialog: it changes the record it is given and returns how the
    // dialog was closed. The code stays П1-1-1, so the write is a plain update without a question.
    RunRascEditor = [](QWidget *, TIBRascenkaParent &record, TRascKind kind) {
        EXPECT_EQ(kind, rkOrdinary);
        record.SetName(0, QStringLiteral("Исправлено"));
        return ecEdit;
    };
    auto w = Open();
    EXPECT_TRUE(w->findChild<QAction *>(QStringLiteral("actEditRasc"))->isVisible());
    EXPECT_FALSE(w->findChild<QAction *>(QStringLiteral("actDeleteRasc"))->isVisible()); // developer mode only
    KeyOnRate(*w, 0, Qt::Key_F4);
    EXPECT_EQ(Read(R1)->GetName(0), QStringLiteral("Исправлено"));
    // The database and the row in the tree are checked separately, since a stored edit does not by
    // itself prove that the model took the new record.
    EXPECT_EQ(w->RascModel()->Rate(0, 0)->GetName(0), QStringLiteral("Исправлено"));
    EXPECT_TRUE(FileText(EditorLogFileName()).contains(QStringLiteral("#editrasc=П1-1-1")));

    // A and B swapped in the row and logged; the table read again.
    w->findChild<QAction *>(QStringLiteral("actSwapAB"))->trigger();
    // The swap acts on the rate KeyOnRate focused before, П1-1-1: A 100 and B 2 must come back as
    // A 2 and B 100. The cast is needed because Read returns the parent type, and its result is
    // asserted before use.
    auto back = Read(R1);
    auto *r = dynamic_cast<TIBRascenka *>(back.get());
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->A, 2);
    EXPECT_DOUBLE_EQ(r->B, 100);
    EXPECT_DOUBLE_EQ(dynamic_cast<TIBRascenka *>(w->RascModel()->Rate(0, 0))->A, 2);
    EXPECT_TRUE(FileText(EditorLogFileName()).contains(QStringLiteral("#editrasc=П1-1-1\n\r#datetime=")));

    // Deleting: developer mode, a question, then the message.
    w.reset();
    // The old window is gone before the flags change, so the next one is opened wholly in
    // developer mode, where the delete command is available.
    ModeOn(true, false, true);
    w = Open();
    w->FindRasc(QStringLiteral("П1-1-2"), false);
    TBoxWatcher boxes(IDYES);
    w->findChild<QAction *>(QStringLiteral("actDeleteRasc"))->trigger();
    // Both boxes are answered by the same watcher and kept in order: the question first, then the
    // report, which gives the code in its short form.
    EXPECT_EQ(boxes.Texts, (QStringList{QStringLiteral("Вы действительно хотите удалить расценку из базы?"),
                                        QStringLiteral("Расценка с обоснованием П1-1-2 была удалена из нормативной базы")}));
    // The surviving rate carries the name given with F4 above, so this also checks that swapping A
    // and B left the name alone.
    EXPECT_EQ(Rasc(), (QStringList{Row(R1, QStringLiteral("Исправлено"))}));
    EXPECT_EQ(w->RascModel()->RateCount(0), 1);
}

// A rate written as new under a code of its table is read back into the
// table and focused. A write the database refuses (a trigger) shows the
// database's reason and brings the editor back with the edit, until it is
// stored or the editor is cancelled; the table shows the stored rate.
TEST_F(EditModeTest, WindowAddsRateAndShowsWriteFailure)
{
    ModeOn(true, false, true);
    // Gives the record a code the table lacks and closes as new: the focused П1-1-1 stays and the
    // count goes from 2 to 3.
    RunRascEditor = [](QWidget *, TIBRascenkaParent &record, TRascKind) {
        record.setObosnov(QStringLiteral("П1-1-5"));
        return ecNew;
    };
    auto w = Open();
    KeyOnRate(*w, 0, Qt::Key_F4);
    EXPECT_EQ(w->RascModel()->RateCount(0), 3);
    ASSERT_NE(w->FocusedRate(), nullptr);
    EXPECT_EQ(w->FocusedRate()->getObosnov(), QStringLiteral("П1-1-5"));
    EXPECT_NE(Read(QStringLiteral("П1-1-5")), nullptr);

    // Editing П1-1-1 onto П1-1-2, which is there: refused, as it would leave
    // two rows of one code.
    RunRascEditor = [](QWidget *, TIBRascenkaParent &record, TRascKind) {
        // This hook would close with ecEdit every time it is called. The single box expected below
        // therefore also shows that the editor is not opened again after this refusal, unlike
        // after a failure of the database.
        record.setObosnov(QStringLiteral("П1-1-2"));
        record.SetName(0, QStringLiteral("Дубликат"));
        return ecEdit;
    };
    {
        TBoxWatcher boxes(IDOK);
        KeyOnRate(*w, 0, Qt::Key_F4);
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Расценка с обоснованием П1-1-2 уже есть в базе.")});
    }
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from RASC where OBOSNOV = '%1'").arg(ModeFull(QStringLiteral("П1-1-2")))),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(Read(R1)->GetName(0), QStringLiteral("Расценка П1-1-1"));

    // A statement the database refuses: the reason shown, the editor back
    // with the edit; cancelled, the row as it was.
    ExecCommit(dm.DB, QStringLiteral("CREATE EXCEPTION E_NO_EDIT 'no edits'"));
    ExecCommit(dm.DB, QStringLiteral("CREATE TRIGGER RASC_NO_EDIT FOR RASC BEFORE UPDATE AS BEGIN EXCEPTION E_NO_EDIT; END"));
    // Holds the name the editor was opened with at each call, so its length tells the first
    // opening from the second.
    QStringList opened;
    const auto editor = [&](bool cancelSecond) {
        // The flag is copied into the returned lambda because the parameter of the outer one ends
        // when it returns. The list is captured by reference and must outlive the hook's use.
        return [&, cancelSecond](QWidget *, TIBRascenkaParent &record, TRascKind) {
            opened << record.GetName(0);
            // The first opening changes the name and applies it. The second leaves the record as
            // it came, so the name it sees is the edit that was carried over, and then cancels or
            // applies it again.
            if (opened.size() == 1) {
                record.SetName(0, QStringLiteral("Не записано"));
                return ecEdit;
            }
            return cancelSecond ? ecNone : ecEdit;
        };
    };
    RunRascEditor = editor(true);
    {
        TBoxWatcher boxes(IDOK);
        KeyOnRate(*w, 0, Qt::Key_F4);
        // One box for two openings: the first write fails and shows the reason, and the cancelled
        // second opening writes nothing. The trigger refuses updates only, which is what an edit
        // under the same code needs.
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Ошибка при сохранении расценки в базу\n")))
            << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("no edits"))) << "the database's reason";
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Расценка П1-1-1"), QStringLiteral("Не записано")}))
        << "the editor came back with the edit";
    EXPECT_EQ(Read(R1)->GetName(0), QStringLiteral("Расценка П1-1-1"));
    // The failed edit must not stay in the tree: the row shows what the database holds, not the
    // name typed in the editor.
    EXPECT_EQ(w->RascModel()->Rate(0, 0)->GetName(0), QStringLiteral("Расценка П1-1-1"));

    // Once the database takes it, the edit brought back is stored.
    opened.clear();
    // Wraps the same script and drops the trigger during the second opening, before its result is
    // written. The first write then fails, with one box, and the second succeeds.
    RunRascEditor = [&](QWidget *p, TIBRascenkaParent &record, TRascKind kind) {
        const TEditClose close = editor(false)(p, record, kind);
        if (opened.size() == 2)
            ExecCommit(dm.DB, QStringLiteral("DROP TRIGGER RASC_NO_EDIT"));
        return close;
    };
    {
        TBoxWatcher boxes(IDOK);
        KeyOnRate(*w, 0, Qt::Key_F4);
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Расценка П1-1-1"), QStringLiteral("Не записано")}));
    EXPECT_EQ(Read(R1)->GetName(0), QStringLiteral("Не записано"));
    EXPECT_EQ(w->RascModel()->Rate(0, 0)->GetName(0), QStringLiteral("Не записано"));
}

// Corrections: a new one with its ranges (ends filled with code-255
// characters), a duplicate and a missing code refused, an edit, a deletion
// with its two record lines.
TEST_F(EditModeTest, CorrectionsWrittenRefusedAndDeleted)
{
    ModeOn(true, false, true);
    TIBSQL q(dm.DB);
    QStringList refused;
    // Collects the refusals in the order they come, in place of a message box.
    const auto refuse = [&](const QString &text) { refused << text; };
    TPopravka p;
    p.Code = QStringLiteral("П1-99-2");
    p.Name[0] = QStringLiteral("Новая");
    p.FValue = p.FDefVal = 1.5;
    // The two lists are parallel: one range is П1-1 to П1-1, the other П1-2-3 to П1-2-7.
    const QStringList firsts{QStringLiteral("П1-1"), QStringLiteral("П1-2-3")};
    const QStringList lasts{QStringLiteral("П1-1"), QStringLiteral("П1-2-7")};
    EXPECT_TRUE(WritePopr(q, p, firsts, lasts, ecNew, refuse));
    // A lower end is stored as the plain full code. An upper end keeps its given parts and has the
    // rest, in fours, filled with this letter: П1-1 keeps 8 characters and gets three fills,
    // П1-2-7 keeps 12 and gets two. Both come to 20 characters, and П1-1 as an upper end so takes
    // in the rates below it, such as П1-1-1.
    const QString ya(4, QChar(0x044F));
    const QString t1 = ModeFull(QStringLiteral("П1-1"));
    EXPECT_EQ(Rows(QStringLiteral("select OBOSNOV1, OBOSNOV2 from POPRLINK where CODEPOPR = '%1' order by OBOSNOV1")
                       .arg(ModeFull(QStringLiteral("П1-99-2")))),
              (QStringList{t1 + QLatin1Char('|') + t1.left(8) + ya + ya + ya,
                           ModeFull(QStringLiteral("П1-2-3")) + QLatin1Char('|') + ModeFull(QStringLiteral("П1-2-7")).left(12) + ya + ya}));
    TPopravka back;
    back.LoadFromStreamBase(q, ModeFull(QStringLiteral("П1-99-2")));
    EXPECT_EQ(back.Name[0], QStringLiteral("Новая"));

    // A duplicate new code and an edit of a missing code write nothing.
    p.Name[0] = QStringLiteral("Другая");
    EXPECT_FALSE(WritePopr(q, p, {QStringLiteral("П1")}, {QStringLiteral("П1")}, ecNew, refuse));
    TPopravka missing;
    missing.Code = QStringLiteral("П1-99-9");
    EXPECT_FALSE(WritePopr(q, missing, {QStringLiteral("П1")}, {QStringLiteral("П1")}, ecEdit, refuse));
    // One text for each refused call, in call order; the accepted write before them added none.
    EXPECT_EQ(refused, (QStringList{QStringLiteral("Поправка с таким кодом уже существует в базе"),
                                    QStringLiteral("Вы выбрали команду \"Редактировать\", но в базе нет поправки с "
                                                   "введенным кодом. Редактирование не будет выполнено.")}));
    // The two are П1-99-1 from SmallBase and П1-99-2 written above; neither refused call added a
    // row.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from POPR")), QStringList{QStringLiteral("2")});

    // An edit replaces the links and the record.
    EXPECT_TRUE(WritePopr(q, p, {QStringLiteral("П1")}, {QStringLiteral("П1")}, ecEdit, refuse));
    back.LoadFromStreamBase(q, ModeFull(QStringLiteral("П1-99-2")));
    EXPECT_EQ(back.Name[0], QStringLiteral("Другая"));
    // The correction had two ranges and is edited with one. A count of 3 would mean that the old
    // links were kept beside the new one.
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from POPRLINK where CODEPOPR = '%1'").arg(ModeFull(QStringLiteral("П1-99-2")))),
              QStringList{QStringLiteral("1")});

    // Deleting through the window: the focused correction of the rate.
    auto w = Open();
    // The window was opened after the writes, and the correction's range is now the whole book, so
    // it is listed for this rate.
    w->FindRasc(R1, false);
    auto *grid = FindByName<QTreeView>(w.get(), QStringLiteral("dxPopr"));
    ASSERT_NE(grid, nullptr);
    auto *frame = w->findChild<TfrPopravki *>(QStringLiteral("frPopravki"));
    int at = -1;
    // The frame gives a correction only for the current row, so the search moves through the grid
    // row by row. It ends on the last row, which is why the found row is made current again before
    // the deletion.
    for (int i = 0; i < grid->model()->rowCount(); ++i) {
        grid->setCurrentIndex(grid->model()->index(i, 0));
        if (frame->GetCurPopravka_ptr()->Code == ModeFull(QStringLiteral("П1-99-2")))
            at = i;
    }
    ASSERT_GE(at, 0);
    grid->setCurrentIndex(grid->model()->index(at, 0));
    const QString record = PoprDeletionFileName(QDate::currentDate());
    TBoxWatcher boxes(IDYES);
    w->findChild<QAction *>(QStringLiteral("actDeletePopr"))->trigger();
    const QString code = ModeFull(QStringLiteral("П1-99-2"));
    // The question shows the code in its full form, unlike the message about a deleted rate.
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Удалить поправку ") + code + QLatin1Char('?')});
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from POPR where CODE = '%1'").arg(code)), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from POPRLINK where CODEPOPR = '%1'").arg(code)),
              QStringList{QStringLiteral("0")});
    // The record repeats the deletion as two statements, links before the correction they belong
    // to. The last line end would leave an empty piece in the split, so empty parts are skipped.
    EXPECT_EQ(FileText(record).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("delete from POPRLINK where CODEPOPR = '%1';").arg(code),
                           QStringLiteral("delete from POPR where CODE = '%1';").arg(code)}));
    // П1-99-1 of the whole book remains for this rate.
    EXPECT_EQ(frame->RowCount(), 1);
}

// The correction editor through the window: F4 in the corrections grid on
// no focused correction offers a new one numbered from the rate's code.
TEST_F(EditModeTest, WindowAddsCorrectionThroughTheEditor)
{
    ModeOn(true, false, true);
    QString offered;
    // Stands for the correction editor. The offered code is saved before it is overwritten, and
    // the range П1-1 is chosen so that the new correction applies to the focused rate and can
    // appear in its grid.
    RunPoprEditor = [&](QWidget *, TPopravka &popr, QStringList &firsts, QStringList &lasts) {
        offered = popr.Code;
        popr.Code = QStringLiteral("П1-99-5");
        firsts = {QStringLiteral("П1-1")};
        lasts = {QStringLiteral("П1-1")};
        return ecNew;
    };
    auto w = Open();
    w->FindRasc(R1, false);
    auto *frame = w->findChild<TfrPopravki *>(QStringLiteral("frPopravki"));
    // Without this a correction would be focused, and the command would edit it instead of
    // offering a new one.
    frame->ClearGrid();
    w->findChild<QAction *>(QStringLiteral("actEditPopr"))->trigger();
    EXPECT_EQ(offered, ModeFull(QStringLiteral("П1-11")));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from POPR where CODE = '%1'").arg(ModeFull(QStringLiteral("П1-99-5")))),
              QStringList{QStringLiteral("1")});
    // The grid was emptied above, so a current correction shows that it was filled again after the
    // write, with the new one focused.
    ASSERT_NE(frame->GetCurPopravka_ptr(), nullptr);
    EXPECT_EQ(frame->GetCurPopravka_ptr()->Code, ModeFull(QStringLiteral("П1-99-5")));
}

} // namespace

namespace {

// A new section is numbered past the written families, listed and selected.
TEST_F(EditModeTest, NewSectionIsListedAndSelected)
{
    ModeOn(false, true, true);
    auto w = Open();
    // The trigger does not return while the dialog is open, so the dialog is worked by the second
    // function.
    WithModal([&] { w->findChild<QAction *>(QStringLiteral("actNewSection"))->trigger(); },
              [&](QWidget *dialog) {
                  FindByName<QLineEdit>(dialog, QStringLiteral("edName"))->setText(QStringLiteral("Новый раздел"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnOk"))->click();
              });
    auto *families = FindByName<QComboBox>(w.get(), QStringLiteral("cbox_books"));
    EXPECT_EQ(families->count(), 2);
    EXPECT_EQ(families->currentText(), QStringLiteral("Новый раздел"));
    // SmallBase has family 1, so the new section gets 2 and becomes the current one.
    EXPECT_EQ(w->tpBookCur, 2);
}

// The correction editor on the stored correction: F3 after the book's last
// code, the range pairs deleted together, empty or unequal ranges refused,
// the result handed back to the caller.
TEST_F(EditModeTest, CorrectionEditorNextCodeRangesAndSave)
{
    ModeOn(true, false, true);
    TIBSQL q(dm.DB);
    TPopravka stored;
    stored.Code = QStringLiteral("П1-99-9");
    stored.Name[0] = QStringLiteral("Девятая");
    stored.TypeCalc = 4;
    ASSERT_TRUE(WritePopr(q, stored, {QStringLiteral("П1-2")}, {QStringLiteral("П1-3")}, ecNew, [](const QString &) {}));

    TfmPopravkiEdit form(nullptr, q);
    TPopravka given;
    // Only the code is given. The name, the type 4 and the ranges checked below must therefore
    // come from the stored correction, which SetPopr looks up by its full code.
    given.Code = ModeFull(QStringLiteral("П1-99-9"));
    form.SetPopr(given);
    form.show();
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("e_newcode"))->text(), QStringLiteral("П1-99-9"));
    EXPECT_EQ(FindByName<QPlainTextEdit>(&form, QStringLiteral("mNameRu"))->toPlainText(), QStringLiteral("Девятая"));
    EXPECT_EQ(FindByName<QComboBox>(&form, QStringLiteral("cbox_type"))->currentData().toInt(), 4);
    // The ends are shown short again, without the filling characters added to the upper end when
    // it was stored.
    EXPECT_EQ(form.Diap1(), QStringList{QStringLiteral("П1-2")});
    EXPECT_EQ(form.Diap2(), QStringList{QStringLiteral("П1-3")});
    // The last number is counted as a number, so 9 is followed by 10. The result goes to e_code,
    // while e_newcode above holds the code of the opened correction.
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("e_code"))->text(), QStringLiteral("П1-99-10"));

    // Deleting with the focus in the second list removes the pair.
    auto *second = FindByName<QListWidget>(&form, QStringLiteral("lstDiap2"));
    second->setCurrentRow(0);
    second->setFocus();
    // The button works on the list that has the focus, so the focus change is processed first;
    // click() does not take the focus away.
    QApplication::processEvents();
    FindByName<QPushButton>(&form, QStringLiteral("btDiapDel"))->click();
    EXPECT_TRUE(form.Diap1().isEmpty());
    EXPECT_TRUE(form.Diap2().isEmpty());
    {
        TBoxWatcher boxes(IDOK);
        FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0], Tr(QStringLiteral("Диапазоны обоснований пусты или их количество не совпадает! Ошибка")));
        // A refused save leaves no result, so a caller that looks at Apply would write nothing.
        EXPECT_EQ(form.Apply(), TfmPopravkiEdit::apNone);
        // Unequal lists are refused the same way.
        FindByName<QListWidget>(&form, QStringLiteral("lstDiap1"))->addItem(QStringLiteral("П1"));
        FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
        // The same watcher is still counting: one box for the empty lists and one for 1 range
        // against 0.
        EXPECT_EQ(boxes.Texts.size(), 2);
        // takeItem hands the item over to the caller, so it is deleted here. Both lists are empty
        // again for the next step.
        delete FindByName<QListWidget>(&form, QStringLiteral("lstDiap1"))->takeItem(0);
    }
    FindByName<QPushButton>(&form, QStringLiteral("btDiapAdd"))->click();
    EXPECT_EQ(form.Diap1(), QStringList{QStringLiteral("П1")});
    EXPECT_EQ(form.Diap2(), QStringList{QStringLiteral("П1")});
    // The value is typed with a decimal comma and must come back as 1.25, a number binary floating
    // point holds exactly, so the plain comparison below is sound.
    FindByName<QLineEdit>(&form, QStringLiteral("e_Value"))->setText(QStringLiteral("1,25"));
    FindByName<QPushButton>(&form, QStringLiteral("btAdd"))->click();
    EXPECT_EQ(form.Apply(), TfmPopravkiEdit::apAdd);
    // The add button takes the code F3 put into e_code, not the П1-99-9 the form was opened with.
    EXPECT_EQ(form.Popr().Code, ModeFull(QStringLiteral("П1-99-10")));
    EXPECT_EQ(form.Popr().FValue, 1.25);
    EXPECT_TRUE(form.Popr().ProcArr.isEmpty());
}

// The correction's kinds of works are listed by name and enabled with the
// check box; "Восстановить" reads the stored correction again after the
// question; the formula dialog's result reaches "Значение" and "Формула".
TEST_F(EditModeTest, CorrectionEditorKindsOfWorksRestoreAndFormula)
{
    ModeOn(true, false, true);
    // The names live in a context shared beyond this test, which is why it is reset at the end. Id
    // 2 is added first and id 5 second; the positions 0 and 1 matter below.
    for (const auto &[id, name] : {std::pair{2, QStringLiteral("Генплан")}, std::pair{5, QStringLiteral("Сметы")}}) {
        auto n = std::make_unique<TProcentName>();
        n->NameRU = name;
        RatesContext().VidRabName.Add(QString::number(id), std::move(n));
    }
    TIBSQL q(dm.DB);
    TPopravka stored;
    stored.Code = QStringLiteral("П1-99-7");
    stored.Name[0] = QStringLiteral("Седьмая");
    stored.PoprToProc = true;
    // Deliberately not in the order in which the names were added, so that the list must follow
    // the correction's own order.
    stored.ProcArr = {QStringLiteral("5"), QStringLiteral("2")};
    ASSERT_TRUE(WritePopr(q, stored, {QStringLiteral("П1-2")}, {QStringLiteral("П1-3")}, ecNew, [](const QString &) {}));

    TfmPopravkiEdit form(nullptr, q);
    TPopravka given;
    given.Code = ModeFull(QStringLiteral("П1-99-7"));
    form.SetPopr(given);
    form.show();
    auto *kinds = FindByName<QListWidget>(&form, QStringLiteral("lboxProc"));
    auto *check = FindByName<QCheckBox>(&form, QStringLiteral("chboxPoprProc"));
    ASSERT_EQ(kinds->count(), 2);
    EXPECT_EQ(kinds->item(0)->text(), QStringLiteral("Сметы"));
    // The item keeps the position of its name in the context and not the id: id 5 was added
    // second, so the value is 1.
    EXPECT_EQ(kinds->item(0)->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(kinds->item(1)->text(), QStringLiteral("Генплан"));
    EXPECT_TRUE(kinds->isEnabled());
    check->click();
    EXPECT_FALSE(kinds->isEnabled());
    EXPECT_FALSE(FindByName<QPushButton>(&form, QStringLiteral("btSostav"))->isEnabled());

    auto *name = FindByName<QPlainTextEdit>(&form, QStringLiteral("mNameRu"));
    name->setPlainText(QStringLiteral("Изменённая"));
    {
        // Answering No must leave the typed name as it is; the next block answers Yes and gets the
        // stored one back.
        TBoxWatcher boxes(IDOK, IDNO);
        FindByName<QPushButton>(&form, QStringLiteral("btRestore"))->click();
        EXPECT_EQ(boxes.Texts, QStringList{Tr(QStringLiteral("Вы действительно хотите восстановить исходную поправку?"))});
        EXPECT_EQ(name->toPlainText(), QStringLiteral("Изменённая"));
    }
    {
        TBoxWatcher boxes(IDOK, IDYES);
        FindByName<QPushButton>(&form, QStringLiteral("btRestore"))->click();
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    EXPECT_EQ(name->toPlainText(), QStringLiteral("Седьмая"));
    // Restoring brings back more than the name: the check box cleared above is set again, and the
    // list still has two items because it is refilled, not added to.
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(kinds->count(), 2);

    // Replaces the formula dialog: it sets a formula and a value on the item and returns true as
    // if accepted.
    TfmPopravkiEdit::FormulaDialog = [](QWidget *, IKoefPopr &item) {
        item.set_FormulaI(QStringLiteral("=К*2"));
        item.set_FaktI(2.5);
        return true;
    };
    FindByName<QPushButton>(&form, QStringLiteral("btFormula"))->click();
    // The hook is static and the fixture does not clear it, so it would otherwise stay set for
    // later tests.
    TfmPopravkiEdit::FormulaDialog = nullptr;
    // The expected text is made with the same format, at least two decimals and at most five, so
    // the check does not depend on the decimal separator in use.
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("e_Value"))->text(), FormatFloat(QStringLiteral("#0.00###"), 2.5));
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("eFormula"))->text(), QStringLiteral("=К*2"));
    FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form.Apply(), TfmPopravkiEdit::apEdit);
    EXPECT_EQ(form.Popr().Formula, QStringLiteral("=К*2"));
    EXPECT_EQ(form.Popr().FValue, 2.5);
    // The listed positions 1 and 0 are turned back into the ids 5 and 2, in the same order as
    // stored.
    EXPECT_EQ(form.Popr().ProcArr, (QStringList{QStringLiteral("5"), QStringLiteral("2")}));

    // A number without a name cannot be listed: the error is shown, the list stays empty.
    TPopravka unknown;
    // This code is not in the base, so the form has to work from the fields given here, among them
    // the id 77, which has no name in the context.
    unknown.Code = ModeFull(QStringLiteral("П1-99-8"));
    unknown.PoprToProc = true;
    unknown.ProcArr = {QStringLiteral("77")};
    TfmPopravkiEdit other(nullptr, q);
    // The error is shown while SetPopr runs, so the watcher must be in place before that call.
    TBoxWatcher boxes(IDOK);
    other.SetPopr(unknown);
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("77")));
    EXPECT_EQ(FindByName<QListWidget>(&other, QStringLiteral("lboxProc"))->count(), 0);
    ResetRatesContext();
}

} // namespace
