#pragma once
// Named marks of a running program, in place of the named shared-memory
// blocks of the Windows side. A mark is a pid file (TPidFile) named after the
// block in the user's runtime folder: while a process holds it, the file
// holds that process's id, which stands for the window handle the block
// carried; a process that ends, or is killed, lets go of it with its last
// descriptor, so a crash never leaves a mark that blocks the next start.
// Reading a mark creates nothing.

#include "PidFile.h"

#include <QString>

// The main program's marks: a running main window, and a main program past
// its logon; the mark of a local server window, which nothing of this
// system holds.
inline const QString InstanceMarkName = QStringLiteral("LENTAVOUA_VER1");
inline const QString NormalRunMarkName = QStringLiteral("LENTAVO_IS_NORMAL_RUN");
inline const QString ServerWindowMarkName = QStringLiteral("LENTAVOUA_VER1_SERVER");

class TSharedMem {
public:
    // Takes the mark for this process. Created() is false when another
    // running process holds it or its file cannot be made.
    explicit TSharedMem(const QString &name);
    // Gives the mark up.
    ~TSharedMem() = default;
    TSharedMem(const TSharedMem &) = delete;
    TSharedMem &operator=(const TSharedMem &) = delete;

    const QString &Name() const { return FName; }
    bool Created() const { return FFile.Held(); }

    // The file of a mark: "<runtime folder>/borvina/<name>". The runtime
    // folder is $XDG_RUNTIME_DIR (the system's per-user one otherwise).
    static QString FileName(const QString &name);
    // The process id held by the running holder of the mark; 0 when no
    // running process holds it.
    static qint64 Holder(const QString &name);

private:
    QString FName;
    TPidFile FFile;
};

// Whether a main program runs in this session; `handle` gets its process id
// (0 when none).
bool IsMonitorRunning(qint64 &handle);
// The same for the mark of a local server window.
bool IsServerRunning(qint64 &handle);
