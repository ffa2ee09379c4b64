/*
 * Checks how a list of corrections turns into numbers and into printed calculation texts, each
 * correction being routed by its kind. The tests build lists through one helper, ask the list for
 * the product, the sums and the complicating factor, and compare the values with the matching
 * value texts and label texts. Values and texts are checked on the same list, so a change to the
 * routing of a kind has to be made on both sides. The fixture keeps a point as decimal separator,
 * on which the expected texts depend.
 */
#include "TestSupport.h"
#include "UClassPopravka.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// Trailing members have defaults, so a row such as {0, 1.1} is a switched-on correction without a
// formula of its own. The member order matters, because the tests fill it by position.
struct P {
    uint8_t Kind;
    double Value;
    bool On = true;
    const char *Code = "00ПР0001000100010001";
    const char *Formula = nullptr;
};

// A list of corrections in the given order.
void Fill(TCollPopravka &list, std::initializer_list<P> items)
{
    // Value and default get the same number, so no item looks changed by the user. Without a
    // formula the text is made from the value, with at most five decimals: 1.1234567 is stored as
    // "1.12346" while FValue keeps its full precision.
    for (const P &p : items) {
        auto c = std::make_unique<TPopravka>();
        c->TypeCalc = p.Kind;
        c->FValue = p.Value;
        c->FDefVal = p.Value;
        c->IsCalculate = p.On;
        c->Code = QString::fromUtf8(p.Code);
        c->Formula = p.Formula ? QString::fromUtf8(p.Formula) : FormatFlt(QStringLiteral("#0.#####"), p.Value);
        list.Add(std::move(c));
    }
}

// With this code a kind 4 correction goes to the additive part even when it is below 1;
// ComplicatingFactors shows this with 0.9.
constexpr const char *SOU3 = "СОУ30001000100010001";

class PopravkaCalc : public ::testing::Test {
protected:
    ScopedRegionalSettings Rs{QChar('.')};
    TCollPopravka L;
};


// An empty list gives neutral results: 1 for products, 0 for sums and an empty string for texts.
// plus starts at 0 to prove that GetCalcHardFakt writes it even when there is nothing to count.
TEST_F(PopravkaCalc, EmptyList)
{
    double plus = 0;
    EXPECT_EQ(L.CalcPopr(true), 1.0);
    EXPECT_EQ(L.GetCalcHardFakt(plus), 1.0);
    EXPECT_EQ(plus, 1.0);
    EXPECT_EQ(L.CalcPoprAddins(), 0.0);
    EXPECT_EQ(L.CalcPoprB0(), 0.0);
    EXPECT_EQ(L.CalcPoprBMult(), 1.0);
    EXPECT_EQ(L.CalcPoprObserve(), 1.0);
    QString plusText;
    EXPECT_EQ(L.GetRaschetStringHardFakt(plusText), QString());
    EXPECT_EQ(plusText, QString());
    EXPECT_EQ(L.GetRaschetString(true), QString());
    EXPECT_EQ(L.get_PoprList(0, true), QString());
}

// Which kinds each value operation counts: one correction of 1.5 at a time.
TEST_F(PopravkaCalc, FactorTableByKind)
{
    struct Row {
        double Popr, Addins, Hard, HardPlus, B0, BAdd, BMult, SouAdd, Observe;
    };
    // The values follow the member order of Row: 1 where the operation multiplies, 0 where it
    // adds. A kind changes one column of this row at most.
    const Row neutral{1, 0, 1, 1, 0, 0, 1, 0, 1};
    // Kinds 6, 7, 16 to 19 and 21 reach the default branch and must leave every column neutral.
    for (int kind = 0; kind <= 21; ++kind) {
        TCollPopravka list;
        Fill(list, {{static_cast<uint8_t>(kind), 1.5}});
        Row r = neutral;
        switch (kind) {
        case 0: case 1: case 2: case 9: case 20: r.Popr = 1.5; break;
        case 3: r.Addins = 1.5; break;
        // A kind 4 value above 1 is handed out through plus as the whole factor 1.5, not as the
        // excess 0.5, and the returned factor stays 1.
        case 4: r.HardPlus = 1.5; break;
        // Kinds 8, 10 and 14 share the returned factor but enter it differently: kind 8 gives 1 +
        // 1.5 = 2.5, kind 10 gives its sum 1.5 as it is, and kind 14 counts half, 1 + 0.5 * 1.5 =
        // 1.75.
        case 8: r.Hard = 2.5; break;
        case 10: r.Hard = 1.5; break;
        case 14: r.Hard = 1.75; break;
        case 11: r.B0 = 1.5; break;
        case 12: r.BAdd = 1.5; break;
        case 13: r.BMult = 1.5; break;
        case 15: r.SouAdd = 1.5; break;
        case 5: r.Observe = 1.5; break;
        default: break;
        }
        double plus = 0;
        EXPECT_DOUBLE_EQ(list.CalcPopr(false), r.Popr) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprAddins(), r.Addins) << kind;
        EXPECT_DOUBLE_EQ(list.GetCalcHardFakt(plus), r.Hard) << kind;
        EXPECT_DOUBLE_EQ(plus, r.HardPlus) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprB0(), r.B0) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprBAdd(), r.BAdd) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprBMult(), r.BMult) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprSouAdd(), r.SouAdd) << kind;
        EXPECT_DOUBLE_EQ(list.CalcPoprObserve(), r.Observe) << kind;
        // A switched-off correction counts nowhere.
        list.GetItem(0)->IsCalculate = false;
        EXPECT_EQ(list.CalcPopr(true), 1.0) << kind;
        EXPECT_EQ(list.CalcPoprAddins() + list.CalcPoprB0() + list.CalcPoprBAdd() + list.CalcPoprSouAdd(), 0.0);
        EXPECT_EQ(list.GetCalcHardFakt(plus) * plus * list.CalcPoprBMult() * list.CalcPoprObserve(), 1.0);
    }
}

TEST_F(PopravkaCalc, ProductOfMultiplyingCorrections)
{
    // The third item is switched off, so its 5 stays out and 1.1 * 1.2 = 1.32 remains.
    Fill(L, {{0, 1.1}, {9, 1.2}, {0, 5, false}});
    EXPECT_DOUBLE_EQ(L.CalcPopr(false), 1.32);

    // Every step rounded.
    TCollPopravka r;
    r.DigCountKoef = 2;
    Fill(r, {{0, 1.25}, {1, 1.25}, {2, 1.25}});
    EXPECT_DOUBLE_EQ(r.CalcPopr(false), 1.953125); // DigCountKoef alone rounds no step
    r.IsDigCountKoef = true;
    EXPECT_EQ(r.CalcPopr(false), 1.95); // 1.25 -> 1.56 (1.5625) -> 1.95

    // Steps unrounded, the product with the complicating factor rounded to 3.
    TCollPopravka h;
    h.DigCountKoef = 3;
    Fill(h, {{0, 1.1111}, {0, 1.1111}, {4, 0.9}});
    EXPECT_DOUBLE_EQ(h.CalcPopr(false), 1.1111 * 1.1111);
    // Only the call that includes the complicating factor rounds here: 0.9 * 1.23454321 =
    // 1.111088889 becomes 1.111, while the call before it returned 1.23454321 untouched.
    EXPECT_EQ(h.CalcPopr(true), RoundF(3, 0.9 * 1.1111 * 1.1111));
}

TEST_F(PopravkaCalc, ComplicatingFactors)
{
    double plus = 0;
    // Kind 4 is split by size: 0.9 lies below 1 and is returned as a multiplier, 1.2 lies above 1
    // and goes to plus.
    Fill(L, {{4, 1.2}, {4, 0.9}});
    EXPECT_DOUBLE_EQ(L.GetCalcHardFakt(plus), 0.9);
    EXPECT_DOUBLE_EQ(plus, 1.2);
    QString plusText;
    EXPECT_EQ(L.GetRaschetStringHardFakt(plusText), QStringLiteral(" * 0.9"));
    // The text shows the excess over 1, here 1.2 - 1 = 0.2, and leaves its bracket open. Whoever
    // uses it has to close the bracket.
    EXPECT_EQ(plusText, QStringLiteral(" * (1 + 0.2"));
    EXPECT_EQ(L.GetRaschetFormulaHardFakt(plusText), QStringLiteral(" * П2"));
    EXPECT_EQ(plusText, QStringLiteral(" * (1 + П1"));

    TCollPopravka sou;
    // The code overrides the split by size: 0.9 goes to plus, and its text is 0.9 - 1 = -0.1,
    // printed as a subtraction. The label is П2 because the correction stands second in the list.
    Fill(sou, {{0, 1.1}, {4, 0.9, true, SOU3}});
    EXPECT_DOUBLE_EQ(sou.GetCalcHardFakt(plus), 1.0);
    EXPECT_DOUBLE_EQ(plus, 0.9);
    EXPECT_EQ(sou.GetRaschetStringHardFakt(plusText), QString());
    EXPECT_EQ(plusText, QStringLiteral(" * (1 - 0.1"));
    sou.GetRaschetFormulaHardFakt(plusText);
    EXPECT_EQ(plusText, QStringLiteral(" * (1 + ( П2 - 1 )"));

    TCollPopravka k10;
    // Kind 10 values are added to each other and their sum is the factor, 0.3 + 0.2 = 0.5, with no
    // 1 in front.
    Fill(k10, {{10, 0.3}, {10, 0.2}});
    EXPECT_DOUBLE_EQ(k10.GetCalcHardFakt(plus), 0.5);
    EXPECT_EQ(k10.GetRaschetStringHardFakt(plusText), QStringLiteral(" * (0.3 + 0.2)"));
    EXPECT_EQ(k10.GetRaschetFormulaHardFakt(plusText), QStringLiteral(" * (П1 + П2)"));
    TCollPopravka k10neg;
    // A negative sum is taken as a reduction of 1 instead: 1 - 0.2 = 0.8.
    Fill(k10neg, {{10, -0.2}});
    EXPECT_DOUBLE_EQ(k10neg.GetCalcHardFakt(plus), 0.8);

    TCollPopravka g;
    // Kinds 8 and 14 join in one bracket: 1 + 0.1 + 0.5 * 0.4 = 1.3. The label text writes Кпл
    // where the value text has 0.5.
    Fill(g, {{8, 0.1}, {14, 0.4}});
    EXPECT_DOUBLE_EQ(g.GetCalcHardFakt(plus), 1.3);
    EXPECT_EQ(g.GetRaschetStringHardFakt(plusText), QStringLiteral(" * (1 + 0.1 + 0.5*( 0.4))"));
    EXPECT_EQ(g.GetRaschetFormulaHardFakt(plusText), QStringLiteral(" * (1 + П1 + Кпл*( П2))"));
    TCollPopravka g8;
    Fill(g8, {{8, 0.1}});
    EXPECT_EQ(g8.GetRaschetFormulaHardFakt(plusText), QStringLiteral(" * (1 + П1)"));
    TCollPopravka g14;
    Fill(g14, {{14, 0.4}});
    EXPECT_EQ(g14.GetRaschetFormulaHardFakt(plusText), QStringLiteral(" * (1 + Кпл*( П1))"));

    // Values of these texts are rounded to 5 decimals.
    TCollPopravka fine;
    Fill(fine, {{4, 1.1234567}});
    fine.GetRaschetStringHardFakt(plusText);
    EXPECT_EQ(plusText, QStringLiteral(" * (1 + 0.12346"));
}

TEST_F(PopravkaCalc, TextsOfMultiplyingCorrections)
{
    // Labels count positions in the whole list, including kinds that the text leaves out, so the
    // kind 9 item is П3 although it is the second factor printed.
    Fill(L, {{0, 1.1}, {3, 5}, {9, 1.2}, {4, 0.9}, {4, 1.2}, {0, 2, false}});
    EXPECT_EQ(L.GetRaschetString(false), QStringLiteral(" 1.10 * 1.20"));
    EXPECT_EQ(L.GetRaschetFormula(false), QStringLiteral(" П1 * П3"));
    // The complicating factor in front; its open additive part stays out.
    EXPECT_EQ(L.GetRaschetString(true), QStringLiteral(" 0.9 * 1.10 * 1.20"));
    EXPECT_EQ(L.GetRaschetFormula(true), QStringLiteral(" П4 * П1 * П3"));
    double plus = 0;
    EXPECT_DOUBLE_EQ(L.CalcPopr(true), L.GetCalcHardFakt(plus) * 1.1 * 1.2);
}

TEST_F(PopravkaCalc, AddendsAndPartB)
{
    // The order fixes the labels checked below: the switched-off third item still uses up П3, and
    // the last item, of kind 11, becomes П13.
    Fill(L, {{3, 12.5, true, "c", "=A*5"}, {3, 3, true, "c", "3"}, {3, 7, false}, {11, 0.3}, {12, 0.25}, {12, -0.5},
             {13, 1.123456}, {13, 2}, {15, 0.333333}, {15, 0.333333}, {5, 0.85, true, "c", "0.85"},
             {5, 0.5, true, "c", "=1/2"}, {11, 0.2}});
    EXPECT_DOUBLE_EQ(L.CalcPoprAddins(), 15.5);
    EXPECT_EQ(L.GetRaschetStringAddins(), QStringLiteral("12.50 + 3"));
    EXPECT_EQ(L.GetRaschetFormulaAddins(), QStringLiteral("П1 + П2"));
    EXPECT_DOUBLE_EQ(L.CalcPoprB0(), 0.5);
    EXPECT_EQ(L.GetRaschetStringB0(), QStringLiteral(" 0.30 + 0.20"));
    EXPECT_EQ(L.GetRaschetFormulaB0(), QStringLiteral(" П4 + П13"));
    EXPECT_DOUBLE_EQ(L.CalcPoprBAdd(), -0.25);
    // A negative addend brings its own minus sign in the value text, while the label text joins
    // the labels with a plus whatever the sign.
    EXPECT_EQ(L.GetRaschetStringBAdd(), QStringLiteral(" + 0.25 -0.50"));
    EXPECT_EQ(L.GetRaschetFormulaBAdd(), QStringLiteral(" П5 + П6"));
    // Rounding after each step shows in the last digit: 1.123456 becomes 1.12346, and doubled
    // 2.24692. Rounding only at the end would give 2.24691.
    EXPECT_EQ(L.CalcPoprBMult(), RoundF(5, RoundF(5, 1.123456) * 2));
    EXPECT_EQ(L.GetRaschetStringBMult(), QStringLiteral(" 1.12346 * 2.00"));
    EXPECT_EQ(L.GetRaschetFormulaBMult(), QStringLiteral(" П7 * П8"));
    // The sum is rounded once, 0.666666 to 0.66667, so it differs from the 0.66666 that the two
    // printed terms add up to.
    EXPECT_EQ(L.CalcPoprSouAdd(), 0.66667);
    EXPECT_EQ(L.GetRaschetStringSouAdd(), QStringLiteral(" + 0.33333 + 0.33333"));
    EXPECT_EQ(L.GetRaschetFormulaSouAdd(), QStringLiteral(" П9 + П10"));
    EXPECT_DOUBLE_EQ(L.CalcPoprObserve(), 0.425);
    // A formula that starts with "=" is printed as written, in brackets; a plain number is printed
    // without them.
    EXPECT_EQ(L.GetRaschetStringObserve(), QStringLiteral(" * 0.85 * (=1/2)"));
}

TEST_F(PopravkaCalc, RoundingOfPartBSums)
{
    // Sums of kinds 11 and 12 round after every addition; kind 15 at the end.
    TCollPopravka l;
    // For kinds 11 and 12 the first 0.000004 already rounds to 0, so the second starts from 0
    // again. For kind 15 both reach the sum 0.000008, which rounds to 0.00001.
    Fill(l, {{11, 0.000004}, {11, 0.000004}, {12, 0.000004}, {12, 0.000004}, {15, 0.000004}, {15, 0.000004}});
    EXPECT_EQ(l.CalcPoprB0(), 0.0);
    EXPECT_EQ(l.CalcPoprBAdd(), 0.0);
    EXPECT_EQ(l.CalcPoprSouAdd(), 0.00001);
}

TEST_F(PopravkaCalc, ListsForPrintedForms)
{
    Fill(L, {{0, 1.15}, {3, 2, false}, {14, 0.4, true, "c", "=K*2"}});
    L.GetItem(0)->Name[0] = QStringLiteral("Поправка");
    L.GetItem(0)->Name[1] = QStringLiteral("Поправка укр");
    L.GetItem(0)->PrnName[0] = QStringLiteral("п.1");
    L.GetItem(2)->PrnName[0] = QStringLiteral("п.3");
    // The list text puts this value in place of K, so "=K*2" is printed as 0.2*2 in front of the
    // result.
    L.GetItem(2)->VarList = {QStringLiteral("K=0.2")};

    EXPECT_EQ(L.GetListPopr(0), QStringLiteral("1.15 (п.1)\n0.40 (п.3)\n"));
    // GetListPopr takes the print name of the requested language only and leaves empty brackets
    // when there is none.
    EXPECT_EQ(L.GetListPopr(1), QStringLiteral("1.15 ()\n0.40 ()\n"));
    EXPECT_EQ(L.get_PoprList(0, false),
              QStringLiteral("Поправки: \nП1=1.15 (п.1).\nП3=0.2*2=0.40 (п.3).\n\n Кпл - Полевые работы - 50% "));
    // get_PoprList falls back to the print name of language 0, hence п.1 and п.3 here. With true
    // it puts the name and ". " in front, and an empty name still leaves the ". ".
    EXPECT_EQ(L.get_PoprList(1, true), QStringLiteral("Поправки: \nП1=1.15 (Поправка укр. п.1).\nП3=0.2*2=0.40 (. п.3).\n\n"
                                                      " Кпл - Польові роботы - 50% "));
    // The closing Кпл line depends on a switched-on kind 14 correction and goes away together with
    // it.
    L.GetItem(2)->IsCalculate = false;
    EXPECT_EQ(L.get_PoprList(0, false), QStringLiteral("Поправки: \nП1=1.15 (п.1).\n"));
    L.GetItem(0)->IsCalculate = false;
    // With nothing switched on the heading disappears too.
    EXPECT_EQ(L.get_PoprList(0, false), QString());
}

} // namespace
