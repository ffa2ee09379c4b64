#pragma once
// DDL scripts in the form isql reads: statements ended by ";" (or by the
// terminator chosen with "SET TERM"), "--" and "/* */" comments, string
// literals in single or (SQL dialect 1) double quotes. "COMMIT" commits;
// "SET SQL DIALECT", "SET NAMES" and other isql settings are skipped. The
// database itself is created by the caller (TIBDatabase::CreateDatabase), so
// a "CREATE DATABASE" statement is refused.

#include "IBDatabase.h"

#include <QList>
#include <QString>

struct TIBScriptStatement {
    QString Text; // without its terminator
    int Line = 1; // line of the statement's first character
};

// Splits a script into its statements; EIBError for an unterminated literal
// or comment, or a statement left without its terminator.
QList<TIBScriptStatement> IBSplitScript(const QString &script);

// Runs the statements of a script on the database's default transaction,
// committing after each one (the next statement may use what the previous
// one created). EIBError names the line and the statement that failed. The
// number of statements run is returned.
int IBExecuteScript(TIBDatabase &database, const QString &script);

// Reads a script file (UTF-8) and runs it.
int IBExecuteScriptFile(TIBDatabase &database, const QString &fileName);

// Creates a database file with the given account and runs the script file on
// it; the database is closed afterwards. When the script fails the new file
// is deleted again.
void IBCreateDatabaseFromScript(const QString &databaseName, const TIBAccount &account, const QString &scriptFile);
