#include "TestDatabases.h"

#include "IBSQL.h"
#include "UNormBaseText.h"
#include "UNormBaseWriter.h"
#include "UUsersDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace {

// The set that the build made, or else one made once by this test program.
const TDatabaseSet &Template()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static TDatabaseSet set;
    if (!set.Root.isEmpty())
        return set;
#ifdef BORVINA_TEST_DB_DIR
    set = DatabaseSetIn(QStringLiteral(BORVINA_TEST_DB_DIR));
    if (QFileInfo::exists(set.Users) && QFileInfo::exists(set.Normative) && QFileInfo::exists(set.Projects))
        return set;
#endif
    dir = std::make_unique<QTemporaryDir>();
    set = CreateDatabaseSet(dir->path(), DefaultSqlDir(), DefaultIBAccount());
    return set;
}

void Copy(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

// The set of the build with the sample normative base written into a copy
// of its normative database; made once by this test program.
const TDatabaseSet &SampleTemplate()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static TDatabaseSet set;
    if (!set.Root.isEmpty())
        return set;
    const TDatabaseSet &empty = Template();
    dir = std::make_unique<QTemporaryDir>();
    set = empty;
    set.Root = dir->path();
    set.Normative = QDir(dir->path()).filePath(NormativeDomainFile);
    Copy(empty.Normative, set.Normative);
    TIBDatabase ndi;
    ndi.SetDatabaseName(set.Normative);
    ndi.SetAccount(DefaultIBAccount());
    ndi.Open();
    WriteNormBase(ndi, ReadNormBaseDir(DefaultNormBaseDir()));
    ndi.Close();
    return set;
}

} // namespace

TTestDatabases::TTestDatabases(TTestNormBase normBase)
    : FHadRoot(qEnvironmentVariableIsSet("BORVINA_ROOT")), FOldRoot(qgetenv("BORVINA_ROOT"))
{
    const TDatabaseSet &t = normBase == TTestNormBase::Sample ? SampleTemplate() : Template();
    FSet = DatabaseSetIn(FDir.path());
    Copy(t.Users, FSet.Users);
    Copy(t.Normative, FSet.Normative);
    Copy(t.Projects, FSet.Projects);
    Copy(QDir(Template().Root).filePath(ServiceStateFile), QDir(FSet.Root).filePath(ServiceStateFile));
    // The copy's users database names the copies as its built-in domains.
    TIBDatabase users;
    users.SetDatabaseName(FSet.Users);
    users.SetAccount(DefaultIBAccount());
    users.Open();
    TIBSQL q(users);
    q.SetSQL(QStringLiteral("update domenf set filename = :file where nameu = :key"));
    for (const auto &[key, file] : {std::pair{MainDomainKey, FSet.Projects}, std::pair{NormativeDomainKey, FSet.Normative}}) {
        q.SetSQL(q.SQL());
        q.ParamByName(QStringLiteral("file")).SetString(file);
        q.ParamByName(QStringLiteral("key")).SetString(key);
        q.ExecQuery();
    }
    users.Close();
    qputenv("BORVINA_ROOT", FSet.Root.toUtf8());
}

TTestDatabases::~TTestDatabases()
{
    if (FHadRoot)
        qputenv("BORVINA_ROOT", FOldRoot);
    else
        qunsetenv("BORVINA_ROOT");
}

void ExecCommit(TIBDatabase &db, const QString &sql, const QByteArray &blob)
{
    TIBSQL q(db);
    q.SetSQL(sql);
    if (!blob.isNull())
        q.ParamByName(QStringLiteral("B")).SetBytes(blob);
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

QStringList QueryRows(TIBDatabase &db, const QString &sql)
{
    QStringList out;
    TIBSQL q(db);
    q.SetSQL(sql);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.FieldCount(); ++i)
            cells << q.Fields(i).AsString().trimmed();
        out << cells.join(QLatin1Char('|'));
    }
    q.Close();
    return out;
}
