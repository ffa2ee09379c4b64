#pragma once
// Targets where every write fails for lack of room, for the tests of the
// writers of the user's files: the full device and a full file system.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The reason for a full disk as the writers pass it on: Qt's words, in the
// interface language once Qt's own catalogue is loaded.
QString NoSpaceReason();

// Makes `path` the kernel's full device (/dev/full, every write fails with
// "No space left on device"). Root gets a node of that device of its own:
// a writer that wrongly replaced its target would otherwise replace the
// machine's /dev/full. Any other user gets a link to /dev/full, which it
// cannot replace. False when neither can be made.
bool MakeFullDevice(const QString &path);
// Whether `path` is still the full device (the node, or the link to it).
bool IsFullDevice(const QString &path);

// A folder on a file system with no room left: a small tmpfs (of `size`
// bytes) mounted for the object's life. Files put there before Fill keep
// their bytes; after Fill not one more byte fits, or only the room it was
// asked to leave. Mounting needs root: otherwise, or when the mount is
// refused, Available() is false and Why() says why.
class TFullFileSystem {
public:
    explicit TFullFileSystem(qint64 size = 256 * 1024);
    ~TFullFileSystem();
    TFullFileSystem(const TFullFileSystem &) = delete;
    TFullFileSystem &operator=(const TFullFileSystem &) = delete;

    bool Available() const { return FMounted; }
    const QString &Why() const { return FWhy; }
    // The mounted folder.
    const QString &Path() const { return FPath; }
    QString FilePath(const QString &name) const;
    // Writes a file (folders made as needed) while there is room.
    bool Put(const QString &name, const QByteArray &bytes);
    // Takes the rest of the room with a file of its own but `room` bytes
    // (rounded up to whole pages, the unit the file system gives out):
    // writes fit until that much is written, and the one that goes past it
    // is short or fails with "No space left on device". False when the file
    // system had less room than that.
    bool Fill(qint64 room = 0);
    // The files and folders below the mounted folder (relative paths,
    // sorted), the filling file left out.
    QStringList Entries() const;

private:
    QTemporaryDir FDir;
    QString FPath;
    QString FWhy;
    bool FMounted = false;
};

// A folder on a file system whose disk is smaller than the file system
// says: an ext2 file system on a loop device over a sparse image in a small
// tmpfs. Writes are taken (the file system believes it has room) and wait in
// memory; once Fill has taken the disk's room, the flush that sends them to
// the disk fails with "No space left on device", as on a thin-provisioned
// volume or a network disk that fills up. Needs root, loop devices and
// mke2fs: otherwise Available() is false and Why() says why.
class TThinFileSystem {
public:
    TThinFileSystem();
    ~TThinFileSystem();
    TThinFileSystem(const TThinFileSystem &) = delete;
    TThinFileSystem &operator=(const TThinFileSystem &) = delete;

    bool Available() const { return FMounted; }
    const QString &Why() const { return FWhy; }
    const QString &Path() const { return FPath; }
    QString FilePath(const QString &name) const;
    // Writes a file and flushes it to the disk while there is room.
    bool Put(const QString &name, const QByteArray &bytes);
    // Takes the rest of the disk's room: what is written afterwards cannot
    // be flushed.
    bool Fill();
    // The files and folders of the file system (relative paths, sorted),
    // the file system's own left out.
    QStringList Entries() const;
    // The reasons the system gives for a flush that found no room: "No
    // space left on device" for the file's data, "Input/output error" when
    // the file system's own blocks for it were refused first.
    static QStringList FlushReasons();

private:
    QTemporaryDir FDir;
    QString FDisk;
    QString FPath;
    QString FWhy;
    bool FDiskMounted = false;
    bool FMounted = false;
};
