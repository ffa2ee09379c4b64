#pragma once
// Rights of groups on the registered databases (HOSTS rows: one letter per
// group and domain; none counts as 'n'), the one-accessible-norms-base
// rule, and the users' role assignments that follow rights, groups, users
// and domains.

#include <QList>
#include <QString>

class TIBDatabase;

inline constexpr int HostsRowAttr = 65535;

// One domain of a kind, with the right of a group on it.
struct TDomainRight {
    QString Key;
    QString Name;
    QString ServerIp;
    QString Port;
    QString FileName;
    int Kind = 0;
    // Trimmed, lower case; 'n' without a row.
    QString Right;
};

// The norms domain a group gets when it has none of the kind; empty for a
// kind without one.
QString DefaultNormsDomain(int kind);

// Inserts (domain, group, 65535, 'n') when the group has no row there.
void EnsureHostsRow(TIBDatabase &db, const QString &domainKey, const QString &groupKey);
// Rows 'n' on every domain of the kinds (deleted ones included) where the
// group has none. A group that had no row of the norms kind (1) at all
// then gets EnsureNormsAccess; one that had rows keeps its rights as they
// are, however few. With `skipNormsAccess` (the group is still being
// named) a group new to the norms kind gets no rows of it yet.
void GrantNewGroupDefaults(TIBDatabase &db, const QString &groupKey, const QList<int> &kinds,
                           bool skipNormsAccess = false);
// A group without 'r', 'w' or 'z' on any domain of the kind gets 'w' on
// the kind's default domain (its existing row). Errors are logged only.
void EnsureNormsAccess(TIBDatabase &db, const QString &groupKey, int kind);

// The group's right on the domain, as one transaction: its row ensured;
// for groups other than the administrators roles dropped (any letter but
// 'w') or offered ('w'); on the norms tab a letter other than 'n' clears
// the group's other norms domains of the kind; then the letter. A failure
// leaves the rights as they were and raises.
void SetGroupRight(TIBDatabase &db, const QString &letter, const QString &domainKey, const QString &groupKey,
                   int tabKind);

// The domains of the kind not deleted, by name, with the group's right.
QList<TDomainRight> DomainRights(TIBDatabase &db, const QString &groupKey, int kind);
// With `onlyAvailable` only the rows with 'w'.
QList<TDomainRight> ApplyAvailableFilter(const QList<TDomainRight> &rows, bool onlyAvailable);

// Role upkeep; each commits retaining.
void DropDomainGroupRoles(TIBDatabase &db, const QString &domainKey, const QString &groupKey);
void DropGroupRoles(TIBDatabase &db, const QString &groupKey);
void DropDomainRoles(TIBDatabase &db, const QString &domainKey);
void DropUserRoles(TIBDatabase &db, const QString &userKey);
// Users of the group with a default role (not deleted) get it on the
// projects domain after one question; whether anything was assigned.
bool OfferDefaultRoles(TIBDatabase &db, const QString &domainKey, const QString &groupKey);
