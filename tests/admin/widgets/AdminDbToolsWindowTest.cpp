// The progress window of the database tools and the SQL monitor, on the
// offscreen platform.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "IBServices.h"
#include "IniFile.h"
#include "NetTestSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UFProgressForm.h"
#include "UfmMain.h"
#include "UfmSqlMonitor.h"
#include "USqlMonitor.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Runs three window tests on real databases: a backup through the progress window, a restore in a
// helper process that is ended by a signal, and a series of SQL monitor sessions. The progress and
// monitor tests record message boxes through TRecordedBoxes, so that their texts can be read once
// the windows have acted. Both start from MakeMonitorDatabase, which makes a one-row table and
// closes its connection. The monitor sessions build on each other: they share one database file
// and the statement history from SqlHistory, so what one session leaves behind is what the next
// one checks.
void MakeMonitorDatabase(const QString &file)
{
    TIBDatabase db;
    db.SetDatabaseName(file);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(30))"));
    // The name is deliberately markup: the SQL monitor test looks for these exact characters in
    // the viewer, where a cell inserted as HTML would not show them.
    db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (1, '<script>alert(1)</script>')"));
    // Closed before returning, since the callers reach the file through connections of their own.
    db.Close();
}

} // namespace

// Runs one real backup from showing the form to its closing message, then shows the form again to
// see that the job is not repeated.
TEST(AdminDbToolsWindow, TheReportStreamsAndExitWaitsForTheEnd)
{
    // The caption and message compared below are Russian, so the language is fixed for the length
    // of the test.
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.fdb"));
    MakeMonitorDatabase(source);
    TDbToolJob job;
    job.Operation = TDbToolOperation::Backup;
    job.DatabaseFile = source;
    job.ArchiveFile = dir.filePath(QStringLiteral("src.fbk"));
    job.ServerAddress = AdminGlobals().ServiceHost;
    job.Account = DefaultIBAccount();
    job.Caption = QStringLiteral("Архивирование");

    TFProgressForm form(job);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Архивирование"));
    auto *exit = FindByName<QPushButton>(&form, QStringLiteral("btnExit"));
    form.show();
    QElapsedTimer clock;
    clock.start();
    // The job's progress arrives while events are processed, so the loop keeps them running until
    // the first box is recorded or 30 seconds pass. A timeout is not reported here but by the
    // assertion on the box count.
    while (boxes.Boxes.isEmpty() && clock.elapsed() < 30000)
        ProcessEvents();
    // Must stop the test when it fails: the next line indexes the first box.
    ASSERT_EQ(boxes.Boxes.size(), 1);
    EXPECT_TRUE(boxes.Boxes[0].Text.endsWith(QStringLiteral("успешно создан.")));
    EXPECT_TRUE(exit->isEnabled());
    const QString report = FindByName<QPlainTextEdit>(&form, QStringLiteral("mmReport"))->toPlainText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("ServiceStart\n"))) << report.toStdString();
    // More than three line breaks means at least four: the ServiceStart line and three or more
    // after it, so the engine's own output reached the report.
    EXPECT_GT(report.count(QLatin1Char('\n')), 3);
    // A picture is saved if the variable names a folder; the outcome of the test does not depend
    // on it.
    if (!qgetenv("BORVINA_SHOT_DIR").isEmpty()) {
        form.grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("progress.png")));
    }
    exit->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The operation ran once.
    form.show();
    // Lets whatever the second showing queued take its turn before the count is read; the one box
    // still there is from the first run.
    ProcessEvents();
    EXPECT_EQ(boxes.Boxes.size(), 1);
}

// The fault this guards against: a restore under way when the program was
// asked to end went on, its progress window refusing to close, until the
// program's deadline ended the process: the database was left moved aside
// (".bak"), no file under its name, and the half-restored file beside it.
// The signal comes while the engine reports the rows it restores (of a
// database whose restore takes the engine far longer than the program's
// deadline); the restore stops at its next line as after an error of the
// engine: the file restored so far removed, the database back under its
// name as it was, and the program ends with exit code 0.
TEST(AdminDbToolsWindow, ASignalWhileADatabaseIsRestoredGivesTheDatabaseBack)
{
    TTestDatabases dbs;
    const QDir root(dbs.Root());
    const QString file = root.filePath(QStringLiteral("big.fdb"));
    const QString archive = root.filePath(QStringLiteral("big.fbk"));
    // Used twice: as the loop bound that fills the table and as the count expected after the
    // interrupted restore.
    const int rows = 2000000;
    {
        TIBDatabase db;
        db.SetDatabaseName(file);
        db.SetAccount(DefaultIBAccount());
        db.SetForcedWrites(false);
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(100), NOTE VARCHAR(200))"));
        // One block fills the table inside the engine instead of sending two million statements.
        // The values fit their columns: for I = 1999999 the name is 5 + 7 + 1 + 36 = 49 characters
        // of 100, and the note is 150 + 7 = 157 of 200.
        db.ExecuteImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO T VALUES (:I, 'name ' || :I || ' ' || UUID_TO_CHAR(GEN_UUID()), LPAD('', 150, 'x') || :I); "
            "I = I + 1; END END")
                                .arg(rows));
        // A restore builds indices again from the restored rows, so these two add to its work.
        db.ExecuteImmediate(QStringLiteral("CREATE INDEX T_ID ON T (ID)"));
        db.ExecuteImmediate(QStringLiteral("CREATE INDEX T_NAME ON T (NAME)"));
        // The connection is finished with before the service reads the same file for the backup.
        db.Close();
        TIBServices svc(QString(), DefaultIBAccount());
        svc.Backup(file, archive, false);
    }
    {
        TIniFile ini(root.filePath(QStringLiteral("paramVEZ.ini")));
        // No service answers there; the program does not need one for this.
        ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), FreePort());
        // The settings have to be on disk before the helper process starts in this root.
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The database files of the data root (the program adds its log).
    const auto databaseFiles = [&] {
        // QDir lists by name by default, so two calls over the same files give equal lists and can
        // be compared directly.
        return root.entryList({QStringLiteral("*.fdb"), QStringLiteral("*.bak"), QStringLiteral("*.fbk")}, QDir::Files);
    };
    // Taken once the archive exists and before the helper starts, so it holds both big.fdb and
    // big.fbk.
    const QStringList filesBefore = databaseFiles();
    TAdminHelperProcess helper(dbs.Root(), QStringLiteral(RESTORE_SIGNAL_HELPER), {file, archive});
    QProcess &admin = helper.Process;
    ASSERT_TRUE(admin.waitForStarted(30000));
    QStringList said;
    // Collects the helper's output into said until the wanted line appears, the process ends or
    // two minutes pass. The lines stay in said, so the later checks can look through everything
    // read so far.
    const auto waitFor = [&](const QString &line) {
        QElapsedTimer clock;
        clock.start();
        while (!said.contains(line) && clock.elapsed() < 120000) {
            // Buffered lines are taken before the process state is looked at; otherwise the last
            // words of a helper that has already ended would be lost.
            if (admin.canReadLine()) {
                said << QString::fromUtf8(admin.readLine()).trimmed();
                continue;
            }
            if (admin.state() == QProcess::NotRunning)
                break;
            // Waits in steps of at most 100 ms, so that the time limit and the process state are
            // looked at again even when the helper is silent.
            admin.waitForReadyRead(100);
        }
        return said.contains(line);
    };
    // A helper that did not get as far as "running" is killed first, because the assertion below
    // leaves the test.
    if (!waitFor(QStringLiteral("running")))
        admin.kill();
    ASSERT_TRUE(said.contains(QStringLiteral("running"))) << said.join(u'|').toStdString() << "\n"
                                                         << admin.readAllStandardError().toStdString();
    ASSERT_TRUE(EndsOnSignal(admin, SIGTERM)) << "the program did not end on SIGTERM";
    // waitFor stopped reading at "running"; what the helper wrote after that, including its
    // verdict on the restore, is fetched here.
    said << QString::fromUtf8(admin.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Checked apart from the exit code, which means something only when the process ended by
    // itself and was not struck down by the signal.
    EXPECT_EQ(admin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("not restored"))) << said.join(u'|').toStdString();
    // Equality works in both directions: a missing big.fdb fails, and so does a leftover .bak
    // file.
    EXPECT_EQ(databaseFiles(), filesBefore) << "the database under its name, nothing left beside it";
    TIBDatabase db;
    db.SetDatabaseName(file);
    db.SetAccount(DefaultIBAccount());
    db.Open();
    // The file list proves names only. A half-restored file under the right name would pass that
    // check, but not a count of 2000000 rows.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM T")), QStringList{QString::number(rows)});
    db.Close();
}

// Four sessions in a fixed order: the first changes the row and closes, the second finds the
// change gone and makes one that is kept by reconnecting, the third fails to connect, and the
// fourth reads the kept value.
TEST(AdminDbToolsWindow, SqlMonitorFromItsAction)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    const QString file = QDir(dbs.Root()).filePath(QStringLiteral("monitor.fdb"));
    MakeMonitorDatabase(file);
    // The history outlives the windows, and the sizes checked below count from zero.
    SqlHistory().clear();

    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    QAction *action = window.Action(QStringLiteral("actSqlMonitor"));
    ASSERT_TRUE(action->isEnabled());

    const QString select = QStringLiteral("select id, name from t order by id");
    // Opens the monitor by its action, hands its memo and viewer to the work, then closes it with
    // ToolButton8. Replacing AskDatabaseFile answers the request for a file without a file dialog;
    // it belongs to the one window, so it is set in each session.
    auto session = [&](const std::function<void(TfmSqlMonitor *, QPlainTextEdit *, QTextBrowser *)> &work) {
        WithModal([&] { action->trigger(); },
                  [&](QWidget *dialog) {
                      auto *monitor = dynamic_cast<TfmSqlMonitor *>(dialog);
                      ASSERT_NE(monitor, nullptr);
                      monitor->AskDatabaseFile = [&] { return file; };
                      work(monitor, FindByName<QPlainTextEdit>(dialog, QStringLiteral("sMemo")),
                           FindByName<QTextBrowser>(dialog, QStringLiteral("viewer")));
                      monitor->Action(QStringLiteral("ToolButton8"))->trigger();
                  });
    };
    auto enabled = [](TfmSqlMonitor *m, const char *name) { return m->Action(QString::fromLatin1(name))->isEnabled(); };

    session([&](TfmSqlMonitor *m, QPlainTextEdit *memo, QTextBrowser *viewer) {
        EXPECT_FALSE(enabled(m, "cmExecute")) << "not connected";
        EXPECT_FALSE(enabled(m, "cmPrev"));
        EXPECT_FALSE(enabled(m, "cmNext"));
        m->Action(QStringLiteral("ToolButton1"))->trigger();
        EXPECT_EQ(FindByName<QLineEdit>(m, QStringLiteral("Edit1"))->text(), file);
        ASSERT_TRUE(enabled(m, "cmExecute"));
        memo->setPlainText(select);
        m->Action(QStringLiteral("cmExecute"))->trigger();
        EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("<script>alert(1)</script>")))
            << "a cell shown as text: " << viewer->toPlainText().toStdString();
        // The update and the select after it run in the same window, which therefore sees its own
        // change before anything is kept.
        memo->setPlainText(QStringLiteral("update t set name = 'changed' where id = 1"));
        m->Action(QStringLiteral("cmExecute"))->trigger();
        memo->setPlainText(select);
        m->Action(QStringLiteral("cmExecute"))->trigger();
        EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("changed"))) << "seen in the window";
        // Three statements ran, but the repeated select adds no entry and does not move: entry 0
        // is the select and entry 1 the update. The index stays at 1 although the memo holds the
        // select.
        EXPECT_EQ(SqlHistory().size(), 2) << "the select once";
        EXPECT_EQ(m->HistoryIndex, 1);
        EXPECT_TRUE(enabled(m, "cmPrev"));
        EXPECT_FALSE(enabled(m, "cmNext")) << "on the last entry";
        // Goes from entry 1 to entry 0, so the memo receives the select and the two buttons swap
        // their states.
        m->Action(QStringLiteral("cmPrev"))->trigger();
        EXPECT_EQ(memo->toPlainText(), select);
        EXPECT_FALSE(enabled(m, "cmPrev")) << "on the first entry";
        EXPECT_TRUE(enabled(m, "cmNext"));
        // A failing statement: its error, the history as it was.
        memo->setPlainText(QStringLiteral("select nothing from t"));
        m->Action(QStringLiteral("cmExecute"))->trigger();
        // The boxes have not been cleared since the test began, so a count of one also shows that
        // the earlier statements raised none.
        EXPECT_EQ(boxes.Boxes.size(), 1);
        EXPECT_EQ(SqlHistory().size(), 2);
    });
    session([&](TfmSqlMonitor *m, QPlainTextEdit *memo, QTextBrowser *viewer) {
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("update t set name = 'changed' where id = 1"))
            << "a new window opens on the last statement";
        m->Action(QStringLiteral("ToolButton1"))->trigger();
        memo->setPlainText(select);
        m->Action(QStringLiteral("cmExecute"))->trigger();
        EXPECT_FALSE(viewer->toPlainText().contains(QStringLiteral("changed"))) << "gone after closing";
        memo->setPlainText(QStringLiteral("update t set name = 'kept' where id = 1"));
        m->Action(QStringLiteral("cmExecute"))->trigger();
        m->Action(QStringLiteral("ToolButton1"))->trigger(); // connects anew: the change is kept
    });
    // A file that is no database: the program's words with the file tried,
    // the engine's reason after; nothing connected.
    session([&](TfmSqlMonitor *m, QPlainTextEdit *, QTextBrowser *) {
        const QString other = QDir(dbs.Root()).filePath(QStringLiteral("notes.txt"));
        QFile notes(other);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // Filled with 4096 bytes so that the engine meets real content that is not a database,
        // rather than an empty or absent file.
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        m->AskDatabaseFile = [&] { return other; };
        // The failed statement of the first session left its box in the record.
        boxes.Boxes.clear();
        m->Action(QStringLiteral("ToolButton1"))->trigger();
        const QString wording = QStringLiteral("Не удалось открыть базу данных ") + other + QLatin1Char('\n');
        // Exactly one box: the program's words and the engine's reason come together in a single
        // message.
        ASSERT_EQ(boxes.Boxes.size(), 1);
        EXPECT_TRUE(boxes.Texts().value(0).startsWith(wording)) << boxes.Texts().value(0).toStdString();
        EXPECT_GT(boxes.Texts().value(0).size(), wording.size()) << "the engine's reason after";
        EXPECT_TRUE(FindByName<QLineEdit>(m, QStringLiteral("Edit1"))->text().isEmpty());
        EXPECT_FALSE(enabled(m, "cmExecute"));
    });
    session([&](TfmSqlMonitor *m, QPlainTextEdit *memo, QTextBrowser *viewer) {
        m->Action(QStringLiteral("ToolButton1"))->trigger();
        memo->setPlainText(select);
        m->Action(QStringLiteral("cmExecute"))->trigger();
        // The value was written in the second session, which executed no commit of its own;
        // reconnecting there is what kept it.
        EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("kept")));
        if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
            m->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("sqlmon.png")));
    });
    // Leaves no statement behind for a later test in the same process.
    SqlHistory().clear();
}
