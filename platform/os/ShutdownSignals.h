#pragma once
// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP): taken
// over from whatever handlers a library put there (the database client's
// among them, which would shut its connections down under the program's
// feet and leave it running) and delivered on the thread of the object as
// a call of the program's own shut-down. The handler itself only writes the
// signal's number into a pipe, which is all a signal handler may safely do.

#include <QObject>

#include <csignal>

#include <functional>
#include <memory>

class QSocketNotifier;

class TShutdownSignals : public QObject {
public:
    // Handles the three signals from now on; `onSignal` runs on this
    // object's thread with the signal's number, once per signal received.
    explicit TShutdownSignals(std::function<void(int signo)> onSignal, QObject *parent = nullptr);
    // The signals get their default handling back.
    ~TShutdownSignals() override;
    TShutdownSignals(const TShutdownSignals &) = delete;
    TShutdownSignals &operator=(const TShutdownSignals &) = delete;

    // False when the pipe could not be made: the signals keep their
    // handling.
    bool Active() const { return FActive; }

private:
    void Receive();

    std::function<void(int)> FOnSignal;
    std::unique_ptr<QSocketNotifier> FNotifier;
    bool FActive = false;
};

// The signals handled.
inline constexpr int ShutdownSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

