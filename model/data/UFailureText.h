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

// The interface's words for a database server that cannot be reached, or
// that broke the connection, when that is what the failure comes from:
// the failure itself or the database error it was raised for (a nested
// exception). Empty for any other failure.
QString ServerAwayWording(const std::exception &e);

// The text of a failure that ended a command: a database server that
// cannot be reached, or that broke the connection, is named so before its
// own reason; any other failure is told as it is.
QString CommandFailureText(const std::exception &e);
