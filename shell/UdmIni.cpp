/*
 * Opens the settings database and serves the program's queries on it: paths of other databases,
 * users and stored options. IniDB_Connect picks the routes to try from the command-line switches
 * and from which server fields are filled, and records the one that worked in FConnectionType. The
 * path methods use that record to address the other databases the same way. The queries all run on
 * DBINI, so a successful connection must come first.
 */
#include "UdmIni.h"

#include "Streams.h"
#include "Translation.h"
#include "UFailureText.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UUsersDatabase.h"
#include "Util.h"
#include "uUserList.h"

#include <QCoreApplication>

#include <exception>

TdmIni *dmIni = nullptr;

namespace {

void Log(const QString &text) { LogFile->Write(text); }

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// At most one switch is set, by a fixed precedence and not by the order typed: "/USENAME /local"
// gives Local. Case does not matter, but the whole argument must match.
TIniDBSwitches TIniDBSwitches::FromArguments(const QStringList &arguments)
{
    TIniDBSwitches s;
    const auto has = [&](const QString &sw) {
        return std::any_of(arguments.begin(), arguments.end(),
                           [&](const QString &a) { return a.compare(sw, Qt::CaseInsensitive) == 0; });
    };
    if (has(QStringLiteral("/LOCAL")))
        s.Local = true;
    else if (has(QStringLiteral("/USEIP")))
        s.UseIP = true;
    else if (has(QStringLiteral("/USENAME")))
        s.UseName = true;
    return s;
}

TdmIni::TdmIni() : TransIni(DBINI.DefaultTransaction()), sqIni(DBINI)
{
    DBINI.SetSQLDialect(1);
    // The opening step is a replaceable function. This default ignores its second parameter
    // because Attempt has already set the database name, and it makes sure a transaction is
    // running for the queries that follow.
    OpenDatabase = [](TIBDatabase &db, const QString &) {
        db.Open();
        if (!db.DefaultTransaction().InTransaction())
            db.DefaultTransaction().StartTransaction();
    };
}

TdmIni::~TdmIni()
{
    // Clears the global pointer only if it refers to this object, so destroying another instance
    // leaves it alone.
    if (dmIni == this)
        dmIni = nullptr;
}

void TdmIni::SetCommandLine(const QStringList &arguments)
{
    FArguments = arguments;
    FArgumentsSet = true;
}

QStringList TdmIni::CommandLine() const
{
    // A separate flag, not an emptiness test, lets an explicitly set empty list count. Without an
    // application object there are no arguments to ask for.
    if (FArgumentsSet)
        return FArguments;
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

// One try at one connection string. `failure` is filled only when the result is false, and
// FConnectionType changes only on success, so it keeps telling whether the database is open.
// Errors other than EIBError pass to the caller.
bool TdmIni::Attempt(const QString &how, const QString &connection, int type, std::optional<EIBError> &failure)
{
    Log(how);
    Log(QStringLiteral("Строка подключения к базе настроек:") + connection);
    try {
        DBINI.SetDatabaseName(connection);
        OpenDatabase(DBINI, connection);
    } catch (const EIBError &e) {
        // Leaves the database closed, so the next route can set another name and open it.
        DBINI.ForceClose();
        Log(QStringLiteral("ОШИБКА - ") + how);
        Log(DatabaseOpenFailureText(TDatabaseRole::Users, e, connection));
        failure = e;
        return false;
    }
    Log(how + QStringLiteral(" - УСПЕШНО"));
    FConnectionType = type;
    return true;
}

bool TdmIni::TryNetwork(const QString &how, const QString &connection, int type, QString &error)
{
    std::optional<EIBError> failure;
    if (!Attempt(how, connection, type, failure)) {
        // The connection tried, the cause told by the engine's codes (a
        // server away, a database shut, a wrong path, an account refused...)
        // and the server's own reason after: the user can act on it
        // without the log.
        error = DatabaseOpenFailureText(TDatabaseRole::Users, *failure, connection);
        return false;
    }
    // Wipes the message of an earlier route: if the name fails and the address then works, the
    // caller must see no error.
    error.clear();
    return true;
}

// An empty result means connected. Failures are reported in two ways: a local one throws EInvalid,
// a network one returns its text. When both network routes fail, the text of the last one is
// returned.
QString TdmIni::IniDB_Connect(const QString &srvName, const QString &srvIp, const QString &path, const QString &user,
                              const QString &password, const QString &port, bool serverMess)
{
    FConnectionType = ctNotConnected;
    const QStringList arguments = CommandLine();
    const TIniDBSwitches sw = TIniDBSwitches::FromArguments(arguments);

    LogFile->WriteProcB(QStringLiteral("IniDB_Connect"));
    Log(QStringLiteral("Подключение к базе настроек с параметрами"));
    Log(QStringLiteral("Строка запуска программы: ") + arguments.join(QLatin1Char(' ')));
    // The parameters are logged one by one with the password left out; keep it so when adding
    // lines.
    Log(QStringLiteral("Путь к базе настроек: ") + path);
    Log(QStringLiteral("Логин: ") + user);
    Log(QStringLiteral("Имя сервера: ") + srvName + QLatin1Char('/') + port);
    Log(QStringLiteral("Адрес сервера: ") + srvIp);
    Log(QStringLiteral("Локальный ключ: ") + BoolText(serverMess));
    LogFile->WriteProcE(QStringLiteral("IniDB_Connect"));

    try {
        // An open connection must go before the account and name are changed; if a normal close
        // fails, it is forced.
        DBINI.Close();
    } catch (const EIBError &) {
        DBINI.ForceClose();
    }
    DBINI.SetAccount({user, password});

    const bool nameBlank = srvName.trimmed().isEmpty();
    const bool ipBlank = srvIp.trimmed().isEmpty();
    QString error;

    // Local is used on request, or when there is no switch and both server fields are blank. A
    // blank field together with /USEIP or /USENAME does not fall back to local.
    if (sw.Local || (!sw.UseIP && !sw.UseName && nameBlank && ipBlank)) {
        std::optional<EIBError> failure;
        if (!Attempt(QStringLiteral("Попытка подключиться локально"), path, ctLocal, failure)) {
            // Told as a network attempt is; the database's error stays
            // behind the text for whoever tells it.
            try {
                // The stored error is thrown again because throw_with_nested attaches the
                // exception being handled, so it has to run inside a handler.
                throw *failure;
            } catch (const EIBError &e) {
                std::throw_with_nested(
                    EInvalid(DatabaseOpenFailureText(TDatabaseRole::Users, e, path).toStdString()));
            }
        }
    }
    // Checked before each network route, so the first success ends the search. With no switch and
    // both fields filled, the name is tried first and the address only if that fails; a switch
    // leaves just its own route.
    const auto connected = [this] { return FConnectionType != ctNotConnected; };
    // A network attempt needs the name or the address it goes to; with
    // neither, nothing is tried.
    if (!connected() && !nameBlank && (sw.UseName || (!sw.UseIP && !sw.Local)))
        TryNetwork(QStringLiteral("Попытка подключиться через сеть по имени"),
                   srvName.trimmed() + QLatin1Char('/') + port + QLatin1Char(':') + path, ctByName, error);
    if (!connected() && !ipBlank && (sw.UseIP || (!sw.UseName && !sw.Local)))
        TryNetwork(QStringLiteral("Попытка подключиться через сеть по адресу"),
                   srvIp.trimmed() + QLatin1Char('/') + port + QLatin1Char(':') + path, ctByAddress, error);

    // No error text at this point means that no route was tried, for instance /USEIP with a blank
    // address. Without this message the empty result would look like success.
    if (!connected() && error.isEmpty()) {
        error = Tr(QStringLiteral("Ошибка при подключении к базе настроек.")) + QLatin1Char('\n')
              + (sw.UseIP ? Tr(QStringLiteral("Не указан адрес сервера"))
                          : Tr(QStringLiteral("Не указано имя сервера")));
        Log(QStringLiteral("ОШИБКА - подключение к базе настроек не выполнялось"));
    }
    return error;
}

// Looks up a database file by key and puts the server part in front of it. An empty result means
// the key has no row.
QString TdmIni::PathTo(const QString &what, const QString &srvName, const QString &srvIp, const QString &key,
                       const QString &port)
{
    Log(what);
    Log(QStringLiteral("Имя сервера: ") + srvName + QStringLiteral(" Адрес сервера: ") + srvIp
        + QStringLiteral(" Ключ базы: ") + key + QStringLiteral(" Порт: ") + port);
    TIBSQL q(DBINI);
    q.SetSQL(QStringLiteral("SELECT FILENAME, SERVERIP FROM DOMENF WHERE NAMEU = :key"));
    q.ParamByName(QStringLiteral("key")).SetString(key);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return QString();
    }
    const QString file = q.Fields(0).AsString().trimmed();
    const QString serverIp = q.Fields(1).AsString().trimmed();
    q.Close();
    // An address stored in the row wins over the current connection, even a local one, and is
    // written without a port.
    if (!serverIp.isEmpty())
        return serverIp + QLatin1Char(':') + file;
    // Otherwise the other database is reached as this one was: by name or by address, with the
    // port, for example "server/3050:file"; on a local connection the file name stands alone.
    switch (FConnectionType) {
    case ctByName:
        return srvName.trimmed() + QLatin1Char('/') + port + QLatin1Char(':') + file;
    case ctByAddress:
        return srvIp.trimmed() + QLatin1Char('/') + port + QLatin1Char(':') + file;
    default:
        return file;
    }
}

QString TdmIni::IniDB_GetPathToNdi(const QString &srvName, const QString &srvIp, const QString &key,
                                   const QString &port)
{
    const QString path = PathTo(QStringLiteral("Определение пути к нормативной базе"), srvName, srvIp, key, port);
    Log(QStringLiteral("Итоговый путь к нормативной базе:") + path);
    return path;
}

QString TdmIni::IniDB_GetPathToProj(const QString &srvName, const QString &srvIp, const QString &key,
                                    const QString &port)
{
    const QString path = PathTo(QStringLiteral("Определение пути к базе проектов"), srvName, srvIp, key, port);
    Log(QStringLiteral("Итоговый путь к базе проектов:") + path);
    return path;
}

// True only when the built-in administrator is the sole live user and has a blank password. A
// missing administrator row gives false, and a password made only of spaces counts as blank.
bool TdmIni::Login_CanEasyLogin()
{
    TIBSQL q(DBINI);
    // The condition is appended to a WHERE clause that already has a test, here and in
    // Login_LoadUser, so it must read on from one.
    const QString live = LiveUsersCondition(q);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE NAMEU <> :admin") + live);
    q.ParamByName(QStringLiteral("admin")).SetString(BuiltInAdminUser);
    q.ExecQuery();
    const int others = q.Fields(0).AsInteger();
    q.Close();
    if (others > 0)
        return false;
    q.SetSQL(QStringLiteral("SELECT PSW FROM USERS WHERE NAMEU = :admin") + live);
    q.ParamByName(QStringLiteral("admin")).SetString(BuiltInAdminUser);
    q.ExecQuery();
    const bool blank = !q.Eof() && q.Fields(0).AsString().trimmed().isEmpty();
    q.Close();
    return blank;
}

// The record is found by `key` alone; `name` is only copied into the user. When no live record
// matches, `user` is left as it was.
bool TdmIni::Login_LoadUser(const QString &name, const QString &key, TUserParams &user)
{
    TIBSQL q(DBINI);
    q.SetSQL(QStringLiteral("SELECT PSW, UCODE, PARENTID FROM USERS WHERE NAMEU = :key") + LiveUsersCondition(q));
    q.ParamByName(QStringLiteral("key")).SetString(key);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        return false;
    }
    user.Name = name;
    user.UserGui = key;
    user.Pw = q.Fields(0).AsString().trimmed();
    user.UCode = q.Fields(1).AsInteger();
    user.ParentId = q.Fields(2).AsString().trimmed();
    q.Close();
    return true;
}

void LoadLoggedInUser(TdmIni &ini, const QString &name, const QString &key, TUserParams &user)
{
    // Nothing of the user before may reach this one: what the record does
    // not hold stays at the defaults, and the next save writes this user's
    // own row.
    user.Clear();
    user.UCode = 0;
    user.UserGui.clear();
    user.ParentId.clear();
    user.LastProj.Clear();
    // If the record is missing, the exception leaves `user` cleared, not holding the previous
    // user. The remaining data is read only once the record is known to exist.
    if (!ini.Login_LoadUser(name, key, user))
        throw EInvalid(Tr(QStringLiteral("Пользователь \"%1\" не найден или удалён.")).arg(name).toStdString());
    user.LoadFromBase(ini.DBINI);
}

void TdmIni::Login_GetUserList(QStringList &list)
{
    list.clear();
    TIBSQL q(DBINI);
    q.SetSQL(QStringLiteral("SELECT UCODE, NAMEV FROM USERS ORDER BY NAMEU"));
    q.ExecQuery();
    // Each entry reads "code=name", such as "7=Operator". The name is not trimmed and may itself
    // hold "=", so split at the first one. The live-user condition is not applied here.
    for (; !q.Eof(); q.Next())
        list << q.Fields(0).AsString().trimmed() + QLatin1Char('=') + q.Fields(1).AsString();
    q.Close();
}

// Stores the whole stream, whatever its position at the call, and leaves it read to the end. An
// empty stream is stored as an empty value.
void TdmIni::SaveData(int code, TStream &stream)
{
    QByteArray bytes(static_cast<qsizetype>(stream.Size()), Qt::Uninitialized);
    stream.Rewind();
    if (!bytes.isEmpty())
        stream.ReadBuffer(bytes.data(), bytes.size());
    TIBSQL q(DBINI);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM OPTIONS WHERE CODE = :code"));
    q.ParamByName(QStringLiteral("code")).SetInteger(code);
    q.ExecQuery();
    // Looking first decides between UPDATE and INSERT, so saving the same code again replaces its
    // value. The query is closed before it gets its new text.
    const bool exists = q.Fields(0).AsInteger() > 0;
    q.Close();
    q.SetSQL(exists ? QStringLiteral("UPDATE OPTIONS SET ZNACH = :znach WHERE CODE = :code")
                    : QStringLiteral("INSERT INTO OPTIONS (CODE, ZNACH) VALUES (:code, :znach)"));
    q.ParamByName(QStringLiteral("code")).SetInteger(code);
    q.ParamByName(QStringLiteral("znach")).SetBytes(bytes);
    q.ExecQuery();
    q.Close();
    // Makes the change permanent but keeps the transaction open for later queries. Anything else
    // pending in that transaction is committed with it; an error above leaves before this point.
    TransIni.CommitRetaining();
}
