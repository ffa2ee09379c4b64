/*
 * Tables for decimal rounding and for reading numbers typed as text. The rounding tests cover
 * nearest, upward and downward rounding, including extreme digit counts and values that are not
 * finite. The reading tests set the output variable to a marker value before each call, which
 * shows whether a refused text overwrites it or leaves it alone.
 */
#include "Util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. A negative count rounds left of the
// point, so -2 turns 1234.5 into 1200.
TEST(RoundF, Table)
{
    struct Case { int digits; double x; double expected; };
    const Case cases[] = {
        {2, 0.125, 0.13},
        {2, -0.125, -0.13},
        {2, 0.004, 0},
        {2, 0.005, 0.01},
        {2, -0.005, -0.01},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {0, 0.4999999999, 0},
        {0, 0.49999999999, 1}, // the ten-decimal text is 0.5000000000
        {-1, 15, 20},
        {-1, -15, -20},
        {-2, 1234.5, 1200},
        {-3, 1500, 2000},
        {2, 2.67499999999999, 2.68},
        {2, 1.005, 1.01},  // 1.00499999999999989... written with ten decimals
        {2, 0.285, 0.29},
        {2, 1.115, 1.12},
        {2, 123456789012.345, 123456789012.35},
        {3, 2.0004999, 2.0},
        {4, 0.00005, 0.0001},
        {9, 0.0000000015, 0.000000002},
        {2, 1e-300, 0},
        {1, 99.95, 100},
        {2, 9.5e15 + 0.5, 9.5e15 + 0.5}, // past 2^53 in hundredths
        {2, 123456789012345680.0, 123456789012345680.0},
    };
    // This comparison allows a few units in the last place; exact results are demanded separately
    // further down.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundF(c.digits, c.x), c.expected) << c.digits << " " << c.x;
}

TEST(RoundF, TenOrMoreDigitsAndOutOfRangeComeBackUnchanged)
{
    const double values[] = {0.12345678901234, -7.000000000049, 1e18, -3e20,
                             std::numeric_limits<double>::infinity()};
    for (double v : values) {
        // From ten decimals on the value must come back bit for bit: cutting 0.12345678901234 to
        // ten would already change it.
        EXPECT_EQ(RoundF(10, v), v);
        EXPECT_EQ(RoundF(12, v), v);
    }
    EXPECT_EQ(RoundF(2, 1e18), 1e18);
    EXPECT_EQ(RoundF(2, -std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, so it needs isnan.
    EXPECT_TRUE(std::isnan(RoundF(2, std::nan(""))));
}

// Counts of decimals typed into a formula can be anything; the answer must
// come at once and make sense.
TEST(RoundF, CountsOfDecimalsFarOutOfRange)
{
    // 5e17 is exactly half of 1e18 and rounds up to it; on the next line the unit is 1e19, of
    // which it is only a twentieth, so the result is 0.
    EXPECT_EQ(RoundF(-18, 5e17), 1e18);
    EXPECT_EQ(RoundF(-19, 5e17), 0.0);
    // INT_MIN has no positive counterpart in int, so a count must not simply be negated.
    EXPECT_EQ(RoundF(INT_MIN, -123.0), 0.0);
    EXPECT_EQ(RoundF(INT_MAX, 1.25), 1.25);
    EXPECT_EQ(RoundFLow(INT_MAX, 1.5), 1.5);
    EXPECT_EQ(RoundFUp(INT_MAX, -1.5), -1.5);
    EXPECT_EQ(RoundFLow(INT_MIN, 7.0), 0.0);
    // One unit upward is a power of ten far beyond the range of double, hence infinity, while
    // rounding down gives 0.
    EXPECT_EQ(RoundFUp(INT_MIN, 7.0), std::numeric_limits<double>::infinity());
}

TEST(RoundF, ResultIsTheNearestDoubleOfTheDecimal)
{
    // Summing rounded amounts must give the same figures as the decimal sums.
    double sum = 0;
    // Adding 0.01 a thousand times without rounding would drift away from 10; rounding at each
    // step must land on it exactly.
    for (int i = 0; i < 1000; ++i)
        sum = RoundF(2, sum + 0.01);
    EXPECT_EQ(sum, 10.0);
    EXPECT_EQ(RoundF(2, 0.1 + 0.2), 0.3);
    // A comparison cannot tell -0.0 from 0.0, so the sign bit is checked: a small negative must
    // not become a negative zero.
    EXPECT_FALSE(std::signbit(RoundF(2, -0.001)));
}

// RoundFLow cuts the extra decimals off towards zero. RoundFUp goes one unit further from zero
// even when nothing was cut off: 2 gives 3, 1.23 gives 1.24 and 0 gives 0.01, so it is not a
// ceiling.
TEST(RoundFUpLow, Table)
{
    struct Case { int digits; double x; double up; double low; };
    const Case cases[] = {
        {0, 2, 3, 2},
        {0, -2.1, -3, -2},
        {2, 1.23, 1.24, 1.23},
        {2, 0, 0.01, 0},
        {1, -2.19, -2.2, -2.1},
        {1, 2.19, 2.2, 2.1},
        {3, 1.0005, 1.001, 1.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(RoundFUp(c.digits, c.x), c.up) << c.digits << " " << c.x;
        EXPECT_DOUBLE_EQ(RoundFLow(c.digits, c.x), c.low) << c.digits << " " << c.x;
    }
}

TEST(ConvertFloatStr, BooleanReaders)
{
    struct Case { const char16_t *text; bool ok2; bool ok3; double value; };
    // Spaces, no-break spaces, apostrophes and backquotes are dropped, and the letters б and Ю
    // serve as decimal signs like the comma and the point. The two readers differ only on blank
    // text, which the second refuses although it also stores 0. A foreign character, the exponent
    // letter included, fails and stores 0.
    const Case cases[] = {
        {u"1 234,5", true, true, 1234.5},
        {u"12б5", true, true, 12.5},
        {u"12Ю5", true, true, 12.5},
        {u"-3.25", true, true, -3.25},
        {u"1'000", true, true, 1000},
        {u"1`000", true, true, 1000},
        {u"1\u00A0000,25", true, true, 1000.25},
        {u"  7  ", true, true, 7},
        {u"   ", true, false, 0},
        {u"", true, false, 0},
        {u"12a", false, false, 0},
        {u"1e5", false, false, 0},
        {u",5", true, true, 0.5},
        {u"5,", true, true, 5},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        double v2 = 99, v3 = 99;
        EXPECT_EQ(ConvertFloatStr2(text, v2), c.ok2) << text.toStdString();
        EXPECT_EQ(ConvertFloatStr3(text, v3), c.ok3) << text.toStdString();
        EXPECT_DOUBLE_EQ(v2, c.value) << text.toStdString();
        EXPECT_DOUBLE_EQ(v3, c.value) << text.toStdString();
    }
}

TEST(ConvertFloatStr, ANumberThatDoesNotReadLeavesTheValue)
{
    // These texts hold only characters a number may have, but in a wrong arrangement. Unlike
    // "12a", which stores 0, they leave the variable at 7.
    const char16_t *texts[] = {u"1.234,5", u"-", u"1-2", u"--1", u".", u"1.2.3"};
    for (const char16_t *t : texts) {
        double v = 7;
        EXPECT_FALSE(ConvertFloatStr2(QString::fromUtf16(t), v)) << QString::fromUtf16(t).toStdString();
        EXPECT_EQ(v, 7);
    }
}

// A whole-number field reads numbers as the others do and refuses a
// fraction with either decimal sign, leaving the value it had.
TEST(ConvertFloatStr, WholeNumberReader)
{
    struct Case { const char16_t *text; bool ok; double value; };
    // "12,0" passes because its fraction is zero. Every refusal here keeps the 7, even for "12a",
    // where ConvertFloatStr2 would store 0.
    const Case cases[] = {
        {u"1,5", false, 7}, {u"1.5", false, 7}, {u"12б5", false, 7}, {u"0,01", false, 7}, {u"-2.5", false, 7},
        {u"12a", false, 7}, {u"1 500", true, 1500}, {u"12,0", true, 12}, {u"-3", true, -3}, {u"", true, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        double v = 7;
        EXPECT_EQ(ConvertWholeStr2(text, v), c.ok) << text.toStdString();
        EXPECT_DOUBLE_EQ(v, c.value) << text.toStdString();
    }
}

TEST(ConvertFloatStr, RaisingReader)
{
    // Letters beside a number are passed over, so "12a" gives 12, but letters alone raise
    // EInvalid; "W" is an exception and reads as 0, as blank text does.
    EXPECT_EQ(ConvertFloatStr(QStringLiteral("W")), 0);
    EXPECT_EQ(ConvertFloatStr(QStringLiteral("  ")), 0);
    EXPECT_EQ(ConvertFloatStr(QStringLiteral("12a")), 12);
    EXPECT_EQ(ConvertFloatStr(QStringLiteral("грн 1 500,50")), 1500.5);
    try {
        ConvertFloatStr(QStringLiteral("1.2.3"));
        FAIL();
    } catch (const EInvalid &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("\"1.2.3\" - Неверное выражение"));
    }
    EXPECT_THROW(ConvertFloatStr(QStringLiteral("abc")), EInvalid);
}

TEST(IntegerHelpers, StrIsIntAndIntToStrCl)
{
    struct Case { const char *text; bool ok; int value; };
    // A leading space is accepted, a trailing one is not. After $ come hex digits taken as 32
    // bits, so $ffffffff is -1. The lowest int is written as a difference because 2147483648 does
    // not fit an int.
    const Case cases[] = {
        {"12", true, 12},       {" 12", true, 12},     {"-5", true, -5},
        {"+5", true, 5},        {"$1F", true, 31},     {"$ffffffff", true, -1},
        {"", false, 0},         {"12 ", false, 0},     {"1.0", false, 0},
        {"2147483647", true, 2147483647},              {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},        {"x", false, 0},
        {"-", false, 0},
    };
    for (const Case &c : cases) {
        // Starting at 42 shows that a refused text sets the variable to 0.
        int v = 42;
        EXPECT_EQ(Str_is_int(QString::fromLatin1(c.text), v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // Zero becomes an empty text, not "0".
    EXPECT_EQ(IntToStrCl(0), QString());
    EXPECT_EQ(IntToStrCl(-12), QStringLiteral("-12"));
}
