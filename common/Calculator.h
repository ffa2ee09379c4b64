#pragma once
// The expression evaluator: infix formulas over named variables, with the
// rounding operators of the formula language. Every additional-cost and tax
// line, calculation parameter, coefficient formula and contract-price
// parameter is evaluated here, on every recalculation of every estimate, so
// the path tokenise -> evaluate allocates nothing per token and finds a
// variable in constant time.
//
// Errors are returned as message texts (the Russian source texts of the
// formula language); nothing is raised for a bad formula.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <memory>
#include <vector>

// The value of an expression that yields no value.
inline constexpr double Null_Double = 0.0;

// Characters that end a name.
inline constexpr QStringView MnoZhestvoOper = u" #$()*+-/[]^|";

// One numeric variable of a table.
class TParamElement {
public:
    explicit TParamElement(const QString &name) : Name(name) {}

    const QString Name;     // upper-cased
    double Value = 0;
    bool MustClear = false; // read by a formula since it was last set
};

// The variable table of a calculation: numeric variables in the order of
// their names (Windows-1251 byte order), and string variables as
// "name=text" lines. One table serves a whole calculation run; the caller
// creates and frees it.
//
// Names are found through a hash index. New variables join the sorted
// order when the order is next asked for (GetParamEl): sorted once then,
// not one by one, so a table of n variables is built in O(n log n).
class Parametr {
public:
    Parametr();
    ~Parametr();
    Parametr(const Parametr &) = delete;
    Parametr &operator=(const Parametr &) = delete;

    // Removes every numeric and string variable.
    void Clear();

    // Sets the variable (created when new) and its mark.
    void add(const QString &name, bool MustClean, double value);
    // The value, or false with 0 when the name is unknown.
    bool get(const QString &name, double &value) const;
    // Adds to the variable, creating it with 0 (mark false) when new; the
    // mark is left as it was.
    void sum(const QString &name, double value);
    // Sets the mark of an existing variable; nothing for an unknown name.
    void SetClearVal(const QString &name, bool flag);
    // Resets a marked variable of the clear list to 0 (and its mark).
    void ClearValIfNeed(const QString &name);

    // The variable of that name (upper-cased first), or none.
    TParamElement *Find(QStringView name) const;
    // The same for a name that is upper-cased already.
    TParamElement *FindUpper(QStringView upperName) const;
    // The variable at an index of the sorted order, or none.
    TParamElement *GetParamEl(int index) const;
    int Count() const { return static_cast<int>(Buffer.size()); }

    // String variables: an existing line of the name (compared without
    // regard to case) is replaced by a new last line.
    void addStr(const QString &name, const QString &text);
    QString getStr(const QString &name) const;

    QStringList BuffStr;

    // Changes whenever elements are freed (Clear) and differs between
    // tables, so a token list that kept an element knows when to look the
    // name up again.
    uint64_t Stamp() const { return FStamp; }

private:
    // Open-addressing index of the elements by name (at most half full).
    struct Slot {
        uint32_t Hash;
        uint32_t Length; // of the name
        TParamElement *Elem;
    };

    // The variable of the name (upper-cased as upper), made when new.
    TParamElement *obtain(const QString &name, QStringView upper);
    TParamElement *findHashed(QStringView upperName, uint32_t hash) const;
    void indexElement(TParamElement *elem, uint32_t hash);
    // Merges the variables added since into the sorted order.
    void sortAdded() const;

    // Sorted up to FSorted; the variables added since follow in the order
    // they came.
    mutable std::vector<std::unique_ptr<TParamElement>> Buffer;
    mutable size_t FSorted = 0;
    std::vector<Slot> FIndex;
    uint64_t FStamp;
};

enum TypeLeks : uint8_t {
    tlValue = 0,
    tlVar = 1,
    tlOper = 2,
    tlBreak = 3,
    tlNull = 4,
};

// One token as handed out by Leksema::getItem.
struct TLeksPtr {
    TypeLeks Definition = tlNull;
    double Value = 0;        // number; operator priority
    QChar Caption = u' ';    // operator or bracket; "+"/"-" of a name
    QString NameVar;         // name; number as read
};

// The token list of one expression.
class Leksema {
public:
    Leksema() = default;
    Leksema(const Leksema &) = delete;
    Leksema &operator=(const Leksema &) = delete;

    void Clear();
    // Tokenises the text against the table (marking every variable it
    // reads). The error text is empty on success; on failure the list is
    // empty.
    void BuildLeksem(const QString &text, Parametr &table, QString &error, bool flCheckParam);
    // Copies the token at the index; false past the end.
    bool getItem(int index, TLeksPtr &item) const;
    int Count() const { return static_cast<int>(FTokens.size()); }

    void AddValue(double value, QStringView text = {});
    void AddVar(QStringView name, bool negated = false);
    // An operator, or a bracket ("(", ")", "[", "]").
    void AddOper(QChar ch, double priority);

    // The calculation as printed after evaluation: zero terms left out.
    QString AsString(const Parametr *table = nullptr) const;
    // Every token, each after one blank; values rounded to DigCount.
    QString AsStringFull(const Parametr *table, int DigCount) const;

private:
    friend double CalculateV(Leksema &tokens, const Parametr &table, int SpecialRound);
    friend int ScanExpression(const QString &text, const Parametr *table, bool flCheckParam, Leksema *out,
                              QString &error);

    struct Token {
        TypeLeks Definition;
        bool Negative;      // negated name, or a number literal with "-"
        char16_t Caption;
        int Priority;
        int TextStart;      // name or number text in FChars
        int TextLen;
        double Value;
        TParamElement *Elem; // variable found while tokenising
    };

    QStringView textOf(const Token &t) const { return QStringView(FChars.constData() + t.TextStart, t.TextLen); }
    QString nameVarOf(const Token &t) const;
    int appendText(QStringView text);

    QVarLengthArray<Token, 32> FTokens;
    QVarLengthArray<char16_t, 160> FChars; // normalised text, then added names
    const Parametr *FTable = nullptr;      // table the elements were found in
    uint64_t FTableStamp = 0;
};

// Evaluates a token list built by BuildLeksem. Names become their values in
// the list (so the renderers show values). SpecialRound is added to the
// count of decimals of the "^" operator.
double CalculateV(Leksema &tokens, const Parametr &table, int SpecialRound);

// Tokenises and, without error, evaluates (SpecialRound 0). Without a table
// a fresh empty one serves. The value is set only on success.
void CalculateString(const QString &text, double &value, Parametr *table, QString &error, bool flCheckParam);

// The tokeniser's checks and messages, without tokens and without marks.
// The code is 1-4 for the tokeniser's errors, 0 when correct and for the
// bracket errors.
void SyntaxCheck(const QString &text, const Parametr *table, bool flCheckParam, QString &error);
void SyntaxCheck(const QString &text, const Parametr *table, int &CodeError, QString &error, bool flCheckParam);

// The distinct names of the expression in order of first appearance, alone
// or as "name=value" ("#0.####"). The list stays empty when the text does
// not tokenise.
void GetVariableList(const QString &text, Parametr *table, QStringList *list, bool flCheckParam, bool fl_WithVal);

// Evaluates a constant expression; returns the error text (empty on
// success), leaving the value untouched on error.
QString GetFloatStr(const QString &text, double &value);
