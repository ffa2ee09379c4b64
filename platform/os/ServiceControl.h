#pragma once
// Start and stop of the server service. Where systemd knows its unit, the
// service is controlled through `systemctl` (the unit's states mapped to
// the service manager's 0-7); otherwise the service is a program of ours
// run in the background on the data root, known by its pid file: started
// detached, stopped with SIGTERM. States: 0 unknown (neither a unit nor the
// program), 1 stopped, 2 start pending, 3 stop pending, 4 running, 5
// continue pending, 6 pause pending, 7 paused.

#include <QString>
#include <QStringList>

struct TServiceControlOptions {
    // The systemd unit of the service.
    QString UnitName = QStringLiteral("borvinasvc.service");
    // The program `systemctl`, looked up on PATH.
    QString Systemctl = QStringLiteral("systemctl");
    // Without the unit: the service's pid file, the program that runs it
    // and its arguments, and the data root it is started on (BORVINA_ROOT).
    QString PidFile;
    QString Program;
    QStringList Arguments;
    QString DataRoot;
    // How long a start or stop is waited for, in seconds.
    int WaitSeconds = 20;
};

class TServiceControl {
public:
    explicit TServiceControl(TServiceControlOptions options) : FOptions(std::move(options)) {}
    const TServiceControlOptions &Options() const { return FOptions; }

    // The service's state now (0-7); 0 when it cannot be told.
    int StatusServerText() const;
    // Starts (stops) the service and waits, up to WaitSeconds, for a stable
    // state (stopped, running or paused). False when it could not be asked.
    bool StartServer() const;
    bool StopServer() const;

private:
    bool UnitLoaded() const;
    int UnitState() const;
    bool RunSystemctl(const QStringList &arguments, QString *output = nullptr) const;
    void WaitStable() const;

    TServiceControlOptions FOptions;
};
