/*
 * Checks that one database file takes inserts from three processes at once and loses none. The
 * test creates the file and its table, starts two helper processes on it, then inserts its own
 * rows without waiting for them to end. Once both have finished it counts the rows under each tag.
 */
#include "IBSQL.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Two processes of ours and this one write the same database file at once.
TEST(IBSharedFile, TwoProcessesWriteOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.fdb"));
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE W (TAG VARCHAR(10), N INTEGER)"));

    // The link leads to the test's own executable, so the helper is found beside it whatever the
    // working directory.
    const QString helper = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString exe = QFileInfo(helper).absolutePath() + QStringLiteral("/db_writer_helper");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    constexpr int rows = 150;
    QProcess a, b;
    a.start(exe, {path, QStringLiteral("a"), QString::number(rows)});
    b.start(exe, {path, QStringLiteral("b"), QString::number(rows)});
    ASSERT_TRUE(a.waitForStarted());
    ASSERT_TRUE(b.waitForStarted());

    TIBSQL q(db);
    q.SetSQL(QStringLiteral("insert into w (tag, n) values ('self', :n)"));
    for (int i = 0; i < rows; ++i) {
        q.ParamByName(QStringLiteral("n")).SetInteger(i);
        q.ExecQuery();
        // Each row gets a commit of its own, which gives the helpers' writes 150 chances to fall
        // in between.
        db.DefaultTransaction().CommitRetaining();
    }
    // Counting before both helpers have ended could miss rows they had yet to write.
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    q.SetSQL(QStringLiteral("select tag, count(*) from w group by tag order by tag"));
    q.ExecQuery();
    QStringList seen;
    for (; !q.Eof(); q.Next())
        seen << q.Fields(0).AsString() + QLatin1Char('=') + q.Fields(1).AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a=150"), QStringLiteral("b=150"), QStringLiteral("self=150")}));
}
