/*
 * Reads and writes the HOSTS letters that say what a group may do on a domain, and keeps the
 * per-user rows of T_USERS_ROLES in step with them. Everything runs in the default transaction of
 * the TIBDatabase passed in, so a commit here also commits whatever the caller had pending there.
 * Helpers ending in Uncommitted leave that transaction open, which lets SetGroupRight join several
 * of them into one commit or rollback. GrantNewGroupDefaults inserts 'n' rows before it calls
 * EnsureNormsAccess, because the latter only updates rows that exist.
 */
#include "UGroupRights.h"

#include "IBLog.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UUsersDatabase.h"

#include <initializer_list>
#include <utility>

namespace {

using TRightsBinds = std::initializer_list<std::pair<const char *, QString>>;

// Runs one statement in the database's transaction without committing.
qint64 RightsExec(TIBDatabase &db, const QString &sql, TRightsBinds binds)
{
    TIBSQL q(db);
    // Declared after q, so it is destroyed first, while the query still exists, also when
    // ExecQuery throws.
    TCloseQuery closing{q};
    q.SetSQL(sql);
    for (const auto &[name, value] : binds)
        q.ParamByName(QString::fromLatin1(name)).SetString(value);
    q.ExecQuery();
    return q.RowsAffected();
}

// The retaining commit keeps the transaction active, so callers can run further statements without
// starting a new one.
void RightsCommit(TIBDatabase &db) { db.DefaultTransaction().CommitRetaining(); }

// Matches only as long as AdminsGroupKey is itself upper case, since just the argument is
// normalised.
bool IsAdminsGroup(const QString &groupKey) { return groupKey.trimmed().toUpper() == AdminsGroupKey; }

void EnsureHostsRowUncommitted(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    // RDB$DATABASE has exactly one row, so the SELECT yields one new row or none. A row that is
    // already there keeps its letter, and the casts give the parameters in the select list a type.
    RightsExec(db,
               QStringLiteral("INSERT INTO HOSTS (NAMEW, NAMEU, ATTR1, PRAVA) SELECT CAST(:D AS VARCHAR(128)), "
                              "CAST(:G AS VARCHAR(64)), 65535, 'n' FROM RDB$DATABASE WHERE NOT EXISTS "
                              "(SELECT 1 FROM HOSTS H WHERE H.NAMEW = :D AND H.NAMEU = :G)"),
               {{"D", domainKey}, {"G", groupKey}});
}

void DropDomainGroupRolesUncommitted(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    // Users are found through PARENTID, so this must run while they still belong to the group.
    // Users marked deleted lose their roles too.
    RightsExec(db,
               QStringLiteral("DELETE FROM T_USERS_ROLES R WHERE R.ID_DOMEN = :D AND R.ID_USER IN "
                              "(SELECT U.NAMEU FROM USERS U WHERE U.PARENTID = :G)"),
               {{"D", domainKey}, {"G", groupKey}});
}

// The users of the group (not deleted) whose default role exists and is
// not deleted, when the domain is a projects domain in use on which the
// group has a rights row: key and role.
QList<std::pair<QString, QString>> UsersWithDefaultRoles(TIBDatabase &db, const QString &domainKey,
                                                         const QString &groupKey)
{
    TIBSQL q(db);
    TCloseQuery closing{q};
    // A null FLDELETED or DELETED counts as not deleted. The HOSTS condition is why SetGroupRight
    // ensures the row before it offers roles: without one the list is empty and no question
    // appears.
    q.SetSQL(QStringLiteral(
        "SELECT U.NAMEU, U.ID_ROLE FROM USERS U JOIN T_ROLE R ON R.ID = U.ID_ROLE "
        "WHERE U.PARENTID = :G AND COALESCE(U.FLDELETED, 'A') <> 'Y' AND TRIM(U.ID_ROLE) <> '' "
        "AND COALESCE(R.DELETED, 0) = 0 "
        "AND EXISTS (SELECT 1 FROM DOMENF D WHERE D.NAMEU = :D AND D.DMNTYPE = 2 AND COALESCE(D.FLDELETED, 'A') <> 'Y') "
        "AND EXISTS (SELECT 1 FROM HOSTS H WHERE H.NAMEU = :G AND H.NAMEW = :D)"));
    q.ParamByName(QStringLiteral("G")).SetString(groupKey);
    q.ParamByName(QStringLiteral("D")).SetString(domainKey);
    QList<std::pair<QString, QString>> users;
    for (q.ExecQuery(); !q.Eof(); q.Next())
        users.append({q.Fields(0).AsString().trimmed(), q.Fields(1).AsString().trimmed()});
    return users;
}

bool OfferDefaultRolesUncommitted(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    const auto users = UsersWithDefaultRoles(db, domainKey, groupKey);
    // False means either that nobody qualifies or that the question was not answered with Yes; in
    // both cases T_USERS_ROLES is unchanged.
    if (users.isEmpty())
        return false;
    if (AdminMessage(Tr(QStringLiteral("В группе есть пользователи с \"Ролью по умолчанию\".")) + QLatin1Char('\n')
                         + Tr(QStringLiteral("Назначить пользователям эти роли для доступа к домену?")),
                     amYesNo | amIconQuestion)
        != amResultYes)
        return false;
    // MATCHING on domain and user replaces a role the user already has on this domain, so there is
    // no second row for the pair.
    for (const auto &[user, role] : users)
        RightsExec(db,
                   QStringLiteral("UPDATE OR INSERT INTO T_USERS_ROLES (ID_DOMEN, ID_USER, ID_ROLE) VALUES (:D, :U, :R) "
                                  "MATCHING (ID_DOMEN, ID_USER)"),
                   {{"D", domainKey}, {"U", user}, {"R", role}});
    return true;
}

// Whether the group has a rights row on any domain of the kind; with
// `accessible` one with 'r', 'w' or 'z'.
bool HasRowsOfKind(TIBDatabase &db, const QString &groupKey, int kind, bool accessible = false)
{
    TIBSQL q(db);
    TCloseQuery closing{q};
    // Rows on domains marked deleted count as well, because FLDELETED is not checked.
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM HOSTS H JOIN DOMENF D ON D.NAMEU = H.NAMEW "
                            "WHERE H.NAMEU = :G AND D.DMNTYPE = :K")
             + (accessible ? QStringLiteral(" AND TRIM(H.PRAVA) IN ('r', 'w', 'z')") : QString()));
    q.ParamByName(QStringLiteral("G")).SetString(groupKey);
    q.ParamByName(QStringLiteral("K")).SetInteger(kind);
    // COUNT returns a row even when nothing matches, so the field can be read without testing Eof.
    q.ExecQuery();
    return q.Fields(0).AsInteger() > 0;
}

} // namespace

// The result is used as a domain key (HOSTS.NAMEW), not as a display name. Kind 2, for example,
// gives an empty string, and EnsureNormsAccess then leaves the group alone.
QString DefaultNormsDomain(int kind)
{
    switch (kind) {
    case 1:
        return NormativeDomainKey;
    case 10:
        return QStringLiteral("НОРМАТИВНАЯ БАЗА ДСТУ");
    case 12:
        return QStringLiteral("ПОЛЬЗОВАТЕЛЬСКИЕ НОРМЫ");
    case 16:
        return QStringLiteral("КОМПАНИЯ");
    default:
        return QString();
    }
}

void EnsureHostsRow(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    EnsureHostsRowUncommitted(db, domainKey, groupKey);
    RightsCommit(db);
}

void GrantNewGroupDefaults(TIBDatabase &db, const QString &groupKey, const QList<int> &kinds, bool skipNormsAccess)
{
    // Newness is measured before the insert, which would otherwise hide it. With kinds {1, 2} and
    // skipNormsAccess, a new group gets only the kind 2 rows; a later call without the flag still
    // finds no kind 1 row, adds them and grants the default base.
    for (const int kind : kinds) {
        // Only a group without any row of the norms kind is new there and
        // gets the default norms base; the rights of a group that has rows
        // are the administrator's, 'n' on every norms base included.
        const bool newToNorms = kind == DomainKindNormative && !HasRowsOfKind(db, groupKey, kind);
        // A group still being named keeps no rows yet, so that it is still
        // new when it is stored.
        if (newToNorms && skipNormsAccess)
            continue;
        TIBSQL q(db);
        TCloseQuery closing{q};
        q.SetSQL(QStringLiteral("INSERT INTO HOSTS (NAMEW, NAMEU, ATTR1, PRAVA) SELECT D.NAMEU, CAST(:G AS VARCHAR(64)), "
                                "65535, 'n' FROM DOMENF D WHERE D.DMNTYPE = :K AND D.NAMEU IS NOT NULL AND NOT EXISTS "
                                "(SELECT 1 FROM HOSTS H WHERE H.NAMEW = D.NAMEU AND H.NAMEU = :G)"));
        q.ParamByName(QStringLiteral("G")).SetString(groupKey);
        q.ParamByName(QStringLiteral("K")).SetInteger(kind);
        q.ExecQuery();
        q.Close();
        // Each kind is committed on its own, so an error at a later kind leaves the rows of
        // earlier kinds in place.
        RightsCommit(db);
        if (newToNorms)
            EnsureNormsAccess(db, groupKey, kind);
    }
}

void EnsureNormsAccess(TIBDatabase &db, const QString &groupKey, int kind)
{
    try {
        const bool hasOne = HasRowsOfKind(db, groupKey, kind, true);
        const QString fallback = DefaultNormsDomain(kind);
        if (hasOne || fallback.isEmpty())
            return;
        // Changes nothing when the group has no row on the default domain.
        RightsExec(db, QStringLiteral("UPDATE HOSTS SET PRAVA = 'w' WHERE NAMEU = :G AND NAMEW = :D"),
                   {{"G", groupKey}, {"D", fallback}});
        RightsCommit(db);
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("The default norms base of group %1: %2").arg(groupKey, e.Message()));
    }
}

void SetGroupRight(TIBDatabase &db, const QString &letter, const QString &domainKey, const QString &groupKey,
                   int tabKind)
{
    TIBTransaction &tr = db.DefaultTransaction();
    try {
        // The final UPDATE needs an existing row, so a missing one is created first.
        EnsureHostsRowUncommitted(db, domainKey, groupKey);
        if (!IsAdminsGroup(groupKey)) {
            // The comparison is exact: 'r' and 'z' also drop the roles, although they count as
            // access to a norms base.
            if (letter != QLatin1String("w"))
                DropDomainGroupRolesUncommitted(db, domainKey, groupKey);
            else
                OfferDefaultRolesUncommitted(db, domainKey, groupKey);
        }
        // A group has at most one accessible norms base.
        if (tabKind == DomainKindNormative && letter != QLatin1String("n")) {
            // This clears the target domain too, so it has to precede the final UPDATE. With 'w'
            // on A and a call for 'r' on B, both become 'n' here, then B gets 'r'.
            TIBSQL q(db);
            TCloseQuery closing{q};
            q.SetSQL(QStringLiteral("UPDATE HOSTS H SET H.PRAVA = 'n' WHERE H.NAMEU = :G AND EXISTS "
                                    "(SELECT 1 FROM DOMENF D WHERE D.NAMEU = H.NAMEW AND D.DMNTYPE = :K)"));
            q.ParamByName(QStringLiteral("G")).SetString(groupKey);
            q.ParamByName(QStringLiteral("K")).SetInteger(tabKind);
            q.ExecQuery();
        }
        RightsExec(db, QStringLiteral("UPDATE HOSTS SET PRAVA = :P WHERE NAMEU = :G AND NAMEW = :D"),
                   {{"P", letter}, {"G", groupKey}, {"D", domainKey}});
        tr.CommitRetaining();
    } catch (const EIBError &) {
        // Undoes the row, role and letter changes together; the original exception then goes on to
        // the caller.
        if (tr.InTransaction())
            tr.RollbackRetaining();
        throw;
    }
}

QList<TDomainRight> DomainRights(TIBDatabase &db, const QString &groupKey, int kind)
{
    TIBSQL q(db);
    TCloseQuery closing{q};
    // The right comes from a subquery, so domains without a HOSTS row are still listed, and FIRST
    // 1 keeps duplicate rows from raising an error.
    q.SetSQL(QStringLiteral("SELECT D.NAMEU, D.NAMEW, D.SERVERIP, D.PORTIP, D.FILENAME, D.DMNTYPE, "
                            "(SELECT FIRST 1 H.PRAVA FROM HOSTS H WHERE H.NAMEW = D.NAMEU AND H.NAMEU = :G) "
                            "FROM DOMENF D WHERE COALESCE(D.FLDELETED, 'A') <> 'Y' AND D.DMNTYPE = :K ORDER BY D.NAMEW"));
    q.ParamByName(QStringLiteral("G")).SetString(groupKey);
    q.ParamByName(QStringLiteral("K")).SetInteger(kind);
    QList<TDomainRight> rows;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TDomainRight r;
        r.Key = q.Fields(0).AsString().trimmed();
        r.Name = q.Fields(1).AsString().trimmed();
        r.ServerIp = q.Fields(2).AsString().trimmed();
        r.Port = q.Fields(3).AsString().trimmed();
        r.FileName = q.Fields(4).AsString().trimmed();
        r.Kind = q.Fields(5).AsInteger();
        // A stored 'W ' becomes 'w', which the exact comparison in ApplyAvailableFilter relies on.
        r.Right = q.Fields(6).AsString().trimmed().toLower();
        if (r.Right.isEmpty())
            r.Right = QStringLiteral("n");
        rows.append(r);
    }
    return rows;
}

// Rows with 'r' or 'z' are filtered out as well, unlike in HasRowsOfKind, where they count as
// accessible. The order of the rows is kept.
QList<TDomainRight> ApplyAvailableFilter(const QList<TDomainRight> &rows, bool onlyAvailable)
{
    if (!onlyAvailable)
        return rows;
    QList<TDomainRight> shown;
    for (const TDomainRight &r : rows)
        if (r.Right == QLatin1String("w"))
            shown.append(r);
    return shown;
}

void DropDomainGroupRoles(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    DropDomainGroupRolesUncommitted(db, domainKey, groupKey);
    RightsCommit(db);
}

// Covers the group's users on every domain, and needs their PARENTID still to point to the group.
void DropGroupRoles(TIBDatabase &db, const QString &groupKey)
{
    RightsExec(db,
               QStringLiteral("DELETE FROM T_USERS_ROLES R WHERE R.ID_USER IN (SELECT U.NAMEU FROM USERS U WHERE U.PARENTID = :G)"),
               {{"G", groupKey}});
    RightsCommit(db);
}

void DropDomainRoles(TIBDatabase &db, const QString &domainKey)
{
    RightsExec(db, QStringLiteral("DELETE FROM T_USERS_ROLES WHERE ID_DOMEN = :D"), {{"D", domainKey}});
    RightsCommit(db);
}

void DropUserRoles(TIBDatabase &db, const QString &userKey)
{
    RightsExec(db, QStringLiteral("DELETE FROM T_USERS_ROLES WHERE ID_USER = :U"), {{"U", userKey}});
    RightsCommit(db);
}

bool OfferDefaultRoles(TIBDatabase &db, const QString &domainKey, const QString &groupKey)
{
    const bool assigned = OfferDefaultRolesUncommitted(db, domainKey, groupKey);
    // Commits even when nothing was assigned, which also ends the caller's pending work.
    RightsCommit(db);
    return assigned;
}
