/*
 * Checks helpers that turn numbers, dates and amounts of money into Russian and Ukrainian text,
 * and some that read text back. Language is a plain number, 0 for Russian and 1 for Ukrainian, and
 * what another number does differs from helper to helper, so the tests pin that case too. Most
 * tests pass the language as an argument. The first and the last work on the interface language
 * shared by the whole process, and hold a ScopedLanguage while they switch it.
 */
#include "TestSupport.h"
#include "Translation.h"
#include "Util.h"
#include "Win1251.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

TEST(Language, PickAndAlter)
{
    // Only 1 picks the second text; 2 falls back to the first. GetAlterLang follows the same
    // split: 1 gives 0, while 0 and 2 both give 1.
    const QString ru = QStringLiteral("ру"), ua = QStringLiteral("укр");
    EXPECT_EQ(GetLangString(0, ru, ua), ru);
    EXPECT_EQ(GetLangString(1, ru, ua), ua);
    EXPECT_EQ(GetLangString(2, ru, ua), ru);
    EXPECT_EQ(GetAlterLang(0), 1);
    EXPECT_EQ(GetAlterLang(1), 0);
    EXPECT_EQ(GetAlterLang(2), 1);

    // One language for looked-up texts and texts picked by code, whichever
    // side switches it.
    ScopedLanguage lang(QStringLiteral("ru"));
    // The number and the text code must stay in step: "ru" goes with 0 and "uk" with 1. After
    // SetLangInterface the change has to show both in the number and in CurrentLanguage.
    EXPECT_EQ(GetLanguageCodeForLangInterface(), 0);
    EXPECT_EQ(GetLangInterface(), QStringLiteral("ru"));
    SetLangInterface(QStringLiteral("uk"));
    EXPECT_EQ(GetLanguageCodeForLangInterface(), 1);
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("uk"));
}

TEST(Identifier, FormAndUniqueness)
{
    // Upper-case hex digits in groups of 8-4-4-4-12, with no braces around them. The anchors make
    // extra characters at either end fail.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // A set drops duplicates, so 100 entries after 100 calls mean that no identifier came twice.
    std::set<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = GetNewId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Dates, InWords)
{
    // DateAsString pads the day to two digits and capitalises the month: 5 March gives "05 Марта".
    // Here language 2 gives Ukrainian, unlike GetLangString, which falls back to the first text.
    // An invalid date gives an empty string and no error.
    const QDate d(2024, 3, 5);
    EXPECT_EQ(DateAsString(1, d), QStringLiteral("05 Березня 2024 р."));
    EXPECT_EQ(DateAsString(0, d), QStringLiteral("05 Марта 2024 г."));
    EXPECT_EQ(DateAsString(2, QDate(2024, 11, 30)), QStringLiteral("30 Листопада 2024 р."));
    EXPECT_EQ(DateAsString(0, QDate()), QString());

    // Months count from 1, and the name carries a trailing space that callers joining texts must
    // allow for. Languages other than 0 tested here, even 7, give Ukrainian; months 0 and 13 give
    // an empty string.
    EXPECT_EQ(GetMonthName(1, 0), QStringLiteral("Январь "));
    EXPECT_EQ(GetMonthName(12, 1), QStringLiteral("Грудень "));
    EXPECT_EQ(GetMonthName(5, 7), QStringLiteral("Травень "));
    EXPECT_EQ(GetMonthName(0, 0), QString());
    EXPECT_EQ(GetMonthName(13, 1), QString());

    // Our own tables, whatever the machine's locale.
    EXPECT_EQ(GetQVGDateTimeStringLong(0, d), QStringLiteral("5 марта 2024 г."));
    // This long form differs from DateAsString: the month is in lower case and the day is not
    // padded, so 5 March is "5 марта" and not "05 Марта".
    EXPECT_EQ(GetQVGDateTimeStringLong(1, QDate(2024, 12, 31)), QStringLiteral("31 грудня 2024 р."));
    EXPECT_FALSE(GetQVGDateTimeStringLong(2, d).isEmpty());
}

TEST(Dates, ConvertToDateTimeReadsNumericTexts)
{
    struct Case { const char *text; QDateTime expected; };
    // Three, five or six parts make a value, and missing time parts count as zero: "14:07" becomes
    // 14:07:00. Dots, dashes, colons, spaces and "T" all separate parts. A doubled or trailing
    // space adds no part, and a fraction is dropped, so 07.250 reads as 7 seconds.
    const Case cases[] = {
        {"2024.03.05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-03-05 14:07:09", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))},
        {"2024-03-05  14:07", QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"2024-03-05 ", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024:3:5:1:2:3", QDateTime(QDate(2024, 3, 5), QTime(1, 2, 3))},
        // ISO texts: "T", fractions of seconds.
        {"2024-03-05T10:00", QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
        {"2024-03-05T10:00:07.250", QDateTime(QDate(2024, 3, 5), QTime(10, 0, 7))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConvertToDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
        EXPECT_EQ(TryConvertToDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(Dates, ConvertToDateTimeHonoursZoneSuffix)
{
    // Each text names the same instant: 12:30 less 2:30, 05:00 plus 5:00 and 11:00 less 1:00 are
    // all 10:00 UTC. The offset may be written with a colon, without one, or as hours only, and it
    // may follow a fraction.
    const QDateTime utc(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(ConvertToDateTime(QStringLiteral("2024-03-05T10:00:00Z")), utc.toLocalTime());
    EXPECT_EQ(ConvertToDateTime(QStringLiteral("2024-03-05T12:30:00+02:30")), utc.toLocalTime());
    EXPECT_EQ(ConvertToDateTime(QStringLiteral("2024-03-05T05:00:00-0500")), utc.toLocalTime());
    EXPECT_EQ(ConvertToDateTime(QStringLiteral("2024-03-05 11:00:00.5+01")), utc.toLocalTime());
}

TEST(Dates, ConvertToDateTimeFailures)
{
    // Another number of parts: the current time for the callers that want
    // it, no value for those that ask.
    for (const char *text : {"2024-03", "", "2024.03.05.10", "5 марта 2024 года x y z"}) {
        // The time is taken on both sides of the call, so the result must lie between the two. The
        // one second of slack lets a result cut down to whole seconds pass.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime got = ConvertToDateTime(QString::fromUtf8(text));
        EXPECT_GE(got, before.addSecs(-1)) << text;
        EXPECT_LE(got, QDateTime::currentDateTime()) << text;
        EXPECT_FALSE(TryConvertToDateTime(QString::fromUtf8(text))) << text;
    }
    // Parts that make no valid date raise.
    for (const char *text : {"2024.13.05", "2024.02.30", "2024.03.00", "2024.x.05", "2024-03-05 25:00", "2024..05"}) {
        // These texts pass the count of parts and fail on a value: "2024-03-05 25:00" has five
        // parts, but no hour 25. In "2024..05" the empty middle part counts, unlike a doubled
        // space; otherwise two parts would be left and the current time returned.
        // TryConvertToDateTime turns the same failure into no value, without an exception.
        EXPECT_THROW(ConvertToDateTime(QString::fromLatin1(text)), EInvalid) << text;
        EXPECT_FALSE(TryConvertToDateTime(QString::fromLatin1(text))) << text;
    }
}

TEST(MoneyAsString, Russian)
{
    struct Case { double amount; bool kop; const char16_t *text; };
    // The noun follows the last number: 21 takes "гривна", 2 and 4 take "гривны", 11 takes
    // "гривень". Zero starts with a space, and a round thousand or more leaves two spaces before
    // the noun; both are part of the expected text. Without kopecks the amount is rounded to whole
    // units, so 12.6 gives thirteen. Amounts such as 3000000000 go past the range of a signed
    // 32-bit integer.
    const Case cases[] = {
        {0, true, u" Ноль гривень 00 копеек"},
        {0, false, u" Ноль гривень"},
        {1, false, u"одна гривна"},
        {2, false, u"две гривны"},
        {4, false, u"четыре гривны"},
        {5, false, u"пять гривень"},
        {10, false, u"десять гривень"},
        {11, false, u"одиннадцать гривень"},
        {20, false, u"двадцать гривень"},
        {21, false, u"двадцать одна гривна"},
        {100, false, u"сто гривень"},
        {1000, false, u"одна тысяча  гривень"},
        {2000, false, u"две тысячи  гривень"},
        {5000, false, u"пять тысяч  гривень"},
        {11000, false, u"одиннадцать тысяч  гривень"},
        {21000, false, u"двадцать одна тысяча  гривень"},
        {40000, false, u"сорок тысяч  гривень"},
        {1000000, false, u"один миллион  гривень"},
        {2000000, false, u"два миллиона  гривень"},
        {5000000, false, u"пять миллионов  гривень"},
        {1000000000, false, u"один миллиард  гривень"},
        {3000000000, false, u"три миллиарда  гривень"},
        {1001001, false, u"один миллион одна тысяча одна гривна"},
        {1234.56, true, u"одна тысяча двести тридцать четыре гривны 56 копеек"},
        {12.01, true, u"двенадцать гривень 01 копейка"},
        {12.12, true, u"двенадцать гривень 12 копеек"},
        {12.02, true, u"двенадцать гривень 02 копейки"},
        {12.21, true, u"двенадцать гривень 21 копейка"},
        {12.6, false, u"тринадцать гривень"},
        {987654321.5, true, u"девятьсот восемьдесят семь миллионов шестьсот пятьдесят четыре тысячи триста "
                            u"двадцать одна гривна 50 копеек"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoneyAsString(c.kop, 0, c.amount), QString::fromUtf16(c.text)) << c.amount;
}

TEST(MoneyAsString, Ukrainian)
{
    struct Case { double amount; bool kop; const char16_t *text; };
    // Gender matters as well as number: thousands and the currency are feminine ("одна", "дві"),
    // millions and milliards masculine ("один", "два"). The apostrophe is written as a backtick,
    // and comparison is exact, so another apostrophe character would fail.
    const Case cases[] = {
        {0, true, u" Нуль гривень 00 копійок"},
        {1, false, u"одна гривня"},
        {2, false, u"дві гривні"},
        {5, false, u"п`ять гривень"},
        {11, false, u"одинадцять гривень"},
        {21, false, u"двадцять одна гривня"},
        {55, false, u"п`ятдесят п`ять гривень"},
        {1000, false, u"одна тисяча  гривень"},
        {2000, false, u"дві тисячі  гривень"},
        {1000000, false, u"один мільйон  гривень"},
        {2000000, false, u"два мільйони  гривень"},
        {1000000000, false, u"один мільярд  гривень"},
        {2000000000, false, u"два мільярди  гривень"},
        {4000000000, false, u"чотири мільярди  гривень"},
        {5000000000, false, u"п`ять мільярдів  гривень"},
        {912.03, true, u"дев`ятсот дванадцять гривень 03 копійки"},
        {1.01, true, u"одна гривня 01 копійка"},
        {1.11, true, u"одна гривня 11 копійок"},
        {2.5, true, u"дві гривні 50 копійок"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoneyAsString(c.kop, 1, c.amount), QString::fromUtf16(c.text)) << c.amount;
}

TEST(MoneyAsString, OtherLanguageGivesOnlyKopecks)
{
    // With language 2 there are no words to choose from. The whole units vanish, and 15.25 leaves
    // just the two kopeck digits with a space on each side.
    EXPECT_EQ(MoneyAsString(false, 2, 15), QString());
    EXPECT_EQ(MoneyAsString(true, 2, 15.25), QStringLiteral(" 25 "));
}

TEST(MoneyAsString, TextsHaveWin1251Form)
{
    // The amounts reach zero, teens, halves and hundreds of milliards, so that words from many
    // places of the tables get checked in both languages.
    for (int lang = 0; lang < 2; ++lang)
        for (double a : {0.0, 1.01, 123456789012.99, 2.5, 19.19})
            EXPECT_TRUE(CanEncodeWin1251(MoneyAsString(true, lang, a)));
}

TEST(ValidateFileNameString, RotatesEachByteByItsPosition)
{
    // Scramble by rotating left, as the stored texts were made.
    auto scramble = [](const QString &text) {
        QByteArray b = ToWin1251(text);
        // Positions count from 1, hence i + 1. The shift is taken modulo 8, and at every eighth
        // byte both shifts are 0 and the byte stays as it is. Elsewhere the bits pushed out on the
        // left return on the right: 0x81 at position 1 gives 0x102 | 0x01, and the cast to
        // unsigned char keeps 0x03.
        for (qsizetype i = 0; i < b.size(); ++i) {
            const unsigned r = static_cast<unsigned>((i + 1) % 8);
            const auto x = static_cast<unsigned char>(b[i]);
            b[i] = static_cast<char>(static_cast<unsigned char>((x << r) | (x >> ((8 - r) % 8))));
        }
        return b;
    };
    const QString ru = QStringLiteral("Ошибка автосохранения проекта!");
    const QString ua = QStringLiteral("Помилка автозбереження проєкту!");
    ScopedLanguage lang(QStringLiteral("uk"));
    // With two texts the interface language decides which one is returned. With one text that text
    // comes back, even while the language is Ukrainian.
    EXPECT_EQ(ValidateFileNameString(scramble(ru), scramble(ua)), ua);
    EXPECT_EQ(ValidateFileNameString(scramble(ru)), ru);
    SetLangInterface(QStringLiteral("ru"));
    EXPECT_EQ(ValidateFileNameString(scramble(ru), scramble(ua)), ru);
    // A fixed vector: position 8 is not rotated, positions 1 and 9 by one bit.
    EXPECT_EQ(ValidateFileNameString(Hex("95 c3 07 de 04 4c 97 32 5c 7f d2")), QStringLiteral("Кран 1/2.ЯZ"));
}
