#pragma once
// General helpers of the program: the one rounding rule of amounts, the
// tolerant readers of typed numbers and the display-pattern formatter.

#include "UtilSaveStream.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

// Error of the helper unit's own kind (a text that is not a number, ...).
class EInvalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString DefDecimalSeparator = QStringLiteral(",");
inline const QString DefThousandSeparator = QStringLiteral(" ");

// Fixed display patterns.
inline const QString fmtMillonCent = QStringLiteral("#,###,##0.00");
// The largest amount of money an estimate or a project holds: twelve digits
// before the decimal point, what the amount columns of the windows and the
// printed forms show in full (never in E-notation).
inline constexpr double MaxMoneyAmount = 999999999999.99;
inline const QString fmtThousCent = QStringLiteral("#,##0.00#");
inline const QString fmtEasyCent = QStringLiteral("#0.00###");
inline const QString fmtEasyCent0 = QStringLiteral("#0.00###;-#0.00###; ");
inline const QString fmtKoef = QStringLiteral("#0.00###");
inline const QString fmtKoef0 = QStringLiteral("#0.00###;-#0.00###; ");
inline const QString fmtProc = QStringLiteral("#,##0.00#");
inline const QString fmtThousCentDef = QStringLiteral("#,##0.##");

// Rounds half away from zero on the value written with ten decimals (that
// text itself rounded half away from zero from the exact binary value).
// Negative digits round to tens, hundreds, ... Values of 1e18 and more in
// magnitude, infinities and NaN come back unchanged.
double RoundF(int digits, double x);
// Cuts after `digits` decimals and moves one unit away from zero (always).
double RoundFUp(int digits, double x);
// Cuts after `digits` decimals, towards zero.
double RoundFLow(int digits, double x);

// Typed numbers: "," "." and the Cyrillic keys Б Ю б ю are the decimal point,
// blanks, apostrophes and backquotes group thousands.
bool ConvertFloatStr2(const QString &text, double &value);
// As ConvertFloatStr2, but an empty text is false.
bool ConvertFloatStr3(const QString &text, double &value);
// A typed whole number (a count of people or objects, of days, of years):
// read as ConvertFloatStr2 reads it, and false too when it has a fraction
// ("1,5"), which a whole-number field would otherwise cut off or carry
// along unseen. The value is left as it was when false.
bool ConvertWholeStr2(const QString &text, double &value);
// Drops what it cannot read; raises EInvalid when the rest is not a number.
double ConvertFloatStr(const QString &text);

QString GetFormatString(uint8_t decimals, bool thousandths, bool emptyIfZero, bool printDigits);
QString GetRoundString(int decimals, bool printZero);
QString GetRoundString3(int decimals, bool printZero);

// The value formatted by a display pattern with the regional separators.
QString FormatFloat(const QString &pattern, double value);
// As FormatFloat, with every "," of the result replaced by ".".
QString FormatFlt(const QString &pattern, double value);

// The general number form of the program: up to 15 significant digits,
// fixed notation from 1E-5 to below 1E15, else "1,5E-7", "1E20"; the
// regional decimal separator.
QString FloatToStr(double value);

QString IntToStrCl(int value);
bool Str_is_int(const QString &text, int &value);

// ---------------------------------------------------------------------------
// Identifiers, languages, dates and amounts in words.
// Language codes: 0 Russian, 1 Ukrainian.

// The Ukrainian text when the code is 1, else the Russian text.
inline QString GetLangString(int lang, const QString &ru, const QString &ua)
{
    return lang == 1 ? ua : ru;
}
// The other language: 0 for 1, else 1.
inline int GetAlterLang(int lang) { return lang == 1 ? 0 : 1; }

// A fresh identifier: 36 characters, upper-case hexadecimal digits in groups
// of 8-4-4-4-12 joined by "-", without braces.
QString GetNewId();

// The language of the user interface ("uk", "ru", ...): the translation
// layer's current language, which SetLangInterface switches; "uk" at start.
void SetLangInterface(const QString &code);
QString GetLangInterface();
// 1 when the interface language is "uk", else 0.
int GetLanguageCodeForLangInterface();

// The long printed date: «05 Березня 2024 р.» (1) or «05 Марта 2024 г.» (0).
QString DateAsString(int lang, const QDate &date);
// The month's name in the nominative with a trailing blank (any code other
// than 0 gives Ukrainian); empty for a month outside 1-12.
QString GetMonthName(int month, int lang);
// The long date text: «5 марта 2024 г.» (0), «5 березня 2024 р.» (1), or the
// system locale's long date for other codes.
QString GetQVGDateTimeStringLong(int lang, const QDate &date);

// A date-time read from a numeric date text of an outside service:
// "yyyy.mm.dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss" (separators "-",
// ":", "." and blanks), also the ISO form with "T" and optionally fractional
// seconds and a zone suffix ("Z", "+02:00"; the result is then local time).
// A text with another number of parts gives the current date and time; parts
// that make no valid date raise EInvalid.
QDateTime ConvertToDateTime(const QString &text);
// The same reading for callers that must know: no value when the text is not
// a date.
std::optional<QDateTime> TryConvertToDateTime(const QString &text);

// The stored date-time form (TDateTime): days since 1899-12-30 as a double,
// the fraction the time of day (for days before that date the fraction still
// counts forward from midnight). 0 is the null date-time both ways; times
// are local and kept to the millisecond.
double DateTimeToDelphi(const QDateTime &value);
QDateTime DelphiToDateTime(double value);

// The amount in hryvnias written in words (0 Russian, 1 Ukrainian), with the
// kopecks as digits and word when asked. Negative amounts are written by
// their magnitude.
QString MoneyAsString(bool withKop, int lang, double amount);

// The display text of a text the program stores scrambled: the Ukrainian
// variant when the interface is Ukrainian and one is given, else the Russian
// one; each byte at 1-based position p rotated right by p mod 8 bits.
QString ValidateFileNameString(const QByteArray &ru, const QByteArray &ua = QByteArray());

// ---------------------------------------------------------------------------
// Versions.

// Order of two dotted version numbers (blanks also separate parts): 1 when
// the first is later, -1 when earlier; 0 when equal, when the numbers of
// parts differ or when a part is not a number.
int CompareVersionsForUpdate(const QString &version1, const QString &version2);
