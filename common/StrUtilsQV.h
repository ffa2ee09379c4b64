#pragma once
// Small text routines shared by the whole program: character translation,
// splitting, trimming, shortening, the search form of catalogue names, Latin
// look-alikes of Cyrillic letters, highlighting in HTML, file names made from
// titles, Roman numerals, a wildcard match and the order of dotted numbers.
// Texts are handled character by character, which is byte by byte in their
// Windows-1251 form; letter case follows the Windows-1251 rules.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <memory>

// Each character found in set1 at position k becomes the character at
// position k of set2, or is dropped when set2 is shorter; others stay.
QString CHRTRAN(const QString &text, const QString &set1, const QString &set2);
// The text, or its first n characters + "..." when it is longer.
QString GetSmallName(const QString &text, int n);
// Empties the list and adds the pieces between delimiters; empty pieces
// between two delimiters are kept, a last empty piece is not.
void GetStrings(const QString &text, QChar delimiter, QStringList &list);

// The search form of a catalogue name: upper case, Latin look-alike capitals
// made Cyrillic, "'" made "`", "." made a blank, ",;()%_" dropped, with a
// blank at both ends.
QString GetSearchName(const QString &name);
QString ChangeEnglishToRussianLetters(const QString &text);
// True when any character of the text is a Latin look-alike of a Cyrillic letter.
bool TextHaveSameLettersEnRu(const QString &text);

// Without leading and trailing carriage returns, line feeds and blanks.
QString Trim1310(const QString &text);

enum TFontStyle : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = unsigned;

// The text with every occurrence of each word (letter case ignored) wrapped
// in HTML marks of the style and colours (0xRRGGBB as written; mark colour 0
// and background 0xFFFFFF add no mark). The text itself is not escaped.
QString MarkWordsEx(const QString &text, const QStringList &words, TFontStyles style, uint32_t backColor,
                    uint32_t markColor);

// The value formatted by a display pattern.
QString fv(const QString &pattern, double value);

// A zero-terminated copy of the text's Windows-1251 bytes; raises
// ECodecError for a text without that form.
std::unique_ptr<char[]> StrPCopyMem(const QString &text);

// A file name made from a title. "\" separates the folder parts (kept, as
// sub-folders of the caller's folder, and joined by "/") from the name; the
// name's characters that files may not hold become "_". No part can lead out
// of the caller's folder: "/" becomes "_" in every part and components of
// dots only become "_".
// A name over 250 characters is cut after its first "_"; the name is never
// empty ("_").
QString MakeFileNameFromString(const QString &text);

// Roman numeral; empty for 0 and negative numbers.
QString ArabicToRome(int value);

// True when the text is empty or holds only blanks.
bool IsEmptyStr(const QString &text);
// Tabs, carriage returns and blanks become one blank (never at the start,
// never two in a row); line feeds are dropped.
QString RemoveCaret(const QString &text);
// "," becomes ".", carriage return a blank; line feeds and "'" are dropped;
// a result of blanks only is empty.
QString RemoveCaret2(const QString &text);
// Characters below code 32 are dropped; after a punctuation character one
// blank takes the place of such a character.
QString RemoveUnChar(const QString &text);
// Digits, Latin letters and А-я are kept, every run of other characters
// becomes one blank; trimmed.
QString ClearFileName(const QString &text);

// Cuts a script into statements: the comma text's lines joined without line
// breaks, split at ";", each piece trimmed with its double blanks made
// single; the pieces as a comma text.
QString DeleteDoubleSpace(const QString &commaText);

// The comma text of a list: items holding blanks, control characters, '"'
// or "," are quoted with '"' (inner quotes doubled).
QString ListToCommaText(const QStringList &list);
// The items of a comma text: quoted items, or runs up to a blank or ",".
QStringList CommaTextToList(const QString &commaText);

// The text with `from` replaced by `to`, letter case ignored: every
// occurrence, or only the first when `to` itself contains `from`.
QString ChangeStr(const QString &text, const QString &from, const QString &to);

// The pattern with each "%s" in turn replaced by the next argument; marks
// beyond the arguments stay.
QString FillFormat(const QString &pattern, const QStringList &args);

inline bool Beetween(int x, int low, int high) { return low <= x && x <= high; }
// Texts compared by their Windows-1251 bytes.
bool Beetween(const QString &x, const QString &low, const QString &high);

inline int BoolToInt(bool value) { return value ? 1 : 0; }
inline bool IntToBool(int value) { return value >= 1; }

// True when the trimmed value is an item of the list.
bool ValueInList(const QStringList &list, const QString &value, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
bool IntIn(int value, std::initializer_list<int> list);

// True when the text matches the pattern: `runWildcard` matches any run of
// characters, other characters (the single wildcard included) match
// themselves; a text used up before the pattern matches; an empty pattern
// matches only the empty text.
bool CompareStrLike(const QString &pattern, const QString &text, QChar runWildcard = QLatin1Char('*'),
                    QChar singleWildcard = QLatin1Char('?'));

// Order of two dotted numbers («1.2» < «1.10» < «1.10.1»): parts that are
// numbers compare as numbers, others as texts (locale-aware).
int CompareByLetterNumber(const QString &a, const QString &b, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
int CompareListByLetterNumber(const QStringList &list, int index1, int index2,
                              Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// Order of two texts by their Windows-1251 bytes with the case of Latin
// letters ignored (<0, 0, >0).
int CompareTextLatin(const QString &a, const QString &b);

// A non-empty run of the digits 0-9.
bool IsDigitText(QStringView text);
// Order of two digit texts as non-negative integers of any length.
int CompareDigitTexts(QStringView a, QStringView b);

// Frees the object and empties the pointer; false when it was empty.
template <typename T>
bool FreeAndNilCl(std::unique_ptr<T> &object)
{
    if (!object)
        return false;
    object.reset();
    return true;
}
