/*
 * Converts basis codes between a padded full form and a short one, and cuts the full form into
 * book, table and rate number. MakeFullObosnov comes first in the path: the cutting methods find
 * their parts at fixed offsets in groups of four, so they need its result, while the methods whose
 * names end in S call it themselves and take a typed code. The book gives a family letter, and the
 * letter, sometimes with the book or table number, gives a family number. Apart from RAlign, the
 * free functions at the end only call the class.
 */
#include "UClassObosnovVEZ.h"

#include "StrUtilsQV.h"
#include "Win1251.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString FirstChars = QStringLiteral("0123456789ВГЗИКЛНОПСТЭ");
const QString CodeChars = QStringLiteral("-0123456789АБВГДЕЖЗИКЛМНОПРСТУЧЭ");
const QString SignificantChars = QStringLiteral("123456789ВГЗИКЛНПСТУЧЭ");
// Counts as padding beside "0" in MakeShortObosnov, so a group that FillObosnovYa filled with it
// ends the short form just as a zero group does.
const QChar FillYa(0x044F); // "я", code 255

// Book letters in the order they are looked for; "Э" only when the book's
// first significant character is "Э".
const QStringList BookLettersBefore = {QStringLiteral("ЭС"), QStringLiteral("СОУ"), QStringLiteral("ГНЧ"),
                                       QStringLiteral("ОНТ"), QStringLiteral("СТ"), QStringLiteral("ППЭ")};
// The first entry found anywhere in the book wins, so a longer entry must stand before the shorter
// ones it contains: "ПЛ" before "Л" and "П", "ТК" before "К", "Н2" before "Н".
const QStringList BookLettersAfter = {QStringLiteral("ПЛ"), QStringLiteral("ЗУ"), QStringLiteral("ЗК"),
                                      QStringLiteral("ТК"), QStringLiteral("ПБ"), QStringLiteral("НЧ"),
                                      QStringLiteral("К"),  QStringLiteral("Л"),  QStringLiteral("В"),
                                      QStringLiteral("Н2"), QStringLiteral("Н"),  QStringLiteral("ОР"),
                                      QStringLiteral("ТД"), QStringLiteral("П"),  QStringLiteral("И")};

// Books whose tables are numbered in two parts (8 characters).
const QStringList WideTableBooks = {
    QStringLiteral("00К1"), QStringLiteral("00К3"), QStringLiteral("0ТК1"), QStringLiteral("0ТК2"),
    QStringLiteral("0ТК3"), QStringLiteral("0ТК4"), QStringLiteral("0ТК5"), QStringLiteral("0ТК6"),
    QStringLiteral("0ТК7"), QStringLiteral("0ЗК1"), QStringLiteral("0ЗК2"), QStringLiteral("0ЗК3"),
    QStringLiteral("0ЗК4"), QStringLiteral("0ЗК5"), QStringLiteral("СОУ2"), QStringLiteral("СОУ3"),
    QStringLiteral("СОУ5"), QStringLiteral("СОУ7"), QStringLiteral("СОУ8"), QStringLiteral("СТ89"),
    QStringLiteral("0В10"), QStringLiteral("0В17")};

// Decides whether the table takes two groups of four characters or one. Base type -1 uses the book
// list and some cases that also depend on the second or third group; types 1 and 3 have their own
// sets, and any other type is narrow. The literals are in padded form, so an unpadded "К1" matches
// nothing.
bool wideTable(const QString &code, int baseType)
{
    const QString book = code.left(4);
    const QString p2 = code.mid(4, 4);
    const QString p3 = code.mid(8, 4);
    switch (baseType) {
    case -1:
        return WideTableBooks.contains(book) ||
               (book == u"ОР91" && Beetween(p2, QStringLiteral("0007"), QStringLiteral("0016"))) ||
               (book == u"ЗУ19" && p2 == u"0П19") || (book == u"00П4" && p2 == u"0012" && p3 == u"ОВОС") ||
               (book == u"00П6" && p2 == u"0016");
    case 1:
        return book == u"00К1" || book == u"00К3" || book == u"0РН1";
    case 3:
        return book == u"0П21" && (p2 == u"0006" || p2 == u"0008");
    default:
        return false;
    }
}

QString padRight20(QString s)
{
    // Besides padding on the right, resize cuts whatever stands past 20 characters.
    s.resize(TObosnovVEZ::FullLength, QLatin1Char('0'));
    return s;
}

int obosnovSign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

bool TObosnovVEZ::CheckObosnov(const QString &code)
{
    // The length test must come first, because code[0] is read right after it. The text is neither
    // trimmed nor put in upper case here, so "к1-12" is refused although MakeFullObosnov would
    // accept it.
    if (code.size() < 3 || !FirstChars.contains(code[0]) || code.contains(QStringLiteral("--")))
        return false;
    for (QChar c : code)
        if (!CodeChars.contains(c))
            return false;
    return true;
}

// Splits at the dashes and aligns each part to the right in four places: "К1-12-5" becomes "00К1",
// "0012", "0005" and then eight "0".
QString TObosnovVEZ::MakeFullObosnov(const QString &code)
{
    const QString s = UpperWin1251(code).trimmed();
    if (s.isEmpty())
        return QString(FullLength, QLatin1Char('0'));
    // Every rate line asks for its key when it is read: the parts are taken
    // as views of the code and aligned straight into one result.
    QString result;
    result.reserve(FullLength + 4);
    // An empty part becomes "0000", so that the parts after it keep their places: "К1--5" starts
    // with "00К100000005".
    auto appendAligned = [&result](QStringView part) {
        part = part.trimmed();
        for (qsizetype n = part.size(); n < 4; ++n)
            result += QLatin1Char('0');
        result += part;
    };
    const QStringView view(s);
    qsizetype start = 0;
    int parts = 0;
    bool dash = false;
    for (qsizetype i = 0; i < view.size(); ++i) {
        if (view[i] != QLatin1Char('-'))
            continue;
        dash = true;
        // Parts after the fifth are dropped, but start still moves on past their dashes.
        if (parts < 5) {
            appendAligned(view.mid(start, i - start));
            ++parts;
        }
        start = i + 1;
    }
    const QStringView part = view.mid(start);
    // More than four characters without a dash are taken as a code already in full form, so
    // running a 20-character code through again leaves it unchanged. A lone "К1" goes on and is
    // aligned as the book "00К1".
    if (!dash && part.size() > 4)
        return padRight20(s);
    // After a closing dash the last part is empty; it can be skipped because padRight20 adds the
    // same zeros.
    if (!part.isEmpty() && parts < 5)
        appendAligned(part);
    return padRight20(std::move(result));
}

// Strips the padding from each group of four and stops at the first group that is nothing but
// padding, so whatever follows such a group is left out.
QString TObosnovVEZ::MakeShortObosnov(const QString &code, const QString &separator)
{
    // Any text contains the empty string, so without the isEmpty test an empty separator would
    // return every code unshortened.
    if (!separator.isEmpty() && code.contains(separator))
        return code;
    // Every listed rate asks for its short code more than once: the parts
    // are taken as views of the code and joined into one result.
    const QStringView view(code);
    QString out;
    for (qsizetype at = 0; at < FullLength && at < view.size(); at += 4) {
        // sliced needs a range inside the view, so a last group of fewer than four characters is
        // limited to what is left.
        const QStringView part = view.sliced(at, std::min<qsizetype>(4, view.size() - at));
        qsizetype j = 0;
        while (j < part.size() && (part[j] == QLatin1Char('0') || part[j] == FillYa))
            ++j;
        if (j == part.size())
            break;
        if (at == 0)
            out.reserve(view.size() + 4 * separator.size());
        else
            out += separator;
        out += part.sliced(j);
    }
    return out;
}

QString TObosnovVEZ::GetBook(const QString &fullCode)
{
    return fullCode.size() < 4 ? QString() : fullCode.left(4);
}

QString TObosnovVEZ::GetBookLetter(const QString &fullCode)
{
    const QString book = GetBook(fullCode);
    if (book.isEmpty())
        return QString();
    for (const QString &l : BookLettersBefore)
        if (book.contains(l))
            return l;
    // Tested only after the first list, so that books with "ЭС" or "ППЭ" keep those letters.
    if (ClearPriorZero(fullCode).startsWith(u'Э'))
        return QStringLiteral("Э");
    for (const QString &l : BookLettersAfter)
        if (book.contains(l))
            return l;
    return QString();
}

QString TObosnovVEZ::ClearPriorZero(const QString &fullCode)
{
    const QString book = GetBook(fullCode);
    for (qsizetype i = 0; i < book.size(); ++i)
        if (SignificantChars.contains(book[i]))
            return book.mid(i);
    return QString();
}

// In full form "К1-12-5-3" has the wide book "00К1", so its table is "00120005"; "СТ12-3-7" has a
// narrow one, "0003". A wide table needs at least 12 characters of code.
QString TObosnovVEZ::GetTable(const QString &fullCode, int baseType)
{
    const int width = wideTable(fullCode, baseType) ? 8 : 4;
    if (fullCode.size() < 4 + width)
        return QString();
    return fullCode.mid(4, width);
}

QString TObosnovVEZ::GetRascBookTable(const QString &fullCode, int baseType)
{
    return GetBook(fullCode) + GetTable(fullCode, baseType);
}

QString TObosnovVEZ::GetRascNum(const QString &fullCode, int /*baseType*/, const QString &separator)
{
    // For "К1-12-5-3" the text from position 12 on, "00030000", gives "3". When the code is too
    // short for its table, GetTable is empty and the text right after the book is used.
    return MakeShortObosnov(fullCode.mid(4 + GetTable(fullCode).size()), separator);
}

int TObosnovVEZ::GetTPBook(const QString &fullCode)
{
    const QString l = GetBookLetter(fullCode);
    if (l == u"П" || l == u"ТД" || l == u"ППЭ" || l == u"Л")
        return 1;
    if (l == u"К")
        return 2;
    if (l == u"И")
        return 3;
    if (l == u"Н")
        return 4;
    if (l == u"ПБ")
        return 5;
    // GetTableS and GetBookS pass the code through MakeFullObosnov once more, which does not alter
    // a full code.
    if (l == u"Н2")
        return GetTableS(fullCode) == u"18" ? 1 : 6;
    if (l == u"ТК")
        return 7;
    if (l == u"ЗК")
        return 8;
    if (l == u"СОУ")
        return GetBookS(fullCode) == u"СОУ5" ? 14 : 9;
    if (l == u"ГНЧ" || l == u"НЧ" || l == u"ОНТ" || l == u"СТ")
        return 9;
    if (l == u"ОР")
        return 10;
    if (l == u"В") {
        // The short form lets the books be named without padding: "0В18" becomes "В18" and gives
        // 3, while "0В10" gives 10.
        const QString b = GetBookS(fullCode);
        return b == u"В2" || b == u"В3" || b == u"В18" ? 3 : 10;
    }
    if (l == u"ЗУ")
        return 11;
    if (l == u"ЭС")
        return 14;
    if (l == u"ПЛ")
        return 15;
    if (l == u"Э")
        return 17;
    return -1;
}

QString TObosnovVEZ::GetBookS(const QString &code)
{
    return MakeShortObosnov(GetBook(MakeFullObosnov(code)));
}

QString TObosnovVEZ::GetTableS(const QString &code, const QString &separator)
{
    return MakeShortObosnov(GetTable(MakeFullObosnov(code)), separator);
}

// "К1-12-5-3" gives "К1-12-5", since the table of this book spans two groups and each is shortened
// by itself.
QString TObosnovVEZ::GetRascBookTableS(const QString &code)
{
    return MakeShortObosnov(GetRascBookTable(MakeFullObosnov(code)));
}

QString TObosnovVEZ::GetBooknum(const QString &fullCode)
{
    const QString book = GetBook(fullCode);
    qsizetype i = 0;
    // "0" is skipped only before the first digit from 1 to 9, so "0В10" gives "10".
    while (i < book.size() && (book[i] < QLatin1Char('1') || book[i] > QLatin1Char('9')))
        ++i;
    return book.mid(i);
}

// Comparing letters and digits apart puts "К9" before "К10", which a plain text comparison would
// reverse.
int TObosnovVEZ::CompareBook(const QString &code1, const QString &code2)
{
    auto split = [](const QString &code, QString &letters, QString &digits) {
        // The conditional yields a reference to one of the two strings, and the character is
        // appended to that one.
        for (QChar c : code)
            (c >= QLatin1Char('0') && c <= QLatin1Char('9') ? digits : letters) += c;
        if (digits.isEmpty())
            digits = QStringLiteral("0"); // a code without digits counts as number 0
    };
    QString l1, d1, l2, d2;
    split(code1, l1, d1);
    split(code2, l2, d2);
    if (const int r = CompareTextLatin(l1, l2); r != 0)
        return obosnovSign(r);
    return CompareDigitTexts(d1, d2);
}

QString TObosnovVEZ::FillObosnovYa(const QString &code, QChar fill)
{
    QString s = code;
    // Groups are counted from the end, so when the length is not a multiple of four the odd
    // characters at the front stay as they are. Each replacement has the same length, which keeps
    // the remaining offsets valid.
    for (qsizetype i = s.size() - 4; i >= 0; i -= 4)
        if (QStringView(s).mid(i, 4) == u"0000")
            s.replace(i, 4, QString(4, fill));
    return s.trimmed();
}

int TObosnovVEZ::IsGlava(const QString &code)
{
    const QString full = MakeFullObosnov(code);
    return CompareTextLatin(full, GetBook(full));
}

bool CheckObosnov(const QString &code) { return TObosnovVEZ::CheckObosnov(code); }
QString MskObosnov(const QString &code, bool) { return TObosnovVEZ::MakeFullObosnov(code); }
QString fn_GetBasis(const QString &code) { return TObosnovVEZ::MakeShortObosnov(code, QStringLiteral("-")); }

int GetTPBook(const QString &fullCode, bool change)
{
    // Has to come before the class method, which would answer 1 or 6 for this letter.
    if (change && TObosnovVEZ::GetBookLetter(fullCode) == u"Н2")
        return 4;
    return TObosnovVEZ::GetTPBook(fullCode);
}

QString GetBookLetter(const QString &fullCode) { return TObosnovVEZ::GetBookLetter(fullCode); }
QString GetBook(const QString &fullCode) { return TObosnovVEZ::GetBook(fullCode); }
// The base type is the first argument here but the second in the class method; the same holds for
// GetRascBookTable below.
QString GetTable(int baseType, const QString &fullCode) { return TObosnovVEZ::GetTable(fullCode, baseType); }
QString GetTable(const QString &fullCode) { return TObosnovVEZ::GetTable(fullCode); }
QString GetRascBookTable(int baseType, const QString &fullCode)
{
    return TObosnovVEZ::GetRascBookTable(fullCode, baseType);
}
QString GetRascBookTable(const QString &fullCode) { return TObosnovVEZ::GetRascBookTable(fullCode); }
QString GetRascNum(const QString &fullCode, int baseType)
{
    return TObosnovVEZ::GetRascNum(fullCode, baseType, QStringLiteral("-"));
}

QString RAlign(const QString &text, int width)
{
    const QString t = text.trimmed();
    // Text that already fills the width is returned whole, never cut, and this test also keeps the
    // count of zeros from going negative. "5" with width 4 gives "0005".
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}
