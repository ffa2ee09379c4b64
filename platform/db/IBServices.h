#pragma once
// The services interface of a Firebird server, or of the embedded engine of
// this process: backup, restore and validation of database files, with the
// service's report lines.

#include "IBDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Firebird {
class IService;
}

// Receives each report line as the service writes it.
using TIBServiceOutput = std::function<void(const QString &line)>;

class TIBServices {
public:
    // server: empty for this machine's files through the embedded engine,
    // else "host" or "host/port" of a Firebird server.
    TIBServices(const QString &server, const TIBAccount &account);
    // Detaches; never raises.
    ~TIBServices();
    TIBServices(const TIBServices &) = delete;
    TIBServices &operator=(const TIBServices &) = delete;

    // EIBError with Firebird's text when the service manager cannot be
    // reached or refuses the account.
    void Attach();
    void Detach() noexcept;
    bool Attached() const { return FService != nullptr; }

    // Each runs the service to its end (attaching first when needed) and
    // returns the report lines (also passed to `output` as they come). A
    // failure of the service raises EIBError with Firebird's text.
    QStringList Backup(const QString &databaseFile, const QString &backupFile, bool verbose,
                       const TIBServiceOutput &output = {});
    // replace: overwrite an existing database file; otherwise a new file is
    // required. A backup that ends before its last record fails the restore
    // (the database file is left as far as it got). verbose: return and pass
    // on the report lines.
    QStringList Restore(const QString &backupFile, const QString &databaseFile, bool replace, bool verbose,
                        const TIBServiceOutput &output = {});
    // Full validation of the file's structure (read-only; nothing repaired).
    QStringList Validate(const QString &databaseFile, const TIBServiceOutput &output = {});

    // Takes the database off line for everybody, this process included
    // (full shutdown): new attachments are refused at once; the shutdown
    // fails (EIBError) when attachments remain after `waitSeconds`, and
    // nobody is disconnected.
    void Shutdown(const QString &databaseFile, int waitSeconds);
    // Brings a database that was shut down back on line for everybody.
    void BringOnline(const QString &databaseFile);

private:
    QStringList Run(const QByteArray &spb, const TIBServiceOutput &output);
    // Run on a database file of this machine, then Settle on it.
    QStringList RunOn(const QString &databaseFile, const QByteArray &spb, const TIBServiceOutput &output);
    void Settle(const QString &databaseFile) noexcept;

    QString FServer;
    TIBAccount FAccount;
    Firebird::IService *FService = nullptr;
};
