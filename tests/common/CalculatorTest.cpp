/*
 * Exercises an expression evaluator and the variable table it reads. BuildLeksem turns text into
 * tokens and reports errors as a message; CalculateV then works out the tokens against a Parametr,
 * taking values as they are at that moment. SyntaxCheck, CalculateString, GetVariableList and
 * GetFloatStr are tested from plain text. The Parametr tests cover lookup without regard to case,
 * order by Windows-1251 bytes, string variables and the MustClear mark, which tokenising sets and
 * ClearValIfNeed acts on. Messages and number formats depend on language and regional settings, so
 * the tests concerned pin them with scoped objects.
 */
#include "Calculator.h"
#include "Foundation.h"
#include "TestSupport.h"
#include "UClassRascAnalytic.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Evaluates text with the name check off, so unknown names count as 0. Without a table an empty
// one is used. A tokeniser error fails the test but does not stop the evaluation.
double eval(const QString &text, Parametr *table = nullptr, int specialRound = 0)
{
    Parametr empty;
    Parametr &t = table ? *table : empty;
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(text, t, error, false);
    EXPECT_TRUE(error.isEmpty()) << text.toStdString() << ": " << error.toStdString();
    return CalculateV(tokens, t, specialRound);
}

struct ErrorCase {
    const char *text;
    // Codes seen below: 1 unknown identifier, 2 missing operator, 3 missing operand, 4 unknown
    // character. A missing bracket gives 0, which is also the code of a correct expression, so the
    // message has to be looked at too.
    int code;
    QString message;
};

const QString kOperand = QStringLiteral("Невозможно рассчитать выражение! Пропущен операнд.");
const QString kOperation = QStringLiteral("Невозможно рассчитать выражение! Пропущен знак операции.");

QString unknownIdent(const QString &id) { return QStringLiteral("Неопределенный идентификатор :\"%1\"").arg(id); }
QString unknownChar(const QString &ch) { return QStringLiteral("Неопределенный символ :\" %1 \"").arg(ch); }
QString missing(const char *bracket)
{
    return QStringLiteral("Невозможно рассчитать выражение! Пропущен символ \" %1 \"").arg(QLatin1String(bracket));
}

} // namespace

TEST(Calculator, ValuesPrecedenceAndAssociativity)
{
    Parametr t;
    t.add(QStringLiteral("X"), false, 4);
    t.add(QStringLiteral("СУММА_2П"), false, 10);
    t.add(QStringLiteral("A.B"), false, 7);
    t.add(QStringLiteral("X=Y"), false, 3);
    struct Case { const char *text; double value; };
    // Comma and point both separate decimals, round and square brackets may close each other, and
    // .5+5.+. is 0.5 + 5 + 0. A minus before a name or number is its sign, so 3--2 is 3 - (-2) =
    // 5. Line breaks and apostrophes are dropped, making 1'0 the number 10. Names may hold a point
    // or an equals sign.
    const Case cases[] = {
        {"", 0}, {"   ", 0}, {"2,5 + 0.5", 3}, {"8-3-2", 3}, {"2+3*4", 14}, {"(2+3)*4", 20},
        {"[2+3]*4", 20}, {"(2+3]*4", 20}, {"16/4/2", 2}, {"2*(3+(4-1)*2)", 18}, {".5+5.+.", 5.5},
        {"-X", -4}, {"- 5", -5}, {"3*-2", -6}, {"3--2", 5}, {"x*2", 8}, {"сумма_2п/4", 2.5},
        {"A.B+1", 8}, {"X=Y*2", 6}, {"UNKNOWN+1", 1}, {"1\r\n+2", 3}, {"1'0+2", 12},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(eval(QString::fromUtf8(c.text), &t), c.value) << c.text;
}

TEST(Calculator, RoundingOperators)
{
    Parametr t;
    t.add(QStringLiteral("X"), false, 1.25);
    struct Case { const char *text; int special; double value; };
    // The right operand is a number of decimals. #0 cuts towards zero and $0 goes away from zero,
    // while both give 2.57 for 2.567 at two decimals. A negative count rounds left of the point,
    // 1234.5^-2 being 1200. With specialRound 2, 1.23456^1 keeps three decimals. |0 turns -5 into
    // 0 and leaves 5.7 alone, whereas |2 drops the sign of -2.345 and gives 2.35.
    const Case cases[] = {
        {"2.567#2", 0, 2.57},   {"2.567$2", 0, 2.57},  {"2.9#0", 0, 2},       {"-2.9#0", 0, -2},
        {"2.1$0", 0, 3},        {"-2.1$0", 0, -3},     {"-0.3$0", 0, -1},     {"2.0$0", 0, 2},
        {"1234.5^-2", 0, 1200}, {"1.23456^1", 2, 1.235}, {"1.005^2", 0, 1.01}, {"-2.345|2", 0, 2.35},
        {"-5|0", 0, 0},         {"5.7|0", 0, 5.7},     {"X*2^2", 0, 2.5},     {"(X*2)^0", 0, 3},
        {"2^2.5", 0, 2},        {"2.567#2.5", 0, 2.57}, {"2.567#3.5", 0, 2.567}, {"1.55^1^0", 0, 2},
    };
    // 1.55^1^0 goes from left to right: 1.6, then 2; the other grouping would give 1.6. A count of
    // 2.5 acts as 2.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(eval(QString::fromUtf8(c.text), &t, c.special), c.value) << c.text;
    // Absurd counts of decimals neither hang nor overflow.
    EXPECT_DOUBLE_EQ(eval(QStringLiteral("123.4^-1000000000")), 0);
    EXPECT_DOUBLE_EQ(eval(QStringLiteral("123.4^1000000000")), 123.4);
}

// A division by zero discards the rest of the expression, so 5 + 1/0 is 0 and not 5, and no error
// is raised. The caller cannot tell this 0 from a true zero result.
TEST(Calculator, DivisionByZeroMakesTheWholeResultZero)
{
    EXPECT_EQ(eval(QStringLiteral("10/0")), 0);
    EXPECT_EQ(eval(QStringLiteral("5 + 1/0")), 0);
    EXPECT_EQ(eval(QStringLiteral("100 - (3/(2-2))*7")), 0);
    Parametr t;
    t.add(QStringLiteral("Z"), false, 0);
    EXPECT_EQ(eval(QStringLiteral("7+1/Z"), &t), 0);
    EXPECT_EQ(eval(QStringLiteral("0/5+1")), 1);
}

TEST(Calculator, TokeniserErrors)
{
    ScopedLanguage ru(QStringLiteral("ru"));
    Parametr t;
    t.add(QStringLiteral("A"), false, 1);
    // Brackets are checked by their numbers and reported before operands: (A+ lacks both but names
    // the bracket, while A)+( has one of each and fails for its operand. Square brackets are named
    // as round ones. A minus followed by no name or number becomes an identifier with an empty
    // name. Messages show the text as normalised: comma as point, letters in upper case.
    const ErrorCase cases[] = {
        {"2X", 2, kOperation},
        {"2 3", 2, kOperation},
        {"A(1)", 2, kOperation},
        {"A+", 3, kOperand},
        {"+A", 3, kOperand},
        {"*2", 3, kOperand},
        {"()", 3, kOperand},
        {"2*", 3, kOperand},
        {"-(A)", 1, unknownIdent(QString())},
        {"--5", 1, unknownIdent(QString())},
        {"5*-", 1, unknownIdent(QString())},
        {"1.2.3+1", 1, unknownIdent(QStringLiteral("1.2.3"))},
        {"-1,2,3", 1, unknownIdent(QStringLiteral("-1.2.3"))},
        {"_A", 4, unknownChar(QStringLiteral("_"))},
        {"2%", 4, unknownChar(QStringLiteral("%"))},
        {"A%2", 1, unknownIdent(QStringLiteral("A%2"))}, // "%" belongs to the name
        {"індекс", 4, unknownChar(QStringLiteral("І"))},
        {"1\t+1", 4, unknownChar(QStringLiteral("\t"))},
        {"(", 0, missing(")")},
        {"(A+1", 0, missing(")")},
        {"A+1)", 0, missing("(")},
        {"(A+", 0, missing(")")},
        {"A)+(", 3, kOperand},
        {"A]*[[", 0, missing(")")},
    };
    for (const ErrorCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        Leksema tokens;
        // A leftover token gives the count below a meaning: BuildLeksem must empty the list on
        // error.
        tokens.AddValue(1);
        QString error;
        tokens.BuildLeksem(text, t, error, true);
        EXPECT_EQ(error, c.message) << c.text;
        EXPECT_EQ(tokens.Count(), 0) << c.text;

        int code = -1;
        QString checkError;
        SyntaxCheck(text, &t, code, checkError, true);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(checkError, c.message) << c.text;
    }
}

TEST(Calculator, ErrorTextsFollowTheInterfaceLanguage)
{
    ScopedLanguage uk(QStringLiteral("uk"));
    Parametr t;
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(QStringLiteral("2*"), t, error, true);
    EXPECT_EQ(error, QStringLiteral("Неможливо розрахувати вираз! Пропущено операнд."));
    QString bracket;
    tokens.BuildLeksem(QStringLiteral("(2"), t, bracket, true);
    EXPECT_EQ(bracket, QStringLiteral("Неможливо розрахувати вираз! Пропущено символ \" ) \""));
}

TEST(Calculator, NamesAndTheNameCheck)
{
    ScopedLanguage ru(QStringLiteral("ru"));
    Parametr t;
    QString error;
    double v = -1;
    CalculateString(QStringLiteral("A+1"), v, &t, error, true);
    EXPECT_EQ(error, unknownIdent(QStringLiteral("A")));
    EXPECT_EQ(v, -1); // untouched on error
    // With the check off A counts as 0, so the result is 0 + 1, and the error of the previous call
    // is cleared.
    CalculateString(QStringLiteral("A+1"), v, &t, error, false);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(v, 1);
    // A null table is accepted and knows no names. The message gives the name in upper case
    // without its sign.
    CalculateString(QStringLiteral("-b*2"), v, nullptr, error, true);
    EXPECT_EQ(error, unknownIdent(QStringLiteral("B")));

    // A name runs up to the next operator character.
    t.add(QStringLiteral("КІНДЕКС"), false, 2);
    // A colon or semicolon does not end a name, and the letter І is accepted inside one although
    // it cannot start one (see the tokeniser errors).
    t.add(QStringLiteral("a:b;c"), false, 3);
    CalculateString(QStringLiteral("кіндекс*A:B;C"), v, &t, error, true);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(v, 6);

    int code = -1;
    SyntaxCheck(QStringLiteral("КІНДЕКС + 1"), &t, code, error, true);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(error.isEmpty());
    SyntaxCheck(QStringLiteral("NOPE + 1"), &t, code, error, true);
    EXPECT_EQ(code, 1);
    SyntaxCheck(QStringLiteral("NOPE + 1"), &t, code, error, false);
    EXPECT_EQ(code, 0);
}

TEST(Calculator, TokensAsBuilt)
{
    Parametr t;
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(QStringLiteral("(a - -2,5)*-b"), t, error, false);
    ASSERT_TRUE(error.isEmpty());
    struct Expect { TypeLeks def; double value; char16_t caption; const char *name; };
    // A sign in front of an operand is not a token. For a number it goes into the value, here
    // -2.5, whose text also has the comma changed to a point; for a variable it is kept in Caption
    // as + or -. Between two operands the minus is a tlOper.
    const Expect expected[] = {
        {tlBreak, 0, u'(', ""}, {tlVar, 0, u'+', "A"},      {tlOper, 11, u'-', ""},
        {tlValue, -2.5, u' ', "-2.5"}, {tlBreak, 0, u')', ""}, {tlOper, 2, u'*', ""},
        {tlVar, 0, u'-', "B"},
    };
    ASSERT_EQ(tokens.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        TLeksPtr item;
        ASSERT_TRUE(tokens.getItem(i, item));
        EXPECT_EQ(item.Definition, expected[i].def) << i;
        EXPECT_EQ(item.Value, expected[i].value) << i;
        EXPECT_EQ(item.Caption, QChar(expected[i].caption)) << i;
        EXPECT_EQ(item.NameVar, QString::fromUtf8(expected[i].name)) << i;
    }
    TLeksPtr item;
    EXPECT_FALSE(tokens.getItem(7, item));
    EXPECT_FALSE(tokens.getItem(-1, item));
}

TEST(Calculator, RenderingAfterEvaluation)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    Parametr t;
    // CalculateV has to run before rendering: after it the strings show values, while tokens that
    // were not evaluated show names, as the end of the test checks. Adding A and B again
    // overwrites the values of the previous call.
    auto render = [&](const char *text, double a, double b) {
        t.add(QStringLiteral("A"), false, a);
        t.add(QStringLiteral("B"), false, b);
        Leksema tokens;
        QString error;
        tokens.BuildLeksem(QString::fromUtf8(text), t, error, false);
        CalculateV(tokens, t, 0);
        return std::make_pair(tokens.AsString(&t), tokens.AsStringFull(&t, 2));
    };
    // AsString leaves a zero addend out together with its plus sign, so 0+5 shows as 5. A zero
    // factor stays, as in 0 * 3 - 1.
    EXPECT_EQ(render("A+B", 0, 5).first, QStringLiteral(" 5"));
    EXPECT_EQ(render("A+B", 3, 0).first, QStringLiteral(" 3"));
    EXPECT_EQ(render("A+B", 2, 3).first, QStringLiteral("2+ 3"));
    EXPECT_EQ(render("A*B-1", 0, 3).first, QStringLiteral(" 0 * 3 - 1"));
    EXPECT_EQ(render("(A+B)*1234.5", 1, 0).first, QStringLiteral(" ( 1 ) * 1 234,5"));
    EXPECT_EQ(render("A-B", 1.23456, 2).second, QStringLiteral(" 1,23 - 2"));
    EXPECT_EQ(render("-A*(B)", 1000, 2).second, QStringLiteral(" -1 000 * ( 2 )"));

    // Before evaluation names are shown as names.
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(QStringLiteral("-A*B"), t, error, false);
    EXPECT_EQ(tokens.AsStringFull(&t, 2), QStringLiteral(" -A * B"));
}

TEST(Calculator, GetVariableListAndGetFloatStr)
{
    ScopedLanguage ru(QStringLiteral("ru"));
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    Parametr t;
    t.add(QStringLiteral("A"), false, 1.23456);
    QStringList list{QStringLiteral("old")};
    GetVariableList(QStringLiteral("a+B*A-b"), &t, &list, false, false);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The last argument adds values, to four decimals here; a name absent from the table is listed
    // as 0.
    GetVariableList(QStringLiteral("a+B*A"), &t, &list, false, true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A=1,2346"), QStringLiteral("B=0")}));
    GetVariableList(QStringLiteral("a+"), &t, &list, false, true);
    EXPECT_TRUE(list.isEmpty());
    GetVariableList(QStringLiteral("A+C"), nullptr, &list, false, false);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    double v = 7;
    // 3^0 is 3 rounded to whole units, not a power, so the result is 4 * 3 = 12.
    EXPECT_TRUE(GetFloatStr(QStringLiteral("(1,5+2.5)*3^0"), v).isEmpty());
    EXPECT_EQ(v, 12);
    EXPECT_EQ(GetFloatStr(QStringLiteral("2*A"), v), unknownIdent(QStringLiteral("A")));
    EXPECT_EQ(v, 12);
    EXPECT_EQ(GetFloatStr(QStringLiteral("2*"), v), kOperand);
}

TEST(Parametr, SortedByWin1251BytesAndFoundWithoutRegardToCase)
{
    Parametr t;
    const char *names[] = {"ЯКОРЬ", "b", "СУММА", "a_1", "ёж", "Z", "їжак", "A", "№1", "АБВ"};
    for (const char *n : names)
        t.add(QString::fromUtf8(n), false, 1);
    // Case does not make a new variable: the value of A changes and the count stays at 10.
    t.add(QStringLiteral("a"), false, 2); // same variable as "A"
    ASSERT_EQ(t.Count(), 10);
    for (int i = 1; i < t.Count(); ++i)
        EXPECT_LT(CompareWin1251(t.GetParamEl(i - 1)->Name, t.GetParamEl(i)->Name), 0) << i;
    EXPECT_EQ(t.GetParamEl(0)->Name, QStringLiteral("A"));
    EXPECT_EQ(t.GetParamEl(t.Count() - 1)->Name, QStringLiteral("ЯКОРЬ"));
    EXPECT_EQ(t.GetParamEl(-1), nullptr);
    EXPECT_EQ(t.GetParamEl(10), nullptr);

    double v = -1;
    EXPECT_TRUE(t.get(QStringLiteral("a"), v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(t.get(QStringLiteral("ЁЖ"), v));
    EXPECT_TRUE(t.get(QStringLiteral("ЇЖАК"), v));
    EXPECT_TRUE(t.get(QStringLiteral("сумма"), v));
    EXPECT_FALSE(t.get(QStringLiteral("нет"), v));
    // A failed lookup sets the output to 0, overwriting what was there.
    EXPECT_EQ(v, 0);
    EXPECT_NE(t.Find(QStringLiteral("Якорь")), nullptr);
    EXPECT_EQ(t.Find(QStringLiteral("Якорь")), t.FindUpper(QStringLiteral("ЯКОРЬ")));
}

// Variables added after the order was read join it; nothing is lost or
// doubled, and the elements found before keep their place in memory.
TEST(Parametr, OrderTakesInVariablesAddedAfterItWasRead)
{
    Parametr t;
    // 7919 and 5000 have no common factor, so k from 0 to 4999 gives 5000 different names in
    // scattered order: k = 1 gives 2919, k = 2 gives 838.
    const auto name = [](int k) { return QStringLiteral("сумма_%1").arg((k * 7919) % 5000); };
    for (int k = 0; k < 2500; ++k)
        t.add(name(k), false, k);
    // Reading by index settles the order once, so the additions below arrive after it. The pointer
    // is kept to see that the element does not move in memory.
    const TParamElement *first = t.GetParamEl(0);
    ASSERT_NE(first, nullptr);
    for (int k = 2500; k < 5000; ++k)
        t.sum(name(k), k);
    for (int k = 0; k < 100; ++k)
        t.add(name(k), false, -k); // known already
    t.add(QStringLiteral("А"), false, 1); // before every other name
    ASSERT_EQ(t.Count(), 5001);
    EXPECT_EQ(t.GetParamEl(0)->Name, QStringLiteral("А"));
    for (int i = 2; i < t.Count(); ++i)
        ASSERT_LT(CompareWin1251(t.GetParamEl(i - 1)->Name, t.GetParamEl(i)->Name), 0) << i;
    // СУММА_0 was first and is now second, still at the same address.
    EXPECT_EQ(t.GetParamEl(1), first);
    double v = 0;
    ASSERT_TRUE(t.get(name(99), v));
    EXPECT_EQ(v, -99);
    ASSERT_TRUE(t.get(name(4999), v));
    EXPECT_EQ(v, 4999);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.GetParamEl(0), nullptr);
    t.add(QStringLiteral("B"), false, 1);
    EXPECT_EQ(t.GetParamEl(0)->Name, QStringLiteral("B"));
}

TEST(Parametr, NamesAreUpperCasedAsTheCodec)
{
    Parametr t;
    for (int b = 0x21; b <= 0xFF; ++b) {
        const QString name = QStringLiteral("x") + Win1251Char(static_cast<unsigned char>(b));
        t.add(name, false, b);
        // Checked straight after each add, because bytes that differ by case share a variable:
        // 0x41 and 0x61 both give XA, and the later value replaces the earlier.
        const TParamElement *e = t.Find(name);
        ASSERT_NE(e, nullptr) << b;
        EXPECT_EQ(e->Name, UpperWin1251(name)) << b;
        EXPECT_EQ(e->Value, b) << b;
    }
    const QString outside = QStringLiteral("äґ");
    t.add(outside, false, 1);
    EXPECT_EQ(t.Find(outside)->Name, UpperWin1251(outside));
}

TEST(Parametr, SumAddAndStringVariables)
{
    Parametr t;
    t.sum(QStringLiteral("s"), 2.5);
    t.sum(QStringLiteral("S"), 1);
    double v;
    ASSERT_TRUE(t.get(QStringLiteral("S"), v));
    EXPECT_EQ(v, 3.5);
    EXPECT_FALSE(t.Find(QStringLiteral("S"))->MustClear);
    t.add(QStringLiteral("S"), true, 1);
    t.sum(QStringLiteral("S"), 1);
    EXPECT_TRUE(t.Find(QStringLiteral("S"))->MustClear); // sum leaves the mark
    t.SetClearVal(QStringLiteral("nothing"), true);     // no such variable: nothing
    EXPECT_EQ(t.Count(), 1);

    t.addStr(QStringLiteral("Region"), QStringLiteral("1, 2"));
    t.addStr(QStringLiteral("other"), QStringLiteral("x=y"));
    t.addStr(QStringLiteral("REGION"), QStringLiteral("3"));
    // A repeated name replaces the old entry: it goes to the end with its new spelling.
    EXPECT_EQ(t.BuffStr, (QStringList{QStringLiteral("other=x=y"), QStringLiteral("REGION=3")}));
    EXPECT_EQ(t.getStr(QStringLiteral("region")), QStringLiteral("3"));
    // The value starts after the first equals sign, so it may contain others.
    EXPECT_EQ(t.getStr(QStringLiteral("OTHER")), QStringLiteral("x=y"));
    EXPECT_EQ(t.getStr(QStringLiteral("none")), QString());

    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(t.BuffStr.isEmpty());
}

TEST(Parametr, TokensSurviveChangesOfTheTableBetweenTokenisingAndEvaluating)
{
    Parametr t;
    t.add(QStringLiteral("A"), false, 1);
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(QStringLiteral("A+B"), t, error, false);
    for (int i = 0; i < 300; ++i) // many insertions move the sorted list around
        t.add(QStringLiteral("V%1").arg(i), false, i);
    t.add(QStringLiteral("B"), false, 10); // unknown when tokenised
    t.add(QStringLiteral("A"), false, 2);
    // Values are read now, not when tokenised: 2 + 10.
    EXPECT_EQ(CalculateV(tokens, t, 0), 12);

    tokens.BuildLeksem(QStringLiteral("A+B"), t, error, false);
    t.Clear();
    t.add(QStringLiteral("A"), false, 5);
    EXPECT_EQ(CalculateV(tokens, t, 0), 5);

    Parametr other;
    other.add(QStringLiteral("B"), false, 7);
    tokens.BuildLeksem(QStringLiteral("A+B"), t, error, false);
    // The table passed here counts, not the one used for tokenising: A is missing, so 0 + 7.
    EXPECT_EQ(CalculateV(tokens, other, 0), 7);
}

TEST(Parametr, MustClearProtocol)
{
    InitFoundation();
    Parametr t;
    const QString cleared = QStringLiteral("СУМ_П10_1.Б");
    const QString kept = QStringLiteral("СУМ_ПОЛЕВ.Б");
    t.add(cleared, false, 0);
    t.add(kept, false, 0);

    // A rate line adds its sum; a formula reads the variables.
    for (const QString &n : {cleared, kept}) {
        // ClearValIfNeed must come before sum; with the mark set, the other order would wipe out
        // the amount just added.
        t.ClearValIfNeed(n);
        t.sum(n, 100);
    }
    Leksema tokens;
    QString error;
    tokens.BuildLeksem(cleared + QStringLiteral("+") + kept, t, error, false);
    // The marks are set by BuildLeksem, before the evaluation.
    EXPECT_TRUE(t.Find(cleared)->MustClear);
    EXPECT_TRUE(t.Find(kept)->MustClear);
    EXPECT_EQ(CalculateV(tokens, t, 0), 200);

    // The next rate line: the clear-list variable starts again from 0.
    for (const QString &n : {cleared, kept}) {
        // Both variables are marked now, but only the one on the clear list is reset: 0 + 50
        // against 100 + 50. Its mark goes too, while the other keeps its mark.
        t.ClearValIfNeed(n);
        t.sum(n, 50);
    }
    double v;
    t.get(cleared, v);
    EXPECT_EQ(v, 50);
    EXPECT_FALSE(t.Find(cleared)->MustClear);
    t.get(kept, v);
    EXPECT_EQ(v, 150);
    EXPECT_TRUE(t.Find(kept)->MustClear);

    // add clears the mark; an unmarked variable is not reset.
    t.add(kept, false, 1);
    EXPECT_FALSE(t.Find(kept)->MustClear);
    t.sum(cleared, 1);
    t.ClearValIfNeed(cleared);
    t.get(cleared, v);
    EXPECT_EQ(v, 51);

    // The syntax check leaves the marks alone.
    SyntaxCheck(cleared, &t, true, error);
    EXPECT_FALSE(t.Find(cleared)->MustClear);
}
