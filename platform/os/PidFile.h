#pragma once
// Start and stop control of a program through a pid file: the running
// program holds an advisory lock on the file, which holds its process id.
// A file left behind by a crash holds no lock and counts as not running.

#include <QString>

class TPidFile {
public:
    explicit TPidFile(const QString &fileName) : FFileName(fileName) {}
    ~TPidFile() { Release(); }
    TPidFile(const TPidFile &) = delete;
    TPidFile &operator=(const TPidFile &) = delete;

    // Takes the file for this process (creating its folder and the file) and
    // writes the process id into it; false when another running process
    // holds it or the file cannot be made.
    bool Acquire();
    // Gives the file up and removes it.
    void Release();
    bool Held() const { return FFd >= 0; }
    const QString &FileName() const { return FFileName; }

    // The process id held in the file while its process runs; 0 when no
    // process holds the file.
    static qint64 RunningPid(const QString &fileName);
    // Asks the holding process to stop (SIGTERM) and waits until it has
    // given the file up; true when it stopped in time or none was running.
    static bool Stop(const QString &fileName, int timeoutMs);
    // Removes every file this process holds, without letting go of them:
    // for a process about to end without its destructors (a watchdog's
    // _exit), so that no file says it still runs. Any thread.
    static void RemoveHeldFiles();

private:
    QString FFileName;
    int FFd = -1;
};
