/*
 * Reads users, groups, registered databases and rights from the users database by SQL, and stores
 * the login's last choices in a USERSF blob and an ini file. CheckVersionServer has to run first,
 * because the edition flag it sets picks the SQL and the rights scheme used later. Address must
 * also be set before SetCurrentUser, since paths fall back on it. SetCurrentUser then goes from
 * the user to the group, the permitted databases, the normative base, the paths and the rights,
 * leaving the results in the object's fields and in PathToNormativ. The TUserList queries connect
 * the database themselves when needed, while LoadLastComp and SaveLastComp use it as given.
 */
#include "uUserList.h"

#include "IBMeta.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "UUserPassword.h"
#include "Streams.h"
#include "UClassLogFile.h"
#include "UUsersDatabase.h"
#include "UtilSaveStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

// Set by both branches of SetCurrentUser, and empty after it when the chosen base has no matching
// DOMENF row.
QString PathToNormativ;

namespace {

const QString LastSection = QStringLiteral("LAST");
const QString LastUserKey = QStringLiteral("USER");
// Keeps the remembered choice apart from other USERSF rows of the same user: key U1 is stored
// under "*10*U1".
const QString LastCompPrefix = QStringLiteral("*10*");
constexpr int LastCompVersion = 10;
// Written at the head of the blob. LoadLastComp reads the kind field only for formats above 1, so
// this number and the field order in SaveLastComp have to change together with the reader.
constexpr uint32_t LastCompFormat = 2;

// Runs a statement with one key parameter and gives the first column of the
// first row, or nothing.
std::optional<QString> FirstValue(TIBDatabase &db, const QString &sql, const QString &key)
{
    // No row gives nothing, while a row with a blank column gives an empty string. UserExist
    // relies on that difference.
    TIBSQL q(db);
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("key")).SetString(key);
    q.ExecQuery();
    std::optional<QString> v;
    if (!q.Eof())
        v = q.Fields(0).AsString().trimmed();
    q.Close();
    return v;
}

// The database connected for the life of the object when it was not, as
// the operations of the user list expect; closed again afterwards.
class TConnectedFor {
public:
    // FOpened is fixed before opening, so a nested guard finds the database connected and leaves
    // it alone; the outermost one closes it. Declare the guard before any TIBSQL in the same
    // scope: locals are destroyed in reverse order, so the query goes before the connection does.
    explicit TConnectedFor(TIBDatabase &db) : FDb(db), FOpened(!db.Connected())
    {
        if (FOpened)
            FDb.Open();
    }
    ~TConnectedFor()
    {
        if (FOpened) {
            // An exception leaving a destructor would end the program, so a failed Close falls
            // back on ForceClose.
            try {
                FDb.Close();
            } catch (const EIBError &) {
                FDb.ForceClose();
            }
        }
    }

private:
    TIBDatabase &FDb;
    bool FOpened;
};

} // namespace

// Keeps a reference, so the database must outlive this object.
TUserList::TUserList(TIBDatabase &db) : FDb(db) {}

void TUserList::CheckVersionServer()
{
    TConnectedFor c(FDb);
    TIBSQL q(FDb);
    // The edition is recognised by the presence of the PARAMETRSC column, not by a version number.
    FIsNewServerEdition = IBFieldExists(q, QStringLiteral("GLOBALTBL"), QStringLiteral("PARAMETRSC"));
    // Reset first, so that a repeated check against an older database does not keep the answer of
    // an earlier one.
    FIsWindowsAutentification = false;
    if (FIsNewServerEdition) {
        q.SetSQL(QStringLiteral("SELECT PARAMETRSC FROM GLOBALTBL WHERE CODE = 100"));
        q.ExecQuery();
        // A missing row counts as no, and so does any value other than a capital Y.
        FIsWindowsAutentification = !q.Eof() && q.Fields(0).AsString().trimmed() == QStringLiteral("Y");
        q.Close();
    }
    FInMyDocuments = FIsWindowsAutentification;
}

void TUserList::SetCurrentUser(const QString &userName, const QString &userKey, const QString &domName,
                               const QString &domKey, int nbKind)
{
    // Held for the whole call, so the guards inside the methods called below share one connection
    // instead of reopening it for each look-up.
    TConnectedFor c(FDb);
    CurUserName = userName;
    CurUserGUI = userKey;
    FCurrentTypeNB = nbKind;
    if (!FIsNewServerEdition) {
        // The older edition keeps the rights as bits of the user's ATTR1.
        const int attr = GetUserAttr(userKey);
        // There are no groups here: the user's own key stands in for the group, and HOSTS is
        // searched by it.
        CurUserGroupGUI = userKey;
        LoadDomenList(userKey);
        // This edition takes the fixed normative base; nbKind is remembered but does not affect
        // the choice.
        CurNormativGUI = NormativeDomainKey;
        PathToNormativ = GetFileName(CurNormativGUI);
        CurWorkPlacesName = domName;
        CurWorkPlacesGui = domKey;
        PathToPrg = GetFileName(domKey);
        // For example, ATTR1 = 5 (bits 1 and 4) gives administration and user norms, but not
        // editing of the normative base.
        CanAdministr = (attr & 1) != 0;
        CanEditNb = (attr & 2) != 0;
        CanEditUserNb = (attr & 4) != 0;
        return;
    }
    // The order matters: the group feeds the domain list, the normative base and the right, and
    // LoadNBGuid must set CurNormativGUI before its path and right are looked up.
    CurUserGroupGUI = GetUserGroup(userKey);
    LoadDomenList(CurUserGroupGUI);
    LoadNBGuid(CurUserGroupGUI, nbKind);
    PathToNormativ = GetFileName(CurNormativGUI);
    CurWorkPlacesName = domName;
    CurWorkPlacesGui = domKey;
    PathToPrg = GetFileName(domKey);
    const QString right = GetPravaDomen(CurUserGroupGUI, CurNormativGUI);
    // The letter "w" allows editing both the base and the user norms, "z" the user norms alone,
    // and "r" or "n" neither. Administrators get both, as GetPravaDomen answers "w" for them.
    CanEditNb = right == RightWrite;
    CanEditUserNb = right == RightWrite || right == RightUserNorms;
    CanAdministr = CurUserGroupGUI == AdminsGroupKey;
}

void TUserList::LoadNBGuid(const QString &group, int nbKind)
{
    // Unlike LoadDomenList, this has no shortcut for administrators: their group also needs a
    // HOSTS row with a suitable letter, or the default base is taken.
    TConnectedFor c(FDb);
    TIBSQL q(FDb);
    q.SetSQL(QStringLiteral("SELECT d.NAMEU FROM DOMENF d JOIN HOSTS h ON h.NAMEW = d.NAMEU "
                            "WHERE d.DMNTYPE = :kind AND d.FLDELETED = 'A' AND h.NAMEU = :grp "
                            "AND h.PRAVA IN ('r', 'w', 'z')"));
    q.ParamByName(QStringLiteral("kind")).SetInteger(nbKind);
    q.ParamByName(QStringLiteral("grp")).SetString(group);
    q.ExecQuery();
    CurNormativGUI = q.Eof() ? NormativeDomainKey : q.Fields(0).AsString().trimmed();
    q.Close();
}

void TUserList::LoadDomenList(const QString &group, bool dstu)
{
    TConnectedFor c(FDb);
    // The two lists are parallel: the name at index i belongs to the key at index i, so they are
    // cleared and filled together.
    ListWorkPlaces.clear();
    ListWorkGUI.clear();
    TIBSQL q(FDb);
    if (!FIsNewServerEdition) {
        // Older edition: the places of projects databases the user is let
        // into (bit 1 of the HOSTS row); the name is the key.
        q.SetSQL(QStringLiteral("SELECT p.NAMEW FROM PLACES p JOIN HOSTS h ON h.NAMEW = p.NAMEW "
                                "WHERE p.DOMENTYPE = 2 AND h.NAMEU = :grp AND BIN_AND(h.ATTR1, 1) <> 0 "
                                "ORDER BY p.NAMEW"));
        q.ParamByName(QStringLiteral("grp")).SetString(group);
    } else if (group == AdminsGroupKey) {
        // Administrators are not matched against HOSTS, so they see live databases of the kind
        // even where no right is recorded.
        q.SetSQL(QStringLiteral("SELECT NAMEW, NAMEU FROM DOMENF WHERE DMNTYPE = :kind AND FLDELETED = 'A' "
                                "ORDER BY NAMEW"));
        q.ParamByName(QStringLiteral("kind")).SetInteger(dstu ? DomainKindProjectsDSTU : DomainKindProjects);
    } else {
        q.SetSQL(QStringLiteral("SELECT d.NAMEW, d.NAMEU FROM DOMENF d JOIN HOSTS h ON h.NAMEW = d.NAMEU "
                                "WHERE d.DMNTYPE = :kind AND d.FLDELETED = 'A' AND h.NAMEU = :grp "
                                "AND h.PRAVA IN ('r', 'w', 'z') ORDER BY d.NAMEW"));
        q.ParamByName(QStringLiteral("kind")).SetInteger(dstu ? DomainKindProjectsDSTU : DomainKindProjects);
        q.ParamByName(QStringLiteral("grp")).SetString(group);
    }
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const QString name = q.Fields(0).AsString().trimmed();
        ListWorkPlaces << name;
        // The older edition's query returns one column, and the name then serves as the key as
        // well.
        ListWorkGUI << (q.FieldCount() > 1 ? q.Fields(1).AsString().trimmed() : name);
    }
    q.Close();
}

QList<std::pair<QString, QString>> TUserList::LoadUserList()
{
    TConnectedFor c(FDb);
    // Both statements return the name first and the key second, so one loop serves both editions;
    // the older one selects NAMEU twice.
    QList<std::pair<QString, QString>> out;
    TIBSQL q(FDb);
    // The older edition has neither display names nor deleted users.
    q.SetSQL(FIsNewServerEdition ? QStringLiteral("SELECT NAMEV, NAMEU FROM USERS WHERE FLDELETED = 'A' ORDER BY NAMEV")
                                 : QStringLiteral("SELECT NAMEU AS NAMEV, NAMEU FROM USERS ORDER BY 2"));
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        out.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed()});
    q.Close();
    return out;
}

QString LiveUsersCondition(TIBSQL &q)
{
    // Tests the column itself rather than the edition flag, so it also works without
    // CheckVersionServer. The text starts with AND and must follow an existing WHERE condition.
    return IBFieldExists(q, QStringLiteral("USERS"), QStringLiteral("FLDELETED")) ? QStringLiteral(" AND FLDELETED = 'A'")
                                                                                  : QString();
}

std::optional<QString> TUserList::LiveUserValue(const QString &column, const QString &userKey)
{
    // Keeps the connection open across the probe and the select. For PSW with the deleted flag
    // present, the statement becomes SELECT PSW FROM USERS WHERE NAMEU = :key AND FLDELETED = 'A'.
    TConnectedFor c(FDb);
    TIBSQL probe(FDb);
    const QString live = LiveUsersCondition(probe);
    // The column comes from the fixed names of the callers below.
    return FirstValue(FDb, QStringLiteral("SELECT %1 FROM USERS WHERE NAMEU = :key").arg(column) + live, userKey);
}

bool TUserList::UserExist(const QString &userKey) { return LiveUserValue(QStringLiteral("NAMEU"), userKey).has_value(); }

QString TUserList::GetUserGroup(const QString &userKey)
{
    return LiveUserValue(QStringLiteral("PARENTID"), userKey).value_or(QString());
}

QString TUserList::GetPsw(const QString &userKey)
{
    // Empty means either no stored password or no live user; PasswordCorrec tells the two apart.
    return LiveUserValue(QStringLiteral("PSW"), userKey).value_or(QString());
}

int TUserList::GetUserAttr(const QString &userKey)
{
    // A missing user or a value that is not a number gives 0, which sets none of the right bits.
    return LiveUserValue(QStringLiteral("ATTR1"), userKey).value_or(QStringLiteral("0")).toInt();
}

bool TUserList::PasswordCorrec(const QString &userKey, const QString &password)
{
    const QString stored = GetPsw(userKey);
    // The typed password is not looked at here, but the user must still exist, so an unknown or
    // deleted key is refused.
    if (stored.isEmpty())
        return UserExist(userKey);
    return UserPasswordMatches(password, stored);
}

bool TUserList::IsAdmin(const QString &userKey) { return GetUserGroup(userKey) == AdminsGroupKey; }

QString TUserList::GetFileName(const QString &key)
{
    TConnectedFor c(FDb);
    TIBSQL q(FDb);
    // The older edition names its databases by NAMEW and has no server
    // column.
    q.SetSQL(FIsNewServerEdition
                 ? QStringLiteral("SELECT SERVERIP, FILENAME FROM DOMENF WHERE NAMEU = :key AND VERSION = :ver")
                 : QStringLiteral("SELECT CAST(NULL AS VARCHAR(1)), FILENAME FROM DOMENF WHERE NAMEW = :key "
                                  "AND VERSION = :ver"));
    q.ParamByName(QStringLiteral("key")).SetString(key);
    q.ParamByName(QStringLiteral("ver")).SetInteger(StructureVersion);
    q.ExecQuery();
    QString path;
    if (!q.Eof()) {
        // The older edition selects a NULL in this position so that FILENAME stays the second
        // column. With Address "srv", a row with no server and the file /data/a.fdb gives
        // "srv:/data/a.fdb".
        QString server = q.Fields(0).AsString().trimmed();
        if (server.isEmpty())
            server = Address.trimmed();
        path = server + QLatin1Char(':') + q.Fields(1).AsString().trimmed();
    }
    q.Close();
    return path;
}

QString TUserList::GetPravaDomen(const QString &group, const QString &domainKey)
{
    // Answered before connecting, as administrators need no HOSTS row.
    if (group == AdminsGroupKey)
        return RightWrite;
    TConnectedFor c(FDb);
    TIBSQL q(FDb);
    q.SetSQL(QStringLiteral("SELECT PRAVA FROM HOSTS WHERE NAMEU = :grp AND NAMEW = :dom"));
    q.ParamByName(QStringLiteral("grp")).SetString(group);
    q.ParamByName(QStringLiteral("dom")).SetString(domainKey);
    q.ExecQuery();
    const QString right = q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
    q.Close();
    // A right that no row grants is no right.
    return right.isEmpty() ? RightNone : right;
}

std::pair<QString, int> LoadLastComp(TIBDatabase &db, const QString &userKey)
{
    // Starts as the defaults and is replaced only after the whole blob has been read, so an error
    // halfway cannot leave a mixed pair.
    std::pair<QString, int> result{MainDomainKey, RememberedNormativeKind};
    try {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("SELECT OPT2 FROM USERSF WHERE NAMEU = :key AND VERSION = :ver"));
        q.ParamByName(QStringLiteral("key")).SetString(LastCompPrefix + userKey);
        q.ParamByName(QStringLiteral("ver")).SetInteger(LastCompVersion);
        q.ExecQuery();
        const QByteArray blob = q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
        q.Close();
        // The format number alone takes four bytes, so a blob this short holds no usable key.
        if (blob.size() <= 5)
            return result;
        TMemoryStream s(blob);
        const uint32_t format = s.ReadValue<uint32_t>();
        const QString key = StrFromStream(s);
        // A format 1 blob has no kind after the key, so the default kind is used.
        const int kind = format > 1 ? static_cast<int>(s.ReadValue<uint32_t>()) : RememberedNormativeKind;
        result = {key, kind};
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("LoadLastComp: ") + QString::fromUtf8(e.what()));
    }
    return result;
}

void SaveLastComp(TIBDatabase &db, const QString &userKey, const QString &domKey, int nbKind)
{
    try {
        // Built outside the transaction, so a retry writes the same bytes.
        TMemoryStream s;
        s.WriteValue<uint32_t>(LastCompFormat);
        StrToStream(s, domKey);
        s.WriteValue<uint32_t>(static_cast<uint32_t>(nbKind));
        const QString rowKey = LastCompPrefix + userKey;
        // Logins of one user on several computers at once store this row
        // one after the other: each holds the user's row first, so that the
        // first login of all adds the row once.
        WriteRetryingConflicts(db, [&](TIBTransaction &transaction) {
            // This body may run again after a conflict, so it checks for the row afresh on each
            // run and keeps no result from an earlier one.
            TIBSQL q(db, transaction);
            q.SetSQL(QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEU = :key WITH LOCK"));
            q.ParamByName(QStringLiteral("key")).SetString(userKey);
            q.ExecQuery();
            q.Close();
            q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM USERSF WHERE NAMEU = :key AND VERSION = :ver"));
            q.ParamByName(QStringLiteral("key")).SetString(rowKey);
            q.ParamByName(QStringLiteral("ver")).SetInteger(LastCompVersion);
            q.ExecQuery();
            // COUNT gives one row even when nothing matches, so no Eof test is needed.
            const bool exists = q.Fields(0).AsInteger() > 0;
            q.Close();
            if (!exists) {
                // Adds the bare key; the UPDATE below fills in the blob for new and existing rows
                // alike.
                q.SetSQL(QStringLiteral("INSERT INTO USERSF (NAMEU, VERSION) VALUES (:key, :ver)"));
                q.ParamByName(QStringLiteral("key")).SetString(rowKey);
                q.ParamByName(QStringLiteral("ver")).SetInteger(LastCompVersion);
                q.ExecQuery();
                q.Close();
            }
            q.SetSQL(QStringLiteral("UPDATE USERSF SET OPT2 = :opt WHERE NAMEU = :key AND VERSION = :ver"));
            q.ParamByName(QStringLiteral("opt")).SetBytes(s.Bytes());
            q.ParamByName(QStringLiteral("key")).SetString(rowKey);
            q.ParamByName(QStringLiteral("ver")).SetInteger(LastCompVersion);
            q.ExecQuery();
            q.Close();
        });
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("SaveLastComp: ") + QString::fromUtf8(e.what()));
    }
}

QString GetUserNameWindows()
{
    static const QString name = [] {
        // Takes the effective user of the process. The record belongs to the C library and may be
        // overwritten by a later call, so the name is copied at once.
        if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
            return QString::fromLocal8Bit(pw->pw_name);
        const QString env = qEnvironmentVariable("USER");
        return env.isEmpty() ? QStringLiteral("GUEST") : env;
    }();
    return name;
}

QString GetNameFileIni()
{
    // The program path needs an application object; without one, a fixed name is used, and the
    // last fallback below resolves against the current directory.
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QFileInfo program(exe.isEmpty() ? QStringLiteral("Borvina") : exe);
    // Drops only the last suffix: a program file named "prog.1.exe" gives "prog.1.INI".
    const QString fileName = program.completeBaseName() + QStringLiteral(".INI");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        const QDir dir(QDir(documents).filePath(QStringLiteral("Qvg/BRESKUA")));
        // If the folder is missing and cannot be made, the file next to the program is used
        // instead.
        if (dir.exists() || QDir().mkpath(dir.path()))
            return dir.filePath(fileName);
    }
    return program.absoluteDir().filePath(fileName);
}

QString LastUserKeyOf(const QString &account)
{
    QString key = account;
    // An equals sign would end the key early in an ini line. The reader and the writer both go
    // through this function, so they agree: "ivan p=x" becomes "ivan_p_x".
    key.replace(QLatin1Char(' '), QLatin1Char('_'));
    key.replace(QLatin1Char('='), QLatin1Char('_'));
    return key;
}

QString GetLastUserFromIni(const QString &def)
{
    const QString file = GetNameFileIni();
    const QString account = GetUserNameWindows();
    LogFile->Write(QStringLiteral("GetLastUserFromIni PathToIniF = %1 UserNameWindows= %2 ").arg(file, account));
    const TIniFile ini(file);
    // The asterisk marks an absent entry, so an entry stored as empty is returned as it is and
    // does not fall through to the computer-wide one.
    const QString byAccount = ini.ReadString(LastSection, LastUserKeyOf(account), QStringLiteral("*"));
    if (byAccount != QStringLiteral("*"))
        return byAccount;
    return ini.ReadString(LastSection, LastUserKey, def);
}

void SaveLastUserToIni(const QString &userKey)
{
    const QString file = GetNameFileIni();
    const QString account = GetUserNameWindows();
    LogFile->Write(QStringLiteral("SaveLastUserToIni PathToIniF = %1 UserNameWindows= %2 ").arg(file, account));
    try {
        TIniFile ini(file);
        ini.WriteString(LastSection, LastUserKeyOf(account), userKey);
        // Also makes this user the suggestion for system accounts that have no entry of their own.
        ini.WriteString(LastSection, LastUserKey, userKey);
        QString error;
        // A failed write is reported through the return value, so it is logged here separately
        // from the exceptions caught below.
        if (!ini.UpdateFile(std::nullopt, &error))
            LogFile->Write(QStringLiteral("SaveLastUserToIni: ") + error);
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("SaveLastUserToIni: ") + QString::fromUtf8(e.what()));
    }
}
