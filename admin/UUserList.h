#pragma once
// The administrators of the users database, as the login guard of the main
// window asks for them. Each call runs its own statement; no state is kept.
// Passwords are compared only with their stored hash.

#include <QString>
#include <QStringList>

class TIBDatabase;

class TUserList {
public:
    explicit TUserList(TIBDatabase &db) : FDb(db) {}

    // The built-in administrator exists and has no password.
    bool IsAdminPasswordEmpty();
    // Names (NAMEV) and keys (NAMEU), trimmed, of the users of the
    // administrators group that are not deleted, in the database's order.
    void GetAdministrators(QStringList &names, QStringList &keys);
    // The user of that key exists and the password, trimmed, matches the
    // stored hash.
    bool PasswordCorrec(const QString &password, const QString &key);

private:
    TIBDatabase &FDb;
};
