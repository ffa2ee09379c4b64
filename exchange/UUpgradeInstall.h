#pragma once
// The installation run of update packages: every package of a list that is
// not installed yet has its SQL statements run against the normative and
// the projects databases, the data migrations of its version, its five
// normative-base archives restored, and is recorded in UPGRADE.
//
// A package is checked whole before anything of it runs: its signature, the
// pairing of its two files, every section and the archive inside it, and
// that its version names no file outside "upgrade". A package that fails
// the check, or whose archive does not restore, is not recorded; its reason
// goes to the run's error list and the run goes on with the next package.
// Errors of single statements do not stop a package: they are collected.
//
// A package is installed whole or not at all. Its statements, migrations,
// sections and its record in UPGRADE are the work of one transaction per
// database, committed only when all of it is done: a package that fails is
// rolled back and stays pending, so nothing of it runs twice. Where that
// cannot hold, the package is marked in UPGRADE as partly installed (STATE
// UpgradeStatePartly) before its first commit, and the record replaces the
// mark with the last one. The mark stays when the package fails after that;
// the list then counts it as installed, so it does not run again until an
// administrator deletes the mark. That is the case of
// - a statement that changes the structure of a database (DDL): the
//   statements after it can use what it made only once it is committed, so
//   such a package's statements commit one by one;
// - a package that writes in more than one database: their commits are
//   separate, and a failure between them is caught by the mark.
// The user is told of a failed package at once, in the interface's
// language first and with the database's reason after it.

#include "UServiceFunction.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDateTime;
class TBorvinaUpdate;
class TCollBorvinaUpdate;
class TIBSQL;
class TIBTransaction;
class TJobStop;
class TMemoryStream;

// What a run needs of the program and of its window.
struct TUpgradeInstallLinks {
    // The normative database's two statement objects, the projects
    // database's, the users database's (may be none), the program folder
    // and the reloads of the name lists.
    TMigrationContext Migration;
    TIBSQL *Proj = nullptr;
    // Reconnects the normative database; false when that failed.
    std::function<bool()> ReconnectNorm;
    // The status text (empty: hidden) and the progress bar.
    std::function<void(const QString &status)> Status;
    std::function<void(int maximum)> ProgressReset;
    std::function<void()> ProgressStep;
    // Restores one data section (an archive, not empty) into the normative
    // database as a part of the package's transaction there (`into`); false
    // when it was not restored, with the database's reason when there is one.
    std::function<bool(TMemoryStream &section, TIBTransaction &into, QString &reason)> RestoreSection;
    // The mandatory rebuild of the rates' search names of the virtual
    // update; false when it did not finish.
    std::function<bool()> RebuildSearchNames;
    // A package that failed (its recording in UPGRADE refused, a section
    // refused, ...), shown at once.
    std::function<void(const QString &error)> ShowError;
    // After each package that was worked on (the page is rebuilt).
    std::function<void()> PackageDone;
    // The run's stop (none: the program's end alone stops it), asked
    // before each package and between the steps of one: the package under
    // way then ends as a failed one does (nothing of it kept, or marked
    // partly installed), and the packages after it are left as they are.
    TJobStop *Stop = nullptr;
};

struct TUpgradeRunResult {
    // The lines of the error file.
    QStringList Errors;
    // Set when some package was left uninstalled or not recorded.
    QString ErrorText;
    // The mandatory rebuild of the search names was not finished: the run
    // stopped there and the program must end.
    bool RebuildStopped = false;
    // Packages recorded as installed by this run.
    int Installed = 0;
    // The run's stop ended it before the end of the list.
    bool Stopped = false;
};

// The check of a loaded package before anything of it runs: every
// non-empty section must be an archive this program reads, under its key,
// every item of it inflated and read, and the version must name no file
// outside "upgrade". The reason of a refusal, empty when the package may be
// installed.
QString CheckUpdateContent(TBorvinaUpdate &update);

// The run over the list, in list order.
TUpgradeRunResult RunUpgradeInstall(TCollBorvinaUpdate &list, const TUpgradeInstallLinks &links);

// The name of the error file of a run at that moment:
// "borvina_update_yyyy-MM-dd_hh-mm.txt".
QString UpgradeErrorFileName(const QDateTime &when);
