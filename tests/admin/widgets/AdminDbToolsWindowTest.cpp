// The progress window of the database tools and the SQL monitor, on the
// offscreen platform.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

void MakeMonitorDatabase(const QString &file)
{
    TIBDatabase db;
    db.SetDatabaseName(file);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(30))"));
    db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (1, '<script>alert(1)</script>')"));
    db.Close();
}

} // namespace

TEST(AdminDbToolsWindow, TheReportStreamsAndExitWaitsForTheEnd)
{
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
    while (boxes.Boxes.isEmpty() && clock.elapsed() < 30000)
        ProcessEvents();
    ASSERT_EQ(boxes.Boxes.size(), 1);
    EXPECT_TRUE(boxes.Boxes[0].Text.endsWith(QStringLiteral("успешно создан.")));
    EXPECT_TRUE(exit->isEnabled());
    const QString report = FindByName<QPlainTextEdit>(&form, QStringLiteral("mmReport"))->toPlainText();
    EXPECT_TRUE(report.startsWith(QStringLiteral("ServiceStart\n"))) << report.toStdString();
    EXPECT_GT(report.count(QLatin1Char('\n')), 3);
    if (!qgetenv("BORVINA_SHOT_DIR").isEmpty()) {
        form.grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("progress.png")));
    }
    exit->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The operation ran once.
    form.show();
    ProcessEvents();
    EXPECT_EQ(boxes.Boxes.size(), 1);
}

TEST(AdminDbToolsWindow, SqlMonitorFromItsAction)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    const QString file = QDir(dbs.Root()).filePath(QStringLiteral("monitor.fdb"));
    MakeMonitorDatabase(file);
    SqlHistory().clear();

    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    QAction *action = window.Action(QStringLiteral("actSqlMonitor"));
    ASSERT_TRUE(action->isEnabled());

    const QString select = QStringLiteral("select id, name from t order by id");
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
        memo->setPlainText(QStringLiteral("update t set name = 'changed' where id = 1"));
        m->Action(QStringLiteral("cmExecute"))->trigger();
        memo->setPlainText(select);
        m->Action(QStringLiteral("cmExecute"))->trigger();
        EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("changed"))) << "seen in the window";
        EXPECT_EQ(SqlHistory().size(), 2) << "the select once";
        EXPECT_EQ(m->HistoryIndex, 1);
        EXPECT_TRUE(enabled(m, "cmPrev"));
        EXPECT_FALSE(enabled(m, "cmNext")) << "on the last entry";
        m->Action(QStringLiteral("cmPrev"))->trigger();
        EXPECT_EQ(memo->toPlainText(), select);
        EXPECT_FALSE(enabled(m, "cmPrev")) << "on the first entry";
        EXPECT_TRUE(enabled(m, "cmNext"));
        // A failing statement: its error, the history as it was.
        memo->setPlainText(QStringLiteral("select nothing from t"));
        m->Action(QStringLiteral("cmExecute"))->trigger();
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
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        m->AskDatabaseFile = [&] { return other; };
        boxes.Boxes.clear();
        m->Action(QStringLiteral("ToolButton1"))->trigger();
        const QString wording = QStringLiteral("Не удалось открыть базу данных ") + other + QLatin1Char('\n');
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
        EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("kept")));
        if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
            m->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("sqlmon.png")));
    });
    SqlHistory().clear();
}
