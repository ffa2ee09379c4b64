#pragma once
// Compound files ("structured storage"): a little file system of named
// streams inside one file, in 512-byte sectors chained through a file
// allocation table. Excel 97-2003 workbooks keep their records in the
// stream "Workbook" of such a file.
//
// The writer makes version 3 files (512-byte sectors): streams of fewer than
// 4096 bytes go to the mini stream in 64-byte mini sectors, the others to
// regular sectors; sectors of the allocation table beyond the 109 that the
// header lists are listed in DIFAT sectors. The reader takes versions 3 and
// 4 and nested storages, and checks every sector number, chain and size
// against the file before it uses it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class QIODevice;

// A damaged or unreadable compound file, a refused stream name, or a failed
// write of the device.
class ECompoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Streams in the root storage, written in one pass.
class TCompoundFileWriter {
public:
    // Names: 1 to 31 UTF-16 units, none of "/", "\", ":", "!", unique
    // without regard to case. Raises ECompoundFileError otherwise.
    void AddStream(const QString &name, QByteArray data);

    // The whole file onto the device (from its current position). Raises
    // ECompoundFileError when the device refuses a write.
    void Write(QIODevice &device) const;
    QByteArray ToBytes() const;

private:
    struct TStream {
        QString Name;
        QByteArray Data;
    };
    std::vector<TStream> FStreams;
};

class TCompoundFileReader {
public:
    // Parses the file held in the bytes; raises ECompoundFileError naming
    // what is damaged.
    explicit TCompoundFileReader(QByteArray bytes);

    // The file begins with the compound-file signature.
    static bool IsCompoundFile(QByteArrayView head);

    // Every stream as its path: storage names and the stream name joined by
    // "/" ("Workbook", "Storage/Stream"), in directory order.
    QStringList StreamNames() const;
    // Paths compare without regard to case, as the file system's names do.
    bool HasStream(const QString &path) const;
    // Raises ECompoundFileError when there is no such stream.
    QByteArray Stream(const QString &path) const;

private:
    struct TEntry {
        QString Path;
        quint32 Start = 0;
        quint64 Size = 0;
    };
    QByteArray FBytes;
    quint32 FSectorSize = 512;
    std::vector<quint32> FFat;
    std::vector<quint32> FMiniFat;
    QByteArray FMiniStream;
    std::vector<TEntry> FEntries;

    const TEntry *Find(const QString &path) const;
    QByteArray ReadChain(quint32 start, quint64 size, bool mini) const;
};
