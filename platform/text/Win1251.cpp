/*
 * Converts text between UTF-16 and single Windows-1251 bytes, and maps case and orders texts by
 * those bytes. kHigh gives the character of a high byte; the reverse map and both case maps are
 * built from constants in one shared Tables object on first use. Most functions reach the code
 * page through Win1251Byte and Win1251Char, while the two bulk conversions carry their own fast
 * loops. A character without a byte is reported in three ways: false from Win1251Byte, an
 * ECodecError from ToWin1251, and a question mark from ToWin1251Lossy.
 */
#include "Win1251.h"

#include <array>

namespace {

// The index is the byte minus 0x80: byte 0xB9 reads entry 57, U+2116. A value must stay below
// 0x2200, since the reverse map is indexed with it.
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Upper/lower pairs outside the two contiguous alphabets.
constexpr unsigned char kPairs[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

struct Tables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    // Reverse map of the characters U+0080..U+2122 that the code page holds.
    std::array<unsigned char, 0x2200> fromUnicode{};
    // The identity fill has to come first: the later loops overwrite just the letters, and a byte
    // that is no letter keeps mapping to itself.
    Tables()
    {
        for (int i = 0; i < 256; ++i)
            upper[i] = lower[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        // The counter is an int, because an unsigned char could not pass 0xFF and the loop would
        // not end.
        for (int c = 0xE0; c <= 0xFF; ++c) {
            upper[c] = static_cast<unsigned char>(c - 32);
            lower[c - 32] = static_cast<unsigned char>(c);
        }
        // In a pair the upper-case byte comes first: {0xA8, 0xB8} sets upper[0xB8] to 0xA8 and
        // lower[0xA8] to 0xB8.
        for (const auto &p : kPairs) {
            upper[p[1]] = p[0];
            lower[p[0]] = p[1];
        }
        // Entries not set here stay 0, which means "no byte". The values written start at 0x80, so
        // the two cannot be confused.
        for (int i = 0; i < 128; ++i)
            fromUnicode[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const Tables &tables()
{
    // A local static is built once, on the first call, even when several threads arrive together.
    static const Tables t;
    return t;
}

// Sort key of one character: its byte, or past every byte when it has none.
int sortKey(QChar ch)
{
    unsigned char b;
    // Bytes give 0 to 0xFF and other characters start at 0x100, so U+4E00 gets the key 0x4F00.
    return Win1251Byte(ch, b) ? b : 0x100 + ch.unicode();
}

} // namespace

QChar Win1251Char(unsigned char byte)
{
    return byte < 0x80 ? QChar(byte) : QChar(kHigh[byte - 0x80]);
}

bool Win1251Byte(QChar ch, unsigned char &byte)
{
    const char16_t u = ch.unicode();
    if (u < 0x80) {
        byte = static_cast<unsigned char>(u);
        return true;
    }
    if (u >= tables().fromUnicode.size())
        return false;
    byte = tables().fromUnicode[u];
    // Zero is unambiguous here, as U+0000 has already been answered by the branch for codes below
    // 0x80.
    return byte != 0;
}

QString FromWin1251(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = p[i] < 0x80 ? char16_t(p[i]) : kHigh[p[i] - 0x80];
    return out;
}

QByteArray ToWin1251(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    ToWin1251(text, out.data());
    return out;
}

void ToWin1251(const QString &text, char *d)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = t[i];
        // The letters of most texts: Latin and the Russian alphabet.
        if (u < 0x80) {
            d[i] = static_cast<char>(u);
            continue;
        }
        // U+0410 to U+044F lie in the same order as bytes 0xC0 to 0xFF, so U+0430 becomes 0xE0 by
        // arithmetic alone.
        if (u >= 0x0410 && u <= 0x044F) {
            d[i] = static_cast<char>(u - 0x0410 + 0xC0);
            continue;
        }
        // The table only for the rest: most texts never need it.
        const auto &fromUnicode = tables().fromUnicode;
        // Surrogate halves lie beyond the table and count as having no byte. When the throw comes,
        // the bytes before the failing character are already in the output.
        const unsigned char b = u < fromUnicode.size() ? fromUnicode[u] : 0;
        if (b == 0)
            throw ECodecError(QStringLiteral("Символ «%1» (U+%2) нельзя сохранить в кодировке Windows-1251")
                                  .arg(text[i])
                                  .arg(QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, QChar('0')))
                                  .toStdString());
        d[i] = static_cast<char>(b);
    }
}

QByteArray ToWin1251Lossy(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b;
        // Each UTF-16 unit is handled alone, so a character stored as a surrogate pair becomes two
        // question marks.
        out[i] = Win1251Byte(text[i], b) ? static_cast<char>(b) : '?';
    }
    return out;
}

bool CanEncodeWin1251(const QString &text)
{
    unsigned char b;
    for (QChar ch : text)
        if (!Win1251Byte(ch, b))
            return false;
    return true;
}

void CheckWin1251(const QString &text, qsizetype maxBytes, const QString &what)
{
    // Called for its exception alone. Once it returns, one character is one byte, and text.size()
    // can be compared with the byte limit.
    ToWin1251(text);
    if (text.size() > maxBytes) {
        const QString name = what.isEmpty() ? QStringLiteral("Текст") : what;
        throw ECodecError(QStringLiteral("%1 длиннее %2 байт (%3)").arg(name).arg(maxBytes).arg(text.size()).toStdString());
    }
}

unsigned char Win1251Upper(unsigned char byte) { return tables().upper[byte]; }
unsigned char Win1251Lower(unsigned char byte) { return tables().lower[byte]; }

namespace {
QString mapCase(const QString &text, const std::array<unsigned char, 256> &map)
{
    QString out = text;
    for (QChar &ch : out) {
        unsigned char b;
        // A character without a byte is left as it is.
        if (Win1251Byte(ch, b))
            ch = Win1251Char(map[b]);
    }
    return out;
}
} // namespace

QString UpperWin1251(const QString &text) { return mapCase(text, tables().upper); }
QString LowerWin1251(const QString &text) { return mapCase(text, tables().lower); }

int CompareWin1251(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // The first difference decides. Keys are at most 0x100FF, so the subtraction cannot
        // overflow.
        return sortKey(a[i]) - sortKey(b[i]);
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareTextWin1251(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        int ka = sortKey(a[i]), kb = sortKey(b[i]);
        if (ka < 0x100) ka = Win1251Upper(static_cast<unsigned char>(ka));
        if (kb < 0x100) kb = Win1251Upper(static_cast<unsigned char>(kb));
        // Letters that differ in case alone get equal keys and the loop goes on: "ab" against "AC"
        // is decided by 0x42 - 0x43.
        if (ka != kb)
            return ka - kb;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
