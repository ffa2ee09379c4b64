#pragma once
// The program log: the lines of the current run, kept in memory and saved to
// the file after every line, so the file always holds the whole log of the
// run so far, even after a crash. A failure to write the file is never
// raised: the line stays in memory and goes out with the next save that
// succeeds. The file is UTF-8 with CR LF after every line. Lines may come
// from any thread (background connections write to the one program log);
// each is added and saved whole before the next.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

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

private:
    void Add(const QString &line);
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
};

// The process-wide log. Until the program opens it, it is a log without a
// file, so every library and test may write to it freely.
extern TLogProgram *LogFile;
// Opens the process-wide log on the file (emptying it), replacing any other;
// an empty name gives the log without a file again.
void OpenLogFile(const QString &fileName);
// Where the log of the program at exePath goes: beside the program, named
// like it with the extension ".log", when that folder can be written; else
// the same name in the data root ($BORVINA_ROOT; /var/lib/borvina for root,
// $XDG_DATA_HOME/borvina for other users), which is created when missing.
QString LogFileNameFor(const QString &exePath);
