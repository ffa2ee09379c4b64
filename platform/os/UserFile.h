#pragma once
// A file the user named (an export, a printed file, an archive, a list):
// written whole or not at all, and when the write fails the user learns why.
//
// A regular file (or a new one) is written beside itself and renamed into
// place only after every byte has reached the disk: its buffers flushed and
// synced, each step checked. QSaveFile alone does not do that: the bytes it
// still buffers are written while it closes, and a failure there (a full
// disk) is lost, so that an empty or cut file takes the name and the write
// reports success. A failed write leaves no new file, and an earlier file of
// that name as it was.
//
// A target that is not a regular file (a device such as /dev/full, a pipe)
// cannot be replaced: it is written in place, its errors checked the same
// way. Replacing it would turn a device node into a plain file.
//
// The bytes go to the file's descriptor unbuffered, and the reason of a
// failed write is the one the system gave for it: Qt reports a write that
// the disk took only part of ("No space left on device" after the first
// bytes) as an unknown error.
//
// The rule serves the files the programs keep as well (settings, logs, key
// files): a file that only its owner may read is made with its permissions
// before any byte is in it, and a file in a folder that takes no new files
// may be written in place.

#include <QFileDevice>
#include <QString>

#include <memory>
#include <optional>

#include <sys/types.h>

class QIODevice;
class QSaveFile;
class QFile;

class TUserFile {
public:
    explicit TUserFile(const QString &fileName);
    // Discards what was written unless it was committed.
    ~TUserFile();
    TUserFile(const TUserFile &) = delete;
    TUserFile &operator=(const TUserFile &) = delete;

    // Before Open: a file that is not there yet is made with these
    // permissions before any byte is in it (an existing file keeps its
    // own), so that what it will hold is never readable by others, not even
    // for a moment. A failed or cancelled write removes it again.
    void SetNewFilePermissions(QFileDevice::Permissions permissions) { FNewPermissions = permissions; }
    // Before Open: when no file can be made beside the target (a folder the
    // user may not write in, the file itself writable), the target is
    // written in place, each step checked the same way. Its earlier content
    // is lost then when the write fails: only for files that must be
    // written at any price (the program's log).
    void SetDirectWriteFallback(bool enabled) { FDirectWriteFallback = enabled; }

    // Opens the file for writing; false with Error() set when it cannot.
    bool Open();
    // Where the content goes between Open and Commit.
    QIODevice *Device() const;
    // The permissions of the new file whether or not one was there (a device
    // keeps its own); false with Error() set when they cannot be set, the
    // write dropped. Call after Open.
    bool SetPermissions(QFileDevice::Permissions permissions);
    // Writes the bytes; false with Error() set when not all were taken.
    bool Write(const QByteArray &bytes);
    // Ends the write: everything flushed and synced, then the file takes
    // its name. False with Error() set when any step fails; nothing new is
    // left behind then.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();

    const QString &FileName() const { return FFileName; }
    // The message for the user: which file and the system's reason.
    const QString &Error() const { return FError; }
    // The system's reason alone ("No space left on device").
    const QString &Reason() const { return FReason; }

private:
    class TDevice;

    bool Fail(const QString &reason, bool creating);
    bool StartDevice(QFileDevice &file);
    bool MakePlaceholder();
    void RemovePlaceholder();

    QString FFileName;
    std::optional<QFileDevice::Permissions> FNewPermissions;
    bool FDirectWriteFallback = false;
    std::unique_ptr<QSaveFile> FSave;
    std::unique_ptr<QFile> FDirect;
    // Writes to the descriptor of FSave or FDirect.
    std::unique_ptr<TDevice> FDevice;
    // The empty file made to carry the new file's permissions, until the
    // write takes its place.
    bool FPlaceholder = false;
    dev_t FPlaceholderDev = 0;
    ino_t FPlaceholderIno = 0;
    QString FError;
    QString FReason;
};

// Writes the bytes into the user's file through TUserFile; false with the
// message (file and reason) in error.
bool SaveUserFile(const QString &fileName, const QByteArray &bytes, QString &error);

// Copies the file `from` into `to` through TUserFile, a piece at a time,
// with the permissions of `from`: an earlier `to` stays as it was when the
// copy fails. False with the message (file and reason) in error.
bool CopyUserFile(const QString &from, const QString &to, QString &error);

// Gives the whole file `from`, written by another (an archive the database
// engine wrote beside its target, a database moved aside), the name `to` in
// place of any file of that name, in one step: its bytes reach the disk
// first, so that the name never stands for a file that a crash or a full
// disk under the file system would cut. The earlier `to` stays as it was
// until then. False with the system's reason in `reason` (both files as
// they were) when the bytes cannot be flushed or the name given.
bool RenameUserFile(const QString &from, const QString &to, QString &reason);
