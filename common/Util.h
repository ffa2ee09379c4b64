#pragma once
// General helpers of the program: the one rounding rule of amounts, the
// tolerant readers of typed numbers and the display-pattern formatter.

#include "UtilSaveStream.h"

#include <QString>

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
// Drops what it cannot read; raises EInvalid when the rest is not a number.
double ConvertFloatStr(const QString &text);

QString GetFormatString(uint8_t decimals, bool thousandths, bool emptyIfZero, bool printDigits);
QString GetRoundString(int decimals, bool printZero);
QString GetRoundString3(int decimals, bool printZero);

// The value formatted by a display pattern with the regional separators.
QString FormatFloat(const QString &pattern, double value);
// As FormatFloat, with every "," of the result replaced by ".".
QString FormatFlt(const QString &pattern, double value);

QString IntToStrCl(int value);
bool Str_is_int(const QString &text, int &value);

// ---------------------------------------------------------------------------
// Identifiers, languages, dates and amounts in words.
// Language codes: 0 Russian, 1 Ukrainian.

// The Ukrainian text when the code is 1, else the Russian text.
inline const QString &GetLangString(int lang, const QString &ru, const QString &ua)
{
    return lang == 1 ? ua : ru;
}
// The other language: 0 for 1, else 1.
inline int GetAlterLang(int lang) { return lang == 1 ? 0 : 1; }
