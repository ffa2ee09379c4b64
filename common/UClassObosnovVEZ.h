#pragma once
// Basis codes of normative records («К1-12-5», «ОР91-12-3»). They are stored in
// a full form of five right-aligned, "0"-padded parts of 4 characters (20 in
// all), so that they sort and compare as plain texts, and shown in a short
// form without the padding. The first part is the book, the table follows it (4 or 8
// characters), the rest is the rate number.

#include <QString>

class TObosnovVEZ {
public:
    static constexpr int Basis[5] = {4, 4, 4, 4, 4};
    static constexpr int FullLength = 20;

    // A typed code: at least 3 characters, allowed characters, no "--".
    static bool CheckObosnov(const QString &code);
    // The full form of any code (an empty code gives 20 "0").
    static QString MakeFullObosnov(const QString &code);
    // The short form; a code that already holds the separator is returned as is.
    static QString MakeShortObosnov(const QString &code, const QString &separator = QStringLiteral("-"));

    static QString GetBook(const QString &fullCode);
    static QString GetRazdel(const QString &fullCode) { return GetBook(fullCode); }
    // The letters that name the book's family of price collections; empty
    // when none is found.
    static QString GetBookLetter(const QString &fullCode);
    // The book from its first significant character; empty when none.
    static QString ClearPriorZero(const QString &fullCode);
    // The table part: 8 characters for the books that number their tables in
    // two parts, else 4; empty when the code is too short.
    static QString GetTable(const QString &fullCode, int baseType = -1);
    static QString GetRascBookTable(const QString &fullCode, int baseType = -1);
    // The rate number (the code after book and table) in short form; the
    // table is always taken with the default base type.
    static QString GetRascNum(const QString &fullCode, int baseType = -1,
                              const QString &separator = QStringLiteral("-"));
    // The family of price collections of the book; -1 when unknown.
    static int GetTPBook(const QString &fullCode);

    // Short forms of the parts of any code.
    static QString GetBookS(const QString &code);
    static QString GetTableS(const QString &code, const QString &separator = QStringLiteral("-"));
    static QString GetRascBookTableS(const QString &code);

    // The book without its leading characters other than 1-9.
    static QString GetBooknum(const QString &fullCode);
    // Order of two book codes: by their letters (Latin case ignored), then by
    // the number their digits make (a code without digits counts as 0).
    static int CompareBook(const QString &code1, const QString &code2);
    // Every all-zero group of 4 (counted from the end) replaced by four fill
    // characters.
    static QString FillObosnovYa(const QString &code, QChar fill);
    // Comparison of the full form with its book part (positive for every code).
    static int IsGlava(const QString &code);
};

// Procedural forms for older callers.
bool CheckObosnov(const QString &code);
QString MskObosnov(const QString &code, bool unused = false);
QString fn_GetBasis(const QString &code);
// With `change`, the book letter "Н2" gives family 4.
int GetTPBook(const QString &fullCode, bool change);
QString GetBookLetter(const QString &fullCode);
QString GetBook(const QString &fullCode);
QString GetTable(int baseType, const QString &fullCode);
QString GetTable(const QString &fullCode);
QString GetRascBookTable(int baseType, const QString &fullCode);
QString GetRascBookTable(const QString &fullCode);
QString GetRascNum(const QString &fullCode, int baseType);
// The trimmed text with "0" added in front up to the width.
QString RAlign(const QString &text, int width);
