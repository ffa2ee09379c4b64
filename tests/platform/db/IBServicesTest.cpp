#include "IBSQL.h"
#include "IBServices.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void MakeSmallDatabase(const QString &path)
{
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(20))"));
    db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (7, 'рядок')"));
    db.Close();
}

} // namespace

TEST(IBServices, BackupRestoreValidate)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.fdb"));
    const QString archive = dir.filePath(QStringLiteral("src.fbk"));
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    MakeSmallDatabase(source);

    TIBServices svc(QString(), DefaultIBAccount());
    QStringList streamed;
    const QStringList lines =
        svc.Backup(source, archive, true, [&](const QString &line) { streamed << line; });
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines, streamed);
    EXPECT_GT(QFileInfo(archive).size(), 0);

    EXPECT_FALSE(svc.Restore(archive, restored, false, true).isEmpty());
    {
        TIBDatabase db;
        db.SetDatabaseName(restored);
        db.SetAccount(DefaultIBAccount());
        db.Open();
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select id, s from t"));
        q.ExecQuery();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).AsInteger(), 7);
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("рядок"));
    }
    // Without the replace option an existing file is left alone.
    EXPECT_THROW(svc.Restore(archive, restored, false, false), EIBError);
    EXPECT_NO_THROW(svc.Restore(archive, restored, true, false));

    EXPECT_NO_THROW(svc.Validate(restored));
}

TEST(IBServices, FailuresCarryFirebirdsText)
{
    QTemporaryDir dir;
    TIBServices svc(QString(), DefaultIBAccount());
    try {
        svc.Backup(dir.filePath(QStringLiteral("none.fdb")), dir.filePath(QStringLiteral("none.fbk")), false);
        FAIL();
    } catch (const EIBError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("none.fdb"))) << e.Message().toStdString();
    }
}
