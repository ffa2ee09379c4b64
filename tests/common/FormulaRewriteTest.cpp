// Formula texts that the program rewrites must compute what they computed
// before: the old operator form rewritten into calls of the script language,
// and a formula printed with its values put in.

#include "Calculator.h"
#include "ClassCalculatorU.h"
#include "Foundation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// One named input of a script run; the name is UTF-8 text, since RunScript decodes it with
// fromUtf8.
struct Value {
    const char *name;
    double value;
};

// Runs "X = formula" through the script calculator with the given inputs;
// false when the run fails.
bool RunScript(const QString &script, std::initializer_list<Value> inputs, double &result, QString &error)
{
    // The list is built anew for each run, so no value is carried over from one formula to the
    // next.
    TCollCalculator list(QStringLiteral("X"));
    for (const Value &in : inputs) {
        auto v = std::make_unique<TVarItem>(&list);
        v->SetVarName(QString::fromUtf8(in.name));
        v->SetValue(in.value);
        list.Add(std::move(v));
    }
    auto x = std::make_unique<TVarItem>(&list);
    x->SetVarName(QStringLiteral("X"));
    x->SetScript(script);
    // The plain pointer is taken before the move: afterwards x is empty and the list owns the
    // item, yet the result must still be read from it once the run is over.
    IVarItem *xp = x.get();
    list.Add(std::move(x));
    QString pos;
    // Callers pass the same error string to several runs, so a text left by an earlier one is
    // removed first.
    error.clear();
    if (!TCalculator::Run(&list, error, pos))
        return false;
    // The result is written after a successful run only; on failure the caller's variable keeps
    // its old value.
    result = xp->GetValue();
    return true;
}

// Random formulas from a small grammar.
class FormulaGen {
public:
    // A fixed seed makes a failing formula come back on the next run. The sequence holds for one
    // compiler and standard library: the distribution's algorithm and the order in which operands
    // of + are evaluated are left to them.
    explicit FormulaGen(unsigned seed) : rnd(seed) {}

    // Gives 0 to n - 1, both ends included, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); }
    // N is deduced from the braced list at the call, so the list can grow without a count to keep
    // in step. The returned pointer outlives the temporary array because it points to a string
    // literal.
    template <size_t N>
    const char *OneOf(const char *const (&items)[N])
    {
        return items[Pick(static_cast<int>(N))];
    }

    // The old operator form of the expression evaluator: sums and products
    // of names, numbers and bracketed groups, with the rounding operators
    // binding tightest; divisions by numbers only (a zero divisor is read
    // differently by the two languages).
    QString OldExpr(int depth, bool signAllowed = true)
    {
        // A leading minus is allowed for the first term alone, which keeps plain operands from
        // giving texts such as A+-B; terms added by the loop pass false.
        QString s = OldTerm(depth, signAllowed);
        // Adds zero to two further terms, with and without spaces around the sign.
        for (int i = Pick(3); i > 0; --i)
            s += QString::fromUtf8(OneOf({"+", "-", " + ", " - "})) + OldTerm(depth, false);
        return s;
    }
    QString OldTerm(int depth, bool signAllowed)
    {
        QString s = OldFactor(depth, signAllowed);
        for (int i = Pick(3); i > 0; --i) {
            // About one step in four is a division. Its divisor is a nonzero literal, written with
            // either a decimal comma or a decimal point.
            if (Pick(4) == 0)
                s += QChar('/') + QString::fromUtf8(OneOf({"4", "2,5", "0.8"}));
            else
                s += QChar('*') + OldFactor(depth, false);
        }
        return s;
    }
    QString OldFactor(int depth, bool signAllowed)
    {
        if (Pick(2) == 0)
            return OldPrimary(depth, signAllowed);
        // An operand of a rounding operator may carry its own sign.
        QString s = OldPrimary(depth, true);
        // One or two operators follow, so chains such as A^2#1 occur. The digit counts include
        // negative, fractional, named and bracketed ones, not just plain digits.
        for (int i = 1 + Pick(2); i > 0; --i)
            s += QString::fromUtf8(OneOf({"^", "#", "$", "|"})) +
                 QString::fromUtf8(OneOf({"0", "1", "2", "3", "-1", "-2", "2.5", "0.5", "-0,5", "N", "-N", "(N+1)",
                                          "1,5"}));
        return s;
    }
    QString OldPrimary(int depth, bool signAllowed)
    {
        // Kinds 0 and 1 are names, 2 is a number and 3 a bracketed group. At depth 0 the draw
        // stops at 2, which ends the recursion: OldExpr(2) nests at most two levels of brackets.
        const int kind = Pick(depth > 0 ? 4 : 3);
        if (kind == 3)
            return QChar('(') + OldExpr(depth - 1) + QChar(')');
        QString s = kind == 2 ? QString::fromUtf8(OneOf({"2", "1,5", "0.25", "3.456", "10"}))
                              : QString::fromUtf8(OneOf({"A", "B", "C"}));
        if (signAllowed && Pick(3) == 0)
            s.prepend(QChar('-'));
        return s;
    }

    // A formula of the script language over the variables A to E.
    QString Expr(int depth)
    {
        // Unlike the old form, this grammar divides by arbitrary factors, zero among them, so a
        // generated formula may fail to run and its caller has to skip it.
        QString s = Term(depth, true);
        for (int i = Pick(3); i > 0; --i)
            s += QString::fromUtf8(OneOf({"+", "-", " + ", " - "})) + Term(depth, false);
        return s;
    }
    QString Term(int depth, bool first)
    {
        QString s = Factor(depth, first);
        for (int i = Pick(3); i > 0; --i)
            s += QString::fromUtf8(OneOf({"*", "/", " * "})) + Factor(depth, false);
        return s;
    }
    QString Factor(int depth, bool first)
    {
        // Kinds 0 to 2 give names, 3 a number, 4 a group and 5 a rounding call. The last two go
        // one level down and are drawn only while depth is above 0.
        const int kind = Pick(depth > 0 ? 6 : 4);
        if (kind == 4)
            return QChar('(') + Expr(depth - 1) + QChar(')');
        if (kind == 5)
            return QStringLiteral("ОКРУГЛ(") + Expr(depth - 1) + QStringLiteral(", 2)");
        if (kind == 3)
            return QString::fromUtf8(OneOf({"2", "1,5", "0"}));
        // K is also the beginning of KM, so putting values in by a plain text search for K would
        // damage KM.
        QString s = QString::fromUtf8(OneOf({"A", "B", "C", "D", "E", "KM", "K"}));
        if (first && Pick(4) == 0)
            s.prepend(QChar('-'));
        return s;
    }

private:
    // Every draw advances this one generator, so adding or removing a Pick call changes all
    // formulas produced after it.
    std::mt19937 rnd;
};

class FormulaRewrite : public ::testing::Test {
protected:
    void SetUp() override { InitFoundation(); }
};


TEST_F(FormulaRewrite, OldOperatorsRewrittenComputeWhatTheyComputedBefore)
{
    // The decimal comma is in force while the formulas mix 2,5 with 0.8; both spellings have to be
    // read as numbers by both evaluators.
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    // The columns are A, B, C and N. Values such as 2.345 and 1.005 end in a 5 at the rounding
    // place, and N, used as a digit count, also takes zero, negative and fractional values.
    const double values[][4] = {{2.345, -2.5, 0.5, 2},     {-0.3, 7, 1.005, 0},   {1234.5, -0.125, 2.5, -1},
                                {0, 1, -2.675, 0.5},       {-7.25, 3.3, 99.995, 2.5}, {0.004, -1, 4, -0.5}};
    FormulaGen gen(19);
    int compared = 0;
    for (int f = 0; f < 400; ++f) {
        const QString expr = gen.OldExpr(2);
        QString rewritten;
        if (!TCalculator::ChangeFuncDeprRus(QStringLiteral("X = ") + expr, rewritten, QStringLiteral("X")))
            continue; // no rounding operator in it
        for (const auto &v : values) {
            Parametr table;
            table.add(QStringLiteral("A"), false, v[0]);
            table.add(QStringLiteral("B"), false, v[1]);
            table.add(QStringLiteral("C"), false, v[2]);
            table.add(QStringLiteral("N"), false, v[3]);
            double old = 0;
            QString error;
            // The old evaluator gets the bare expression, while the rewriter was given it with "X
            // = " in front.
            CalculateString(expr, old, &table, error, false);
            ASSERT_TRUE(error.isEmpty()) << expr.toStdString() << ": " << error.toStdString();
            double now = 0;
            ASSERT_TRUE(RunScript(rewritten, {{"A", v[0]}, {"B", v[1]}, {"C", v[2]}, {"N", v[3]}}, now, error))
                << expr.toStdString() << " -> " << rewritten.toStdString() << ": " << error.toStdString();
            // The comparison is exact, without a tolerance: the rewrite must reproduce the old
            // number, not merely come close.
            EXPECT_EQ(now, old) << expr.toStdString() << " -> " << rewritten.toStdString() << " with A=" << v[0]
                                << " B=" << v[1] << " C=" << v[2] << " N=" << v[3];
            ++compared;
        }
    }
    // Guards against a test that passes because nearly everything was skipped. A rewritten formula
    // adds six comparisons, so at least 167 of the 400 must have been rewritten.
    EXPECT_GT(compared, 1000);
}

TEST_F(FormulaRewrite, OldOperatorsOfTheFaultReports)
{
    // The rewritten text is compared character by character, spaces included, and is then run to
    // check its value.
    struct Case {
        const char *in;
        const char *out;
        double old; // with A = 3, B = 1.234
    };
    // For -B|1 + A the sign factor is 1-2*1 = -1, so -1.234 becomes 1.234, rounds to 1.2 and gives
    // 4.2 with A. For B$0 rounding down gives 1, the comparison adds 1 and the second one
    // subtracts 0, so 2 + 3 = 5.
    const Case cases[] = {
        {"X = A*B^2", "X = A*ОКРУГЛ(B,2)", 3.69},
        {"X = A|2", "X = ОКРУГЛ(A*(1-2*(A<0)),2)", 3},
        {"X = -B|1 + A", "X = ОКРУГЛ((-B)*(1-2*((-B)<0)),1) + A", 4.2},
        {"X = B$1", "X = ОКРУГЛ( B,1)", 1.2},
        {"X = B$0 + A#0", "X = (ОКРУГЛВНИЗ(B,0)+(B>ОКРУГЛВНИЗ(B,0))-(B<ОКРУГЛВНИЗ(B,0))) + ОКРУГЛВНИЗ(A,0)", 5},
    };
    for (const Case &c : cases) {
        QString out;
        ASSERT_TRUE(TCalculator::ChangeFuncDeprRus(QString::fromUtf8(c.in), out, QStringLiteral("X"))) << c.in;
        EXPECT_EQ(out, QString::fromUtf8(c.out));
        double value = 0;
        QString error;
        ASSERT_TRUE(RunScript(out, {{"A", 3}, {"B", 1.234}}, value, error)) << out.toStdString();
        // Here a few units in the last place are tolerated, because the expected values are
        // decimal literals and 3*1.23 need not be the same double as 3.69.
        EXPECT_DOUBLE_EQ(value, c.old) << c.in << " -> " << out.toStdString();
    }
}

// Nested operators copy their operand's rewrite several times each: a nest
// that would grow past any reasonable size is left as it was, while a long
// formula of many operators side by side is rewritten.
TEST_F(FormulaRewrite, NestedOldOperatorsDoNotGrowWithoutBound)
{
    // The $0 rewrite tested above repeats its operand five times, so ten such operators nested in
    // one another would already need 5^10, almost ten million, copies. This chain has sixty
    // operators.
    const QString chain = QStringLiteral("X = A") + QStringLiteral("$B").repeated(60);
    QString nested = QStringLiteral("B");
    // Builds the nest from the inside out in the right operand: A#(B), then A#(A#(B)), and so on.
    for (int i = 0; i < 60; ++i)
        nested = QStringLiteral("A#(") + nested + QChar(')');
    nested.prepend(QStringLiteral("X = "));
    for (const QString &text : {chain, nested}) {
        QString out;
        // A refusal returns false and still fills out with the unchanged text.
        EXPECT_FALSE(TCalculator::ChangeFuncDeprRus(text, out, QStringLiteral("X"))) << text.toStdString();
        EXPECT_EQ(out, text);
    }
    // Side by side the operands do not contain one another, so the text grows in proportion to the
    // number of terms.
    QStringList terms;
    for (int i = 0; i < 500; ++i)
        terms << QStringLiteral("A$B");
    QString out;
    ASSERT_TRUE(TCalculator::ChangeFuncDeprRus(QStringLiteral("X = ") + terms.join(QChar('+')), out, QStringLiteral("X")));
    EXPECT_FALSE(out.contains(QChar('$')));
    double value = 0;
    QString error;
    ASSERT_TRUE(RunScript(out, {{"A", 2.5}, {"B", 0}}, value, error)) << error.toStdString();
    // With B = 0 a term rounds 2.5 away from zero to 3, and 500 * 3 = 1500.
    EXPECT_DOUBLE_EQ(value, 1500);
}

TEST_F(FormulaRewrite, PrintedFormulaReadsAsTheSameValue)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    // The columns follow the order of names below. Negative values check that a printed value
    // stays one operand: with A = 1 and E = -3, A - E must still read as 4.
    const double values[][7] = {{1, 2, 0, 0.5, -3, 1, 5},   {0, 0, 1, 1, 2, 0, 1},    {2, 1, 1, 0, 0, 1.25, 0},
                                {-3, 0, 2, 1, 1, 0, 1},     {1, 1, 1, 1, 1, 1, 1},    {0, 0, 0, 0, 0, 0, 0},
                                {0.5, -1, 0, 1, 1.25, 1, 0}};
    const char *names[] = {"A", "B", "C", "D", "E", "K", "KM"};
    FormulaGen gen(7);
    int compared = 0;
    for (int f = 0; f < 300; ++f) {
        const QString script = QStringLiteral("X = ") + gen.Expr(2);
        for (const auto &v : values) {
            // GetExpression takes the values from this list, which holds the variables but no
            // formula item.
            TCollCalculator list(QStringLiteral("X"));
            for (int i = 0; i < 7; ++i) {
                auto var = std::make_unique<TVarItem>(&list);
                var->SetVarName(QString::fromUtf8(names[i]));
                var->SetValue(v[i]);
                list.Add(std::move(var));
            }
            double original = 0;
            QString error;
            if (!RunScript(script, {{"A", v[0]}, {"B", v[1]}, {"C", v[2]}, {"D", v[3]}, {"E", v[4]}, {"K", v[5]},
                                    {"KM", v[6]}},
                           original, error))
                continue; // a zero divisor
            // Both settings of the flag may print different texts, but each text has to read as
            // the original value.
            for (bool oneZero : {true, false}) {
                bool any = false;
                const QString printed =
                    TCalculator::GetExpression(script, QStringLiteral("X"), oneZero, true, any, error, &list);
                double read = 0;
                // The printed text runs without inputs, so it must carry its values itself.
                ASSERT_TRUE(RunScript(printed, {}, read, error))
                    << script.toStdString() << " -> " << printed.toStdString() << ": " << error.toStdString();
                EXPECT_EQ(read, original) << script.toStdString() << " -> " << printed.toStdString();
                // mid(4) drops the leading "X = ", leaving the right-hand side, where none of the
                // variable names may remain.
                for (const char *name : names)
                    EXPECT_FALSE(TCalculator::FindVarInFormula(printed.mid(4), QString::fromUtf8(name)))
                        << printed.toStdString();
                ++compared;
            }
        }
    }
    // A formula and row that run count twice, once per flag setting, so at least 501 of the 2100
    // pairs must have run.
    EXPECT_GT(compared, 1000);
}

} // namespace
