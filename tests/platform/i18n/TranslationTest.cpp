/*
 * Tests the reading of MO catalogues and the lookup of translations. MoFile assembles a catalogue
 * in memory, and the catalogue tests hand such bytes to LoadFromBytes whole, damaged or with
 * entries that share their text. The translation tests go through files: one writes catalogues
 * into a temporary folder as language/domain.mo, the other relies on the locale folder beside the
 * program. Locale folder and language outlive a single test, so a test that changes them puts them
 * back.
 */
#include "MoCatalogue.h"
#include "Translation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A catalogue in the layout msgfmt writes, in either byte order.
QByteArray MoFile(const QList<QPair<QByteArray, QByteArray>> &entries, bool bigEndian = false)
{
    const auto word = [bigEndian](quint32 v) {
        QByteArray b(4, '\0');
        if (bigEndian)
            qToBigEndian(v, b.data());
        else
            qToLittleEndian(v, b.data());
        return b;
    };
    const quint32 n = entries.size();
    // Each table takes 8 bytes per entry, a length and an offset. Two entries put the tables at 28
    // and 44 and the first text at 60.
    const quint32 origTable = 28, transTable = origTable + 8 * n;
    QByteArray head = word(0x950412de) + word(0) + word(n) + word(origTable) + word(transTable) + word(0) + word(0);
    QByteArray tables, texts;
    quint32 offset = transTable + 8 * n;
    QByteArray orig, trans;
    for (const auto &e : entries) {
        // The length leaves out the closing NUL but the offset steps over it: with texts from 60,
        // an empty key takes byte 60 and the next key starts at 61.
        orig += word(e.first.size()) + word(offset);
        texts += e.first + '\0';
        offset += e.first.size() + 1;
    }
    for (const auto &e : entries) {
        trans += word(e.second.size()) + word(offset);
        texts += e.second + '\0';
        offset += e.second.size() + 1;
    }
    return head + orig + trans + texts;
}

const QByteArray Header("Content-Type: text/plain; charset=UTF-8\n");

// ASSERT_TRUE returns from this function only: a failed open is recorded, and the calling test
// goes on.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(MoCatalogue, ReadsBothByteOrdersAndPluralEntries)
{
    for (bool bigEndian : {false, true}) {
        TMoCatalogue c;
        QString error;
        // The explicit length 19 covers both plural forms, 8 + 1 + 10 bytes in UTF-8; without it
        // QByteArray would stop at the first NUL.
        ASSERT_TRUE(c.LoadFromBytes(MoFile({{"", Header},
                                            {"Да", "Так"},
                                            {QByteArray("файл\0файла", 19), QByteArray("файл\0файли", 19)}},
                                           bigEndian),
                                    &error))
            << error.toStdString();
        // The header entry, with its empty key, is not counted. The plural entry is found by its
        // first form and gives the first form of its translation.
        EXPECT_EQ(c.Count(), 2);
        ASSERT_NE(c.Find(QStringLiteral("Да")), nullptr);
        EXPECT_EQ(*c.Find(QStringLiteral("Да")), QStringLiteral("Так"));
        ASSERT_NE(c.Find(QStringLiteral("файл")), nullptr);
        EXPECT_EQ(*c.Find(QStringLiteral("файл")), QStringLiteral("файл"));
        EXPECT_EQ(c.Find(QStringLiteral("Нет")), nullptr);
    }
}

TEST(MoCatalogue, RefusesDamagedAndForeignFiles)
{
    const QByteArray good = MoFile({{"", Header}, {"Да", "Так"}});
    QByteArray hugeCount = good;
    // The count becomes 0x0fffffff: at 16 bytes an entry the tables would end at 28 + 0xfffffff0,
    // which wraps to 12 in 32 bits.
    hugeCount.replace(8, 4, QByteArray("\xff\xff\xff\x0f", 4));
    // The translation table of two entries starts at 44: entry 1 is at 52.
    QByteArray textOutside = good;
    textOutside.replace(56, 4, QByteArray("\x00\x00\xff\xff", 4));
    QByteArray lengthOutside = good;
    lengthOutside.replace(52, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QByteArray offsetOutside = good;
    // Bytes 32 to 35 hold the offset of the first key, which is empty: even a text of no length
    // must start inside the file.
    offsetOutside.replace(32, 4, QByteArray("\xf0\xff\xff\xff", 4));

    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("not a catalogue at all, just text"),
        good.left(20),
        hugeCount,
        offsetOutside,
        textOutside,
        lengthOutside,
        MoFile({{"", "Content-Type: text/plain; charset=CP1251\n"}, {"a", "b"}}),
    };
    for (const QByteArray &b : bad) {
        TMoCatalogue c;
        // Loaded first so that the count of 0 below shows the old entries dropped, not a catalogue
        // that was empty from the start.
        c.LoadFromBytes(good);
        QString error;
        EXPECT_FALSE(c.LoadFromBytes(b, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(c.Count(), 0) << "a refused file leaves the catalogue empty";
    }
}

// Entries that all point into one long text would each copy it: a file of
// a quarter of a megabyte would take gigabytes.
TEST(MoCatalogue, RefusesEntriesThatShareTheirBytes)
{
    const quint32 n = 8000, textAt = 28 + 16 * n, textLength = 128 * 1024;
    const auto word = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray file = word(0x950412de) + word(0) + word(n) + word(28) + word(28 + 8 * n) + word(0) + word(0);
    // Every key a different stretch of the text, every translation all of it.
    for (quint32 i = 0; i < n; ++i)
        file += word(textLength / 2) + word(textAt + i);
    // No range leaves the text: the last key ends at 7999 + 65536 = 73535 of 131072. Together the
    // translations claim 8000 times 131072 bytes, about 1 GB.
    for (quint32 i = 0; i < n; ++i)
        file += word(textLength) + word(textAt);
    for (quint32 i = 0; i < textLength; ++i)
        file += char('a' + i % 26);
    file += '\0';
    TMoCatalogue c;
    QString error;
    EXPECT_FALSE(c.LoadFromBytes(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(c.Count(), 0);
}

TEST(Translation, LanguageSwitchAndDomains)
{
    const QString savedDir = LocaleDir();
    const QString savedLanguage = CurrentLanguage();
    QTemporaryDir dir;
    WriteFile(dir.filePath("uk/default.mo"), MoFile({{"", Header}, {"Отмена", "Скасувати"}, {"Пусто", ""}}));
    WriteFile(dir.filePath("uk/dz.mo"), MoFile({{"", Header}, {"ВСЕГО", "TOTAL_ESTIMATE"}}));
    WriteFile(dir.filePath("de/default.mo"), "damaged");
    SetLocaleDir(dir.path());

    UseLanguage(QStringLiteral("uk"));
    EXPECT_EQ(Tr(QStringLiteral("Отмена")), QStringLiteral("Скасувати"));
    EXPECT_EQ(Tr(QStringLiteral("Нет такого")), QStringLiteral("Нет такого"));
    EXPECT_EQ(Tr(QStringLiteral("Пусто")), QStringLiteral("Пусто")) << "an empty translation is no translation";
    EXPECT_EQ(Tr(QString()), QString());
    EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("ВСЕГО")), QStringLiteral("TOTAL_ESTIMATE"));
    // A text known only to the default catalogue comes back unchanged from the dz domain.
    EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("Отмена")), QStringLiteral("Отмена"));

    UseLanguage(QStringLiteral("ru"));
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("ru"));
    EXPECT_EQ(Tr(QStringLiteral("Отмена")), QStringLiteral("Отмена"));
    UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Tr(QStringLiteral("Отмена")), QStringLiteral("Отмена")) << "a damaged catalogue translates nothing";
    UseLanguage(QStringLiteral("uk"));
    EXPECT_EQ(Tr(QStringLiteral("Отмена")), QStringLiteral("Скасувати"));

    // ShippedCatalogueBesideTheProgram reads LocaleDir without setting it, so the temporary folder
    // must not stay in force.
    SetLocaleDir(savedDir);
    UseLanguage(savedLanguage);
}

TEST(Translation, ShippedCatalogueBesideTheProgram)
{
    // The build compiles data/locale into locale/ beside the executables.
    const QString savedLanguage = CurrentLanguage();
    EXPECT_TRUE(LocaleDir().endsWith(QStringLiteral("/locale")));
    UseLanguage(QStringLiteral("uk"));
    EXPECT_EQ(Tr(QStringLiteral("Отмена")), QStringLiteral("Скасувати"));
    EXPECT_EQ(Tr(QStringLiteral("Да")), QStringLiteral("Так"));
    UseLanguage(savedLanguage);
}
