/*
 * Checks the compound-file writer and reader against each other and against the raw bytes of the
 * format. Streams are collected by AddStream, laid out by ToBytes and found again by name through
 * a reader built on those bytes. Where the reader would hide the layout, the tests read header,
 * table and directory fields themselves with Le32, and SetLe32 plants wrong values to see them
 * refused. Contents come from Pattern, which rebuilds the same bytes from a size and a seed.
 */
#include "CompoundFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QByteArray Pattern(qsizetype size, int seed)
{
    QByteArray data(size, '\0');
    // The first term repeats every 256 bytes, so 512-byte sectors would look alike without i >> 9,
    // which adds 1 per sector and exposes swapped neighbours. The seed keeps the streams apart.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + seed * 17 + (i >> 9)) & 0xFF);
    return data;
}

quint32 Le32(const QByteArray &bytes, qsizetype at)
{
    // The bytes go through quint8 first because char may be signed: 0xFE would otherwise be
    // extended with ones and spoil the higher bytes.
    return quint32(quint8(bytes[at])) | (quint32(quint8(bytes[at + 1])) << 8) | (quint32(quint8(bytes[at + 2])) << 16) |
           (quint32(quint8(bytes[at + 3])) << 24);
}

void SetLe32(QByteArray &bytes, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// Streams on both sides of the mini-stream cut-off (4096 bytes), empty ones
// and sector-sized ones come back byte for byte, under any letter case.
TEST(CompoundFile, StreamsOfEverySizeComeBack)
{
    // 63 and 64 lie at the edge of a 64-byte mini sector, 4095 and 4096 at the cut-off, and 4097
    // spills one byte into a ninth sector.
    const std::vector<std::pair<QString, qsizetype>> streams = {
        {"Workbook", 5000},  {"Empty", 0},       {"One", 1},       {"Mini63", 63},    {"Mini64", 64},
        {"Below", 4095},     {"Cutoff", 4096},   {"Sector", 512},  {"Big", 300000},   {"\x04Odd name", 700},
        {QStringLiteral("Пакет"), 4097}};
    TCompoundFileWriter writer;
    for (size_t i = 0; i < streams.size(); ++i)
        writer.AddStream(streams[i].first, Pattern(streams[i].second, int(i)));
    const QByteArray file = writer.ToBytes();
    EXPECT_EQ(file.size() % 512, 0);
    EXPECT_TRUE(TCompoundFileReader::IsCompoundFile(file));

    TCompoundFileReader reader(file);
    EXPECT_EQ(reader.StreamNames().size(), qsizetype(streams.size()));
    for (size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE(streams[i].first.toStdString());
        ASSERT_TRUE(reader.HasStream(streams[i].first.toUpper()));
        EXPECT_EQ(reader.Stream(streams[i].first), Pattern(streams[i].second, int(i)));
    }
    // A missing name must throw, since an empty result already means a stream of zero length.
    EXPECT_THROW(reader.Stream(QStringLiteral("Missing")), ECompoundFileError);
}

// A stream large enough that the allocation table outgrows the 109 sectors
// the header lists: the rest are found through DIFAT sectors.
TEST(CompoundFile, LargeFileListsItsTableInDifatSectors)
{
    // 8 MiB fill 16384 sectors of 512 bytes. A table sector holds 128 entries, so the data alone
    // takes 128 table sectors, more than the 109 in the header.
    const qsizetype size = 8 * 1024 * 1024;
    TCompoundFileWriter writer;
    writer.AddStream(QStringLiteral("Workbook"), Pattern(size, 3));
    writer.AddStream(QStringLiteral("Small"), Pattern(100, 4));
    const QByteArray file = writer.ToBytes();
    const quint32 fatSectors = Le32(file, 44);
    EXPECT_GT(fatSectors, 109u);
    // A DIFAT sector lists 127 table sectors and uses its last entry as a link to the next; adding
    // 126 rounds the division up, so 110 to 236 table sectors need one.
    EXPECT_EQ(Le32(file, 72), (fatSectors - 109 + 126) / 127) << "DIFAT sectors";
    // The field at 68 is the first DIFAT sector, and 0xFFFFFFFE there would mean that there is
    // none.
    EXPECT_NE(Le32(file, 68), 0xFFFFFFFEu);

    TCompoundFileReader reader(file);
    EXPECT_EQ(reader.Stream(QStringLiteral("Workbook")), Pattern(size, 3));
    EXPECT_EQ(reader.Stream(QStringLiteral("Small")), Pattern(100, 4));
}

// The streams of the root hang in a binary tree ordered by length, then by
// upper-cased name; its colouring obeys the red-black rules (a black root,
// no red node with a red child, as many black nodes on every path).
TEST(CompoundFile, DirectoryTreeIsOrderedAndBalanced)
{
    // The counts include full trees (1, 3, 7) and their neighbours, where the colouring of the
    // lowest level changes.
    for (int count : {1, 2, 3, 6, 7, 8, 20}) {
        SCOPED_TRACE(count);
        TCompoundFileWriter writer;
        // The lengths vary and the numbers fall as i grows, so the streams are not added in the
        // order the tree needs.
        for (int i = 0; i < count; ++i)
            writer.AddStream(QString((i * 5) % 3 + 1, QChar('x')) + QString::number(count - i), QByteArray(10, 'x'));
        const QByteArray file = writer.ToBytes();
        // The header takes the first 512 bytes, so sector n starts at (n + 1) * 512. Entries of
        // 128 bytes are then addressed as one run, which relies on the writer placing the
        // directory's sectors one after another.
        const qsizetype dir = (qsizetype(Le32(file, 48)) + 1) * 512;
        auto entry = [&](quint32 id) { return dir + qsizetype(id) * 128; };
        auto name = [&](quint32 id) {
            const qsizetype e = entry(id);
            // The stored length is in bytes and includes the closing zero: a name of 3 characters
            // has 8, and 8 / 2 - 1 = 3.
            const int bytes = quint8(file[e + 64]) | (quint8(file[e + 65]) << 8);
            return QString::fromUtf16(reinterpret_cast<const char16_t *>(file.constData() + e), bytes / 2 - 1);
        };
        auto less = [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a.toUpper() < b.toUpper();
        };
        int visited = 0;
        // Returns the number of black nodes on the way down, counting a missing child as one. The
        // bounds low and high come from the ancestors, so a name is checked against the whole path
        // above it and not only against its parent.
        std::function<int(quint32, const QString *, const QString *, bool)> check =
            [&](quint32 id, const QString *low, const QString *high, bool parentRed) -> int {
            if (id == 0xFFFFFFFFu)
                return 1;
            ++visited;
            const qsizetype e = entry(id);
            const bool red = file[e + 67] == 0;
            EXPECT_FALSE(red && parentRed) << "red child of a red node";
            const QString n = name(id);
            if (low) {
                EXPECT_TRUE(less(*low, n));
            }
            if (high) {
                EXPECT_TRUE(less(n, *high));
            }
            const int left = check(Le32(file, e + 68), low, &n, red);
            const int right = check(Le32(file, e + 72), &n, high, red);
            EXPECT_EQ(left, right) << "black height";
            return left + (red ? 0 : 1);
        };
        // Entry 0 is the root storage, and its field at 76 holds the top of the tree of streams.
        const quint32 root = Le32(file, entry(0) + 76);
        EXPECT_EQ(file[entry(root) + 67], 1) << "the tree's root is black";
        check(root, nullptr, nullptr, false);
        // A stream left out of the tree, or reached twice, would make the count differ.
        EXPECT_EQ(visited, count);
    }
}

TEST(CompoundFile, RefusesBadStreamNames)
{
    // The last name differs from the stream already added only by letter case, so it counts as a
    // duplicate. The limit is 31 characters, because the 64-byte name field also holds the closing
    // zero.
    const QString names[] = {QString(), QString(32, QChar('a')), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                             QStringLiteral("a:b"), QStringLiteral("a!b"), QStringLiteral("WORKBOOK")};
    for (const QString &name : names) {
        TCompoundFileWriter writer;
        writer.AddStream(QStringLiteral("Workbook"), QByteArray("x"));
        EXPECT_THROW(writer.AddStream(name, QByteArray("y")), ECompoundFileError) << name.toStdString();
    }
    TCompoundFileWriter writer;
    EXPECT_NO_THROW(writer.AddStream(QString(31, QChar('a')), QByteArray()));
}

// Damaged files are refused with an error, never read past their end or
// followed round a loop.
TEST(CompoundFile, DamagedFilesAreRefused)
{
    TCompoundFileWriter writer;
    writer.AddStream(QStringLiteral("Workbook"), Pattern(20000, 1));
    writer.AddStream(QStringLiteral("Mini"), Pattern(300, 2));
    const QByteArray good = writer.ToBytes();
    // The undamaged file has to open, so that a refusal below can be put down to the damage.
    ASSERT_NO_THROW(TCompoundFileReader{good});

    struct TCase {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    const quint32 fatSector = Le32(good, 76);
    const qsizetype fat = (qsizetype(fatSector) + 1) * 512;
    // The loop case changes the table entry of sector 1, 4 bytes into the table, to point back at
    // sector 0: a chain running 0, 1 then never reaches its end.
    const std::vector<TCase> cases = {
        {"not a compound file", [](QByteArray &f) { f[0] = 'P'; }},
        {"shorter than a header", [](QByteArray &f) { f.truncate(300); }},
        {"cut after the header", [](QByteArray &f) { f.truncate(1024); }},
        {"directory past the end", [](QByteArray &f) { SetLe32(f, 48, 100000); }},
        {"allocation table sector past the end", [](QByteArray &f) { SetLe32(f, 76, 9999); }},
        {"a chain that loops", [fat](QByteArray &f) { SetLe32(f, fat + 4, 0); }},
        {"unknown version", [](QByteArray &f) { f[26] = 7; }},
        {"too many table sectors", [](QByteArray &f) { SetLe32(f, 44, 0x7FFFFFFF); }},
    };
    for (const TCase &c : cases) {
        QByteArray file = good;
        c.damage(file);
        try {
            TCompoundFileReader reader(file);
            // A loop inside a stream's chain shows when the stream is read.
            reader.Stream(QStringLiteral("Workbook"));
            // This records the failure without leaving the test, so the remaining kinds of damage
            // are still tried.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ECompoundFileError &e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty()) << c.what;
        }
    }
}

TEST(CompoundFile, FailedDeviceWriteIsReported)
{
    TCompoundFileWriter writer;
    writer.AddStream(QStringLiteral("Workbook"), Pattern(5000, 1));
    // The buffer is never opened, so nothing can be written to it and Write has to throw instead
    // of returning as if the file had been saved.
    QBuffer closed;
    EXPECT_THROW(writer.Write(closed), ECompoundFileError);
}
