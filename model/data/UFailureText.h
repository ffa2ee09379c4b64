#pragma once
// What the user is told of a failure: the interface's own wording first,
// then, on a line of its own, the reason the database server (or the
// system) gave, so that the user knows what happened and can act on the
// reason without the log. The start-up's message and every command's
// failure read this way.

#include <QString>

#include <exception>

// The wording, then the reason on a line of its own (the wording alone
// when there is no reason).
QString FailureText(const QString &wording, const QString &reason);

// The interface's words for a database out of reach, when that is what
// the failure comes from (the failure itself or the database error it was
// raised for, a nested exception): a database shut by its administrator
// is told as shut for maintenance, to be tried later; a server that cannot
// be reached, or that broke the connection, as such. Empty for any other
// failure.
QString OutOfReachWording(const std::exception &e);
// Whether the failure comes from a database shut by its administrator.
bool FromShutDatabase(const std::exception &e);

// The interface's words for a database that did not open under the
// connection text: a database out of reach as OutOfReachWording tells it,
// else the connection text tried, so that the user can check it (as a
// wrong path when it names a server).
QString OpenFailureWording(const std::exception &e, const QString &connection);
// OpenFailureWording, then the database's reason on a line of its own.
QString OpenFailureText(const std::exception &e, const QString &connection);

// The text of a failure that ended a command: a database out of reach is
// named so (OutOfReachWording) before its own reason; any other failure is
// told as it is.
QString CommandFailureText(const std::exception &e);
