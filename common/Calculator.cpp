/*
 * Evaluates arithmetic formulas over a table of named numbers. The formula text is normalised to
 * upper case and scanned once into tokens, which hold offsets into a shared character buffer and,
 * where the name is known, a pointer straight to the table element. Evaluation then replaces the
 * variables with their values and runs two stacks, with bracket depth already folded into the
 * operator priorities. A table finds its elements through a hash index on Windows-1251 upper-case
 * names, and its stamp tells a token list whether the kept pointers still belong to the table's
 * present contents. Tokens therefore have to be built before they are evaluated, and built again
 * to see changed values.
 */
#include "Calculator.h"
#include "Translation.h"

#include "UClassRascAnalytic.h"
#include "Util.h"
#include "Win1251.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Atomic, so tables made on different threads get different stamps. The first stamp handed out is
// 1, which leaves 0 to mean "no table" in a token list.
std::atomic<uint64_t> gStampCounter{0};

uint64_t nextStamp() { return ++gStampCounter; }

// Upper case of one character in the Windows-1251 code page; characters
// outside the code page stay as they are. Same mapping as UpperWin1251; the
// characters below U+0460 (ASCII and the Cyrillic block, which hold every
// letter of the code page but Ґ/ґ) go through a table made at compile time.
constexpr char16_t upperBelow0460(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c >= 0x0430 && c <= 0x044F) // а..я
        return static_cast<char16_t>(c - 0x20);
    // This group lies 0x50 above its capitals, not 0x20: ё U+0451 becomes Ё U+0401. U+045D is left
    // out because the code page has no such letter.
    if (c >= 0x0451 && c <= 0x045F && c != 0x045D) // ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ў џ
        return static_cast<char16_t>(c - 0x50);
    return c;
}

// Marks a character that the tokeniser drops.
constexpr char16_t kDrop = 0xFFFF;

struct UpperTable {
    char16_t map[0x460];     // upper case
    char16_t formula[0x460]; // upper case, "," -> ".", CR -> blank, LF and "'" dropped
    constexpr UpperTable() : map(), formula()
    {
        // The formula map starts as a copy of the upper-case map; the four special characters are
        // overwritten after the loop, so that order matters.
        for (int c = 0; c < 0x460; ++c)
            formula[c] = map[c] = upperBelow0460(static_cast<char16_t>(c));
        formula[u','] = u'.';
        formula[u'\r'] = u' ';
        formula[u'\n'] = kDrop;
        formula[u'\''] = kDrop;
    }
};
constexpr UpperTable kUpper;

inline char16_t upper1251(char16_t c)
{
    if (c < 0x460)
        return kUpper.map[c];
    unsigned char b;
    // Characters past the table take the slower way through their code page byte: ґ U+0491 comes
    // back as Ґ U+0490. One without a byte falls through unchanged.
    if (Win1251Byte(QChar(c), b))
        return Win1251Char(Win1251Upper(b)).unicode();
    return c;
}

using NameBuffer = QVarLengthArray<char16_t, 64>;

// The name upper-cased, in the buffer when it had to change.
QStringView upperName(QStringView name, NameBuffer &buf)
{
    qsizetype i = 0;
    // Looks for the first character that would change, so a name already in capitals costs no
    // copy.
    while (i < name.size() && upper1251(name[i].unicode()) == name[i].unicode())
        ++i;
    // The result then points into the caller's own text, otherwise into buf; whichever it is must
    // outlive the returned view.
    if (i == name.size())
        return name;
    buf.resize(name.size());
    for (qsizetype k = 0; k < name.size(); ++k)
        buf[k] = upper1251(name[k].unicode());
    return QStringView(buf.constData(), buf.size());
}

// Name of a "name=value" line: the part before the first "=".
QStringView lineName(const QString &line)
{
    const qsizetype eq = line.indexOf(QChar('='));
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}

// Hash of a name for the table's index; reads four characters at a time.
uint32_t hashName(QStringView s)
{
    const char16_t *p = s.utf16();
    qsizetype n = s.size();
    // The length goes into the seed because the last block is padded with zeros; it tells a short
    // name from a longer one that ends in null characters.
    uint64_t h = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
    auto mix = [&h](uint64_t w) {
        h ^= w;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    for (; n >= 4; n -= 4, p += 4) {
        uint64_t w;
        // memcpy reads the four characters without asking for 8-byte alignment, which UTF-16 text
        // does not promise.
        std::memcpy(&w, p, sizeof w);
        mix(w);
    }
    if (n > 0) {
        // Must start at zero: the one to three characters left fill just 2 to 6 of the 8 bytes,
        // and stray bytes would give equal names different hashes.
        uint64_t w = 0;
        std::memcpy(&w, p, static_cast<size_t>(n) * 2);
        mix(w);
    }
    h ^= h >> 29;
    return static_cast<uint32_t>(h);
}

inline bool sameChars(const QChar *a, const QChar *b, qsizetype n)
{
    // Reads n characters from both sides, so the caller has to compare the lengths first.
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool sameNameNoCase(QStringView a, const QString &b)
{
    // The length test comes first and spares the string copy for most lines that cannot match.
    return a.size() == b.size() && CompareTextWin1251(a.toString(), b) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Parametr

Parametr::Parametr() : FStamp(nextStamp()) {}

Parametr::~Parametr() = default;

// The index holds plain pointers to elements owned by Buffer, so both are emptied together. The
// new stamp makes token lists built earlier look their names up again instead of following
// pointers to destroyed elements.
void Parametr::Clear()
{
    FIndex.clear();
    Buffer.clear();
    FSorted = 0;
    BuffStr.clear();
    FStamp = nextStamp();
}

// Expects a name already in upper case, as the scanner produces it; lower-case letters would
// simply not be found. Find does the conversion first.
TParamElement *Parametr::FindUpper(QStringView upperName) const { return findHashed(upperName, hashName(upperName)); }

TParamElement *Parametr::findHashed(QStringView upperName, uint32_t h) const
{
    if (FIndex.empty())
        return nullptr;
    // Works as a mask because the index size is a power of two: it starts at 16 and doubles.
    const size_t mask = FIndex.size() - 1;
    // Linear probing with wrap-around. It ends because obtain keeps at least half of the slots
    // empty, and an empty slot proves that the name is absent.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot &slot = FIndex[i];
        if (!slot.Elem)
            return nullptr;
        // The stored hash and length are compared first, so the element itself is touched just for
        // a likely match.
        if (slot.Hash == h && slot.Length == upperName.size() && sameChars(slot.Elem->Name.constData(), upperName.data(), slot.Length))
            return slot.Elem;
    }
}

// The name must not be in the index yet and a slot must be free; obtain sees to both. There is no
// check for duplicates here.
void Parametr::indexElement(TParamElement *elem, uint32_t hash)
{
    const size_t mask = FIndex.size() - 1;
    size_t i = hash & mask;
    while (FIndex[i].Elem)
        i = (i + 1) & mask;
    FIndex[i] = {hash, static_cast<uint32_t>(elem->Name.size()), elem};
}

TParamElement *Parametr::Find(QStringView name) const
{
    NameBuffer buf;
    return FindUpper(upperName(name, buf));
}

TParamElement *Parametr::obtain(const QString &name, QStringView upper)
{
    // One hash serves the search and, if the name is new, the insertion.
    const uint32_t h = hashName(upper);
    if (TParamElement *e = findHashed(upper, h))
        return e;
    // A name written in capitals already is shared, not copied.
    const bool same = upper.data() == name.constData() && upper.size() == name.size();
    // Each element has its own allocation, so its address survives growth and sorting of Buffer.
    // The index slots and the tokens rely on that.
    auto elem = std::make_unique<TParamElement>(same ? name : upper.toString());
    TParamElement *p = elem.get();
    Buffer.push_back(std::move(elem));
    // Keeps the index at most half full. The first name makes 16 slots; with 8 names 16 > 16
    // fails, and the ninth gives 18 > 16 and doubles to 32.
    if (Buffer.size() * 2 > FIndex.size()) {
        // Twice the room; the slots move with the hashes they keep.
        std::vector<Slot> old(std::max<size_t>(16, FIndex.size() * 2), Slot{0, 0, nullptr});
        old.swap(FIndex);
        const size_t mask = FIndex.size() - 1;
        // The new element is already in Buffer but not in the old slots, so it is not entered
        // here; indexElement adds it once after the move.
        for (const Slot &slot : old) {
            if (!slot.Elem)
                continue;
            size_t i = slot.Hash & mask;
            while (FIndex[i].Elem)
                i = (i + 1) & mask;
            FIndex[i] = slot;
        }
    }
    indexElement(p, h);
    return p;
}

// Creates the name or overwrites both the value and the clear flag of an existing one, including a
// flag set by a formula that read it.
void Parametr::add(const QString &name, bool MustClean, double value)
{
    NameBuffer buf;
    TParamElement *e = obtain(name, upperName(name, buf));
    e->Value = value;
    e->MustClear = MustClean;
}

// A missing name returns false and sets value to 0, so the caller's earlier value does not
// survive.
bool Parametr::get(const QString &name, double &value) const
{
    const TParamElement *e = Find(name);
    value = e ? e->Value : 0.0;
    return e != nullptr;
}

void Parametr::sum(const QString &name, double value)
{
    NameBuffer buf;
    TParamElement *e = obtain(name, upperName(name, buf));
    e->Value += value;
}

void Parametr::SetClearVal(const QString &name, bool flag)
{
    // An unknown name is ignored; no element is created for it.
    if (TParamElement *e = Find(name))
        e->MustClear = flag;
}

// Zeroes a value once after it has been marked, which the scanner does when a formula reads it,
// and just for names that InClearList accepts. Dropping the flag lets a value stored afterwards
// stay until it is marked again.
void Parametr::ClearValIfNeed(const QString &name)
{
    TParamElement *e = Find(name);
    if (e && e->MustClear && InClearList(name)) {
        e->Value = 0;
        e->MustClear = false;
    }
}

// The first FSorted elements are already in order, so it sorts the names added since and merges
// the two runs. Just the owning pointers move, so the hash index stays valid.
void Parametr::sortAdded() const
{
    const auto byName = [](const std::unique_ptr<TParamElement> &a, const std::unique_ptr<TParamElement> &b) {
        return CompareWin1251(a->Name, b->Name) < 0;
    };
    const auto added = Buffer.begin() + static_cast<std::ptrdiff_t>(FSorted);
    std::sort(added, Buffer.end(), byName);
    std::inplace_merge(Buffer.begin(), added, Buffer.end(), byName);
    FSorted = Buffer.size();
}

// The index is a place in name order, not in order of insertion. Adding a name can shift the
// places after it, so an index should not be kept across an add.
TParamElement *Parametr::GetParamEl(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Sorting waits until somebody asks by index; a series of adds followed by a listing sorts
    // once.
    if (FSorted < Buffer.size())
        sortAdded();
    return Buffer[index].get();
}

// Replaces the first line of the same name, ignoring case; the new line goes to the end, so a
// replaced entry loses its place.
void Parametr::addStr(const QString &name, const QString &text)
{
    for (qsizetype i = 0; i < BuffStr.size(); ++i) {
        if (sameNameNoCase(lineName(BuffStr[i]), name)) {
            BuffStr.removeAt(i);
            break;
        }
    }
    BuffStr.append(name + QChar('=') + text);
}

QString Parametr::getStr(const QString &name) const
{
    for (const QString &line : BuffStr) {
        const QStringView n = lineName(line);
        // A line without "=" has a name as long as itself and is skipped. The text starts after
        // the first "=", so "K=a=b" gives "a=b".
        if (n.size() < line.size() && sameNameNoCase(n, name))
            return line.mid(n.size() + 1);
    }
    // A missing name gives a null string, which isEmpty cannot tell from a stored empty text.
    return QString();
}

// ---------------------------------------------------------------------------
// Tokeniser

namespace {

const QString kUnknownIdent = QStringLiteral("Неопределенный идентификатор :");
const QString kNoOperation = QStringLiteral("Невозможно рассчитать выражение! Пропущен знак операции.");
const QString kNoOperand = QStringLiteral("Невозможно рассчитать выражение! Пропущен операнд.");
const QString kUnknownChar = QStringLiteral("Неопределенный символ :");
const QString kNoBracket = QStringLiteral("Невозможно рассчитать выражение! Пропущен символ");

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// May begin a name: a Latin letter or А..я (bytes 0xC0-0xFF).
inline bool isNameStart(char16_t c)
{
    // Ё and the other letters outside А..я cannot begin a name, though they may stand inside one.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x0410 && c <= 0x044F);
}
// The characters of MnoZhestvoOper.
inline bool endsName(char16_t c)
{
    // Digits and the point are not here, so "A1.2" is one name, and "A1,2" becomes the same name
    // after normalising.
    switch (c) {
    case u' ': case u'#': case u'$': case u'(': case u')': case u'*': case u'+':
    case u'-': case u'/': case u'[': case u']': case u'^': case u'|':
        return true;
    default:
        return false;
    }
}

// "," -> ".", CR -> blank, LF and apostrophes dropped, then upper case.
template <qsizetype N>
void normalise(const QString &text, QVarLengthArray<char16_t, N> &out)
{
    const qsizetype base = out.size();
    // Room for the full text is enough, since normalising can drop characters but adds none.
    out.resize(base + text.size());
    char16_t *d = out.data() + base;
    const char16_t *s = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = s + text.size();
    for (; s != end; ++s) {
        const char16_t c = *s;
        if (c < 0x460) {
            const char16_t m = kUpper.formula[c];
            *d = m;
            // A dropped character is written too, but the pointer stays and the next character
            // overwrites it; the final resize cuts off what is left.
            d += m != kDrop;
        } else {
            *d++ = upper1251(c);
        }
    }
    out.resize(d - out.data());
}

// The index is the count of decimals, at most 15 because parseNumber uses the table just for runs
// of up to 15 digits.
constexpr double kExactPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Decimal digits with at most one point; either side may be empty.
double parseNumber(QStringView run)
{
    // Up to 15 digits: the digits as an exact integer divided by an exact
    // power of ten, which is the correctly rounded value.
    uint64_t m = 0;
    // decimals stays at -1 until a point is seen and counts from 0 after it. "12.50" gives m =
    // 1250 and decimals = 2, so 1250 / 100 = 12.5.
    int digits = 0, decimals = -1;
    for (QChar c : run) {
        if (c == QChar('.')) {
            decimals = 0;
        } else {
            m = m * 10 + (c.unicode() - u'0');
            ++digits;
            decimals += decimals >= 0;
        }
    }
    if (digits <= 15)
        return decimals > 0 ? static_cast<double>(m) / kExactPow10[decimals] : static_cast<double>(m);
    // Longer runs may have overflowed m, so its value is dropped and the characters are read
    // again. from_chars ignores the locale and expects a point.
    QVarLengthArray<char, 64> buf;
    buf.append('0'); // so that "." and ".5" read as 0 and 0.5
    for (QChar c : run)
        buf.append(static_cast<char>(c.unicode()));
    double v = 0;
    std::from_chars(buf.constData(), buf.constData() + buf.size(), v);
    return v;
}

} // namespace

// The one scanner of the formula language: tokens into `out` (marking the
// variables read), or only the checks when `out` is none. Returns the error
// code (0 for the bracket errors and for success) and sets the message.
int ScanExpression(const QString &text, const Parametr *table, bool flCheckParam, Leksema *out, QString &error)
{
    // An empty message is the sign of success for the callers, so an old one must go first.
    error.clear();
    QVarLengthArray<char16_t, 160> local;
    if (out) {
        out->Clear();
        normalise(text, out->FChars);
    } else {
        normalise(text, local);
    }
    // The pointer into FChars holds for the whole scan because nothing is appended to that buffer
    // after the text has been normalised.
    const char16_t *s = out ? out->FChars.constData() : local.constData();
    const int n = out ? static_cast<int>(out->FChars.size()) : static_cast<int>(local.size());
    if (out) {
        // Records which table, and which state of it, the element pointers in the tokens belong
        // to; CalculateV compares both.
        out->FTable = table;
        out->FTableStamp = table ? table->Stamp() : 0;
    }

    // Added to each operator's level, so brackets need no handling in the evaluation. In "(A+B)*C"
    // the plus gets 11 and the star 2, and the plus is worked out first.
    int depth = 0;        // +10 per open bracket
    bool operand = false; // the last token was a number, a name or ")"
    bool lastOper = false;
    bool lastOpen = false; // the last token was an opening bracket

    // Clears the token list on an error, so a half-scanned formula cannot be evaluated by mistake.
    // Names in the message are copied into msg beforehand, as they may point into the buffer
    // cleared here.
    auto fail = [&](int code, const QString &msg) {
        error = msg;
        if (out)
            out->Clear();
        return code;
    };
    auto unknownIdent = [&](QStringView id) {
        return fail(1, Tr(kUnknownIdent) + QChar('"') + id.toString() + QChar('"'));
    };
    auto oper = [&](char16_t c, int level) {
        if (out)
            out->FTokens.append({tlOper, false, c, depth + level, 0, 0, double(depth + level), nullptr});
        operand = false;
        lastOper = true;
    };
    // Leaves operand as it is: an opening bracket is accepted while it is false and a closing one
    // while it is true, which is also what must hold after them.
    auto bracket = [&](char16_t c) {
        if (out)
            out->FTokens.append({tlBreak, false, c, 0, 0, 0, 0.0, nullptr});
        lastOper = false;
        lastOpen = c == u'(' || c == u'[';
    };

    int i = 0;
    while (i < n) {
        const char16_t c = s[i];
        switch (c) {
        case u' ':
            ++i;
            continue;
        case u'#':
        case u'$':
        case u'^':
        case u'|':
        case u'*':
        case u'/':
        case u'+':
            if (!operand)
                return fail(3, Tr(kNoOperand));
            // The rounding operators bind tighter than division, so "10/3#2" means 10/(3#2);
            // rounding the quotient takes "(10/3)#2". The levels stay below 10, so one bracket
            // outranks them.
            oper(c, c == u'+' ? 1 : (c == u'*' || c == u'/') ? 2 : 3);
            ++i;
            continue;
        case u'(':
        case u'[':
            if (operand)
                return fail(2, Tr(kNoOperation));
            depth += 10;
            bracket(c);
            ++i;
            continue;
        case u')':
        case u']':
            // Also rejects empty brackets, because no operand has been seen since the opening one.
            if (!operand)
                return fail(3, Tr(kNoOperand));
            // May go below zero here; the balance is judged at the end of the text. Round and
            // square brackets share the one count.
            depth -= 10;
            bracket(c);
            ++i;
            continue;
        default:
            break;
        }

        bool negative = false;
        int start = i;
        if (c == u'-') {
            // After an operand the minus subtracts, anywhere else it is a sign: in "A-B" it is an
            // operator, in "A*-B" it belongs to B.
            if (operand) {
                oper(c, 1);
                ++i;
                continue;
            }
            // A unary minus belongs to the number or name after it.
            start = i + 1;
            while (start < n && s[start] == u' ')
                ++start;
            // A sign has to be followed by a number or a name, so "-(A)" ends here with code 1 and
            // an empty identifier.
            if (start >= n || !(isDigit(s[start]) || s[start] == u'.' || isNameStart(s[start])))
                return unknownIdent({});
            negative = true;
        } else if (!(isDigit(c) || c == u'.' || isNameStart(c))) {
            return fail(4, Tr(kUnknownChar) + QStringLiteral("\" ") + QChar(c) + QStringLiteral(" \""));
        } else if (operand) {
            return fail(2, Tr(kNoOperation));
        }

        int end = start;
        if (isDigit(s[start]) || s[start] == u'.') {
            int points = 0;
            while (end < n && (isDigit(s[end]) || s[end] == u'.')) {
                points += s[end] == u'.';
                ++end;
            }
            const QStringView run(s + start, end - start);
            // A second point makes the run unreadable as a number: "1.2.3" is reported as an
            // unknown identifier.
            if (points > 1)
                return unknownIdent(negative ? QString(QChar('-') + run.toString()) : run.toString());
            if (out) {
                const double v = parseNumber(run);
                // The offsets cover the digits without the sign, while the value already has it;
                // nameVarOf puts the minus back for display.
                out->FTokens.append({tlValue, negative, u' ', 0, start, end - start, negative ? -v : v, nullptr});
            }
        } else {
            while (end < n && !endsName(s[end]))
                ++end;
            const QStringView name(s + start, end - start);
            TParamElement *elem = nullptr;
            // FindUpper can be called directly since the scanned text is already in upper case. A
            // plain syntax check skips the search when names are not to be checked.
            if (table && (out || flCheckParam))
                elem = table->FindUpper(name);
            // Without flCheckParam an unknown name passes with no element, and CalculateV looks
            // for it again later.
            if (!elem && flCheckParam)
                return unknownIdent(name);
            if (out) {
                // ClearValIfNeed acts on this mark. It stays on the element even if a later part
                // of the formula fails.
                if (elem)
                    elem->MustClear = true; // read by a formula
                out->FTokens.append({tlVar, negative, negative ? u'-' : u'+', 0, start, end - start, 0.0, elem});
            }
        }
        // Two operands in a row are caught on the next pass: "2A" yields the number 2, then A
        // fails with code 2.
        operand = true;
        lastOper = false;
        lastOpen = false;
        i = end;
    }

    // "(A" ends at 10 and asks for ")", while "A)" ends at -10 and asks for "(". The return code
    // is 0 as for success, so callers must look at the message.
    if (depth != 0)
        return fail(0, Tr(kNoBracket) + QStringLiteral(" \" ") + QChar(depth > 0 ? ')' : '(') + QStringLiteral(" \""));
    // An expression that ends after an opening bracket (its brackets
    // balanced by a closing one too many before) has no last operand either.
    if (lastOper || lastOpen)
        return fail(3, Tr(kNoOperand));
    // An empty or blank text also gets here, with no tokens at all.
    return 0;
}

// ---------------------------------------------------------------------------
// Leksema

void Leksema::Clear()
{
    FTokens.clear();
    FChars.clear();
    FTable = nullptr;
    FTableStamp = 0;
}

void Leksema::BuildLeksem(const QString &text, Parametr &table, QString &error, bool flCheckParam)
{
    // The numeric code is dropped; the caller judges by the message and finds an empty list after
    // a failure.
    ScanExpression(text, &table, flCheckParam, this, error);
}

int Leksema::appendText(QStringView text)
{
    // Tokens keep this offset and not a pointer, so they stay right when FChars grows and moves.
    const int start = static_cast<int>(FChars.size());
    for (QChar c : text)
        FChars.append(c.unicode());
    return start;
}

// The number is not parsed from the text: evaluation uses value, and the text serves as the
// token's name.
void Leksema::AddValue(double value, QStringView text)
{
    const int start = appendText(text);
    FTokens.append({tlValue, false, u' ', 0, start, static_cast<int>(text.size()), value, nullptr});
}

// The name has to be in upper case, because it is looked up through FindUpper at evaluation; no
// element is attached here.
void Leksema::AddVar(QStringView name, bool negated)
{
    const int start = appendText(name);
    FTokens.append({tlVar, negated, negated ? u'-' : u'+', 0, start, static_cast<int>(name.size()), 0.0, nullptr});
}

// Evaluation skips bracket tokens, so the caller has to give operators inside brackets a priority
// raised by 10 per level, as the scanner does. Fractions of the priority are cut off for
// comparing.
void Leksema::AddOper(QChar ch, double priority)
{
    const char16_t c = ch.unicode();
    const bool isBracket = c == u'(' || c == u')' || c == u'[' || c == u']';
    FTokens.append({isBracket ? tlBreak : tlOper, false, c, static_cast<int>(priority), 0, 0,
                    isBracket ? 0.0 : priority, nullptr});
}

QString Leksema::nameVarOf(const Token &t) const
{
    // A number's minus is part of its name. A variable's is not; it shows in the Caption, so A and
    // -A have the same name.
    if (t.Definition == tlValue && t.Negative)
        return QChar('-') + textOf(t).toString();
    if (t.Definition == tlValue || t.Definition == tlVar)
        return textOf(t).toString();
    return QString();
}

bool Leksema::getItem(int index, TLeksPtr &item) const
{
    // Leaves item untouched past the end; GetVariableList uses the false result to stop its loop.
    if (index < 0 || index >= Count())
        return false;
    const Token &t = FTokens[index];
    item.Definition = t.Definition;
    item.Value = t.Value;
    item.Caption = QChar(t.Caption);
    item.NameVar = nameVarOf(t);
    return true;
}

namespace {

const QString kFmtCalc = QStringLiteral("#,##0.####");

// Delphi's Trim: characters up to the blank go at both ends.
QString trimControl(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

// Writes a shortened formula in which zero numbers are mostly left out. After evaluation the
// variables are numbers as well, so their values appear instead of their names.
QString Leksema::AsString(const Parametr *) const
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        const Token &t = FTokens[i];
        const Token *next = i + 1 < Count() ? &FTokens[i + 1] : nullptr;
        QString piece;
        switch (t.Definition) {
        case tlValue:
            // A zero is kept before "*" or "/", where it is a factor or dividend. Elsewhere it
            // vanishes, and so does a sign in front of it: "5+0" prints as " 5".
            if (t.Value != 0)
                piece = FormatFloat(kFmtCalc, t.Value);
            else if (next && next->Definition == tlOper && (next->Caption == u'*' || next->Caption == u'/'))
                piece = QStringLiteral("0");
            break;
        case tlVar:
            piece = (t.Negative ? QStringLiteral("-") : QString()) + textOf(t).toString();
            break;
        case tlOper:
            if (t.Caption == u'+' || t.Caption == u'-') {
                if (next && ((next->Definition == tlValue && next->Value != 0) || next->Definition == tlBreak))
                    piece = QChar(t.Caption);
            } else {
                piece = QChar(t.Caption);
            }
            break;
        case tlBreak:
            piece = QChar(t.Caption);
            break;
        case tlNull:
            break;
        }
        if (piece.isEmpty())
            continue;
        if (piece == QStringLiteral("+")) {
            // A plus is dropped at the start or after a bracket or operator, where its left term
            // has vanished: "(0+5)" becomes "( 5 )".
            text = trimControl(text);
            if (!text.isEmpty() && !QStringView(u"(*+-/[{").contains(text.back()))
                text += piece;
        } else {
            text += QChar(' ') + piece;
        }
    }
    return text;
}

// Unlike AsString it keeps zeros and signs. Numbers are rounded to DigCount decimals before
// formatting, and each token gets a blank in front.
QString Leksema::AsStringFull(const Parametr *, int DigCount) const
{
    QString text;
    for (const Token &t : FTokens) {
        text += QChar(' ');
        switch (t.Definition) {
        case tlValue: text += FormatFloat(kFmtCalc, RoundF(DigCount, t.Value)); break;
        case tlVar:
            if (t.Negative)
                text += QChar('-');
            text += textOf(t);
            break;
        case tlOper:
        case tlBreak: text += QChar(t.Caption); break;
        case tlNull: break;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// The two stacks of one evaluation, sized once for the token list (an
// expression cannot stack more values or operators than it has tokens);
// ordinary formulas fit in the inline room.
struct StackDouble {
    explicit StackDouble(qsizetype capacity) : Buffer(capacity) {}
    // No bounds check: a value token pushes one entry and an operator adds at most one net entry,
    // even on an empty stack, so the token count is room enough.
    void push(double v) { Buffer[++IndexStack] = v; }
    // An empty stack yields 0, so in a hand-built list of "-" and 5 the missing left operand
    // counts as 0 and the result is -5.
    double pop() { return IndexStack >= 0 ? Buffer[IndexStack--] : 0.0; }
    QVarLengthArray<double, 64> Buffer;
    qsizetype IndexStack = -1;
};

struct ItemStack {
    int Image;        // priority
    char16_t Caption; // operator
};

struct StackRecord {
    explicit StackRecord(qsizetype capacity) : Buffer(capacity) {}
    QVarLengthArray<ItemStack, 64> Buffer;
    qsizetype IndexStack = -1;
};

// The count of decimals of a rounding operator: the right operand rounded
// half to even. Counts past +-64 round exactly like +-64 (RoundF leaves
// values alone from ten decimals on and zeroes every double below 1e18 from
// -19 on), so they are clamped there; that also keeps a damaged formula from
// asking for a billion decimals.
int decimalsOf(double r)
{
    // NaN has to be caught first, because converting it to int is undefined.
    if (std::isnan(r))
        return 0;
    // Follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
    const double n = std::nearbyint(r);
    return static_cast<int>(std::clamp(n, -64.0, 64.0));
}

// One operator; false for a division by zero.
bool apply(char16_t op, double l, double r, int specialRound, double &result)
{
    switch (op) {
    case u'+': result = l + r; return true;
    case u'-': result = l - r; return true;
    case u'*': result = l * r; return true;
    case u'/':
        if (r == 0)
            return false;
        result = l / r;
        return true;
    case u'#': {
        const int n = decimalsOf(r);
        // With 0 decimals it cuts towards zero, so 7.9#0 is 7 and -7.9#0 is -7.
        result = n != 0 ? RoundF(n, l) : std::trunc(l);
        return true;
    }
    case u'$': {
        const int n = decimalsOf(r);
        if (n != 0) {
            result = RoundF(n, l);
        } else {
            const double t = std::trunc(l);
            // With 0 decimals it goes away from zero unless l is already whole: 7.1$0 is 8, -7.1$0
            // is -8 and 7$0 stays 7.
            result = t == l ? t : t + (l < 0 ? -1.0 : 1.0);
        }
        return true;
    }
    // SpecialRound shifts the count of decimals for this operator alone. The sum is clamped again
    // because the shift can carry it past 64.
    case u'^': result = RoundF(std::clamp(specialRound + decimalsOf(r), -64, 64), l); return true;
    case u'|': {
        const int n = decimalsOf(r);
        // With decimals it rounds the magnitude and loses the sign; with 0 it passes l unrounded
        // and turns negatives into 0, so -5|0 is 0.
        result = n != 0 ? RoundF(n, std::fabs(l)) : (l >= 0 ? l : 0.0);
        return true;
    }
    default: result = 0; return true;
    }
}

} // namespace

// Uses up the variables in the token list: they become plain numbers, so a second call repeats the
// old values even if the table has changed.
double CalculateV(Leksema &tokens, const Parametr &table, int SpecialRound)
{
    // Elements kept by the tokeniser stay valid while the table is the same
    // one and has not been cleared; otherwise look the names up again.
    const bool kept = tokens.FTable == &table && tokens.FTableStamp == table.Stamp();
    for (Leksema::Token &t : tokens.FTokens) {
        if (t.Definition != tlVar)
            continue;
        const TParamElement *e = kept ? t.Elem : nullptr;
        // Covers names added to the table after the scan as well as stale pointers. A name still
        // missing counts as 0.
        if (!e)
            e = table.FindUpper(tokens.textOf(t));
        const double v = e ? e->Value : 0.0;
        t.Value = t.Negative ? -v : v;
        t.Definition = tlValue;
        t.Negative = false;
        t.Caption = u' ';
        t.Elem = nullptr;
    }

    StackDouble values(tokens.FTokens.size());
    StackRecord ops(tokens.FTokens.size());
    auto reduce = [&]() {
        // The right operand was pushed last, so it comes off first; swapping the two pops would
        // turn around "-" and "/".
        const double r = values.pop();
        const double l = values.pop();
        const char16_t op = ops.Buffer[ops.IndexStack--].Caption;
        double result;
        if (!apply(op, l, r, SpecialRound, result))
            return false;
        values.push(result);
        return true;
    };

    // In "2+3*4" the star (2) does not reduce the plus (1), so 12 is worked out first and then 14.
    // In "8-3-2" the second minus meets an equal priority and reduces 8-3 first.
    for (const Leksema::Token &t : tokens.FTokens) {
        if (t.Definition == tlValue) {
            values.push(t.Value);
        } else if (t.Definition == tlOper) {
            // Equal priorities reduce first: every operator is left-associative.
            while (ops.IndexStack >= 0 && t.Priority <= ops.Buffer[ops.IndexStack].Image) {
                if (!reduce())
                    return 0.0; // a zero divisor makes the whole result 0
            }
            ops.Buffer[++ops.IndexStack] = {t.Priority, t.Caption};
        }
    }
    // The operators left here rise in priority towards the top, so taking them from the top keeps
    // the right order.
    while (ops.IndexStack >= 0) {
        if (!reduce())
            return 0.0;
    }
    // Without any operand, as for a blank formula, the result is Null_Double.
    return values.IndexStack >= 0 ? values.Buffer[values.IndexStack] : Null_Double;
}

// ---------------------------------------------------------------------------
// Convenience functions

void CalculateString(const QString &text, double &value, Parametr *table, QString &error, bool flCheckParam)
{
    // Built just when the caller has no table. With flCheckParam set, any name in the formula is
    // then an error.
    std::optional<Parametr> fresh;
    if (!table)
        table = &fresh.emplace();
    Leksema tokens;
    tokens.BuildLeksem(text, *table, error, flCheckParam);
    // On an error value keeps what the caller had in it.
    if (error.isEmpty())
        value = CalculateV(tokens, *table, 0);
}

void SyntaxCheck(const QString &text, const Parametr *table, int &CodeError, QString &error, bool flCheckParam)
{
    const Parametr empty;
    // Without a token list the scan marks no variables as read, so a check does not change what
    // ClearValIfNeed does later.
    CodeError = ScanExpression(text, table ? table : &empty, flCheckParam, nullptr, error);
}

void SyntaxCheck(const QString &text, const Parametr *table, bool flCheckParam, QString &error)
{
    // The code is dropped here; the message alone tells whether the text passed.
    int code;
    SyntaxCheck(text, table, code, error, flCheckParam);
}

void GetVariableList(const QString &text, Parametr *table, QStringList *list, bool flCheckParam, bool fl_WithVal)
{
    if (!list)
        return;
    // Emptied before the scan, so a faulty formula leaves an empty list and not an old one.
    list->clear();
    std::optional<Parametr> fresh;
    if (!table)
        table = &fresh.emplace();
    Leksema tokens;
    QString error;
    // Builds real tokens, so listing the variables also marks them in the caller's table as read.
    tokens.BuildLeksem(text, *table, error, flCheckParam);
    if (!error.isEmpty())
        return;
    QStringList names;
    TLeksPtr item;
    for (int i = 0; tokens.getItem(i, item); ++i) {
        // Names come out in upper case, once each, in the order of first use. They are compared in
        // a separate list because entries of list may carry "=value".
        if (item.Definition != tlVar || names.contains(item.NameVar))
            continue;
        names.append(item.NameVar);
        if (fl_WithVal) {
            double v;
            // Sets v to 0 for a name the table does not have, so such a variable is listed with a
            // zero value.
            table->get(item.NameVar, v);
            list->append(item.NameVar + QChar('=') + FormatFloat(QStringLiteral("#0.####"), v));
        } else {
            list->append(item.NameVar);
        }
    }
}

QString GetFloatStr(const QString &text, double &value)
{
    Parametr table;
    Leksema tokens;
    QString error;
    // The table is empty and names are checked, so just constant expressions pass; a name returns
    // the unknown identifier message.
    tokens.BuildLeksem(text, table, error, true);
    if (!error.isEmpty())
        return error;
    // value is set only after a clean scan. A division by zero is not reported: "1/0" returns an
    // empty message and the value 0.
    value = CalculateV(tokens, table, 0);
    return QString();
}
