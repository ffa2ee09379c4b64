#pragma once
// The program log: the lines of the current run, kept in memory and saved to
// the file after every line, so the file always holds the whole log of the
// run so far, even after a crash. A failure to write the file is never
// raised: the line stays in memory and goes out with the next save that
// succeeds. The file is UTF-8 with CR LF after every line. Lines may come
// from any thread (background connections write to the one program log);
// each is added and saved whole before the next.
//
// A log may be kept within a size (TLogRotation): once the next line would
// take its file past the size, the file is closed as "<name>.1" (the files
// closed before it move up a number, the oldest beyond those kept is
// deleted) and the line begins a new file. A file is closed by renaming it,
// so each holds whole lines only, and the run's log is then the closed
// files and the current one, oldest first.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// The size a log file is kept within and how many closed files are kept
// beside it.
struct TLogRotation {
    qint64 FileBytes = 0; // 0: the file grows without bound
    int Kept = 0;         // closed files kept ("<name>.1" the newest)
};
// The rule of the programs' own logs (the workstation program's, the
// service's and the administrator program's): files of at most 4 MB, five
// closed files kept, so a log takes at most 24 MB however much is written.
inline constexpr TLogRotation ProgramLogRotation{4 * 1024 * 1024, 5};

// Moves the log file and its closed files up a number: "<name>.<kept>" is
// deleted, "<name>.1" becomes "<name>.2" and so on, "<name>" becomes
// "<name>.1" (with `kept` 0 the file is deleted). Whether the file is out
// of the way (true when there was none).
bool RotateLogFiles(const QString &fileName, int kept);

class TLogProgram {
public:
    // A log without a file: it keeps nothing and writes nowhere.
    TLogProgram() = default;
    // Remembers the name and creates the file empty (truncating it).
    explicit TLogProgram(const QString &fileName);
    TLogProgram(const TLogProgram &) = delete;
    TLogProgram &operator=(const TLogProgram &) = delete;

    // "[yy-mm-dd]hh:nn:ss <text>".
    void Write(const QString &text);
    // 100 copies of the character, without date and time.
    void WriteLine(QChar ch);
    // A dated line holding one blank, then the dated "BEGIN name" marker.
    void WriteProcB(const QString &name);
    // The dated "END name" marker.
    void WriteProcE(const QString &name);

    // Appends the text as one line (no date) to any text file, creating it
    // when missing. Raises EStreamError when the file cannot be read or
    // written.
    static void Write(const QString &fileName, const QString &text);

    // The dated form of one line.
    static QString FormatLine(const QDateTime &at, const QString &text);
    // "BEGIN name" / "END name" written over a line of 80 "-".
    static QString MarkerLine(const QString &text);

    const QString &FileName() const { return FFileName; }
    const QStringList &Lines() const { return fstl; }
    // The clock of the date and time of the lines (tests); none = system.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    // Keeps at most this many of the newest lines in memory (0: every line,
    // the default). The file is then only ever appended to, so it still
    // holds every line of the run that could be written; Lines() holds the
    // newest.
    void SetMemoryLimit(qsizetype lines) { FMemoryLimit = lines; }
    // Keeps the file within the size (none: the default). Without a memory
    // limit, the lines of a closed file leave memory with it: Lines() and
    // the file then hold the lines since it was begun.
    void SetRotation(TLogRotation rotation) { FRotation = rotation; }

private:
    void Add(const QString &line);
    void RotateIfFull();
    bool Save();
    bool Rewrite();
    bool Append();
    void Trim();

    QString FFileName;
    std::mutex FLock;
    QStringList fstl;
    std::function<QDateTime()> FClock;
    // How much of fstl the file is known to hold: the lines and their bytes
    // (-1: unknown, the next save rewrites the file).
    qsizetype FSavedLines = 0;
    qint64 FSavedBytes = -1;
    bool FWarned = false;
    qsizetype FMemoryLimit = 0;
    TLogRotation FRotation;
};

// The process-wide log. Until the program opens it, it is a log without a
// file, so every library and test may write to it freely.
extern TLogProgram *LogFile;
// How a process-wide log begins.
enum class TLogStart {
    // The run's log alone: the file emptied, and the files that the log of
    // the run before closed deleted with it.
    Alone,
    // After the logs of the runs before: the file of the last run kept as
    // "<name>.1" and the older ones moved up a number (RotateLogFiles), so
    // that runs and files closed for their size share one numbering.
    AfterEarlierRuns,
};
// Opens the process-wide log on the file, replacing any other, under the
// programs' rule of size (ProgramLogRotation); an empty name gives the log
// without a file again.
void OpenLogFile(const QString &fileName, TLogStart start = TLogStart::Alone);
// Where the log of the program at exePath goes: beside the program, named
// like it with the extension ".log", when that folder can be written; else
// the same name in the data root ($BORVINA_ROOT; /var/lib/borvina for root,
// $XDG_DATA_HOME/borvina for other users), which is created when missing.
QString LogFileNameFor(const QString &exePath);
