/*
 * Pins down how numbers become text: the builders that compose format patterns, the formatter that
 * applies them, and the general form used without a pattern. A pattern has up to three sections,
 * for positive, negative and zero values, parted by semicolons. The output depends on process-wide
 * decimal and grouping separators, so each test that formats a number first pins them, decimal
 * sign first.
 */
#include "TestSupport.h"
#include "Util.h"

#include <gtest/gtest.h>

#include <cmath>

// In GetFormatString the second argument adds three decimals (0 gives 3, 1 gives 4), the third
// blanks the zero section, and the fourth chooses required "0" decimals over optional "#" ones.
// The last argument of the GetRoundString pair works the other way round: true shows a zero, false
// blanks it. GetRoundString3 also adds three decimals, so 2 gives 5.
TEST(PatternBuilders, Table)
{
    EXPECT_EQ(GetFormatString(2, false, false, true), QStringLiteral("#,##0.00;-#,##0.00;0"));
    EXPECT_EQ(GetFormatString(0, false, true, false), QStringLiteral("#,##0;-#,##0; "));
    EXPECT_EQ(GetFormatString(1, true, false, false), QStringLiteral("#,##0.####;-#,##0.####;0"));
    EXPECT_EQ(GetFormatString(0, true, true, true), QStringLiteral("#,##0.000;-#,##0.000; "));
    EXPECT_EQ(GetRoundString(0, false), QStringLiteral("#,##0;-; "));
    EXPECT_EQ(GetRoundString(2, true), QStringLiteral("#,##0.00;-;0"));
    EXPECT_EQ(GetRoundString3(0, true), QStringLiteral("#,##0.000;-#,##0.000;0"));
    EXPECT_EQ(GetRoundString3(2, false), QStringLiteral("#,##0.00000;-#,##0.00000; "));
}

TEST(FormatFloat, Table)
{
    ScopedRegionalSettings pin(QChar(','), QChar(' '));
    struct Case { const char16_t *pattern; double value; const char16_t *expected; };
    // The section is chosen after rounding: 0.004 at two decimals is zero and takes the third
    // section. Without a negative section, or with an empty one, the positive pattern gets a minus
    // sign, but a written one supplies its own sign, as "(3,00)" shows. A value a hair below a
    // half counts as the half, so 2.67499999999999 gives 2,68. With 11 digits before the point, 15
    // significant digits leave four decimals: 79200007582.07998 becomes ,0800 and optional zeros
    // drop to ,08.
    const Case cases[] = {
        {u"#,##0.00;-#,##0.00; ", 0.004, u" "},
        {u"#,##0.00;-#,##0.00; ", -0.004, u" "},
        {u"#,##0;-; ", -5, u"-"},
        {u"#,##0;-; ", 5, u"5"},
        {u"#,##0;-; ", 0.4, u" "},
        {u"#,##0.00;-#,##0.00;0", -1234.567, u"-1 234,57"},
        {u"#,###,##0.00", 1234567.891, u"1 234 567,89"},
        {u"#,###,##0.00", 0, u"0,00"},
        {u"#,###,##0.00", -0.001, u"0,00"},
        {u"#,###,##0.00", -12.5, u"-12,50"},
        {u"#0.00###", 1.5, u"1,50"},
        {u"#0.00###", 1.123456, u"1,12346"},
        {u"#0.00###", 0, u"0,00"},
        {u"#0.00###;-#0.00###; ", 0, u" "},
        {u"#0.00###;-#0.00###; ", -2.5, u"-2,50"},
        {u"#,##0.##", 1000, u"1 000"},
        {u"#,##0.##", 1000.5, u"1 000,5"},
        {u"#,##0", 999.5, u"1 000"},
        {u"#,##0", 999999999999.0, u"999 999 999 999"},
        {u"0.00", 2.675, u"2,68"},
        {u"0.00", 2.67499999999999, u"2,68"},
        {u"#.##", 0.5, u",5"},
        {u"#,##0.00 грн", 5, u"5,00 грн"},
        {u"000", 7, u"007"},
        {u"#,##0.00;;", -3, u"-3,00"},
        // A zero section is a pattern of its own; an empty one falls back to the positive.
        {u"#,##0.00;-#,##0.00;0.00", 0, u"0,00"},
        {u"#,##0.00;-#,##0.00;#,##0.0 нуль", 0.001, u"0,0 нуль"},
        {u"#,##0.00;-#,##0.00;", -0.001, u"0,00"},
        {u"#,##0.00;-#,##0.00;", -0.01, u"-0,01"},
        {u"#,##0.00;(#,##0.00)", -3, u"(3,00)"},
        {u"0.0000000000000", 0.1, u"0,1000000000000"},
        // Optional decimals stop at the 15 significant digits a double holds;
        // required ones are always printed.
        {u"#,##0.#########", std::nextafter(79200007582.08, 0.0), u"79 200 007 582,08"},
        {u"#,##0.#########;-#,##0.#########; -", -std::nextafter(79200007582.08, 0.0), u"-79 200 007 582,08"},
        {u"#,##0.#########", 1234.123456789, u"1 234,123456789"},
        {u"#,##0.#########", 0.1 + 0.2, u"0,3"},
        {u"#,##0.00#######", 79200007582.5, u"79 200 007 582,50"},
        {u"0.00000", 79200007582.079986572, u"79200007582,07999"},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        EXPECT_EQ(FormatFloat(pattern, c.value), QString::fromUtf16(c.expected))
            << pattern.toStdString() << " " << c.value;
    }
}

TEST(FormatFloat, SeparatorsComeFromTheRegionalSettings)
{
    ScopedRegionalSettings pin(QChar('.'), QChar(','));
    EXPECT_EQ(FormatFloat(fmtMillonCent, 1234567.891), QStringLiteral("1,234,567.89"));
    // The second pin takes over while the first is still alive. The comma and point in a pattern
    // are placeholders, replaced by whatever separators are set at the time of the call.
    ScopedRegionalSettings pin2(QChar(','), QChar(0x00A0));
    EXPECT_EQ(FormatFloat(fmtMillonCent, 1234.5), QStringLiteral("1\u00A0234,50"));
}

TEST(FormatFlt, CommasBecomePoints)
{
    ScopedRegionalSettings pin(QChar(','), QChar(' '));
    // Only the decimal comma turns into a point; the grouping space stays.
    EXPECT_EQ(FormatFlt(fmtThousCent, 1234.5), QStringLiteral("1 234.50"));
    EXPECT_EQ(FormatFlt(fmtKoef, 1.15), QStringLiteral("1.15"));
    EXPECT_EQ(FormatFlt(fmtProc, 20), QStringLiteral("20.00"));
}

// Here the pattern is set aside: no grouping, no fixed decimals, just up to 15 significant digits
// and an exponent without a plus sign.
TEST(FormatFloat, HugeValuesUseTheGeneralForm)
{
    ScopedRegionalSettings pin(QChar(','), QChar(' '));
    EXPECT_EQ(FormatFloat(fmtMillonCent, 1.5e20), QStringLiteral("1,5E20"));
    EXPECT_EQ(FormatFloat(fmtMillonCent, -1.23456789012345678e19), QStringLiteral("-1,23456789012346E19"));
}

TEST(FloatToStr, GeneralNumberForm)
{
    ScopedRegionalSettings pin(QChar(','), QChar(' '));
    struct Case { double value; const char *expected; };
    // Numbers keep 15 significant digits, so 0.1 + 0.2 reads 0,3. The exponent form starts at
    // 1e15, which needs 16 digits, and is also used for 0.000001, while 0.00001 is still written
    // out.
    const Case cases[] = {
        {0, "0"},          {1.5, "1,5"},        {-2.5, "-2,5"},
        {100, "100"},      {0.00001, "0,00001"}, {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"}, {1e15, "1E15"},      {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0,3"}, {1e20, "1E20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.value;
}
