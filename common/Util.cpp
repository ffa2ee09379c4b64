/*
 * Turns numbers, dates, money amounts and version texts into display text and back. Rounding goes
 * through an integer count of ten-decimal units, and FormatFloat prints from that same count, so a
 * shown amount and a RoundF result agree. Typed numbers are first reduced to plain digits, points
 * and minus signs, then read strictly; typed dates are split into integer parts by Str_is_int.
 * Patterns built by the GetFormatString family have up to three sections (positive, negative,
 * zero), which are parsed once and cached per thread. Language numbers 0 and 1 index the word
 * tables for months and amounts.
 */
#include "Util.h"

#include "RegionalSettings.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "Win1251.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

namespace {

using u128 = unsigned __int128;

// The index is the exponent. 10^19 is the last power of ten that fits 64 bits, so the table ends
// there.
constexpr uint64_t kPow10[] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
    100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull,
};

// Bound on the magnitude for the integer rounding. Below it the count of 1e-10 units stays under
// 10^28, well inside 128 bits. RoundF and FormatFloat both test it before they call roundedUnits.
constexpr double kLimit = 1e18;

// |x| in units of 1e-10, rounded half away from zero from the exact binary
// value. Requires |x| < 1e18.
u128 tenDecimalUnits(double x)
{
    // The double is taken apart into m * 2^e, so the scaling below works on integers and adds no
    // rounding error of its own.
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((1ull << 52) - 1);
    int e;
    // Zero and subnormal numbers have no hidden leading bit and share one fixed exponent.
    if (biased == 0) {
        e = -1074;
    } else {
        // Normal numbers store 52 bits of the mantissa; the leading 1 is implied and has to be put
        // back.
        m |= 1ull << 52;
        e = biased - 1075;
    }
    if (m == 0)
        return 0;
    // m is below 2^53 and 10^10 below 2^34, so the product stays under 2^87 and leaves room for
    // the shift or the added half.
    const u128 scaled = static_cast<u128>(m) * kPow10[10];
    if (e >= 0)
        return scaled << e; // m * 2^e < 1e18, so the product stays below 2^94
    const int k = -e;
    if (k >= 100)
        return 0; // scaled < 2^87 <= half of 2^k
    // Half of the divisor is added before the shift, which rounds a tie up; as the sign was
    // dropped, that is away from zero. For 0.5, m is 2^52 and k is 53, and the result is
    // 5000000000 units.
    return (scaled + (static_cast<u128>(1) << (k - 1))) >> k;
}

// Decimal digits of an unsigned 128-bit value (no sign, "0" for zero).
std::string digitsOf(u128 v)
{
    if (v == 0)
        return "0";
    // A 128-bit value has at most 39 decimal digits.
    char buf[48];
    int n = 0;
    if (v <= std::numeric_limits<uint64_t>::max()) {
        // Amounts fit 64 bits: their digits come without 128-bit division.
        for (uint64_t w = static_cast<uint64_t>(v); w > 0; w /= 10)
            buf[n++] = static_cast<char>('0' + static_cast<int>(w % 10));
    }
    // n is still 0 when the value did not fit 64 bits, since zero itself was answered above.
    if (n == 0)
        for (; v > 0; v /= 10)
            buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    // The digits were produced from the last to the first, so they are copied in reverse.
    std::string s(n, '0');
    for (int i = 0; i < n; ++i)
        s[i] = buf[n - 1 - i];
    return s;
}

// |x| rounded half away from zero (on its ten-decimal text) to `decimals`
// decimals (0..10), as an integer count of 10^-decimals.
u128 roundedUnits(double x, int decimals)
{
    const u128 units = tenDecimalUnits(x);
    // With ten decimals or more the unit stays 1e-10, not 10^-decimals; FormatFloat therefore caps
    // its count at ten, and RoundF returns before it gets here.
    if (decimals >= 10)
        return units;
    // decimals is 0 to 9 here, so drop is at least 10 and the division by drop / 10 below is never
    // one by zero.
    const uint64_t drop = kPow10[10 - decimals];
    u128 q = units / drop;
    // The first dropped digit alone decides. 1.005 is held as slightly less than 1.005, but its
    // ten-decimal count is 10050000000; with two decimals q is 100, the dropped digit is 5, and
    // the result is 101, that is 1.01.
    if ((units % drop) / (drop / 10) >= 5)
        ++q;
    return q;
}

// q * 10^-decimals as the nearest double.
double unitsToDouble(u128 q, int decimals)
{
    // Below 2^53 the count converts exactly, and so does the power of ten, so this one division
    // gives the nearest double.
    if (q < (static_cast<u128>(1) << 53))
        return static_cast<double>(static_cast<uint64_t>(q)) / static_cast<double>(kPow10[decimals]);
    // A larger count could lose bits on conversion and be rounded a second time by the division.
    // It is written out as decimal text instead, and from_chars picks the nearest double in one
    // step.
    std::string s = digitsOf(q);
    if (decimals > 0) {
        if (static_cast<int>(s.size()) <= decimals)
            s.insert(0, decimals - s.size() + 1, '0');
        s.insert(s.size() - decimals, 1, '.');
    }
    double r = 0;
    std::from_chars(s.data(), s.data() + s.size(), r);
    return r;
}

// Negative powers come as the reciprocal of the positive one, so the repeated multiplication works
// on whole numbers.
long double pow10l(int n)
{
    // Past the range of long double the power is infinite or 0; a count of
    // decimals typed into a formula must not make this loop for billions.
    if (n > 5000)
        return HUGE_VALL;
    if (n < -5000)
        return 0.0L;
    long double p = 1.0L;
    for (int i = 0; i < std::abs(n); ++i)
        p *= 10.0L;
    return n < 0 ? 1.0L / p : p;
}

} // namespace

// Rounds half away from zero. Positive digits count decimals; negative ones round to tens,
// hundreds and so on.
double RoundF(int digits, double x)
{
    // NaN, infinities and magnitudes from 1e18 up come back unchanged, as tenDecimalUnits can't
    // take them.
    if (!std::isfinite(x) || std::fabs(x) >= kLimit)
        return x;
    // Rounding to a power of ten above 10^18 leaves nothing of what is left.
    if (digits < -18)
        return 0.0;
    // The number is scaled down, rounded to a whole and scaled back. RoundF(-2, 1250) goes through
    // 12.5 and 13 to 1300.
    if (digits < 0) {
        const double scaled = static_cast<double>(static_cast<long double>(x) * pow10l(digits));
        return static_cast<double>(static_cast<long double>(RoundF(0, scaled)) / pow10l(digits));
    }
    // The ten-decimal count has nothing finer to round, so the value is kept as it is.
    if (digits >= 10)
        return x;
    const u128 q = roundedUnits(x, digits);
    // Answers a plain zero, so that a small negative number such as -0.001 at two decimals doesn't
    // become -0.0.
    if (q == 0)
        return 0.0;
    const double r = unitsToDouble(q, digits);
    return x < 0 ? -r : r;
}

// Cuts to the given digits and then moves one step away from zero: 1.231 at two digits gives 1.24.
// A value already on a step moves too, so 2 at zero digits gives 3.
double RoundFUp(int digits, double x)
{
    const long double p10 = pow10l(digits);
    // Zero counts as positive and moves up.
    const double s = x >= 0 ? 1.0 : -1.0;
    const double p = static_cast<double>(static_cast<long double>(x) * p10);
    // More decimals than a double holds: nothing to move.
    if (!std::isfinite(p))
        return x;
    return static_cast<double>((static_cast<long double>(std::trunc(p)) + s) / p10);
}

// Cuts toward zero for both signs: at two digits 1.239 gives 1.23 and -1.239 gives -1.23.
double RoundFLow(int digits, double x)
{
    // A power of 0 would lead to 0 / 0 in the last line, so that case is answered before the
    // division.
    const long double p10 = pow10l(digits);
    if (p10 == 0)
        return 0.0; // truncated to a power of ten past any amount
    // The product is rounded to a double before it is cut. 1.23 is held as a little less than
    // 1.23, but times 100 it rounds to 123, so two digits keep 1.23 and don't cut it to 1.22.
    const double p = static_cast<double>(p10 * static_cast<long double>(x));
    // More decimals than a double holds: nothing to cut.
    if (!std::isfinite(p))
        return x;
    return static_cast<double>(static_cast<long double>(std::trunc(p)) / p10);
}

namespace {

// Strict refuses a text with a character that has no place in a number; Lenient skips such
// characters and reads the rest.
enum class CleanMode { Strict, Lenient };

// Builds the clean text of a typed number; false when a character ends the
// reading (strict mode only).
bool cleanNumberText(const QString &text, CleanMode mode, std::string &clean)
{
    clean.clear();
    // The program's default separators are accepted beside the fixed ones listed in the loop.
    const QChar defDec = DefDecimalSeparator[0];
    const QChar defThou = DefThousandSeparator[0];
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == ',' || u == '.' || u == 0x0411 /*Б*/ || u == 0x042E /*Ю*/ || u == 0x0431 /*б*/ ||
            u == 0x044E /*ю*/ || ch == defDec) {
            // Б and Ю sit on the comma and period keys of the Russian keyboard layout, so a number
            // typed without switching the layout still reads. This test comes before the grouping
            // one: a comma or period is a decimal point even where it also groups thousands, and
            // "1,234" reads as 1.234.
            clean += '.';
        } else if (u == ' ' || u == '\'' || u == '`' || u == 0x00A0 || ch == defThou) {
            // thousands grouping
        } else if (ch.isSpace() || u < 32 || ch.category() == QChar::Other_Control) {
            // blanks and control characters
        } else if (u == '-' || (u >= '0' && u <= '9')) {
            // A minus is kept wherever it stands; readDecimal then refuses one that isn't in
            // front.
            clean += static_cast<char>(u);
        } else if (mode == CleanMode::Strict) {
            return false;
        }
    }
    return true;
}

// Optional sign, digits, at most one point, at least one digit.
bool readDecimal(const std::string &s, double &value)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    // The form is checked by hand because from_chars would also take words such as "inf" and
    // "nan", and would stop quietly at a second point.
    bool digit = false, point = false;
    for (size_t j = i; j < s.size(); ++j) {
        if (s[j] >= '0' && s[j] <= '9')
            digit = true;
        else if (s[j] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses an empty text, a lone sign and a lone point, and makes the s[0] below valid.
    if (!digit)
        return false;
    double v = 0;
    // from_chars doesn't accept a leading plus, so it is stepped over.
    const char *b = s.data() + (s[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(b, s.data() + s.size(), v, std::chars_format::fixed);
    // A number out of the range of double fails here. value is written after this test, so a
    // refused text leaves it as it was.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

// A blank text sets value to 0 and returns emptyResult, which is the one difference between the
// two public forms below. After a failure value may be 0 or the caller's old number, so callers
// must go by the result.
bool convertFloat(const QString &text, double &value, bool emptyResult)
{
    if (text.trimmed().isEmpty()) {
        value = 0;
        return emptyResult;
    }
    std::string clean;
    if (!cleanNumberText(text, CleanMode::Strict, clean)) {
        value = 0;
        return false;
    }
    return readDecimal(clean, value);
}

} // namespace

// Here a blank field is a valid zero; in ConvertFloatStr3 it is a failure, though value becomes 0
// there as well.
bool ConvertFloatStr2(const QString &text, double &value) { return convertFloat(text, value, true); }
bool ConvertFloatStr3(const QString &text, double &value) { return convertFloat(text, value, false); }

// Tests the number and not its spelling: "12,0" passes as 12, "12,5" is refused, and a blank text
// passes as 0. value changes on success alone.
bool ConvertWholeStr2(const QString &text, double &value)
{
    double number = 0;
    if (!ConvertFloatStr2(text, number) || number != std::trunc(number))
        return false;
    value = number;
    return true;
}

// The throwing, lenient form: "12 грн" reads as 12, because the letters are skipped. Blank text
// and the single letter "W" read as 0; a text with no digits left raises EInvalid.
double ConvertFloatStr(const QString &text)
{
    if (text.trimmed().isEmpty() || text == QLatin1String("W"))
        return 0;
    std::string clean;
    cleanNumberText(text, CleanMode::Lenient, clean);
    double v = 0;
    // The message quotes the cleaned text, not what was typed.
    if (!readDecimal(clean, v))
        throw EInvalid(QStringLiteral("\"%1\" - Неверное выражение").arg(QString::fromLatin1(clean.c_str())).toStdString());
    return v;
}

// Builds a three-section pattern for FormatFloat. Two decimals with printDigits and neither of the
// other flags give "#,##0.00;-#,##0.00;0". Without printDigits the decimals are "#", so trailing
// zeros aren't printed.
QString GetFormatString(uint8_t decimals, bool thousandths, bool emptyIfZero, bool printDigits)
{
    QString p = QStringLiteral("#,##0");
    const QChar c = printDigits ? QChar('0') : QChar('#');
    if (thousandths || decimals > 0)
        p += QChar('.');
    // The three extra places come on top of decimals: with decimals 2 the pattern has five.
    if (thousandths)
        p += QString(3, c);
    p += QString(decimals, c);
    p = p + QStringLiteral(";-") + p;
    // The zero section is a blank, not an empty text, because parsedPattern replaces an empty one
    // with the positive section and zero would be printed.
    p += emptyIfZero ? QStringLiteral("; ") : QStringLiteral(";0");
    return p;
}

// Decimals are mandatory digits here; a count of zero or less leaves out the point as well.
QString GetRoundString(int decimals, bool printZero)
{
    QString p = QStringLiteral("#,##0");
    if (decimals > 0)
        p += QChar('.') + QString(decimals, QChar('0'));
    p += QStringLiteral(";-");
    p += printZero ? QStringLiteral(";0") : QStringLiteral("; ");
    return p;
}

// Prints three more decimals than asked: 2 gives five zeros after the point. The count is held at
// zero for decimals below -3.
QString GetRoundString3(int decimals, bool printZero)
{
    const QString p = QStringLiteral("#,##0.") + QString(std::max(0, decimals + 3), QChar('0'));
    return p + QStringLiteral(";-") + p + (printZero ? QStringLiteral(";0") : QStringLiteral("; "));
}

namespace {

// One section of a display pattern, parsed.
struct Section {
    QString text;
    int firstPlaceholder = -1; // index in text of the first integer placeholder
    int pointPos = -1;         // index of "." or -1
    int intPlaceholders = 0;
    // Placeholders from the first "0" to the point: "#,##0" needs one digit, "#,#00" two.
    int minIntDigits = 0;
    // Placeholders of both kinds after the point, that is, the most decimals printed.
    int maxDecimals = 0;
    // Place of the last "0" after the point: ".0#" gives 1, while ".#0" gives 2, as a "#" before a
    // "0" can't be left out.
    int minDecimals = 0;
    bool grouping = false;
    bool hasPlaceholders = false;
};

Section parseSection(const QString &text)
{
    Section s;
    s.text = text;
    s.pointPos = text.indexOf(QChar('.'));
    // Without a point the whole section is its integer part.
    const int intEnd = s.pointPos < 0 ? text.size() : s.pointPos;
    bool zeroSeen = false;
    for (int i = 0; i < intEnd; ++i) {
        const QChar c = text[i];
        if (c == QChar('0') || c == QChar('#')) {
            if (s.firstPlaceholder < 0)
                s.firstPlaceholder = i;
            ++s.intPlaceholders;
            if (c == QChar('0'))
                zeroSeen = true;
            // Once a "0" was met, a later "#" counts as mandatory too.
            if (zeroSeen)
                ++s.minIntDigits;
        } else if (c == QChar(',')) {
            s.grouping = true;
        }
    }
    if (s.pointPos >= 0) {
        for (int i = s.pointPos + 1; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QChar('0') || c == QChar('#')) {
                ++s.maxDecimals;
                // maxDecimals is the place of this very placeholder, so the last "0" found sets
                // the minimum.
                if (c == QChar('0'))
                    s.minDecimals = s.maxDecimals;
            }
        }
    }
    s.hasPlaceholders = s.intPlaceholders > 0 || s.maxDecimals > 0;
    return s;
}

// Prints |value| (already rounded to q units of 10^-decimals) by a section.
QString printSection(const Section &s, u128 q, const TRegionalSettings &rs)
{
    // Must be the same count that q was rounded to in FormatFloat, or the digits would be split at
    // the wrong place.
    const int decimals = std::min(s.maxDecimals, 10);
    std::string all = digitsOf(q);
    // Zeros in front guarantee at least one integer digit: q = 5 with two decimals becomes "005",
    // that is "0" and "05".
    if (static_cast<int>(all.size()) <= decimals)
        all.insert(0, decimals - all.size() + 1, '0');
    std::string intDigits = all.substr(0, all.size() - decimals);
    std::string frac = all.substr(all.size() - decimals);
    frac.resize(s.maxDecimals, '0'); // decimals past the tenth are zero
    // Trailing zeros go until the mandatory decimals are reached: "50" under ".0#" prints as "5".
    while (static_cast<int>(frac.size()) > s.minDecimals && frac.back() == '0')
        frac.pop_back();
    // A zero integer part is dropped and then refilled to the mandatory length: 0.5 prints a
    // leading 0 under "0.00" and none under "#.00".
    if (intDigits == "0")
        intDigits.clear();
    if (static_cast<int>(intDigits.size()) < s.minIntDigits)
        intDigits.insert(0, s.minIntDigits - intDigits.size(), '0');

    // Built on the stack: one string is allocated per number.
    QVarLengthArray<QChar, 64> out;
    const int n = static_cast<int>(intDigits.size());
    auto emitDigit = [&](int idx) {
        // idx counts from the left of intDigits; a separator goes before every
        // digit whose position from the right is a positive multiple of three.
        const int fromRight = n - 1 - idx;
        // For 1234567 separators go before the digits at idx 1 and 4, giving 1 234 567 when the
        // separator is a blank.
        if (s.grouping && idx > 0 && (fromRight + 1) % 3 == 0)
            out.push_back(rs.ThousandSeparator);
        out.push_back(QChar(intDigits[idx]));
    };
    const int intEnd = s.pointPos < 0 ? s.text.size() : s.pointPos;
    int placeholder = 0; // index among the integer placeholders
    for (int i = 0; i < intEnd; ++i) {
        const QChar c = s.text[i];
        if (c == QChar('0') || c == QChar('#')) {
            // Digits and placeholders are matched from the right, so literal text between
            // placeholders keeps its place.
            const int fromRight = s.intPlaceholders - 1 - placeholder;
            // The first placeholder takes its own digit and the surplus on the left. With seven
            // digits and the four places of "#,##0" it prints four digits, and the other three
            // places print one each. With fewer digits than places it may print nothing.
            if (placeholder == 0) {
                for (int idx = 0; idx < n - fromRight; ++idx)
                    emitDigit(idx);
            } else if (fromRight < n) {
                emitDigit(n - 1 - fromRight);
            }
            // A comma in the pattern merely switches grouping on; it isn't printed where it
            // stands.
            ++placeholder;
        } else if (c != QChar(',')) {
            out.push_back(c);
        }
    }
    // A section such as ".00" has no place for the integer part, but its digits are still printed
    // so that the amount isn't lost.
    if (s.intPlaceholders == 0 && s.pointPos >= 0 && n > 0)
        for (int idx = 0; idx < n; ++idx)
            emitDigit(idx);
    if (s.pointPos >= 0) {
        // The separator depends on the decimals left after trimming: under "#,##0.##" the number 5
        // prints as "5".
        if (!frac.empty())
            out.push_back(rs.DecimalSeparator);
        int k = 0;
        for (int i = s.pointPos + 1; i < s.text.size(); ++i) {
            const QChar c = s.text[i];
            if (c == QChar('0') || c == QChar('#')) {
                // Placeholders beyond the trimmed digits print nothing, while literals after them
                // still do.
                if (k < static_cast<int>(frac.size()))
                    out.push_back(QChar(frac[k]));
                ++k;
            } else if (c != QChar(',')) {
                out.push_back(c);
            }
        }
    }
    return QString(out.constData(), out.size());
}

} // namespace

namespace {

// A display pattern split into its sections, parsed once.
struct ParsedPattern {
    // Tells a free slot from one that holds an empty pattern.
    bool used = false;
    QString pattern;
    Section pos, neg, zero;
    bool hasNeg = false;
    bool hasZero = false;
};

// Amounts are shown through a handful of patterns, so the last few parsed
// ones are kept per thread and reused.
const ParsedPattern &parsedPattern(const QString &pattern)
{
    constexpr int kSlots = 8;
    // Being per thread, the cache needs no lock. A slot is overwritten in turn by later misses on
    // the same thread, so the returned reference is for immediate use and must not be stored.
    thread_local ParsedPattern cache[kSlots];
    thread_local int next = 0;
    for (const ParsedPattern &p : cache)
        if (p.used && p.pattern == pattern)
            return p;
    ParsedPattern &p = cache[next];
    next = (next + 1) % kSlots;
    const QStringList parts = pattern.split(QChar(';'));
    p.used = true;
    p.pattern = pattern;
    p.pos = parseSection(parts.value(0));
    // A missing or empty negative section means the positive one is used, and FormatFloat then
    // adds the minus itself.
    p.hasNeg = parts.size() > 1 && !parts[1].isEmpty();
    p.neg = p.hasNeg ? parseSection(parts[1]) : p.pos;
    // An empty zero section falls back to the positive one.
    p.hasZero = parts.size() > 2;
    p.zero = p.hasZero && !parts[2].isEmpty() ? parseSection(parts[2]) : p.pos;
    return p;
}

} // namespace

// The sign picks the section, that section's decimals fix the rounding, and the rounded count
// decides whether the zero section applies.
QString FormatFloat(const QString &pattern, double value)
{
    const TRegionalSettings &rs = TRegionalSettings::Current();
    if (!std::isfinite(value))
        return QString::number(value);
    const ParsedPattern &pp = parsedPattern(pattern);
    const bool negative = value < 0;
    const Section &applies = negative ? pp.neg : pp.pos;
    if (std::fabs(value) >= kLimit) {
        // Integer parts past 18 digits: the program's general form, 15
        // significant digits.
        return FloatToStr(value);
    }
    // Rounded the way RoundF rounds (on the ten-decimal text), so that a
    // printed amount never differs from the amount RoundF keeps.
    const int decimals = std::min(applies.maxDecimals, 10);
    // Optional decimals show what the double holds: no digit past its 15
    // significant ones, where only the noise of the sums that made it lies
    // (79 200 007 582,08, not 79 200 007 582,079986572).
    int held = decimals;
    // For 79 200 007 582,08 with six optional decimals, the integer part has 11 digits, so held is
    // 15 - 11 = 4. Mandatory decimals are kept in the clamp even when they go past the 15 digits.
    if (decimals > applies.minDecimals) {
        int intDigits = 0;
        for (double whole = std::floor(std::fabs(value)); whole >= 1 && intDigits < 18; whole /= 10)
            ++intDigits;
        held = std::clamp(std::numeric_limits<double>::digits10 - intDigits, applies.minDecimals, decimals);
    }
    u128 q = roundedUnits(value, held);
    // The count goes back to units of 10^-decimals, which printSection expects; the added zeros
    // are then trimmed as optional decimals.
    for (int i = held; i < decimals; ++i)
        q *= 10;
    // Zero is judged after rounding: 0.004 under "#,##0.00;-#,##0.00;0" prints as "0".
    if (q == 0 && pp.hasZero)
        return printSection(pp.zero, 0, rs);
    QString out = printSection(applies, q, rs);
    // Without a negative section the minus is added here, but not to an amount that rounded to
    // zero.
    if (negative && !pp.hasNeg && q != 0)
        out.prepend(QChar('-'));
    return out;
}

// FormatFloat's text with commas turned into periods, for places that need a decimal point
// whatever the region uses.
QString FormatFlt(const QString &pattern, double value)
{
    return FormatFloat(pattern, value).replace(QChar(','), QChar('.'));
}

// The general number form of the program: up to 15 significant digits,
// fixed notation from 1E-5 to below 1E15, else "1.5E-7", "1E20"; the
// regional decimal separator.
QString FloatToStr(double v)
{
    // Negative zero equals 0 as well, so it prints without a minus.
    if (v == 0)
        return QStringLiteral("0");
    if (!std::isfinite(v))
        return std::isnan(v) ? QStringLiteral("NAN") : v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[40];
    // One digit before the point and 14 after it make 15 significant digits. The exponent is read
    // back from this text because rounding can raise it, as when a run of nines becomes the next
    // power of ten.
    std::snprintf(buf, sizeof buf, "%.14e", v);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    const int exp = std::atoi(p + 1);
    // At least one digit stays, since digits[0] is needed below.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const QChar sep = TRegionalSettings::Current().DecimalSeparator;
    QString out = negative ? QStringLiteral("-") : QString();
    if (exp >= -5 && exp < 15) {
        if (exp >= 0) {
            // 1500 has the digits "15" and exponent 3, so two zeros are appended; 12.5 has "125"
            // and exponent 1, so "12" goes before the separator and "5" after it.
            std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
            intPart.append(exp + 1 - intPart.size(), '0');
            out += QString::fromLatin1(intPart);
            if (digits.size() > static_cast<size_t>(exp + 1))
                out += sep + QString::fromLatin1(digits.substr(exp + 1));
        } else {
            // 0.00012 has the digits "12" and exponent -4, so three zeros follow the separator.
            out += QStringLiteral("0") + sep + QString(-exp - 1, QChar('0')) + QString::fromLatin1(digits);
        }
    } else {
        out += QChar(digits[0]);
        if (digits.size() > 1)
            out += sep + QString::fromLatin1(digits.substr(1));
        out += QChar('E') + QString::number(exp);
    }
    return out;
}

// Zero is shown as an empty text.
QString IntToStrCl(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

// Reads a whole 32-bit integer: leading blanks, a sign, and "$" or "0x" for hexadecimal. Trailing
// characters, blanks included, are refused. On failure value is 0.
bool Str_is_int(const QString &text, int &value)
{
    value = 0;
    int i = 0;
    while (i < text.size() && text[i] == QChar(' '))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == QChar('-') || text[i] == QChar('+'))) {
        neg = text[i] == QChar('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QChar('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QChar('0') && (text[i + 1] == QChar('x') || text[i + 1] == QChar('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits after it is no number.
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        // isDigit also accepts digits of other scripts, for which the subtraction of '0' would
        // give nonsense, hence the ASCII test.
        const int d = text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                    : base == 16 && QStringLiteral("abcdef").contains(text[i].toLower()) ? text[i].toLower().unicode() - 'a' + 10
                                                                                         : -1;
        if (d < 0)
            return false;
        v = v * base + d;
        // Checked after each digit, so the 64-bit v can't overflow however long the text is.
        // 2147483648 passes with a minus alone; hexadecimal may use the full 32 bits.
        if (v > (base == 16 ? int64_t(UINT32_MAX) : int64_t(INT32_MAX) + (neg ? 1 : 0)))
            return false;
    }
    // "$FFFFFFFF" reads as -1, as a 32-bit hexadecimal constant does.
    // Negated in 32 bits, so that "-2147483648" is the smallest integer.
    const uint32_t bits = static_cast<uint32_t>(v);
    value = static_cast<int32_t>(neg ? 0u - bits : bits);
    return true;
}

// ---------------------------------------------------------------------------
// Identifiers, languages, dates and amounts in words.

namespace {

// Month names by language (0 Russian, 1 Ukrainian), then month - 1.
const QString MonthGenitive[2][12] = {
    {QStringLiteral("Января "), QStringLiteral("Февраля "), QStringLiteral("Марта "), QStringLiteral("Апреля "),
     QStringLiteral("Мая "), QStringLiteral("Июня "), QStringLiteral("Июля "), QStringLiteral("Августа "),
     QStringLiteral("Сентября "), QStringLiteral("Октября "), QStringLiteral("Ноября "), QStringLiteral("Декабря ")},
    {QStringLiteral("Січня "), QStringLiteral("Лютого "), QStringLiteral("Березня "), QStringLiteral("Квітня "),
     QStringLiteral("Травня "), QStringLiteral("Червня "), QStringLiteral("Липня "), QStringLiteral("Серпня "),
     QStringLiteral("Вересня "), QStringLiteral("Жовтня "), QStringLiteral("Листопада "), QStringLiteral("Грудня ")},
};
// The trailing blank is part of the name and reaches the callers of GetMonthName.
const QString MonthNominative[2][12] = {
    {QStringLiteral("Январь "), QStringLiteral("Февраль "), QStringLiteral("Март "), QStringLiteral("Апрель "),
     QStringLiteral("Май "), QStringLiteral("Июнь "), QStringLiteral("Июль "), QStringLiteral("Август "),
     QStringLiteral("Сентябрь "), QStringLiteral("Октябрь "), QStringLiteral("Ноябрь "), QStringLiteral("Декабрь ")},
    {QStringLiteral("Січень "), QStringLiteral("Лютий "), QStringLiteral("Березень "), QStringLiteral("Квітень "),
     QStringLiteral("Травень "), QStringLiteral("Червень "), QStringLiteral("Липень "), QStringLiteral("Серпень "),
     QStringLiteral("Вересень "), QStringLiteral("Жовтень "), QStringLiteral("Листопад "), QStringLiteral("Грудень ")},
};

// Words of amounts by language (0 Russian, 1 Ukrainian), then digit. The
// hundreds and tens carry their trailing blank; "`" is the Ukrainian apostrophe.
struct TMoneyWords {
    QString Hundreds[10];
    // Indexed by the last digit: 12 is Teens[2].
    QString Teens[10];
    // Entries 0 and 1 are empty, as a tens digit of 1 is worded by Teens.
    QString Tens[10];
    // One and two are feminine, to agree with the thousands and the currency; groupWords swaps in
    // the masculine forms for millions and billions.
    QString Units[10];
    QString Zero;
    // The first two rows are empty so that the group number can be the index.
    QString Scale[5][3]; // group 2-4: one, few, many
    QString KopMany, KopOne, KopFew;
    QString HrnOne, HrnFew;
    QString Two; // the masculine two of millions and billions
};

// Filled by position, so the order of the values must follow the order of the fields in
// TMoneyWords.
const TMoneyWords MoneyWords[2] = {
    {
        {QString(), QStringLiteral("сто "), QStringLiteral("двести "), QStringLiteral("триста "),
         QStringLiteral("четыреста "), QStringLiteral("пятьсот "), QStringLiteral("шестьсот "),
         QStringLiteral("семьсот "), QStringLiteral("восемьсот "), QStringLiteral("девятьсот ")},
        {QStringLiteral("десять"), QStringLiteral("одиннадцать"), QStringLiteral("двенадцать"),
         QStringLiteral("тринадцать"), QStringLiteral("четырнадцать"), QStringLiteral("пятнадцать"),
         QStringLiteral("шестнадцать"), QStringLiteral("семнадцать"), QStringLiteral("восемнадцать"),
         QStringLiteral("девятнадцать")},
        {QString(), QString(), QStringLiteral("двадцать "), QStringLiteral("тридцать "), QStringLiteral("сорок "),
         QStringLiteral("пятьдесят "), QStringLiteral("шестьдесят "), QStringLiteral("семьдесят "),
         QStringLiteral("восемьдесят "), QStringLiteral("девяносто ")},
        {QString(), QStringLiteral("одна"), QStringLiteral("две"), QStringLiteral("три"), QStringLiteral("четыре"),
         QStringLiteral("пять"), QStringLiteral("шесть"), QStringLiteral("семь"), QStringLiteral("восемь"),
         QStringLiteral("девять")},
        QStringLiteral(" Ноль "),
        {{}, {}, {QStringLiteral("тысяча"), QStringLiteral("тысячи"), QStringLiteral("тысяч")},
         {QStringLiteral("миллион"), QStringLiteral("миллиона"), QStringLiteral("миллионов")},
         {QStringLiteral("миллиард"), QStringLiteral("миллиарда"), QStringLiteral("миллиардов")}},
        QStringLiteral("копеек"), QStringLiteral("копейка"), QStringLiteral("копейки"),
        QStringLiteral("гривна"), QStringLiteral("гривны"),
        QStringLiteral("два"),
    },
    {
        {QString(), QStringLiteral("сто "), QStringLiteral("двісті "), QStringLiteral("триста "),
         QStringLiteral("чотириста "), QStringLiteral("п`ятсот "), QStringLiteral("шістсот "),
         QStringLiteral("сімсот "), QStringLiteral("вісімсот "), QStringLiteral("дев`ятсот ")},
        {QStringLiteral("десять"), QStringLiteral("одинадцять"), QStringLiteral("дванадцять"),
         QStringLiteral("тринадцять"), QStringLiteral("чотирнадцять"), QStringLiteral("п`ятнадцять"),
         QStringLiteral("шістнадцять"), QStringLiteral("сімнадцять"), QStringLiteral("вісімнадцять"),
         QStringLiteral("дев`ятнадцять")},
        {QString(), QString(), QStringLiteral("двадцять "), QStringLiteral("тридцять "), QStringLiteral("сорок "),
         QStringLiteral("п`ятдесят "), QStringLiteral("шістдесят "), QStringLiteral("сімдесят "),
         QStringLiteral("вісімдесят "), QStringLiteral("дев`яносто ")},
        {QString(), QStringLiteral("одна"), QStringLiteral("дві"), QStringLiteral("три"), QStringLiteral("чотири"),
         QStringLiteral("п`ять"), QStringLiteral("шість"), QStringLiteral("сім"), QStringLiteral("вісім"),
         QStringLiteral("дев`ять")},
        QStringLiteral(" Нуль "),
        {{}, {}, {QStringLiteral("тисяча"), QStringLiteral("тисячі"), QStringLiteral("тисяч")},
         {QStringLiteral("мільйон"), QStringLiteral("мільйони"), QStringLiteral("мільйонів")},
         {QStringLiteral("мільярд"), QStringLiteral("мільярди"), QStringLiteral("мільярдів")}},
        QStringLiteral("копійок"), QStringLiteral("копійка"), QStringLiteral("копійки"),
        QStringLiteral("гривня"), QStringLiteral("гривні"),
        QStringLiteral("два"),
    },
};

// The form after five and more, teens and zero; both languages use the same word, so it stands
// outside the table. It is also the starting value that groupWords may replace.
const QString HrnMany = QStringLiteral("гривень");

enum { ScaleOne = 0, ScaleFew = 1, ScaleMany = 2 };

// The words of one group of three digits (group 1 units, 2 thousands, 3
// millions, 4 billions, higher groups without a scale word). May change the
// currency word (group 1 only).
QString groupWords(const TMoneyWords &w, int group, int h, int t, int u, QString &currency)
{
    const bool scaled = group >= 2 && group <= 4;
    // Captures group, and gives an empty text where the group has no scale word.
    auto scale = [&](int form) { return scaled ? w.Scale[group][form] + QLatin1Char(' ') : QString(); };
    QString out = w.Hundreds[h];
    // Eleven to nineteen take the "many" form whatever the last digit is, and leave the currency
    // word at its default.
    if (t == 1)
        return out + w.Teens[u] + QLatin1Char(' ') + scale(ScaleMany);
    out += w.Tens[t];
    switch (u) {
    case 0:
        // A group of three zeros adds no scale word, so 1 000 005 doesn't mention thousands; in
        // the lowest group it adds a blank.
        if (group == 1 && h == 0 && t == 0)
            out += QLatin1Char(' ');
        else if (scaled && (h != 0 || t != 0))
            out += scale(ScaleMany);
        break;
    case 1:
        // Millions and billions are masculine; the word for one is the same in both languages.
        out += (group >= 3 && scaled ? QStringLiteral("один") : w.Units[1]) + QLatin1Char(' ') + scale(ScaleOne);
        if (group == 1)
            currency = w.HrnOne;
        break;
    case 2:
    case 3:
    case 4:
        // Two is the only one of these three that changes with gender.
        out += (u == 2 && group >= 3 && scaled ? w.Two : w.Units[u]) + QLatin1Char(' ') + scale(ScaleFew);
        if (group == 1)
            currency = w.HrnFew;
        break;
    default:
        out += w.Units[u] + QLatin1Char(' ') + scale(ScaleMany);
        break;
    }
    return out;
}

// Goes by the last two digits: 1 and 21 take the singular, 2 to 4 and 22 to 24 the "few" form, and
// 11 to 19 the "many" form despite their last digit.
const QString &kopWord(const TMoneyWords &w, int64_t kop)
{
    const QString text = QString::number(kop);
    const QChar units = text.back();
    if (text.size() >= 2 && text[text.size() - 2] == QLatin1Char('1'))
        return w.KopMany;
    if (units == QLatin1Char('1'))
        return w.KopOne;
    if (units >= QLatin1Char('2') && units <= QLatin1Char('4'))
        return w.KopFew;
    return w.KopMany;
}

// A date text in the plain form, with the zone offset that an ISO text
// ("T" separator, fractions of seconds, zone suffix) carried.
struct TDateText {
    QString Text;
    // Empty when the text named no zone, and then the time is local; 0 means the text said UTC.
    std::optional<int> OffsetSeconds;
};

// "2024-03-05T10:20:30.5+02:00" becomes "2024-03-05 10:20:30" with an offset of 7200. Fractions of
// seconds are dropped. A text of another form passes through unchanged for readDateText to judge.
TDateText splitIsoForm(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral(
        "^\\s*(\\d{4}-\\d{1,2}-\\d{1,2})[Tt ](\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)(?:[.,]\\d+)?"
        "(?:([Zz])|([+-])(\\d{2}):?(\\d{2})?)?\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return {text, std::nullopt};
    TDateText r{m.captured(1) + QLatin1Char(' ') + m.captured(2), std::nullopt};
    if (m.capturedLength(3) > 0)
        r.OffsetSeconds = 0;
    else if (m.capturedLength(4) > 0) {
        // The minutes of the offset are optional; an absent group reads as 0.
        const int secs = m.captured(5).toInt() * 3600 + m.captured(6).toInt() * 60;
        r.OffsetSeconds = m.captured(4) == QLatin1String("-") ? -secs : secs;
    }
    return r;
}

// WrongParts is kept apart from Invalid because ConvertToDateTime answers the first with the
// current time and the second with an exception.
enum class TDateRead { Ok, WrongParts, Invalid };

// Expects the parts in the order year, month, day, hour, minute, second. value is set for Ok
// alone.
TDateRead readDateText(const QString &text, QDateTime &value)
{
    const TDateText parts0 = splitIsoForm(text);
    QString s = parts0.Text;
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    // The separators become one character, so a single split yields date and time parts alike.
    for (QChar &c : s)
        if (c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char(' '))
            c = QLatin1Char('.');
    QStringList parts = s.split(QLatin1Char('.'));
    // One separator at the end is tolerated; an empty text ends up with no parts at all.
    if (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    // Three parts are a date, five add hours and minutes, six add seconds.
    if (parts.size() != 3 && parts.size() != 5 && parts.size() != 6)
        return TDateRead::WrongParts;
    // Parts that aren't given stay 0, so a plain date means midnight.
    int n[6] = {0, 0, 0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!Str_is_int(parts[i], n[i]))
            return TDateRead::Invalid;
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5]);
    if (!date.isValid() || !time.isValid())
        return TDateRead::Invalid;
    // A time with a zone is converted to local time, which can also change the day.
    if (parts0.OffsetSeconds)
        value = QDateTime(date, time, QTimeZone(*parts0.OffsetSeconds)).toLocalTime();
    else
        value = QDateTime(date, time);
    return TDateRead::Ok;
}

} // namespace

namespace {
// Day 0 of the day count used by the two conversions below.
const QDate DelphiEpoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
} // namespace

// The time of day is added to the magnitude of the day number, not to its value: 06:00 on 29
// December 1899 is -1.25. An invalid time gives 0.
double DateTimeToDelphi(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    const qint64 days = DelphiEpoch.daysTo(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / MsPerDay;
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime DelphiToDateTime(double value)
{
    // 0 stands for no date, matching DateTimeToDelphi. The range test also keeps the conversions
    // to integers below within bounds.
    if (value == 0 || !std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDateTime();
    const double days = std::trunc(value);
    // The fraction's magnitude is the time of day for negative values too: -1.25 is day -1 at
    // 06:00.
    qint64 ms = std::llround(std::fabs(value - days) * MsPerDay);
    qint64 day = qint64(days);
    if (ms >= qint64(MsPerDay)) { // rounded up to the next midnight
        ms -= qint64(MsPerDay);
        ++day;
    }
    return QDateTime(DelphiEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// A random UUID in upper case, without braces.
QString GetNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// One interface language for the whole program: the translation layer's, so
// that texts looked up there and texts picked by language code always agree.
void SetLangInterface(const QString &code) { UseLanguage(code); }

QString GetLangInterface() { return CurrentLanguage(); }

// Gives the language number used by the word tables: 1 for Ukrainian, 0 for any other interface
// language.
int GetLanguageCodeForLangInterface()
{
    return GetLangInterface() == QLatin1String("uk") ? 1 : 0;
}

// The day has two digits: "05 Марта 2024 г.". The month name brings its own trailing blank. Any
// language number but 0 gives Ukrainian; an invalid date gives an empty text.
QString DateAsString(int lang, const QDate &date)
{
    if (!date.isValid())
        return QString();
    const int l = lang == 0 ? 0 : 1;
    return QStringLiteral("%1 ").arg(date.day(), 2, 10, QLatin1Char('0')) + MonthGenitive[l][date.month() - 1] +
           QString::number(date.year()) + (l == 0 ? QStringLiteral(" г.") : QStringLiteral(" р."));
}

QString GetMonthName(int month, int lang)
{
    if (month < 1 || month > 12)
        return QString();
    return MonthNominative[lang == 0 ? 0 : 1][month - 1];
}

// The day isn't padded here, unlike in DateAsString, and a language other than 0 and 1 gets the
// system's long date form.
QString GetQVGDateTimeStringLong(int lang, const QDate &date)
{
    if (lang != 0 && lang != 1)
        return QLocale::system().toString(date, QLocale::LongFormat);
    if (!date.isValid())
        return QString();
    const QString month = LowerWin1251(MonthGenitive[lang][date.month() - 1]);
    return QString::number(date.day()) + QLatin1Char(' ') + month + QString::number(date.year()) +
           (lang == 0 ? QStringLiteral(" г.") : QStringLiteral(" р."));
}

// A text with the wrong number of parts, an empty one included, gives the current time. One with
// the right number but impossible values, such as month 13, raises EInvalid.
QDateTime ConvertToDateTime(const QString &text)
{
    QDateTime value;
    switch (readDateText(text, value)) {
    case TDateRead::Ok:
        return value;
    case TDateRead::WrongParts:
        return QDateTime::currentDateTime();
    case TDateRead::Invalid:
        break;
    }
    throw EInvalid(QStringLiteral("Invalid date: \"%1\"").arg(text).toStdString());
}

// For callers that must tell a bad text from a date: both kinds of failure give an empty result,
// with no exception and no current time.
std::optional<QDateTime> TryConvertToDateTime(const QString &text)
{
    QDateTime value;
    if (readDateText(text, value) == TDateRead::Ok)
        return value;
    return std::nullopt;
}

// Words the magnitude; the sign is dropped. 1234 in Russian gives "одна тысяча двести тридцать
// четыре гривны".
QString MoneyAsString(bool withKop, int lang, double amount)
{
    const double a = std::fabs(amount);
    // With kopecks the whole part is cut, since the rest is printed apart; without them the amount
    // is rounded, so 1.50 reads as two.
    const double whole = withKop ? std::trunc(a) : a;
    const QString digits = QString::number(RoundF(0, whole), 'f', 0);
    const bool hasWords = lang == 0 || lang == 1;
    const TMoneyWords &w = MoneyWords[lang == 1 ? 1 : 0];

    QString words;
    QString currency = HrnMany;
    if (hasWords) {
        if (digits == QLatin1String("0")) {
            words = w.Zero;
        } else {
            const int n = static_cast<int>(digits.size());
            // Positions to the left of the number read as 0, so the highest group may have fewer
            // than three digits.
            auto digitAt = [&](int fromRight) { return fromRight < n ? digits[n - 1 - fromRight].digitValue() : 0; };
            // Groups run from the lowest up, so each one's words go in front of those already
            // there.
            for (int group = 1; (group - 1) * 3 < n; ++group) {
                const int base = (group - 1) * 3;
                words.prepend(groupWords(w, group, digitAt(base + 2), digitAt(base + 1), digitAt(base), currency));
            }
        }
        words += currency;
    }
    if (withKop) {
        // Rounded because the difference is inexact: 0.29 * 100 comes out just under 29 and would
        // otherwise be cut to 28.
        const auto kop = static_cast<int64_t>(RoundF(0, (a - whole) * 100));
        words += QStringLiteral(" %1 ").arg(kop, 2, 10, QLatin1Char('0')) + (hasWords ? kopWord(w, kop) : QString());
    }
    return words;
}

QString ValidateFileNameString(const QByteArray &ru, const QByteArray &ua)
{
    // Nothing is validated here: the bytes are turned into text. The Ukrainian bytes are used when
    // that interface language is set and they aren't empty. The work is done on a copy, so the
    // arguments stay unchanged.
    QByteArray bytes = GetLanguageCodeForLangInterface() > 0 && !ua.isEmpty() ? ua : ru;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The byte at index i is rotated right by (i + 1) mod 8 bits, so the amount depends on its
        // position and every eighth byte stays as it is.
        const unsigned r = static_cast<unsigned>((i + 1) % 8);
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The cast drops the bits shifted past the eighth: 0x81 rotated by 1 becomes 0xC0. The
        // outer % 8 makes both shifts 0 when r is 0, which leaves the byte alone.
        bytes[i] = static_cast<char>(static_cast<unsigned char>((b >> r) | (b << ((8 - r) % 8))));
    }
    return FromWin1251(bytes);
}

// ---------------------------------------------------------------------------
// Versions.

int CompareVersionsForUpdate(const QString &version1, const QString &version2)
{
    static const QRegularExpression separators(QStringLiteral("[. ]"));
    const QStringList a = version1.split(separators, Qt::SkipEmptyParts);
    const QStringList b = version2.split(separators, Qt::SkipEmptyParts);
    // 0 means both "equal" and "can't be compared", as with a different number of parts; callers
    // can't tell the two apart.
    if (a.size() != b.size())
        return 0;
    // The first part that differs decides, so "1.10.2" against "1.9.5" is settled by 10 and 9. A
    // part that isn't digits matters only if the parts before it are equal.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!IsDigitText(a[i]) || !IsDigitText(b[i]))
            return 0;
        if (const int r = CompareDigitTexts(a[i], b[i]); r != 0)
            return r;
    }
    return 0;
}
