#pragma once
// A fresh machine for a scenario of the main program: a data root with the
// databases of a fresh installation (the users database with the built-in
// administrator, the normative database with the sample base, an empty
// projects database), a home folder of its own, and the server service
// listening on a free port. The environment of this process points there,
// so the main program run in it (and every program it starts) works on this
// machine only; an installation of the computer is never touched.
//
// A workstation is a home folder (HOME, XDG folders, runtime folder with the
// program's single-instance mark): a second workstation on the same data
// root is a second process with a home of its own.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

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
    // service, waiting until it listens; the error text, empty when the
    // machine is ready.
    QString Install();

    // The folder of the machine (data root, homes, files a scenario writes).
    QString Folder() const { return FDir.path(); }
    QString Root() const;
    // The environment of another workstation on this machine: the same data
    // root, machine settings and service, a home of its own.
    QProcessEnvironment WorkstationEnvironment(const QString &name) const;

private:
    QString StartService();
    void StopService();

    QTemporaryDir FDir;
    pid_t FService = -1;
};

// Points the environment of this process at the home folder (HOME, the XDG
// folders, the runtime folder), making the folders.
void UseWorkstationHome(const QString &home);
