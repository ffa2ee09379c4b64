#pragma once
// The one rule for the passwords of program users (USERS.PSW), shared by
// the main program's login, the administrator program's own login and the
// users window that sets them: the typed text trimmed, of any length, as
// its UTF-8 bytes; stored only as its hash. (The short limit of the
// Firebird account's password has nothing to do with these.)

#include <QString>

// The stored form of a typed password: its hash, or empty (no password)
// when nothing but blanks was typed.
QString StoredUserPassword(const QString &typed);

// Whether the typed password matches the stored form (a blank stored value
// never matches; callers decide what "no password" lets through).
bool UserPasswordMatches(const QString &typed, const QString &stored);
