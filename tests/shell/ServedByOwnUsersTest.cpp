// An office's server machine laid out as its installation lays it out: the
// Firebird server runs as a user of its own with its unit's umask (022),
// the service as another user that is a member of the server's group, with
// its unit's umask (027), on a data root that belongs to the service's user
// and the server's group with mode 2770. The installation step creates the
// databases through the server, reading the server's password from its
// standard input; the service then takes archive copies and repacks on
// request and on its schedule, which keeps one copy. The server writes the
// copies and the restored databases: every copy is the service's own and no
// more open than 0640, the older one is rotated away, and the repacked
// database opens with what it held. The administrator program, as the data
// root's owner, archives through the same server.
//
// Only root may run programs as other users: elsewhere the test says that it
// did not run.

#include "IBEnvironment.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "UClient.h"
#include "UCreateDatabases.h"
#include "UProtocol.h"
#include "UServerInfoBlock.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TFileAccess {
    uid_t Uid = 0;
    gid_t Gid = 0;
    unsigned Mode = 0;
    bool operator==(const TFileAccess &) const = default;
};

std::ostream &operator<<(std::ostream &out, const TFileAccess &a)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", a.Mode);
    return out << a.Uid << ':' << a.Gid << ' ' << mode;
}

TFileAccess AccessOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, unsigned(st.st_mode & 07777)};
}

// A program run as a test user: its output in a file, its standard input
// given at the start.
class TUserProgram {
public:
    TUserProgram(const TTestUser &user, const QString &program, const QStringList &args, const QStringList &env,
                 const QString &outputFile, const QByteArray &input = QByteArray())
        : FOutput(outputFile)
    {
        std::vector<QByteArray> argText{QFile::encodeName(program)};
        for (const QString &a : args)
            argText.push_back(a.toLocal8Bit());
        std::vector<QByteArray> envText;
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "BORVINA_", 8) != 0 && std::strncmp(*e, "FIREBIRD", 8) != 0
                && std::strncmp(*e, "HOME=", 5) != 0)
                envText.emplace_back(*e);
        for (const QString &e : env)
            envText.push_back(e.toLocal8Bit());
        std::vector<char *> argv, envp;
        for (QByteArray &a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray &e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int in[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0)
            return;
        const int out =
            ::open(QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            if (!BecomeTestUser(user))
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out);
        if (FPid > 0 && !input.isEmpty())
            (void)!::write(in[1], input.constData(), size_t(input.size()));
        ::close(in[1]);
    }
    ~TUserProgram()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TUserProgram(const TUserProgram &) = delete;
    TUserProgram &operator=(const TUserProgram &) = delete;

    // Waits for the end: the exit status, or 128 + the signal that ended it.
    int Wait()
    {
        int status = 0;
        if (FPid <= 0 || ::waitpid(FPid, &status, 0) != FPid)
            return -1;
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int Stop()
    {
        if (FPid > 0)
            ::kill(FPid, SIGTERM);
        return Wait();
    }
    bool Running() const { return FPid > 0 && ::waitpid(FPid, nullptr, WNOHANG) == 0; }
    QString Output() const
    {
        QFile f(FOutput);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    pid_t FPid = -1;
    QString FOutput;
};

QString FileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList ArchivesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.gbx")}, QDir::Files, QDir::Name);
}

// The rows the test wrote, read through the server.
QStringList ProjectRows(const TTestFirebirdServer &server, const QString &file)
{
    TIBDatabase db;
    db.SetDatabaseName(QStringLiteral("localhost/%1:%2").arg(server.Port()).arg(file));
    db.SetAccount(server.Account());
    db.Open();
    TIBSQL q(db);
    q.SetSQL(QStringLiteral("select guid, name from projects where name starting with 'office ' order by num"));
    QStringList rows;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        rows << q.Fields(0).AsString().trimmed() + QLatin1Char(' ') + q.Fields(1).AsString().trimmed();
    q.Close();
    db.Close();
    return rows;
}

TEST(ServedByOwnUsers, ArchiveCopiesAndRepacksOnRequestAndOnSchedule)
{
    if (!CanRunAsOtherUsers()) {
        std::printf("NOT RUN: running the Firebird server and the service as users of their own needs root\n");
        GTEST_SKIP() << "not run: needs root to run the server and the service as users of their own";
    }
    const std::vector<unsigned> ids = UnusedIds(2);
    ASSERT_EQ(ids.size(), 2u);
    // The server's user with its group; the service's user, a member of
    // the server's group as the installation makes it.
    const TTestUser firebird{ids[0], ids[0], {ids[0]}, 022};
    const TTestUser borvina{ids[1], ids[1], {ids[1], ids[0]}, 022};
    TTestUser unit = borvina;
    unit.Umask = 027;

    TTestFirebirdServer server(firebird);
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();

    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString root = base.filePath(QStringLiteral("borvina"));
    const QString etc = base.filePath(QStringLiteral("etc"));
    const QString home = base.filePath(QStringLiteral("home"));
    // install -d -o borvina -g firebird -m 2770 <data root>; the machine
    // store's folder, and the user's home.
    for (const auto &[folder, gid, mode] : {std::tuple{root, firebird.Gid, 02770u},
                                            std::tuple{etc, borvina.Gid, 0755u}, std::tuple{home, borvina.Gid, 0700u}}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), borvina.Uid, gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
    }
    const QString bin = QFileInfo(QStringLiteral(BORVINA_SVC_EXE)).absolutePath();
    const QStringList env = {QStringLiteral("BORVINA_ROOT=") + root, QStringLiteral("BORVINA_ETC=") + etc,
                             QStringLiteral("HOME=") + home};

    // The databases, made through the server by the installation step; the
    // password comes on its standard input.
    {
        TUserProgram create(borvina, bin + QStringLiteral("/BorvinaCreateDb"),
                            {QStringLiteral("--no-sample"), QStringLiteral("--server"),
                             QStringLiteral("localhost/%1").arg(server.Port()), QStringLiteral("--password-file"),
                             QStringLiteral("-")},
                            env, base.filePath(QStringLiteral("createdb.out")),
                            server.Account().Password.toUtf8() + '\n');
        ASSERT_EQ(create.Wait(), 0) << create.Output().toStdString();
    }
    const TDatabaseSet set = DatabaseSetIn(root);
    const QString data = QFileInfo(set.Projects).absolutePath();
    // The folder of the databases, made by the step, is as open to the
    // server as the data root; the databases are the server's.
    EXPECT_EQ(AccessOf(data), (TFileAccess{borvina.Uid, firebird.Gid, 02770}));
    for (const QString &file : {set.Users, set.Normative, set.Projects})
        EXPECT_EQ(AccessOf(file).Uid, firebird.Uid) << file.toStdString();

    QStringList rows;
    {
        TIBDatabase db;
        db.SetDatabaseName(QStringLiteral("localhost/%1:%2").arg(server.Port()).arg(set.Projects));
        db.SetAccount(server.Account());
        db.Open();
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("insert into projects (guid, num, name) values (:guid, :num, :name)"));
        for (int i = 1; i <= 200; ++i) {
            q.ParamByName(QStringLiteral("guid")).SetString(GetNewId());
            q.ParamByName(QStringLiteral("num")).SetInteger(i);
            q.ParamByName(QStringLiteral("name")).SetString(QStringLiteral("office %1").arg(i));
            q.ExecQuery();
        }
        q.Close();
        db.DefaultTransaction().Commit();
        db.Close();
    }
    rows = ProjectRows(server, set.Projects);
    ASSERT_EQ(rows.size(), 200);

    // The server's account in the service's parameter file, readable by the
    // service's user alone.
    const QString param = QDir(root).filePath(QStringLiteral("paramVEZ.ini"));
    const auto writeParam = [&](const std::function<void(TIniFile &)> &change) {
        TIniFile ini(param);
        change(ini);
        ASSERT_TRUE(ini.UpdateFile());
        ASSERT_EQ(::chown(QFile::encodeName(param).constData(), borvina.Uid, firebird.Gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(param).constData(), 0600), 0);
    };
    writeParam([&](TIniFile &ini) {
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), server.Account().UserName);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), server.Account().Password);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(server.Port()));
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("localhost"));
    });

    // An archive copy and a repack on request, from root (whom the service
    // lets control it).
    const QString archiveRoot = QDir(root).filePath(QStringLiteral("ARHIV"));
    const QString archives = QDir(archiveRoot).filePath(QStringLiteral("PROJECT"));
    const QString logs = QDir(archiveRoot).filePath(QStringLiteral("BASE_LOG"));
    {
        const int port = FreePort();
        TUserProgram svc(unit, QStringLiteral(BORVINA_SVC_EXE), {},
                         env + QStringList{QStringLiteral("BORVINA_SVC_PORT=%1").arg(port)},
                         base.filePath(QStringLiteral("svc.out")));
        TMyClient client(QStringLiteral("127.0.0.1"), uint16_t(port));
        client.SetTimeout(2000);
        bool serving = false;
        QElapsedTimer bound;
        bound.start();
        while (!serving && svc.Running() && bound.elapsed() < 120000) {
            // Another test may have taken the port meanwhile: the service
            // then listens on the next free one and says which.
            const int published = TIniFile(param).ReadInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), 0);
            if (published > 0)
                client.SetPort(uint16_t(published));
            try {
                TServiceReply r = TServiceRequest(CallSig, cmdStatus).Send(client);
                TServerInfoBlock b;
                serving = r.Status == cmdStatus && b.ReadFrom(r.Body) && b.WorkMode == wmServing;
            } catch (const std::exception &) {
            }
            if (!serving)
                QThread::msleep(50);
        }
        ASSERT_TRUE(serving) << svc.Output().toStdString();
        client.SetTimeout(600000);
        TServiceRequest request(CallSig, cmdMaintenance);
        request.AddStr(QStringLiteral("1,2"));
        EXPECT_EQ(request.Send(client).Status, cmdMaintenance);
        EXPECT_EQ(svc.Stop(), 0) << svc.Output().toStdString();
    }
    QString log;
    for (const QString &name : QDir(logs).entryList({QStringLiteral("*.xml")}, QDir::Files))
        log += FileText(QDir(logs).filePath(name));
    EXPECT_TRUE(log.contains(QStringLiteral("База данных восстановлена"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Ошибка"))) << log.toStdString();
    // The folders the service made are as open to the server's group as
    // the data root, whatever the service's umask; the database engine's
    // lock folder too, which the programs of that group share.
    for (const QString &folder : {archiveRoot, archives, logs, IBLockFolder(root)})
        EXPECT_EQ(AccessOf(folder), (TFileAccess{borvina.Uid, firebird.Gid, 02770})) << folder.toStdString();
    const QStringList requested = ArchivesIn(archives);
    EXPECT_EQ(requested.filter(QStringLiteral("_PROJ1.gbx")).size(), 1) << requested.join(u' ').toStdString();
    for (const QString &name : requested)
        EXPECT_EQ(AccessOf(QDir(archives).filePath(name)), (TFileAccess{borvina.Uid, firebird.Gid, 0640}))
            << name.toStdString();
    EXPECT_TRUE(QDir(archives).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    EXPECT_EQ(ProjectRows(server, set.Projects), rows);
    // The service published its address in the machine store's folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(etc).filePath(QStringLiteral("registry.ini"))));

    // The administrator program, run as the data root's owner (started by
    // root, with root's umask), archives through the same server.
    {
        const QString archive = QDir(archiveRoot).filePath(QStringLiteral("PROJ1-admin.gbk"));
        TUserProgram admin(borvina, bin + QStringLiteral("/admin_backup_helper"), {root, set.Projects, archive}, env,
                           base.filePath(QStringLiteral("admin.out")));
        EXPECT_EQ(admin.Wait(), 0) << admin.Output().toStdString();
        EXPECT_EQ(AccessOf(archive), (TFileAccess{borvina.Uid, firebird.Gid, 0640})) << admin.Output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral(".tmp")));
    }

    // The service's schedule at its time: archive copy and repack, one copy
    // kept, so the copy of the request goes.
    writeParam([&](TIniFile &ini) {
        ini.WriteString(QStringLiteral("ARCHIV"), QStringLiteral("PathArchiv"), archiveRoot);
        ini.WriteString(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("BaseTaskService"), QStringLiteral("TaskType"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("BaseTaskService"), QStringLiteral("Hour"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("BaseTaskService"), QStringLiteral("Min"), QStringLiteral("15"));
    });
    {
        TUserProgram scheduled(unit, bin + QStringLiteral("/scheduled_maintenance_helper"),
                               {root, QString::number(FreePort()), QStringLiteral("2031-01-02T03:15:00")},
                               env, base.filePath(QStringLiteral("scheduled.out")));
        ASSERT_EQ(scheduled.Wait(), 0) << scheduled.Output().toStdString();
    }
    const QString scheduledLog = FileText(QDir(logs).filePath(QStringLiteral("LogBase_2031_01_02.xml")));
    EXPECT_TRUE(scheduledLog.contains(QStringLiteral("прошла обслуживание."))) << scheduledLog.toStdString();
    EXPECT_FALSE(scheduledLog.contains(QStringLiteral("Ошибка"))) << scheduledLog.toStdString();
    const QStringList kept = ArchivesIn(archives);
    EXPECT_EQ(kept.filter(QStringLiteral("_PROJ1.gbx")), QStringList{QStringLiteral("2031_01_02_03_15_PROJ1.gbx")});
    for (const QString &name : kept)
        EXPECT_EQ(AccessOf(QDir(archives).filePath(name)), (TFileAccess{borvina.Uid, firebird.Gid, 0640}))
            << name.toStdString();
    EXPECT_EQ(AccessOf(set.Projects).Uid, firebird.Uid);
    EXPECT_EQ(ProjectRows(server, set.Projects), rows);
}

} // namespace
