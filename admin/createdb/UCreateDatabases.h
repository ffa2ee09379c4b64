#pragma once
// The installation step that creates the databases of a fresh installation
// in the data root: the users database "ServerInfo2.gdb", the normative
// database "DATA/NBPIR.GDB" and the projects database "DATA/PROJ1.GDB",
// each from its base DDL script and brought to the current structure by the
// programs' own schema upgrades (the users database then registers the other
// two as its built-in domains). The normative database receives the Word
// report templates the program ships, and the sample normative base of the
// installation when its folder is given.

#include "IBDatabase.h"

#include <QString>

struct TDatabaseSet {
    QString Root;
    QString Users;
    QString Normative;
    QString Projects;
};

// The file names of the set under a data root.
TDatabaseSet DatabaseSetIn(const QString &root);

// The folder of the base DDL scripts: "sql" beside the executable.
QString DefaultSqlDir();

// The folder of the sample normative base: "normbase" beside the
// executable.
QString DefaultNormBaseDir();

// Creates the set under `root` (folders made as needed) with the account
// and, when `normBaseDir` is not empty, writes the normative base of its
// texts into the normative database (UNormBaseText.h; ENormBaseText for
// texts that cannot be read, before any file is made). Refuses (EIBError)
// when any of the three files exists already; on failure no half-built
// file is left behind.
// With a server ("host" or "host/port" of a Firebird server running on
// this machine) the databases are created and opened through it, so that
// the files are the server's from the start; the users database registers
// them by their paths, to be reached through the server by its name or
// address as each workstation connects.
TDatabaseSet CreateDatabaseSet(const QString &root, const QString &sqlDir, const TIBAccount &account,
                               const QString &normBaseDir = QString(), const QString &server = QString());

// Creates one projects database at `path` (its folder made as needed) from
// the base DDL script, brought to the current structure against the
// normative database `normativeFile`. Refuses (EIBError) when the file
// exists; on failure no half-built file is left behind.
void CreateProjectsDatabase(const QString &path, const QString &sqlDir, const TIBAccount &account,
                            const QString &normativeFile);
