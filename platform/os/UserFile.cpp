#include "UserFile.h"

#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    const struct {
        QFileDevice::Permissions Bits;
        mode_t Mode;
    } map[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    for (const auto &m : map)
        if (p & m.Bits)
            mode |= m.Mode;
    return mode;
}

} // namespace

// The content's way into the file: ::write on the file's descriptor, again
// for what a write left, so that a write that fails after others took part
// of the bytes keeps the system's reason. Qt's own file device reports
// such a write as an unknown error. After a failure nothing more is taken:
// the file is dropped, and the first reason is the one to tell.
class TUserFile::TDevice : public QIODevice {
public:
    explicit TDevice(int fd) : FFd(fd), FSequential(::lseek(fd, 0, SEEK_CUR) < 0)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool Failed() const { return FErrno != 0; }

    bool isSequential() const override { return FSequential; }
    bool seek(qint64 pos) override
    {
        if (FSequential || Failed())
            return false;
        if (::lseek(FFd, off_t(pos), SEEK_SET) < 0) {
            Fail(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st = {};
        return !FSequential && ::fstat(FFd, &st) == 0 ? qint64(st.st_size) : 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (Failed())
            return -1;
        qint64 done = 0;
        while (done < length) {
            const ssize_t written = ::write(FFd, data + done, size_t(std::min<qint64>(length - done, SSIZE_MAX)));
            if (written > 0) {
                done += written;
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            // Nothing taken without an error would be asked for again
            // without end.
            Fail(written < 0 ? errno : EIO);
            return -1;
        }
        return done;
    }

private:
    void Fail(int error)
    {
        FErrno = error;
        setErrorString(qt_error_string(error));
    }

    int FFd;
    bool FSequential;
    int FErrno = 0;
};

TUserFile::TUserFile(const QString &fileName) : FFileName(fileName) {}

TUserFile::~TUserFile() { Cancel(); }

bool TUserFile::Open()
{
    Cancel();
    FError.clear();
    FReason.clear();
    const QFileInfo target(FFileName);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        FDirect = std::make_unique<QFile>(FFileName);
        if (!FDirect->open(QIODevice::WriteOnly))
            return Fail(FDirect->errorString(), true);
        return StartDevice(*FDirect);
    }
    if (FNewPermissions && !target.exists() && !MakePlaceholder())
        return false;
    FSave = std::make_unique<QSaveFile>(FFileName);
    FSave->setDirectWriteFallback(FDirectWriteFallback);
    if (!FSave->open(QIODevice::WriteOnly))
        return Fail(FSave->errorString(), true);
    return StartDevice(*FSave);
}

bool TUserFile::StartDevice(QFileDevice &file)
{
    const int fd = file.handle();
    if (fd < 0)
        return Fail(qt_error_string(EBADF), true);
    FDevice = std::make_unique<TDevice>(fd);
    return true;
}

QIODevice *TUserFile::Device() const { return FDevice.get(); }

bool TUserFile::SetPermissions(QFileDevice::Permissions permissions)
{
    if (FDirect)
        return true;
    if (!FSave)
        return false;
    if (!FSave->setPermissions(permissions))
        return Fail(FSave->errorString(), true);
    return true;
}

bool TUserFile::Write(const QByteArray &bytes)
{
    if (!FDevice)
        return false;
    if (FDevice->write(bytes) != bytes.size())
        return Fail(FDevice->errorString(), false);
    return true;
}

bool TUserFile::Commit()
{
    if (!FDevice)
        return false;
    // A write that failed under a writer that went on (one that does not
    // look at what each write gave) fails the file with its reason.
    if (FDevice->Failed())
        return Fail(FDevice->errorString(), false);
    FDevice.reset();
    if (FDirect) {
        FDirect->close();
        if (FDirect->error() != QFileDevice::NoError)
            return Fail(FDirect->errorString(), false);
        FDirect.reset();
        return true;
    }
    // On the disk before it takes the name: a failure the file system
    // reports only here (a network share) is not lost either.
    if (::fsync(FSave->handle()) != 0 && errno != EINVAL)
        return Fail(qt_error_string(errno), false);
    if (!FSave->commit())
        return Fail(FSave->errorString(), false);
    FSave.reset();
    // The new file has taken the place of the empty one.
    FPlaceholder = false;
    return true;
}

void TUserFile::Cancel()
{
    // A QSaveFile that is not committed removes its new file.
    FDevice.reset();
    FSave.reset();
    FDirect.reset();
    RemovePlaceholder();
}

bool TUserFile::MakePlaceholder()
{
    // Made empty with its permissions first: the file written beside it
    // starts readable by its owner alone and takes over the permissions of
    // the file it replaces.
    const QByteArray name = QFile::encodeName(FFileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // Made by another writer meanwhile: that file keeps its own.
        if (errno == EEXIST)
            return true;
        return Fail(qt_error_string(errno), true);
    }
    struct stat st = {};
    if (::fchmod(fd, ModeOf(*FNewPermissions)) != 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        return Fail(qt_error_string(error), true);
    }
    ::close(fd);
    FPlaceholder = true;
    FPlaceholderDev = st.st_dev;
    FPlaceholderIno = st.st_ino;
    return true;
}

void TUserFile::RemovePlaceholder()
{
    if (!FPlaceholder)
        return;
    FPlaceholder = false;
    // Only while it is still the empty file made here.
    const QByteArray name = QFile::encodeName(FFileName);
    struct stat st = {};
    if (::lstat(name.constData(), &st) == 0 && st.st_dev == FPlaceholderDev && st.st_ino == FPlaceholderIno &&
        st.st_size == 0)
        ::unlink(name.constData());
}

bool TUserFile::Fail(const QString &reason, bool creating)
{
    FReason = reason;
    const QString text = creating ? Tr(QStringLiteral("Не удалось создать файл «%1»: %2"))
                                  : Tr(QStringLiteral("Не удалось записать файл «%1»: %2"));
    FError = text.arg(QDir::toNativeSeparators(FFileName), reason);
    Cancel();
    return false;
}

bool SaveUserFile(const QString &fileName, const QByteArray &bytes, QString &error)
{
    TUserFile file(fileName);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return true;
    error = file.Error();
    return false;
}

bool CopyUserFile(const QString &from, const QString &to, QString &error)
{
    QFile source(from);
    const auto unreadable = [&] {
        error = Tr(QStringLiteral("Не удалось прочитать файл «%1»: %2"))
                    .arg(QDir::toNativeSeparators(from), source.errorString());
        return false;
    };
    if (!source.open(QIODevice::ReadOnly))
        return unreadable();
    TUserFile file(to);
    if (!file.Open() || !file.SetPermissions(source.permissions())) {
        error = file.Error();
        return false;
    }
    constexpr qint64 Piece = 1 << 20;
    for (;;) {
        const QByteArray piece = source.read(Piece);
        if (source.error() != QFileDevice::NoError)
            return unreadable();
        if (piece.isEmpty())
            break;
        if (!file.Write(piece)) {
            error = file.Error();
            return false;
        }
    }
    if (!file.Commit()) {
        error = file.Error();
        return false;
    }
    return true;
}

bool RenameUserFile(const QString &from, const QString &to, QString &reason)
{
    const QByteArray source = QFile::encodeName(from);
    // A file this process may not read (the server's own) was not written
    // by it: its writer has flushed it. One it reads is flushed here, and a
    // flush that fails keeps it from the name.
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(fd);
        if (!synced) {
            reason = qt_error_string(error);
            return false;
        }
    }
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0) {
        reason = qt_error_string(errno);
        return false;
    }
    return true;
}
