#pragma once
// What the user is told of a failure: the interface's own wording first,
// then, on a line of its own, the reason the database server (or the
// system) gave, so that the user knows what happened and can act on the
// reason without the log. The start-up's message and every command's
// failure read this way.
//
// A database that did not open is told in three parts: the program's words
// for the database with the path it tried, the cause in the program's words
// with what to do about it, then the engine's reason. The cause is told
// from the engine's error codes and the system's error number behind them,
// never from the English of the engine's text.

#include <QString>

#include <exception>

// Why a database did not open, or why work on it failed.
enum class TDatabaseFailureCause {
    Other,        // none of those below: the engine's reason alone tells it
    OutOfReach,   // the server does not answer, or the connection broke
    WrongPath,    // no database file at the path (moved, removed, mistyped)
    Shut,         // shut down by its administrator for maintenance
    NoRights,     // the file or its folder is refused, or the file is read-only
    LoginRefused, // the server refused the database account
    NotADatabase, // the file is not a database, or it is damaged
    DiskFull,     // no room left on the database's disk
};

// The database a text is about, for the program's words that name it.
enum class TDatabaseRole {
    Any,       // a database file as such
    Users,     // the users (settings) database
    Normative, // the normative database
    Projects,  // the projects database
};

// The wording, then the reason on a line of its own (the wording alone
// when there is no reason).
QString FailureText(const QString &wording, const QString &reason);

// The cause of a database failure (the failure itself or the database
// error it was raised for, a nested exception), by the engine's codes: at
// an opening, or at work on an open database (where a connection opened
// again on the way meets the causes of an opening); Other for a failure
// that does not come from the database.
TDatabaseFailureCause FailureCause(const std::exception &e);
// The cause in the interface's words, with what to do about it; empty for
// Other. Not translated: the source texts, for a log kept in them (the
// service's).
QString CauseWording(TDatabaseFailureCause cause, bool translated = true);
// The program's words for a database of that role that did not open, with
// the connection text tried: "<words> <connection>".
QString OpenFailureHeading(TDatabaseRole role, const QString &connection);

// The whole text of a database of that role that did not open under the
// connection text: the heading with the path, the cause's wording (none for
// Other), then the engine's reason, each on a line of its own.
QString DatabaseOpenFailureText(TDatabaseRole role, const std::exception &e, const QString &connection);

// The text of a failure of work on a database (a save, an update's
// install): the work's own words, the database it worked on, the cause's
// wording (a caller may add to it or word it its own way), then the
// engine's reason, each on a line of its own; an empty part has no line.
QString WorkFailureText(const QString &wording, const QString &connection, const QString &causeWording,
                        const QString &reason);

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
// connection text: the heading of a database as such with the connection
// text tried, then, on a line of its own, the cause's wording (none when
// the engine's codes tell no cause of those above).
QString OpenFailureWording(const std::exception &e, const QString &connection);
// OpenFailureWording, then the database's reason on a line of its own:
// DatabaseOpenFailureText of a database as such.
QString OpenFailureText(const std::exception &e, const QString &connection);

// The text of a failure that ended a command: the cause of a failure of the
// database (FailureCause) is named in the interface's words before its
// own reason; any other failure is told as it is.
QString CommandFailureText(const std::exception &e);

// Whether the failure comes from a database error (itself, or the error it
// was raised for).
bool FromDatabase(const std::exception &e);
// The text to show for a failure that may come from a database: a database
// error as such is told by CommandFailureText; a failure raised for one
// with a text of its own (worded by this rule where it was caught) shows
// that text.
QString ShownFailureText(const std::exception &e);

// The database whose connection raised the failure (the database error it
// comes from names it); empty when none does.
QString FailureDatabase(const std::exception &e);

// The engine's reason of a failure: the text of the database error it comes
// from, else the failure's own text.
QString FailureReason(const std::exception &e);
