#pragma once
// Where the service hands over to its database maintenance: the schedule
// and the maintenance runs implement IServiceMaintenance; the service shell
// calls it at the start and stop of work and for the maintenance command
// (151). Every call runs on the caller's thread; the service's own state is
// passed as a copy in TServiceContext.

#include "NumberCDU.h"

#include <QString>

struct TServiceContext {
    QString ServiceFolder;      // with a trailing "/"
    QString ParamFile;          // full name of "paramVEZ.ini"
    QString UsersDatabasePath;  // ServerDatabasePath
    QString ComputerName;
    QString ServerAddress;      // found by resolving the computer name; "127.0.0.1" by default
    QString DbUser;             // [FIREBIRD] USERNAME
    QString DbPassword;         // [FIREBIRD] PASSWORD (never to be logged)
    QString FirebirdPort;       // [FIREBIRD] PORT as written
    // [FIREBIRD] SERVER: the host of the Firebird server that serves this
    // machine's databases (their files stay this machine's); empty: the
    // embedded engine opens them.
    QString FirebirdServer;
    TNumberCD Config;           // the configuration record (code 67)
};

class IServiceMaintenance {
public:
    virtual ~IServiceMaintenance() = default;
    // Work has started in serving mode: apply the schema additions of the
    // users database, then build the schedule from the parameter file.
    virtual void WorkStarted(const TServiceContext &context) = 0;
    // Command 151 without a list: rebuild the schedule from the parameter
    // file.
    virtual void RebuildSchedule(const TServiceContext &context) = 0;
    // Command 151 with a list of maintenance kinds ("1,2"): run them now;
    // the reply goes out when this returns.
    virtual void RunMaintenance(const TServiceContext &context, const QString &kinds) = 0;
    // Work stops: stop and free the schedule with its timers.
    virtual void StopSchedule() = 0;
    // The process starts: a maintenance that the end of an earlier process
    // cut short is put right (its databases back on line, its leftover
    // files removed).
    virtual void RecoverInterrupted(const TServiceContext &context) = 0;
};

// The service without maintenance: every call does nothing.
class TNoMaintenance : public IServiceMaintenance {
public:
    void WorkStarted(const TServiceContext &) override {}
    void RebuildSchedule(const TServiceContext &) override {}
    void RunMaintenance(const TServiceContext &, const QString &) override {}
    void StopSchedule() override {}
    void RecoverInterrupted(const TServiceContext &) override {}
};
