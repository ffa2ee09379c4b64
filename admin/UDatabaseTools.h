#pragma once
// Backup, restore and validation of database files through the engine's
// services, with the service's report streamed into a view (the progress
// window, or the log when no window is bound) and the outcome told in a
// message box.

#include "IBDatabase.h"

#include <QString>

enum class TDbToolOperation { None = 0, Backup = 1, Restore = 2, Validate = 3 };

// One operation and what it needs; the restore's outcome comes back in
// RestoreSucceeded.
struct TDbToolJob {
    TDbToolOperation Operation = TDbToolOperation::None;
    // Backup source, restore target, validation subject: a path of this
    // machine or "server:path".
    QString DatabaseFile;
    // Backup target, restore source.
    QString ArchiveFile;
    // The server named by the caller; the service host of the settings
    // means: the server of the database path. Empty or "localhost": the
    // files of this machine through the embedded engine.
    QString ServerAddress;
    TIBAccount Account;
    // Restore: the name under which the caller moved the previous database
    // file aside, or empty.
    QString SavedCopyFile;
    bool AskLogin = false;
    // Restore over an existing file (true) or into a new one (false).
    bool ReplaceTarget = false;
    // Restore: the kind of the database; kind 18 asks for a restart.
    int DatabaseKind = 0;
    QString Caption;
    bool RestoreSucceeded = false;
};

// What an operation needs of its window.
class TDbToolView {
public:
    virtual ~TDbToolView() = default;
    virtual void ClearReport() = 0;
    virtual void AddReportLine(const QString &line) = 0;
    // Lets the window breathe between two reads of the report.
    virtual void Pump() = 0;
};

// The report as the window shows it: each text trimmed, "gbak:" blanked
// out of backup and restore lines (and trimmed again), and a text equal to
// the last one shown left out.
class TDbReportFilter {
public:
    explicit TDbReportFilter(bool blankGbak) : FBlankGbak(blankGbak) {}
    // The text to show, or an empty text when nothing is to be shown.
    QString Take(const QString &raw);

private:
    bool FBlankGbak;
    QString FLast;
};

// The server and the path the services are asked for: the server named,
// or the one of the path when the name is the service host; this machine
// (empty server) for "localhost" and an empty name, with the path as it is.
struct TDbLocation {
    QString Server;
    QString Path;
};
TDbLocation LocateDatabase(const QString &serverAddress, const QString &databaseFile, const QString &serviceHost,
                           const QString &computerName);

// Whether the validation report tells of damage the engine found.
bool ValidationReportHasErrors(const QStringList &lines);

// Runs the job once: the report into the view, the outcome in a message
// box. Errors of the engine are shown, never raised.
void RunDbToolJob(TDbToolJob &job, TDbToolView &view);

// The entry routines: the job in the bound progress window (AdminDialogs),
// or, unbound, run with the report going to the log.
void BackupDatabase(const QString &databaseFile, const QString &server, const QString &archiveFile, bool askLogin,
                    int databaseKind, const QString &caption, const QString &password, const QString &userName);
bool RestoreDatabase(const QString &archiveFile, const QString &databaseFile, const QString &server,
                     const QString &savedCopyFile, bool askLogin, bool replace, int databaseKind,
                     const QString &caption, const QString &password, const QString &userName);
void ValidateDatabase(const QString &databaseFile, const QString &server, const QString &userName,
                      const QString &password);
