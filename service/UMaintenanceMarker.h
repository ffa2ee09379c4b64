#pragma once
// The record that a maintenance leaves beside a database of this machine
// ("<database>.maintenance") before it shuts the database down or begins
// files of its own: which process works on it, whether the database is
// shut down, and which files the work makes. The work removes it when it
// has ended, whichever way; a record that outlives its process tells the
// next start of the service what to put right.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct TMaintenanceMarker {
    QString Database;       // the database file's path
    qint64 Pid = 0;         // the process that works on it
    // When that process began (clock ticks after the boot, as the kernel
    // counts them) and which boot it was: a number the system gives again
    // to another process does not pass for it.
    quint64 PidStart = 0;
    QString Boot;
    // The writer's executable and its data root: a number and a start in
    // the same clock tick do not make another program or another
    // installation's service the writer.
    QString Exe;
    QString Root;
    QDateTime Started;
    bool ShutDown = false;  // the database is taken off line
    // Files the work makes beside the database and in the archive folder;
    // none of them is the database.
    QStringList Leftovers;
    // Where the database that a repack replaced lies until the new one has
    // been seen to open; empty before.
    QString Former;

    // A record of a work on the database by this process, begun now.
    static TMaintenanceMarker ByThisProcess(const QString &database);
    // "<database>.maintenance".
    static QString FileFor(const QString &database);
    // Written whole and synced to disk before it returns, readable by the
    // owner only; EStreamError when it cannot be.
    void Save() const;
    // The record beside the database, none when there is none or it cannot
    // be read.
    static std::optional<TMaintenanceMarker> Load(const QString &database);
    void Remove() const;
    // Whether the process that wrote it still runs (and is not this one):
    // alive, not a zombie killed and not yet reaped, and the very process
    // that wrote the record: its executable, and its start or, for a record
    // that gives none, its data root (the record's, else this process's).
    bool WriterRuns() const;
};

// What the kernel says of a process ("/proc/<pid>/stat"): none when there
// is no such process.
struct TProcessState {
    bool Zombie = false; // ended, not yet reaped (or being reaped)
    quint64 StartTicks = 0;
};
std::optional<TProcessState> ProcessState(qint64 pid);
// The executable of a process; empty when it cannot be seen.
QString ProcessExe(qint64 pid);
// The data root that a process of this system uses, from its environment
// and its user; empty when they cannot be read.
QString ProcessDataRoot(qint64 pid);
// The identity of this boot of the machine; empty when unknown.
QString BootId();
