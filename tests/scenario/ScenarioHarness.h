#pragma once
// A fresh machine for a scenario of the main program: a data root with the
// databases of a fresh installation (the users database with the built-in
// administrator, the normative database with the sample base, an empty
// projects database), a home folder of its own, and the server service
// answering on a port held for it. The environment of this process points
// there, so the main program run in it (and every program it starts) works
// on this machine only; an installation of the computer is never touched.
//
// A workstation is a home folder (HOME, XDG folders, runtime folder with the
// program's single-instance mark): a second workstation on the same data
// root is a second process with a home of its own.

#include "TestSupport.h"
#include "UCreateDatabases.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <list>
#include <memory>

#include <sys/types.h>

// BorvinaSvc run in an environment (its data root is BORVINA_ROOT there),
// from its start until it answers to its end.
class TScenarioService {
public:
    // Starts the service, its output into `outputFile`, and waits until it
    // answers the program's probe at a port where the program of that
    // environment looks for it (at most 30 s, times the build's slowness:
    // TestWaitMs); Error() says why it does not.
    TScenarioService(const QProcessEnvironment &env, const QString &outputFile);
    TScenarioService(const TScenarioService &) = delete;
    TScenarioService &operator=(const TScenarioService &) = delete;
    bool Listening() const { return FError.isEmpty(); }
    const QString &Error() const { return FError; }

    // SIGTERM, and its end waited for (SIGKILL after 30 s, times the build's
    // slowness): the database files are then the caller's alone. The end of
    // the object stops it too.
    void Stop();
    ~TScenarioService();

private:
    pid_t FPid = -1;
    QString FError;
};

class TScenarioMachine {
public:
    // Makes the folders and points the environment of this process at them
    // (the data root, the machine settings, the first workstation's home,
    // the service's first port, the database engine's lock folder).
    TScenarioMachine();
    // Stops the service and removes the folders.
    ~TScenarioMachine();
    TScenarioMachine(const TScenarioMachine &) = delete;
    TScenarioMachine &operator=(const TScenarioMachine &) = delete;

    // Creates the databases as the installation step does and starts the
    // service in the environment of this process, waiting until it answers;
    // the error text, empty when the machine is ready.
    QString Install();
    // The databases alone, for a scenario that starts the service itself
    // (StartService); the error text, empty when they were made.
    QString CreateDatabases();
    const TDatabaseSet &Databases() const { return FDatabases; }

    // The folder of the machine (data root, homes, files a scenario writes).
    QString Folder() const { return FDir.path(); }
    QString Root() const;
    // The environment of another workstation on this machine: the same data
    // root, machine settings and service, a home of its own.
    QProcessEnvironment WorkstationEnvironment(const QString &name) const;
    // The environment of one start of a workstation's program that may be
    // killed, with its service: an engine lock folder and a service port of
    // that start alone, so that nothing a killed engine leaves locked, nor
    // the port of a service stopped a moment ago, reaches the next start
    // or this process.
    QProcessEnvironment StartEnvironment(const QString &workstation);
    // The service on an environment of this machine, started and answering
    // unless its Error() says otherwise.
    std::unique_ptr<TScenarioService> StartService(const QProcessEnvironment &env) const;

private:
    // A port for a service of this machine, held until the machine ends: a
    // service that starts a while later finds it free, wherever the
    // machine's other programs connect meanwhile.
    int HoldServicePort();

    QTemporaryDir FDir;
    std::list<TPortHold> FServicePorts;
    TDatabaseSet FDatabases;
    std::unique_ptr<TScenarioService> FService;
    int FStarts = 0;
};

// Points the environment of this process at the home folder (HOME, the XDG
// folders, the runtime folder), making the folders.
void UseWorkstationHome(const QString &home);
