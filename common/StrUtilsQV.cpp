/*
 * Works on texts mostly in one pass that builds a new string, leaving the argument as it was.
 * Case-blind searches run on an upper-case copy made by UpperWin1251, and the positions found
 * there are applied to the original text. File names go through a chain of helpers that
 * neutralises each path component. Lists travel as comma texts through ListToCommaText and
 * CommaTextToList, which must keep to the same quoting rules. The wildcard match and the ordering
 * of dotted numbers stand on their own at the end.
 */
#include "StrUtilsQV.h"

#include "Util.h"
#include "Win1251.h"

#include <QRegularExpression>

#include <cstring>

namespace {

// Paired by position with CyrillicTwins: a letter added to one string needs its twin at the same
// place in the other, or the pairs after it shift.
const QString LatinLookAlikes = QStringLiteral("CMTEOBPAXKHeyopaxc");
const QString CyrillicTwins = QStringLiteral("СМТЕОВРАХКНеуорахс");
// Characters that file names may not hold.
const QString symbs = QStringLiteral(" !\"%&*/:<>?\\|");
// The characters after which RemoveUnChar leaves a blank in place of a control character.
const QString Razdelitel = QStringLiteral("!,./:;?");

bool isBlankCrLf(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Every occurrence of `from`, letter case ignored, replaced by `to`; the search
// goes on after the inserted text.
QString replaceAllIgnoreCase(const QString &text, const QString &from, const QString &to)
{
    // An empty `from` would be found at the same position again and again, and the loop below
    // would not end.
    if (from.isEmpty())
        return text;
    const QString upperFrom = UpperWin1251(from);
    const QString upperText = UpperWin1251(text);
    QString out;
    qsizetype start = 0;
    // Positions from upperText are used on text, so this relies on UpperWin1251 keeping one
    // character for one. With "xAbab", "ab" and "-" the hits are at 1 and 3 and the result is
    // "x--".
    for (qsizetype pos; (pos = upperText.indexOf(upperFrom, start)) >= 0; start = pos + from.size()) {
        out += QStringView(text).mid(start, pos - start);
        out += to;
    }
    out += QStringView(text).mid(start);
    return out;
}

// Six digits with leading zeros, the top byte ignored: 0xFF gives "0000ff".
QString hex6(uint32_t color) { return QStringLiteral("%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// True when the text is not empty and holds only dots and blanks.
bool isDotsOnly(const QString &s)
{
    // Set by the first dot, so that a text without one, empty or of blanks, gives false.
    bool dot = false;
    for (QChar c : s) {
        if (c == QLatin1Char('.'))
            dot = true;
        else if (c != QLatin1Char(' '))
            return false;
    }
    return dot;
}

// Makes one path component that can neither split into several nor mean the current or parent
// folder: "a/b" becomes "a_b" and ".." becomes "_".
QString safeComponent(QString s)
{
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return isDotsOnly(s) ? QStringLiteral("_") : s;
}

// Ё and ё lie outside the range 0x0410 to 0x044F, so they do not count as word characters.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           (u >= 0x0410 && u <= 0x044F); // codes 192-255 of Windows-1251
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

// The first position in set1 decides when a character stands there twice. With set1 "-a" and set2
// "x", "a-b" becomes "xb": "-" is at 0 and turns into "x", "a" is at 1, past the end of set2, and
// is dropped.
QString CHRTRAN(const QString &text, const QString &set1, const QString &set2)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const qsizetype k = set1.indexOf(c);
        if (k < 0)
            out += c;
        else if (k < set2.size())
            out += set2[k];
    }
    return out;
}

QString GetSmallName(const QString &text, int n)
{
    if (text.size() <= n)
        return text;
    // QString::left takes a negative count as the whole text, hence the lower bound of 0. The dots
    // come on top of n: "abcdef" with 3 gives "abc...".
    return text.left(std::max(n, 0)) + QStringLiteral("...");
}

void GetStrings(const QString &text, QChar delimiter, QStringList &list)
{
    list = text.split(delimiter);
    // Splitting an empty text yields one empty piece, so this also makes the list empty for it.
    // Only one piece is removed: "a;;" leaves "a" and an empty item.
    if (!list.isEmpty() && list.back().isEmpty())
        list.removeLast();
}

QString GetSearchName(const QString &name)
{
    // Raising the case first lets the set hold capitals only. The two sets pair up as far as "."
    // and the blank; the characters after "." have no partner and are dropped. Latin "M.31"
    // becomes Cyrillic "М 31" before the outer blanks are added.
    const QString s = CHRTRAN(UpperWin1251(name), QStringLiteral("'CMTEOBPAXKH.,;()%_"),
                              QStringLiteral("`СМТЕОВРАХКН "));
    return QLatin1Char(' ') + UpperWin1251(s) + QLatin1Char(' ');
}

QString ChangeEnglishToRussianLetters(const QString &text) { return CHRTRAN(text, LatinLookAlikes, CyrillicTwins); }

bool TextHaveSameLettersEnRu(const QString &text)
{
    for (QChar c : text)
        if (LatinLookAlikes.contains(c))
            return true;
    return false;
}

// Narrows the range b to e from both ends. Tabs are not among the characters cut, and a text of
// blanks only ends with b equal to e, which gives an empty result.
QString Trim1310(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isBlankCrLf(text[b]))
        ++b;
    while (e > b && isBlankCrLf(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString MarkWordsEx(const QString &text, const QStringList &words, TFontStyles style, uint32_t backColor,
                    uint32_t markColor)
{
    QString open, close;
    const struct { TFontStyle style; const char *tag; } tags[] = {
        {fsBold, "b"}, {fsItalic, "i"}, {fsUnderline, "u"}, {fsStrikeOut, "s"}};
    for (const auto &t : tags)
        if (style & t.style) {
            open += QStringLiteral("<%1>").arg(QLatin1String(t.tag));
            close += QStringLiteral("</%1>").arg(QLatin1String(t.tag));
        }
    if (markColor != 0) {
        open += QStringLiteral("<font face color=\"#%1\">").arg(hex6(markColor));
        close += QStringLiteral("</font>");
    }
    if (backColor != 0xFFFFFF) {
        open += QStringLiteral("<span style=\"background-color: #%1\">").arg(hex6(backColor));
        close += QStringLiteral("</span>");
    }
    QString out = text;
    // The replacement holds the word itself; this ends only because replaceAllIgnoreCase goes on
    // behind what it inserted. The words are applied in turn, each to the result of the one
    // before.
    for (const QString &w : words)
        out = replaceAllIgnoreCase(out, w, open + w + close);
    return out.isEmpty() ? text : out;
}

QString fv(const QString &pattern, double value) { return FormatFloat(pattern, value); }

std::unique_ptr<char[]> StrPCopyMem(const QString &text)
{
    const QByteArray bytes = ToWin1251(text);
    auto out = std::make_unique<char[]>(static_cast<size_t>(bytes.size()) + 1);
    // The extra byte is the zero that QByteArray keeps after its data; it ends the copy.
    std::memcpy(out.get(), bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
    return out;
}

// Splits at the last backslash, cleans name and folders apart, then joins them again. "C:\a?b"
// first becomes "C_\a?b", then the name "a_b" and the folder "C_", and the result is "C_/a_b".
QString MakeFileNameFromString(const QString &text)
{
    QString s = text;
    // Done on the whole text, before the split, so that a drive letter in the folder part loses
    // its colon too.
    s.replace(QLatin1Char(':'), QLatin1Char('_'));
    const qsizetype slash = s.lastIndexOf(QLatin1Char('\\'));
    QString name = s.mid(slash + 1);
    for (QChar &c : name)
        if (symbs.contains(c))
            c = QLatin1Char('_');
    // Blanks have already become "_" here, so a long title starting with "Alpha beta" keeps just
    // "Alpha_". Without any "_" the name is emptied and the next step gives it "_".
    if (name.size() > 250) {
        const qsizetype u = name.indexOf(QLatin1Char('_'));
        name = u < 0 ? QString() : name.left(u + 1);
    }
    if (name.isEmpty())
        name = QStringLiteral("_");
    // The symbols above do not include the dot, so a name such as ".." is caught only here.
    name = safeComponent(name);
    if (slash < 0)
        return name;
    // Empty folder parts would make the name start at a root or a network
    // share instead of the caller's folder: they are left out.
    QStringList folders;
    for (const QString &f : s.left(slash).split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        folders << safeComponent(f);
    if (folders.isEmpty())
        return name;
    // The folders of this system are joined by "/": a "\\" in the result
    // would only be one more character of a single file name.
    return folders.join(QLatin1Char('/')) + QLatin1Char('/') + name;
}

// Takes the largest value that still fits until nothing is left. The table must stay in descending
// order, and the pairs such as 900 and 4 in it save a rule for subtraction: 1994 goes to 994, 94,
// 4 and 0 and gives "MCMXCIV". Above 3999 the "M" simply repeats.
QString ArabicToRome(int value)
{
    static const struct { int value; const char *numeral; } table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
    };
    QString out;
    for (const auto &t : table)
        for (; value >= t.value; value -= t.value)
            out += QLatin1String(t.numeral);
    return out;
}

bool IsEmptyStr(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString RemoveCaret(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char(' ')) {
            // The test for an empty result keeps blanks from the start and also guards the call of
            // back. One blank may remain at the end. "a\r\nb" gives "a b", while "a\nb" gives
            // "ab", as a line feed leaves nothing behind.
            if (!out.isEmpty() && out.back() != QLatin1Char(' '))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

// Unlike RemoveCaret it does not merge runs of blanks, and tabs stay: "1,5\r\n" becomes "1.5 ".
QString RemoveCaret2(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char(','))
            out += QLatin1Char('.');
        else if (c == QLatin1Char('\r'))
            out += QLatin1Char(' ');
        else if (c != QLatin1Char('\n') && c != QLatin1Char('\''))
            out += c;
    }
    return IsEmptyStr(out) ? QString() : out;
}

QString RemoveUnChar(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 32)
            out += text[i];
        else if (i > 0 && Razdelitel.contains(text[i - 1]))
            out += QLatin1Char(' ');
    }
    return out;
}

QString ClearFileName(const QString &text)
{
    QString out;
    bool gap = false;
    for (QChar c : text) {
        if (isWordChar(c)) {
            // The blank is written only when the next word character arrives, so gaps at the start
            // and the end leave no trace: "--a..b!" gives "a b".
            if (gap && !out.isEmpty())
                out += QLatin1Char(' ');
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

QString ListToCommaText(const QStringList &list)
{
    // A single empty item would otherwise give the same empty text as an empty list, and
    // CommaTextToList could not tell them apart.
    if (list.size() == 1 && list[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList items;
    for (const QString &s : list) {
        bool quote = false;
        // These are the characters at which CommaTextToList ends or starts an item; an item
        // holding one would not come back whole without quotes.
        for (QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(','))
                quote = true;
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            items << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            items << s;
        }
    }
    return items.join(QLatin1Char(','));
}

// Reads one item per pass, then the blanks and at most one comma after it. Blanks alone separate
// items too: "a b,c" gives three. Each pass uses up at least one character, since an empty
// unquoted item can only stand before a comma.
QStringList CommaTextToList(const QString &commaText)
{
    QStringList list;
    const qsizetype n = commaText.size();
    auto blank = [&](qsizetype i) { return i < n && commaText[i].unicode() >= 1 && commaText[i].unicode() <= 32; };
    // A character of code 0 outside quotes ends the text, as the end of a
    // null-terminated text does.
    auto atEnd = [&](qsizetype i) { return i >= n || commaText[i].unicode() == 0; };
    qsizetype i = 0;
    while (blank(i))
        ++i;
    while (!atEnd(i)) {
        QString item;
        if (commaText[i] == QLatin1Char('"')) {
            for (++i; i < n; ++i) {
                if (commaText[i] == QLatin1Char('"')) {
                    // A doubled quote skips its first half, and the second is added as text; a
                    // single one ends the item. A quoted item that is never closed runs to the end
                    // of the text.
                    if (i + 1 < n && commaText[i + 1] == QLatin1Char('"'))
                        ++i;
                    else {
                        ++i;
                        break;
                    }
                }
                item += commaText[i];
            }
        } else {
            const qsizetype b = i;
            while (i < n && commaText[i].unicode() > 32 && commaText[i] != QLatin1Char(','))
                ++i;
            item = commaText.mid(b, i - b);
        }
        list << item;
        while (blank(i))
            ++i;
        if (i < n && commaText[i] == QLatin1Char(',')) {
            // A comma as the last character announces one more, empty item: "a," gives two items.
            // In "a, " a blank follows the comma, so no item is added.
            if (atEnd(i + 1))
                list << QString();
            do
                ++i;
            while (blank(i));
        }
    }
    return list;
}

// Takes the quoting off, works on the plain text and puts the quoting back. The items "a  b;" and
// " c" join to "a  b; c", which splits into "a  b" and " c" and ends as the comma text "a b",c
// with the first item quoted.
QString DeleteDoubleSpace(const QString &commaText)
{
    QStringList pieces;
    GetStrings(CommaTextToList(commaText).join(QString()), QLatin1Char(';'), pieces);
    for (QString &p : pieces) {
        p.remove(QLatin1Char('\r'));
        p.remove(QLatin1Char('\n'));
        p = p.trimmed();
        // One replacement only halves a run, four blanks leaving two, so it is repeated until no
        // pair remains.
        while (p.contains(QStringLiteral("  ")))
            p.replace(QStringLiteral("  "), QStringLiteral(" "));
    }
    return ListToCommaText(pieces);
}

QString FillFormat(const QString &pattern, const QStringList &args)
{
    QString text;
    qsizetype from = 0;
    for (const QString &arg : args) {
        // Searches the pattern, never the text built so far, so a "%s" inside an argument stays as
        // it is: "%s-%s" with "%s" and "b" gives "%s-b".
        const qsizetype at = pattern.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        text += pattern.mid(from, at - from) + arg;
        from = at + 2;
    }
    return text + pattern.mid(from);
}

QString ChangeStr(const QString &text, const QString &from, const QString &to)
{
    if (from.isEmpty())
        return text;
    const QString upperFrom = UpperWin1251(from);
    // A `to` that contains `from` would be found again after each replacement, without end.
    const bool once = UpperWin1251(to).contains(upperFrom);
    QString s = text;
    // Starts again from the beginning each time, unlike replaceAllIgnoreCase, so matches formed by
    // a replacement are replaced too: two blanks changed to one reduce a run of any length to a
    // single blank.
    for (qsizetype pos; (pos = UpperWin1251(s).indexOf(upperFrom)) >= 0;) {
        s.replace(pos, from.size(), to);
        if (once)
            break;
    }
    return s;
}

bool Beetween(const QString &x, const QString &low, const QString &high)
{
    return CompareWin1251(low, x) <= 0 && CompareWin1251(x, high) <= 0;
}

bool ValueInList(const QStringList &list, const QString &value, Qt::CaseSensitivity cs)
{
    // Only the value is trimmed; the items are compared as they stand.
    const QString v = value.trimmed();
    for (const QString &item : list)
        if (cs == Qt::CaseSensitive ? item == v : CompareTextWin1251(item, v) == 0)
            return true;
    return false;
}

bool IntIn(int value, std::initializer_list<int> list)
{
    for (int v : list)
        if (v == value)
            return true;
    return false;
}

// Walks both texts once and goes back only to the last run wildcard. Earlier runs need no second
// try, because they ended at the first place possible and so left the most text for the rest. For
// "*ab" and "aab" the run first ends at 0, "b" fails against the second "a", the run is extended
// to 1, and then both letters match.
bool CompareStrLike(const QString &pattern, const QString &text, QChar runWildcard, QChar singleWildcard)
{
    Q_UNUSED(singleWildcard); // accepted, never interpreted
    if (pattern.isEmpty())
        return text.isEmpty();
    const qsizetype np = pattern.size(), nt = text.size();
    qsizetype p = 0, t = 0;
    // The last run wildcard seen: the pattern position after it and the text
    // position its run currently ends at, so that a failed match can let the
    // run take more of the text.
    qsizetype starP = -1, starT = -1;
    while (t < nt) {
        if (p < np && pattern[p] == runWildcard) {
            while (p < np && pattern[p] == runWildcard)
                ++p;
            // A wildcard at the end of the pattern takes all the remaining text.
            if (p == np)
                return true;
            // Jumps straight to the next place where the character after the wildcard occurs; if
            // there is none, no length of the run can help.
            const qsizetype found = text.indexOf(pattern[p], t);
            if (found < 0)
                return false;
            starP = p;
            starT = t = found;
        } else if (p < np && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            const qsizetype found = text.indexOf(pattern[starP], starT + 1);
            if (found < 0)
                return false;
            p = starP;
            starT = t = found;
        } else {
            return false;
        }
    }
    return true;
}

int CompareTextLatin(const QString &a, const QString &b)
{
    // Folds a to z only, so Cyrillic letters that differ in case stay different.
    auto fold = [](QString s) {
        for (QChar &c : s)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        return s;
    };
    return CompareWin1251(fold(a), fold(b));
}

bool IsDigitText(QStringView text)
{
    if (text.isEmpty())
        return false;
    // Compares with 0 and 9 directly, as QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Expects texts that IsDigitText accepts. Nothing is converted to a number, so long texts cannot
// overflow.
int CompareDigitTexts(QStringView a, QStringView b)
{
    auto strip = [](QStringView s) {
        // Keeps the last character, so "000" and "0" both become "0" and are equal.
        while (s.size() > 1 && s.front() == QLatin1Char('0'))
            s = s.mid(1);
        return s;
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer text is the greater number: "007" against "12" compares
    // lengths 1 and 2 and gives -1. Equal lengths can be compared character by character.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// Compares part by part and returns at the first difference. In "1.2" and "1.10" the second parts
// compare as 2 and 10. Empty parts are skipped, so "1..2" equals "1.2", and a number against a
// text compares as text.
int CompareByLetterNumber(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    static const QRegularExpression separators(QStringLiteral("[. ]"));
    const QStringList pa = a.split(separators, Qt::SkipEmptyParts);
    const QStringList pb = b.split(separators, Qt::SkipEmptyParts);
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        int r;
        if (IsDigitText(pa[i]) && IsDigitText(pb[i]))
            r = CompareDigitTexts(pa[i], pb[i]);
        else if (cs == Qt::CaseSensitive)
            r = sign(QString::localeAwareCompare(pa[i], pb[i]));
        else
            r = sign(QString::localeAwareCompare(UpperWin1251(pa[i]), UpperWin1251(pb[i])));
        if (r != 0)
            return r;
    }
    // All common parts are equal here, so the text with fewer parts comes first: "1.10" before
    // "1.10.1".
    return pa.size() == pb.size() ? 0 : pa.size() < pb.size() ? -1 : 1;
}

// Both indexes must lie within the list, as QStringList::at requires.
int CompareListByLetterNumber(const QStringList &list, int index1, int index2, Qt::CaseSensitivity cs)
{
    return CompareByLetterNumber(list.at(index1), list.at(index2), cs);
}
