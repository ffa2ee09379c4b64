#pragma once
// The users database as the service uses it (its path is
// ServerDatabasePath of UBorvinaService.h): the three columns the service
// adds at the start of work, and the small helpers of the maintenance: the
// texts of the database server's status codes, the server named by a
// database path, file sizes.

#include "IBDatabase.h"
#include "NumberCDU.h"

#include <QString>

// Adds DOMENF.FSCHED (then 'A' in every row), USERSF.USERFACE and
// DOMENF.PORTIP where they are missing, each statement committed at once.
// Only while the record's work mode is 3 (serving). Opens and closes its own
// connection to the file; every failure is logged and swallowed.
void UpgradeServerDatabase(const QString &usersDatabasePath, const TIBAccount &account, const TNumberCD &config);

// The message of a status code of the database server; with a context text,
// the message, a line break and the context with its blanks collapsed.
QString IBStatusMessage(long code, const QString &context = QString());
// The status message of a database error: its first code and its text.
QString IBStatusMessage(const EIBError &error);

// Trimmed, runs of blanks made one, the first letter upper-cased.
QString CollapseBlanks(const QString &text);

// The file's size in bytes; -1 when there is no such file.
qint64 FileSize(const QString &path);
