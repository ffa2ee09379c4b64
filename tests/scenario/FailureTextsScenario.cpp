// The table of the failure texts. Every database (users, normative,
// projects) that does not open, or fails at work, for every cause the
// engine's codes tell (out of reach, a wrong path, shut for maintenance, a
// read-only file, a refused folder, a refused login, not a database, a full
// disk), made real on a Firebird server of the test's own (run as a user of
// its own, so that file modes bind it, as an installation runs it) and on
// the embedded engine, at every place that tells it: the administrator
// program's start, a workstation's login by the server's name, by its
// address and on the embedded engine ("/LOCAL"), a save, the update install
// and the service's log; in both interface languages (the service's log is
// kept in one). Each text says first, in the program's words, what failed
// with the path, then the cause in its own words with what to do, then the
// engine's reason; never another cause's words, never the other language's.
//
// One server with an office on it, and one office on the embedded engine,
// serve the whole walk: each cause is put in place, told at every place,
// and taken back. The cells that cannot be made are listed with why.
//
// The same program started with "--workstation" is one workstation's
// start: the real program through its real entry, each message box it
// shows printed as "box <text, base64 of UTF-8>" and answered, "ready" once
// its user is logged in.

#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "TestFirebirdServer.h"

#include "GuiTestSupport.h"
#include "IBEnvironment.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "ProjectStorageSupport.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "FullDisk.h"
#include "Translation.h"
#include "UCreateDatabases.h"
#include "UMainForm.h"
#include "UClassBorvinaUpdate.h"
#include "UUpgradeInstall.h"
#include "UUsersDatabase.h"
#include "UpdateTestSupport.h"
#include "fmQVMessageBoxU.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------
// The workstation.

void WsSay(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

int RunWorkstation(int argc, char **argv)
{
    std::unique_ptr<TBoxRecorder> boxes;
    return RunProgram(
        argc, argv, [](TMainForm &) { WsSay("ready"); },
        [&boxes] {
            boxes = std::make_unique<TBoxRecorder>([](const QString &text) {
                WsSay("box " + text.toUtf8().toBase64());
                return IDOK;
            });
        });
}

const char *ThisProgram = nullptr;

// ---------------------------------------------------------------------
// The table's words.

enum class TDb { Users, Normative, Projects };
enum class TCause { OutOfReach, WrongPath, Shut, ReadOnly, FolderRefused, LoginRefused, NotADatabase, DiskFull };
enum class TPlace { AdminStart, LoginByName, LoginByAddress, LoginLocal, Save, UpdateInstall, ServiceLog };

const TDb AllDbs[] = {TDb::Users, TDb::Normative, TDb::Projects};
const TCause AllCauses[] = {TCause::OutOfReach, TCause::WrongPath,    TCause::Shut,         TCause::ReadOnly,
                            TCause::FolderRefused, TCause::LoginRefused, TCause::NotADatabase, TCause::DiskFull};
const QStringList Languages = {QStringLiteral("uk"), QStringLiteral("ru")};

const char *NameOf(TDb db)
{
    switch (db) {
    case TDb::Users: return "users";
    case TDb::Normative: return "normative";
    case TDb::Projects: return "projects";
    }
    return "";
}

const char *NameOf(TCause cause)
{
    switch (cause) {
    case TCause::OutOfReach: return "out of reach";
    case TCause::WrongPath: return "wrong path";
    case TCause::Shut: return "shut";
    case TCause::ReadOnly: return "read-only file";
    case TCause::FolderRefused: return "folder refused";
    case TCause::LoginRefused: return "login refused";
    case TCause::NotADatabase: return "not a database";
    case TCause::DiskFull: return "disk full";
    }
    return "";
}

const char *NameOf(TPlace place)
{
    switch (place) {
    case TPlace::AdminStart: return "administrator's start";
    case TPlace::LoginByName: return "login by name";
    case TPlace::LoginByAddress: return "login by address";
    case TPlace::LoginLocal: return "login /LOCAL";
    case TPlace::Save: return "save";
    case TPlace::UpdateInstall: return "update install";
    case TPlace::ServiceLog: return "service's log";
    }
    return "";
}

// The first words of each cause's wording, in Ukrainian and in Russian, and
// what the engine's reason after it says.
struct TCauseWords {
    QString Uk, Ru;
    QStringList Reasons;
};

TCauseWords WordsOf(TCause cause)
{
    const TCauseWords noRights{QStringLiteral("Немає прав на файл бази даних або на його папку"),
                               QStringLiteral("Нет прав на файл базы данных или на его папку"),
                               {}};
    switch (cause) {
    case TCause::OutOfReach:
        return {QStringLiteral("Немає зв'язку з сервером бази даних."), QStringLiteral("Нет связи с сервером базы данных."),
                {QStringLiteral("Unable to complete network request"), QStringLiteral("connection"),
                 QStringLiteral("Connection")}};
    case TCause::WrongPath:
        return {QStringLiteral("Файл бази даних за цим шляхом не знайдено"),
                QStringLiteral("Файл базы данных по этому пути не найден"), {QStringLiteral("No such file or directory")}};
    case TCause::Shut:
        return {QStringLiteral("База даних закрита адміністратором для обслуговування."),
                QStringLiteral("База данных закрыта администратором для обслуживания."), {QStringLiteral("shutdown")}};
    case TCause::ReadOnly:
        return {noRights.Uk, noRights.Ru, {QStringLiteral("no permission for read-write access")}};
    case TCause::FolderRefused:
        return {noRights.Uk, noRights.Ru, {QStringLiteral("Permission denied")}};
    case TCause::LoginRefused:
        return {QStringLiteral("Сервер бази даних відмовив у вході"), QStringLiteral("Сервер базы данных отказал во входе"),
                {QStringLiteral("Your user name and password are not defined")}};
    case TCause::NotADatabase:
        return {QStringLiteral("Файл не є базою даних або пошкоджений."),
                QStringLiteral("Файл не является базой данных или поврежден."),
                {QStringLiteral("is not a valid database"), QStringLiteral("File size is less than expected")}};
    case TCause::DiskFull:
        return {QStringLiteral("На диску бази даних немає місця."), QStringLiteral("На диске базы данных нет места."),
                {QStringLiteral("No space left on device")}};
    }
    return {};
}

// The program's words that begin the text of a place.
QString HeadingOf(TPlace place, TDb db, const QString &language)
{
    const bool uk = language == QLatin1String("uk");
    switch (place) {
    case TPlace::AdminStart:
    case TPlace::LoginByName:
    case TPlace::LoginByAddress:
    case TPlace::LoginLocal:
        switch (db) {
        case TDb::Users:
            return uk ? QStringLiteral("Помилка під час підключення до бази налаштувань ")
                      : QStringLiteral("Ошибка при подключении к базе настроек ");
        case TDb::Normative:
            return uk ? QStringLiteral("Помилка під час підключення до нормативної бази даних ")
                      : QStringLiteral("Ошибка при подключении к нормативной базе данных ");
        case TDb::Projects:
            return uk ? QStringLiteral("Помилка під час підключення до бази проєктів ")
                      : QStringLiteral("Ошибка при подключении к базе проектов ");
        }
        break;
    case TPlace::Save:
        return uk ? QStringLiteral("Проєкт не збережено") : QStringLiteral("Проект не сохранен");
    case TPlace::UpdateInstall:
        return uk ? QStringLiteral("Оновлення") : QStringLiteral("Обновление");
    case TPlace::ServiceLog:
        return QStringLiteral("Ошибка подключения к серверу ");
    }
    return QString();
}

// One cell of the table: where, what, and the text the place gave.
struct TCell {
    TDb Db;
    TCause Cause;
    TPlace Place;
    bool Served;
    QString Language;
    QString File; // the database's file, as the text names it
    QString Text;
};

// A cell that cannot be made, with why.
struct TNotMade {
    TDb Db;
    TCause Cause;
    TPlace Place;
    bool Served;
    QString Why;
};

std::vector<TCell> Walked;
std::vector<TNotMade> NotMade;

std::string Describe(TDb db, TCause cause, TPlace place, bool served, const QString &language)
{
    return std::string(NameOf(db)) + " database, " + NameOf(cause) + ", " + NameOf(place) + ", "
         + (served ? "server" : "embedded") + (language.isEmpty() ? "" : ", " + language.toStdString());
}

// The text a place gave, as the table asks it: the program's words first
// with the database's path, then the cause's words, then the engine's
// reason; no other cause's words, nothing of the other language, never
// "Error from server" or an unknown error.
void CheckCell(const TCell &c)
{
    SCOPED_TRACE(Describe(c.Db, c.Cause, c.Place, c.Served, c.Language));
    const QString &text = c.Text;
    ASSERT_FALSE(text.isEmpty()) << "the place told nothing";
    if (c.Place == TPlace::ServiceLog && c.Db == TDb::Projects && c.Cause == TCause::WrongPath) {
        // The archive copy looks for the file before the engine is asked:
        // the service's own words with the path.
        EXPECT_TRUE(text.contains(QStringLiteral("Файл %1 не существует").arg(c.File))) << text.toStdString();
        return;
    }
    QString heading = HeadingOf(c.Place, c.Db, c.Language);
    if (c.Place == TPlace::UpdateInstall && !text.startsWith(heading)) {
        // Failed before the package's work began: the run's own words.
        heading = c.Language == QLatin1String("uk") ? QStringLiteral("Помилка під час встановлення оновлення: ")
                                                    : QStringLiteral("Ошибка при установке обновления: ");
    }
    const qsizetype headingAt = text.indexOf(heading);
    EXPECT_EQ(headingAt, c.Place == TPlace::ServiceLog ? headingAt : 0) << text.toStdString();
    EXPECT_GE(headingAt, 0) << text.toStdString();
    const QString file = QFileInfo(c.File).fileName();
    const qsizetype fileAt = text.indexOf(file, headingAt);
    EXPECT_GE(fileAt, 0) << "the path" << text.toStdString();
    const TCauseWords words = WordsOf(c.Cause);
    const QString wording = c.Language == QLatin1String("uk") ? words.Uk : words.Ru;
    const QString other = c.Language == QLatin1String("uk") ? words.Ru : words.Uk;
    const qsizetype causeAt = text.indexOf(wording);
    EXPECT_GT(causeAt, fileAt) << "the cause's words after the path" << text.toStdString();
    EXPECT_FALSE(text.contains(other)) << "the other language" << text.toStdString();
    qsizetype reasonAt = -1;
    for (const QString &reason : words.Reasons)
        if (causeAt >= 0 && reasonAt < 0)
            reasonAt = text.indexOf(reason, causeAt + wording.size(), Qt::CaseInsensitive);
    EXPECT_GT(reasonAt, causeAt) << "the engine's reason after the cause's words" << text.toStdString();
    for (TCause cause : AllCauses) {
        const TCauseWords otherWords = WordsOf(cause);
        if (otherWords.Uk == words.Uk)
            continue;
        EXPECT_FALSE(text.contains(otherWords.Uk) || text.contains(otherWords.Ru))
            << "told as " << NameOf(cause) << ": " << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("Error from server"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Неизвестная ошибка"))) << text.toStdString();
}

void Record(TDb db, TCause cause, TPlace place, bool served, const QString &language, const QString &file,
            const QString &text)
{
    Walked.push_back({db, cause, place, served, language, file, text});
    CheckCell(Walked.back());
}

void RecordNotMade(TDb db, TCause cause, TPlace place, bool served, const QString &why)
{
    NotMade.push_back({db, cause, place, served, why});
}

// ---------------------------------------------------------------------
// Programs and files.

// Runs a program to its end; its standard output and error.
struct TRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun RunProgramOf(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    TRun run;
    if (!p.waitForStarted(TestWaitMs(30000))) {
        run.Err = "does not start: " + program.toUtf8();
        return run;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(TestWaitMs(120000))) {
        p.kill();
        p.waitForFinished(10000);
    }
    run.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    return run;
}

// The boxes a program printed ("box <base64>" lines), in order.
QStringList BoxesOf(const QByteArray &output)
{
    QStringList boxes;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("box "))
            boxes << QString::fromUtf8(QByteArray::fromBase64(line.mid(4).trimmed()));
    return boxes;
}

void WriteIni(const QString &file, const std::vector<std::tuple<QString, QString, QString>> &values)
{
    TIniFile ini(file);
    for (const auto &[section, key, value] : values)
        ini.WriteString(section, key, value);
    ASSERT_TRUE(ini.UpdateFile()) << file.toStdString();
}

bool SetMode(const QString &path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// ---------------------------------------------------------------------
// The offices.

// A data root with its three databases, each in a folder of its own (so
// that one folder can be refused alone), the service's parameter file, and
// a user without a password who logs in at once.
struct TOffice {
    bool Served = false;
    QString Root;
    TDatabaseSet Set;
    // "127.0.0.1/<port>" of the server, empty on the embedded engine.
    QString Server;
    TIBAccount Account;
    uid_t Owner = 0; // of the database files
    gid_t Group = 0;
    std::unique_ptr<TScenarioService> Service;
    QProcessEnvironment Env;
    int ServicePort = 0;

    QString File(TDb db) const
    {
        return db == TDb::Users ? Set.Users : db == TDb::Normative ? Set.Normative : Set.Projects;
    }
    QString Connection(TDb db) const { return Served ? Server + QLatin1Char(':') + File(db) : File(db); }
    QString Connection(const QString &file) const { return Served ? Server + QLatin1Char(':') + file : file; }
    QString ParamFile() const { return QDir(Root).filePath(QStringLiteral("paramVEZ.ini")); }

    void Open(TIBDatabase &db, const QString &file) const
    {
        db.SetDatabaseName(Connection(file));
        db.SetAccount(Account);
        db.Open();
    }

    // Runs a statement on the users database and commits it.
    void OnUsers(const std::function<void(TIBSQL &q)> &work) const
    {
        TIBDatabase db;
        Open(db, Set.Users);
        TIBSQL q(db);
        work(q);
        q.Close();
        db.DefaultTransaction().Commit();
        db.Close();
    }

    // Where a registered database is found (DOMENF), as the login asks.
    void SetDomain(TDb db, const QString &file, const QString &serverIp) const
    {
        OnUsers([&](TIBSQL &q) {
            q.SetSQL(QStringLiteral("update DOMENF set FILENAME = :FILENAME, SERVERIP = :SERVERIP where NAMEU = :NAMEU"));
            q.ParamByName(QStringLiteral("FILENAME")).SetString(file);
            if (serverIp.isEmpty())
                q.ParamByName(QStringLiteral("SERVERIP")).SetNull();
            else
                q.ParamByName(QStringLiteral("SERVERIP")).SetString(serverIp);
            q.ParamByName(QStringLiteral("NAMEU"))
                .SetString(db == TDb::Normative ? NormativeDomainKey : MainDomainKey);
            q.ExecQuery();
        });
    }
};

// A user of the administrators' group without a password (logged in
// without the dialog).
void MakeUser(TIBSQL &q, const QString &name, const QString &code)
{
    q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, ATTR1, ATTR2, PSW, OPT, NAMEV, PARENTID, FLDELETED, UCODE) "
                            "VALUES (:NAMEU, 65535, 65535, ' ', NULL, :NAMEV, :PARENTID, 'A', :UCODE)"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(name);
    q.ParamByName(QStringLiteral("NAMEV")).SetString(name);
    q.ParamByName(QStringLiteral("PARENTID")).SetString(AdminsGroupKey);
    q.ParamByName(QStringLiteral("UCODE")).SetString(code);
    q.ExecQuery();
}

// The users the workstations log in as: one of its own for each, since a
// login writes its user's rows and the workstations start at once.
const QStringList LoginUsers = {QStringLiteral("Тарас"), QStringLiteral("Ганна"), QStringLiteral("Петро"),
                                QStringLiteral("Олена")};

// The normative and the projects database moved into folders of their own,
// and registered there.
void SeparateFolders(TOffice &o)
{
    const QDir data(QFileInfo(o.Set.Normative).absolutePath());
    for (TDb db : {TDb::Normative, TDb::Projects}) {
        const QString folder = data.filePath(db == TDb::Normative ? QStringLiteral("NORM") : QStringLiteral("PROJ"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), o.Owner, o.Group), 0);
        ASSERT_TRUE(SetMode(folder, 0770));
        const QString moved = QDir(folder).filePath(QFileInfo(o.File(db)).fileName());
        ASSERT_TRUE(QFile::rename(o.File(db), moved));
        (db == TDb::Normative ? o.Set.Normative : o.Set.Projects) = moved;
        o.SetDomain(db, moved, QString());
    }
    o.OnUsers([](TIBSQL &q) {
        for (int i = 0; i < LoginUsers.size(); ++i) {
            MakeUser(q, LoginUsers[i], QString::number(301 + i));
            q.Close();
        }
    });
}

// A workstation's home on an office: its settings point at the office's
// service, remember the user and choose the interface language.
QProcessEnvironment WorkstationOf(TScenarioMachine &machine, const TOffice &o, const QString &name,
                                  const QString &user, const QString &language)
{
    QProcessEnvironment env = machine.WorkstationEnvironment(name);
    if (o.Served) {
        env.insert(QStringLiteral("BORVINA_ROOT"), o.Root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), IBLockFolder(o.Root));
    }
    // The program looks for the service from that port on: from there it
    // finds the office's, never a service of another program of the
    // machine on the ports after another one.
    env.insert(QStringLiteral("BORVINA_SVC_PORT"), QString::number(o.ServicePort));
    const QString file =
        QDir(env.value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Qvg/BRESKUA/Borvina.INI"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    WriteIni(file, {{QStringLiteral("LAST"), QStringLiteral("USER"), user},
                    {QStringLiteral("HOST"), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("HOST"), QStringLiteral("NAME"), QStringLiteral("localhost")},
                    {QStringLiteral("HOST"), QStringLiteral("PORT"), QString::number(o.ServicePort)},
                    {QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), language}});
    return env;
}

// The program installed in the workstation's home as "Borvina", with the
// folders of the program's files beside it (its catalogues, the engine's
// configuration...): its settings and its log are then the workstation's
// own.
QString InstallWorkstationProgram(const QProcessEnvironment &env)
{
    const QDir home(env.value(QStringLiteral("HOME")));
    const QString program = home.filePath(QStringLiteral("Borvina"));
    if (QFileInfo::exists(program))
        return program;
    const QString self = QFileInfo(QString::fromLocal8Bit(ThisProgram)).absoluteFilePath();
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0)
        QFile::copy(self, program);
    // Folders of their own (the engine does not take its configuration
    // through a link), their files linked.
    const QDir bin = QFileInfo(self).absoluteDir();
    for (const QString &folder : bin.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator it(bin.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = home.filePath(bin.relativeFilePath(file));
            QDir().mkpath(QFileInfo(copy).absolutePath());
            if (::link(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) != 0)
                QFile::copy(file, copy);
        }
    }
    return program;
}

struct TWorkstation {
    TPlace Place;
    QString Language;
    QString Switch;
    QProcessEnvironment Env;
};

// The workstations started at once, each to its end; the boxes each showed
// (a login that went through is said so).
std::vector<QString> StartAll(const std::vector<TWorkstation> &stations)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const TWorkstation &w : stations) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(w.Env);
        p->start(InstallWorkstationProgram(w.Env), {QStringLiteral("--workstation"), w.Switch});
        runs.push_back(std::move(p));
    }
    std::vector<QString> texts;
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess &p = *runs[i];
        p.closeWriteChannel();
        if (!p.waitForFinished(TestWaitMs(120000))) {
            p.kill();
            p.waitForFinished(10000);
        }
        const QByteArray out = p.readAllStandardOutput();
        const QStringList boxes = BoxesOf(out);
        QString text = boxes.join(QStringLiteral("\n---\n"));
        if (out.contains("\nready") || out.startsWith("ready"))
            text = QStringLiteral("(logged in) ") + text;
        if (boxes.isEmpty())
            text += QString::fromUtf8(out + p.readAllStandardError()).right(2000);
        texts.push_back(text);
    }
    return texts;
}

// ---------------------------------------------------------------------
// The causes, put in place and taken back.

class TCauses {
public:
    TCauses(TTestFirebirdServer &server, TOffice &served, TOffice &embedded)
        : FServer(server), FServed(served), FEmbedded(embedded)
    {
    }

    // gfix on a database of the office: the server's, or the embedded
    // engine's with the programs' configuration and the office's lock
    // folder.
    QString Gfix(const TOffice &o, const QString &file, const QStringList &args) const
    {
        if (o.Served)
            return FServer.Gfix(file, args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), IBDefaultConfigDir());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), IBLockFolder(o.Root));
        env.insert(QStringLiteral("ISC_USER"), o.Account.UserName);
        env.insert(QStringLiteral("ISC_PASSWORD"), o.Account.Password);
        const TRun run = RunProgramOf(QStringLiteral("gfix"), args + QStringList{file}, env);
        const QString errors = QString::fromLocal8Bit(run.Out + run.Err).trimmed();
        return run.Code == 0 && errors.isEmpty() ? QString() : QStringLiteral("gfix: ") + errors;
    }

    // The server's administrator password changed, so that the office's
    // parameter file holds one it no longer takes; taken back by the undo.
    std::function<void()> ChangePassword()
    {
        const QString changed = FServed.Account.Password + QStringLiteral("x");
        const auto alter = [this](const QString &from, const QString &to) {
            TIBDatabase db;
            db.SetDatabaseName(FServed.Connection(TDb::Users));
            db.SetAccount({FServed.Account.UserName, from});
            db.Open();
            db.ExecuteImmediate(QStringLiteral("alter user SYSDBA password '%1' using plugin Srp").arg(to));
            db.Close();
        };
        alter(FServed.Account.Password, changed);
        return [alter, changed, this] { alter(changed, FServed.Account.Password); };
    }

    // Puts the cause in place for the database of the office, as it meets
    // an opening; the undo, or none with why the cell cannot be made.
    std::function<void()> Apply(TOffice &o, TDb db, TCause cause, QString &whyNot)
    {
        const QString file = o.File(db);
        const QString folder = QFileInfo(file).absolutePath();
        switch (cause) {
        case TCause::OutOfReach:
            if (!o.Served) {
                whyNot = QStringLiteral("the embedded engine has no server to be out of reach");
                return {};
            }
            if (db == TDb::Users) {
                FServer.Stop();
                return [this] { EXPECT_TRUE(FServer.Start()) << FServer.Error().toStdString(); };
            }
            // Registered on a server that does not answer: a port that
            // nobody listens on, at a second loopback address (the
            // service takes 127.0.0.1 for its own machine's server).
            o.SetDomain(db, file, QStringLiteral("127.0.0.2/%1").arg(FDeadPort.Port()));
            return [&o, db, file] { o.SetDomain(db, file, QString()); };
        case TCause::WrongPath: {
            const QString moved = file + QStringLiteral(".moved");
            EXPECT_TRUE(QFile::rename(file, moved));
            return [file, moved] { EXPECT_TRUE(QFile::rename(moved, file)); };
        }
        case TCause::Shut: {
            const QString error =
                Gfix(o, o.Served ? file : file, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                                 QStringLiteral("0")});
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            return [this, &o, file] {
                const QString back = Gfix(o, file, {QStringLiteral("-online"), QStringLiteral("normal")});
                EXPECT_TRUE(back.isEmpty()) << back.toStdString();
            };
        }
        case TCause::ReadOnly: {
            if (o.Served) {
                if (!FOwnUser) {
                    whyNot = QStringLiteral("the server runs as root here, whom no file mode refuses (needs root to "
                                            "run it as a user of its own)");
                    return {};
                }
                const mode_t mode = ModeOf(file);
                EXPECT_TRUE(SetMode(file, 0444));
                return [file, mode] { EXPECT_TRUE(SetMode(file, mode)); };
            }
            // Root, whom no file mode refuses, is refused an immutable file.
            const TRun mark = RunProgramOf(QStringLiteral("chattr"), {QStringLiteral("+i"), file});
            if (mark.Code != 0) {
                whyNot = QStringLiteral("the test runs as root, whom no file mode refuses, and the file system does "
                                        "not take the immutable mark: ")
                       + QString::fromLocal8Bit(mark.Err).trimmed();
                return {};
            }
            return [file] {
                EXPECT_EQ(RunProgramOf(QStringLiteral("chattr"), {QStringLiteral("-i"), file}).Code, 0);
            };
        }
        case TCause::FolderRefused: {
            if (!o.Served || !FOwnUser) {
                whyNot = QStringLiteral("the engine runs as root here, whom no folder mode refuses");
                return {};
            }
            const mode_t mode = ModeOf(folder);
            EXPECT_TRUE(SetMode(folder, 0));
            return [folder, mode] { EXPECT_TRUE(SetMode(folder, mode)); };
        }
        case TCause::LoginRefused:
            if (!o.Served) {
                whyNot = QStringLiteral("the embedded engine takes any password");
                return {};
            }
            if (db != TDb::Users) {
                whyNot = QStringLiteral("one account opens all three databases: refused, it stops the login at the "
                                        "users database");
                return {};
            }
            return ChangePassword();
        case TCause::NotADatabase: {
            const QString kept = file + QStringLiteral(".kept");
            EXPECT_TRUE(QFile::rename(file, kept));
            QFile text(file);
            EXPECT_TRUE(text.open(QIODevice::WriteOnly));
            for (int i = 0; i < 2000; ++i)
                text.write("This is a text file, not a database.\n");
            text.close();
            EXPECT_EQ(::chown(QFile::encodeName(file).constData(), o.Owner, o.Group), 0);
            return [file, kept] {
                EXPECT_TRUE(QFile::remove(file));
                EXPECT_TRUE(QFile::rename(kept, file));
            };
        }
        case TCause::DiskFull:
            whyNot = QStringLiteral("the engine writes nothing to open a database: a full disk does not stop an "
                                    "opening (made at the save and the update install)");
            return {};
        }
        return {};
    }

    bool FOwnUser = false;

private:
    TTestFirebirdServer &FServer;
    TOffice &FServed;
    TOffice &FEmbedded;
    TPortHold FDeadPort;
};

// ---------------------------------------------------------------------
// The places.

// The administrator program's start on the office, in each language.
void AdminStart(const TOffice &o, TDb db, TCause cause)
{
    for (const QString &language : Languages) {
        WriteIni(o.ParamFile(), {{QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), language}});
        const TRun run = RunProgramOf(QFileInfo(QString::fromLocal8Bit(ThisProgram)).absolutePath()
                                          + QStringLiteral("/scenario_failure_admin"),
                                      {o.Root});
        const QStringList boxes = BoxesOf(run.Out);
        EXPECT_TRUE(run.Out.contains("connected 0")) << run.Out.toStdString() << run.Err.toStdString();
        Record(db, cause, TPlace::AdminStart, o.Served, language, o.File(db),
               boxes.isEmpty() ? QString::fromUtf8(run.Out + run.Err) : boxes.join(QStringLiteral("\n---\n")));
    }
}

// The texts of the service's logs under the root: the maintenance log's
// entries (each attribute's value) and the lines of the service's log.
QStringList ServiceLogTexts(const QString &root, const QString &serviceLog)
{
    QStringList texts;
    QDirIterator it(root, {QStringLiteral("LogBase_*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                for (const QXmlStreamAttribute &a : xml.attributes())
                    texts << a.value().toString();
        }
    }
    QFile log(serviceLog);
    if (log.open(QIODevice::ReadOnly))
        texts << QString::fromUtf8(log.readAll());
    return texts;
}

void RemoveServiceLogs(const QString &root)
{
    QDirIterator it(root, {QStringLiteral("LogBase_*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

// The service's maintenance at its scheduled moment on the office (its
// service stopped meanwhile): what its logs say of the database.
void ServiceLogOf(const TOffice &o, TDb db, TCause cause)
{
    RemoveServiceLogs(o.Root);
    const QString serviceLog = QDir(o.Root).filePath(QStringLiteral("table-service.log"));
    QFile::remove(serviceLog);
    const TRun run = RunProgramOf(QFileInfo(QString::fromLocal8Bit(ThisProgram)).absolutePath()
                                      + QStringLiteral("/scheduled_maintenance_helper"),
                                  {o.Root, QString::number(FreePort()), QStringLiteral("2031-01-02T03:15:00"), serviceLog},
                                  o.Env);
    EXPECT_EQ(run.Code, 0) << run.Out.toStdString() << run.Err.toStdString();
    const QStringList texts = ServiceLogTexts(o.Root, serviceLog);
    // Without its users database the service looks for the one of the
    // name before it.
    const QString file = db == TDb::Users && cause == TCause::WrongPath
                             ? QDir(o.Root).filePath(QStringLiteral("ServerInfo.gdb"))
                             : o.File(db);
    QString found;
    const QString heading = HeadingOf(TPlace::ServiceLog, db, QStringLiteral("ru"));
    for (const QString &t : texts) {
        const qsizetype at = t.indexOf(heading);
        if (at >= 0 && t.indexOf(QFileInfo(file).fileName(), at) >= 0) {
            found = t.mid(at);
            break;
        }
        if (db == TDb::Projects && cause == TCause::WrongPath && t.contains(file))
            found = t;
    }
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QStringLiteral("Неизвестная ошибка"))) << t.toStdString();
    Record(db, cause, TPlace::ServiceLog, o.Served, QStringLiteral("ru"), file,
           found.isEmpty() ? texts.join(QStringLiteral("\n---\n")).right(3000) : found);
}

} // namespace

// ---------------------------------------------------------------------
// The walk.

class FailureTexts : public ::testing::Test {
protected:
    // One server and the two offices for the whole table.
    static void SetUpTestSuite()
    {
        // Made first: the environment of this process points at the
        // machine's data root and lock folder before the first database
        // call.
        Machine = new TScenarioMachine();
        const std::vector<unsigned> ids = CanRunAsOtherUsers() ? UnusedIds(1) : std::vector<unsigned>{};
        if (!ids.empty())
            RunAs = TTestUser{ids[0], ids[0], {}, 022};
        Server = RunAs ? new TTestFirebirdServer(*RunAs) : new TTestFirebirdServer();
        if (Server->Missing() || !Server->Running()) {
            Unready = Server->Error();
            return;
        }
        try {
            PrepareOffices();
        } catch (const std::exception &e) {
            Unready = QStringLiteral("the offices: ") + QString::fromUtf8(e.what());
        }
    }
    static void TearDownTestSuite()
    {
        delete Causes;
        delete Served;
        delete Embedded;
        delete Server;
        delete Machine;
        Causes = nullptr;
        Served = Embedded = nullptr;
        Server = nullptr;
        Machine = nullptr;
    }
    void SetUp() override
    {
        if (Server->Missing())
            GTEST_SKIP() << Server->Error().toStdString();
        ASSERT_TRUE(Unready.isEmpty()) << Unready.toStdString();
    }

    static void PrepareOffices()
    {
        PrepareProjectKinds();
        // The office on the server: its files the server's user's.
        Served = new TOffice();
        Served->Served = true;
        Served->Server = Server->ServerText();
        Served->Account = Server->Account();
        Served->Root = QDir(Server->DataFolder()).filePath(QStringLiteral("office"));
        if (RunAs) {
            Served->Owner = RunAs->Uid;
            Served->Group = RunAs->Gid;
        }
        QDir().mkpath(QDir(Served->Root).filePath(QStringLiteral("DATA")));
        if (!GiveToUser(Served->Root, Served->Owner, Served->Group))
            throw std::runtime_error("the office's folder cannot be given to the server's user");
        Served->Set = CreateDatabaseSet(Served->Root, DefaultSqlDir(), Served->Account, QString(), Served->Server);
        SeparateFolders(*Served);
        WriteIni(Served->ParamFile(),
                 {{QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), Served->Account.UserName},
                  {QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), Served->Account.Password},
                  {QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(Server->Port())},
                  {QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1")}});

        // The office on the embedded engine: the machine's data root.
        Embedded = new TOffice();
        Embedded->Root = Machine->Root();
        Embedded->Account = DefaultIBAccount();
        Embedded->Set = CreateDatabaseSet(Embedded->Root, DefaultSqlDir(), Embedded->Account);
        SeparateFolders(*Embedded);

        for (TOffice *o : {Served, Embedded}) {
            // The schedule of the service's maintenance, for its log.
            WriteIni(o->ParamFile(), {{QStringLiteral("ARCHIV"), QStringLiteral("PathArchiv"),
                                       QDir(o->Root).filePath(QStringLiteral("ARHIV"))},
                                      {QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("1")},
                                      {QStringLiteral("BaseTaskService"), QStringLiteral("TaskType"), QStringLiteral("1")},
                                      {QStringLiteral("BaseTaskService"), QStringLiteral("Hour"), QStringLiteral("3")},
                                      {QStringLiteral("BaseTaskService"), QStringLiteral("Min"), QStringLiteral("15")}});
            o->Env = QProcessEnvironment::systemEnvironment();
            o->ServicePort = FreePort();
            o->Env.insert(QStringLiteral("BORVINA_ROOT"), o->Root);
            o->Env.insert(QStringLiteral("BORVINA_SVC_PORT"), QString::number(o->ServicePort));
            QDir().mkpath(IBLockFolder(o->Root));
            o->Env.insert(QStringLiteral("FIREBIRD_LOCK"), IBLockFolder(o->Root));
            // The project a workstation has open when it saves.
            TIBDatabase db;
            o->Open(db, o->Set.Projects);
            InsertProjectsRow(db, ProjectGuid);
            MakeProject(ProjectGuid, 2, 6)->SaveToBase(db);
            db.Close();
        }
        Causes = new TCauses(*Server, *Served, *Embedded);
        Causes->FOwnUser = RunAs.has_value();
    }

    static void StartServices()
    {
        for (TOffice *o : {Served, Embedded}) {
            o->Service = std::make_unique<TScenarioService>(
                o->Env, QDir(Machine->Folder()).filePath(o->Served ? QStringLiteral("svc-served.out")
                                                                   : QStringLiteral("svc-embedded.out")));
            ASSERT_TRUE(o->Service->Listening()) << o->Service->Error().toStdString();
        }
    }
    static void StopServices()
    {
        for (TOffice *o : {Served, Embedded})
            o->Service.reset();
    }

    static TScenarioMachine *Machine;
    static std::optional<TTestUser> RunAs;
    static TTestFirebirdServer *Server;
    static TOffice *Served;
    static TOffice *Embedded;
    static TCauses *Causes;
    static QString Unready;
    static const QString ProjectGuid;
};

TScenarioMachine *FailureTexts::Machine = nullptr;
std::optional<TTestUser> FailureTexts::RunAs;
TTestFirebirdServer *FailureTexts::Server = nullptr;
TOffice *FailureTexts::Served = nullptr;
TOffice *FailureTexts::Embedded = nullptr;
TCauses *FailureTexts::Causes = nullptr;
QString FailureTexts::Unready;
const QString FailureTexts::ProjectGuid = QStringLiteral("F0000000-0000-0000-0000-000000000141");

namespace {

// Which places tell a database's opening on an office.
std::vector<TPlace> OpeningPlaces(const TOffice &o, TDb db)
{
    std::vector<TPlace> places;
    if (db == TDb::Users)
        places.push_back(TPlace::AdminStart);
    if (o.Served) {
        places.push_back(TPlace::LoginByName);
        places.push_back(TPlace::LoginByAddress);
    } else {
        places.push_back(TPlace::LoginLocal);
    }
    return places;
}

} // namespace

// The places that open a database: the administrator's start, the logins,
// the service's log.
TEST_F(FailureTexts, EveryOpeningTellsItsCause)
{
    StartServices();
    std::map<std::pair<bool, QString>, std::map<TPlace, QProcessEnvironment>> homes;
    for (TOffice *o : {Served, Embedded}) {
        int user = 0;
        for (const QString &language : Languages)
            for (TPlace place : OpeningPlaces(*o, TDb::Projects))
                homes[{o->Served, language}][place] = WorkstationOf(
                    *Machine, *o,
                    QStringLiteral("ws-%1-%2-%3").arg(o->Served ? QStringLiteral("served") : QStringLiteral("local"))
                        .arg(int(place))
                        .arg(language),
                    LoginUsers.value(user++), language);
    }
    const auto switchOf = [](TPlace place) {
        return place == TPlace::LoginByName      ? QStringLiteral("/USENAME")
               : place == TPlace::LoginByAddress ? QStringLiteral("/USEIP")
                                                 : QStringLiteral("/LOCAL");
    };

    // Nothing in place: every workstation logs in.
    {
        std::vector<TWorkstation> stations;
        for (TOffice *o : {Served, Embedded})
            for (const QString &language : Languages)
                for (TPlace place : OpeningPlaces(*o, TDb::Projects))
                    stations.push_back({place, language, switchOf(place), homes[{o->Served, language}][place]});
        const std::vector<QString> texts = StartAll(stations);
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(texts[i].startsWith(QStringLiteral("(logged in)")))
                << NameOf(stations[i].Place) << ": " << texts[i].toStdString();
    }

    for (TOffice *o : {Served, Embedded}) {
        for (TDb db : AllDbs) {
            for (TCause cause : AllCauses) {
                QString whyNot;
                const std::function<void()> undo = Causes->Apply(*o, db, cause, whyNot);
                if (!undo) {
                    for (TPlace place : OpeningPlaces(*o, db))
                        RecordNotMade(db, cause, place, o->Served, whyNot);
                    continue;
                }
                std::vector<TWorkstation> stations;
                for (const QString &language : Languages)
                    for (TPlace place : OpeningPlaces(*o, db))
                        if (place != TPlace::AdminStart)
                            stations.push_back({place, language, switchOf(place), homes[{o->Served, language}][place]});
                const std::vector<QString> texts = StartAll(stations);
                for (size_t i = 0; i < texts.size(); ++i)
                    Record(db, cause, stations[i].Place, o->Served, stations[i].Language, o->File(db), texts[i]);
                if (db == TDb::Users)
                    AdminStart(*o, db, cause);
                undo();
            }
        }
    }
    StopServices();
}

// The service's log, its maintenance run meeting the users database at its
// start and the projects database at its archive copy (the service does
// not maintain the normative database). The service runs its maintenance
// alone on its data root: the office's service is not running meanwhile.
TEST_F(FailureTexts, TheServicesLogTellsItsCause)
{
    for (TOffice *o : {Served, Embedded}) {
        for (TDb db : {TDb::Users, TDb::Projects}) {
            for (TCause cause : AllCauses) {
                QString whyNot;
                if (db == TDb::Projects && cause == TCause::LoginRefused && o->Served) {
                    RecordNotMade(db, cause, TPlace::ServiceLog, true,
                                  QStringLiteral("one account opens the users database first: refused, the run stops "
                                                 "there"));
                    continue;
                }
                if (db == TDb::Projects && cause == TCause::OutOfReach && o->Served) {
                    RecordNotMade(db, cause, TPlace::ServiceLog, true,
                                  QStringLiteral("the service takes every loopback address for its own machine, whose "
                                                 "databases it opens through its own server: a server away needs a "
                                                 "second machine (the server stopped stops the run at the users "
                                                 "database)"));
                    continue;
                }
                const std::function<void()> undo = Causes->Apply(*o, db, cause, whyNot);
                if (!undo) {
                    RecordNotMade(db, cause, TPlace::ServiceLog, o->Served, whyNot);
                    continue;
                }
                ServiceLogOf(*o, db, cause);
                undo();
            }
        }
    }
}

namespace {

QString TestGuid(int n) { return QStringLiteral("A0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// A package whose statements write a good deal into one database: the
// normative one (no other statement) or the projects one. Each run of the
// table fails before anything of it is kept, so it is never recorded.
std::unique_ptr<TBorvinaUpdate> WritingPackage(TDb db)
{
    auto u = std::make_unique<TBorvinaUpdate>();
    u->Guid = TestGuid(db == TDb::Normative ? 1 : 2);
    u->ver = QStringLiteral("5.8.0");
    u->Name = db == TDb::Normative ? QStringLiteral("Нормативи") : QStringLiteral("Проєкти");
    u->Discr = QStringLiteral("перший");
    u->dat = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    const QString rows = QStringLiteral(" from rdb$types a cross join rdb$types b");
    if (db == TDb::Normative)
        u->stlSQLBase = {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) select 990000, lpad('', 250, 'x')") + rows};
    else
        u->stlSQLProj = {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) "
                                        "select 1000000 + row_number() over (), 0, lpad('', 250, 'x')")
                         + rows};
    return u;
}

// A workstation's connections as the place holds them: the normative and
// the projects database, open before the cause comes, the project loaded
// and changed, and the update lists read.
struct THeld {
    TIBDatabase Normative;
    TIBDatabase Projects;
    std::unique_ptr<TCollSmetaDocument> Project;
    std::map<QString, std::unique_ptr<TCollBorvinaUpdate>> Lists; // by language
    QString NormativeFile, ProjectsFile;

    THeld(const TOffice &o, const QString &normative, const QString &projects, const QString &packages,
          const QString &guid)
        : NormativeFile(normative), ProjectsFile(projects)
    {
        o.Open(Normative, normative);
        o.Open(Projects, projects);
        Project = LoadProject(Projects, guid);
        if (!Project)
            throw std::runtime_error("the project does not load");
        // Enough lines that their save needs pages the database does not
        // have yet.
        AppendEstimate(*Project, 3, 4000);
        Project->StateDoc = 2;
        TIBSQL ndi(Normative);
        for (const QString &language : Languages) {
            Lists[language] = std::make_unique<TCollBorvinaUpdate>();
            Lists[language]->LoadNewUpdates(packages, ndi, true);
        }
        ndi.Close();
        if (Normative.DefaultTransaction().InTransaction())
            Normative.DefaultTransaction().Commit();
    }
    ~THeld()
    {
        Normative.ForceClose();
        Projects.ForceClose();
    }

    TIBDatabase &Of(TDb db) { return db == TDb::Normative ? Normative : Projects; }
    QString FileOf(TDb db) const { return db == TDb::Normative ? NormativeFile : ProjectsFile; }

    // The save's text in the language.
    QString Save(const QString &language)
    {
        ScopedLanguage in(language);
        try {
            Project->SaveToBase(Projects);
        } catch (const EProjectSave &e) {
            return e.Message();
        } catch (const std::exception &e) {
            return QStringLiteral("(not a refused save) ") + QString::fromUtf8(e.what());
        }
        return QStringLiteral("(saved)");
    }

    // The update install's text in the language: the failure it shows at
    // once, else its list of errors.
    QString Install(const QString &language, const QString &programFolder)
    {
        ScopedLanguage in(language);
        TIBSQL ndi(Normative), ndi2(Normative), proj(Projects);
        TUpgradeInstallLinks links;
        links.Migration.Ndi = &ndi;
        links.Migration.Ndi2 = &ndi2;
        links.Migration.ProgramFolder = programFolder;
        links.Proj = &proj;
        QString shown;
        links.ShowError = [&shown](const QString &text) { shown = text; };
        const TUpgradeRunResult run = RunUpgradeInstall(*Lists[language], links);
        if (run.Installed > 0)
            return QStringLiteral("(installed)");
        return shown.isEmpty() ? run.Errors.join(QLatin1Char('\n')) : shown;
    }
};

// Breaks the connections that the office's programs hold to the database
// (its administrator shuts it down and brings it back online): the next
// statement on one opens it again, and meets whatever is in place then.
void BreakConnections(TCauses &causes, const TOffice &o, const QString &file)
{
    QString error = causes.Gfix(o, file, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                          QStringLiteral("0")});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    error = causes.Gfix(o, file, {QStringLiteral("-online"), QStringLiteral("normal")});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

void CopyTo(const QString &from, const QString &to, const TOffice &o)
{
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    ASSERT_EQ(::chown(QFile::encodeName(to).constData(), o.Owner, o.Group), 0);
    ASSERT_TRUE(SetMode(to, 0660));
}

} // namespace

// The places that work on an open database: a save (the projects
// database) and the update install (the normative and the projects
// database). A cause that meets an opening meets them when their
// connection is opened again: the database's administrator broke it (shut
// down and back online) and the cause came meanwhile.
TEST_F(FailureTexts, EveryFailureAtWorkTellsItsCause)
{
    TTestUpdateKey key;
    TScopedUpdateKey inForce(key.Public);
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    std::map<TDb, QString> packages;
    for (TDb db : {TDb::Normative, TDb::Projects}) {
        packages[db] = folders.filePath(QString::fromLatin1(NameOf(db)));
        ASSERT_TRUE(QDir().mkpath(packages[db]));
        WriteSignedPackage(*WritingPackage(db), packages[db], QStringLiteral("p"), key.Pem);
    }
    const auto placesOf = [](TDb db) {
        return db == TDb::Projects ? std::vector<TPlace>{TPlace::Save, TPlace::UpdateInstall}
                                   : std::vector<TPlace>{TPlace::UpdateInstall};
    };
    // Both places in both languages, in the held connections.
    const auto tell = [&](THeld &held, const TOffice &o, TDb db, TCause cause) {
        for (TPlace place : placesOf(db))
            for (const QString &language : Languages)
                Record(db, cause, place, o.Served, language, held.FileOf(db),
                       place == TPlace::Save ? held.Save(language) : held.Install(language, folders.path()));
    };

    for (TOffice *o : {Served, Embedded}) {
        for (TDb db : {TDb::Normative, TDb::Projects}) {
            for (TCause cause : AllCauses) {
                SCOPED_TRACE(Describe(db, cause, TPlace::UpdateInstall, o->Served, QString()));
                if (cause == TCause::DiskFull) {
                    // The database on a disk with no room left: copies of the
                    // two databases there, opened, then the disk filled.
                    TFullFileSystem full(24 * 1024 * 1024);
                    if (!full.Available()) {
                        for (TPlace place : placesOf(db))
                            RecordNotMade(db, cause, place, o->Served, QStringLiteral("no full file system: ") + full.Why());
                        continue;
                    }
                    ASSERT_TRUE(SetMode(QFileInfo(full.Path()).absolutePath(), 0711));
                    ASSERT_EQ(::chown(QFile::encodeName(full.Path()).constData(), o->Owner, o->Group), 0);
                    const QString normative = full.FilePath(QStringLiteral("NBPIR.GDB"));
                    const QString projects = full.FilePath(QStringLiteral("PROJ1.GDB"));
                    CopyTo(db == TDb::Normative ? o->Set.Normative : o->Set.Projects,
                           db == TDb::Normative ? normative : projects, *o);
                    THeld held(*o, db == TDb::Normative ? normative : o->Set.Normative,
                               db == TDb::Projects ? projects : o->Set.Projects, packages[db], ProjectGuid);
                    ASSERT_TRUE(full.Fill());
                    tell(held, *o, db, cause);
                    continue;
                }
                if (cause == TCause::OutOfReach && (!o->Served || db == TDb::Projects)) {
                    if (!o->Served) {
                        for (TPlace place : placesOf(db))
                            RecordNotMade(db, cause, place, false,
                                          QStringLiteral("the embedded engine has no server to be out of reach"));
                        continue;
                    }
                    // The projects database's connection lost alone: only a
                    // server away breaks a held connection, and it takes
                    // the normative one with it, which the install meets
                    // first (its cell is the normative database's).
                    RecordNotMade(db, cause, TPlace::UpdateInstall, true,
                                  QStringLiteral("a server away takes the normative database's connection with the "
                                                 "projects one, and the install meets the normative one first"));
                    THeld held(*o, o->Set.Normative, o->Set.Projects, packages[db], ProjectGuid);
                    Server->Stop();
                    for (const QString &language : Languages)
                        Record(db, cause, TPlace::Save, true, language, held.FileOf(db), held.Save(language));
                    ASSERT_TRUE(Server->Start()) << Server->Error().toStdString();
                    continue;
                }
                THeld held(*o, o->Set.Normative, o->Set.Projects, packages[db], ProjectGuid);
                std::function<void()> undo;
                QString whyNot;
                switch (cause) {
                case TCause::OutOfReach:
                    Server->Stop();
                    undo = [] { ASSERT_TRUE(Server->Start()) << Server->Error().toStdString(); };
                    break;
                case TCause::Shut:
                    // Shut while the connections are held: the next
                    // statement finds it shut.
                    undo = Causes->Apply(*o, db, cause, whyNot);
                    break;
                case TCause::LoginRefused:
                    if (!o->Served) {
                        whyNot = QStringLiteral("the embedded engine takes any password");
                        break;
                    }
                    BreakConnections(*Causes, *o, o->File(db));
                    undo = Causes->ChangePassword();
                    break;
                default:
                    // A file moved or changed under an open connection stays
                    // open to it: the connections are broken first, and the
                    // cause comes before they are opened again.
                    BreakConnections(*Causes, *o, o->File(db));
                    undo = Causes->Apply(*o, db, cause, whyNot);
                    break;
                }
                if (!undo) {
                    for (TPlace place : placesOf(db))
                        RecordNotMade(db, cause, place, o->Served, whyNot);
                    continue;
                }
                tell(held, *o, db, cause);
                undo();
            }
        }
    }
}

// What the table walked, and what it could not make.
TEST_F(FailureTexts, ZCounts)
{
    std::map<std::string, int> counts;
    for (const TCell &c : Walked)
        ++counts[std::string(NameOf(c.Place)) + (c.Served ? " / server" : " / embedded")];
    std::printf("failure-text table: %zu cells walked\n", Walked.size());
    for (const auto &[place, n] : counts)
        std::printf("  %-40s %d\n", place.c_str(), n);
    std::printf("not made: %zu\n", NotMade.size());
    for (const TNotMade &n : NotMade)
        std::printf("  %s: %s\n", Describe(n.Db, n.Cause, n.Place, n.Served, QString()).c_str(), n.Why.toUtf8().constData());
    EXPECT_FALSE(Walked.empty());
}

int main(int argc, char **argv)
{
    ThisProgram = argv[0];
    if (argc >= 2 && std::strcmp(argv[1], "--workstation") == 0) {
        std::vector<char *> args{argv[0]};
        for (int i = 2; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        return RunWorkstation(static_cast<int>(args.size()) - 1, args.data());
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
