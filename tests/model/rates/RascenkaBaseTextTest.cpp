// The calculation strings and formulas of a standard rate line: golden
// texts for the branches of the cost (modes by book, corrections by type,
// B0, stage multipliers, count, percentages, index coefficients, survey and
// unit-price rates, formula rates), the stage texts, the lists printed
// under a line and its printed name.

#include "RascenkaBaseTestSupport.h"
#include "UClassTypeAndConst.h"

#include <functional>

namespace {

// Compares the texts that explain a rate's cost with exact expected strings, once with numbers and
// once with symbols. The golden cases build a line, calculate it at a stage and read the texts the
// calculation left on it, then request the same texts directly. The tests of stage texts, lists
// and printed names skip the calculation and work from the line's fields. Blanks, decimals and
// symbol numbering are part of what is compared, so a change of layout shows up here as well as a
// change of the calculation.
class RascenkaBaseTextTest : public StandardLineTest {};

struct TextCase {
    const char *name;
    // A factory rather than a finished line, because calculating writes into the line and each
    // case needs a fresh one.
    std::function<std::unique_ptr<TRascenkaBase>()> make;
    int stage;
    const char *raschet;
    const char *formula;
};

// The setup runs after MakeRate has filled the line, so it can override anything set there. An
// empty function is allowed and is tested before the call.
std::unique_ptr<TRascenkaBase> Rate(double a, double b, double x, const char *code = "П1-1-1",
                                    std::function<void(TRascenkaBase &)> setup = {})
{
    auto line = MakeRate(a, b, x, QString::fromUtf8(code));
    if (setup)
        setup(*line);
    return line;
}

// The expected texts can be checked by hand. Mode 1 with lower bound 40 and X 10 prices an X of
// 0.4 * 40 + 0.6 * 10 = 22, hence 100 + 2 * 22 = 144. Below half the bound, book П9 puts 20 in
// place of 10, while П5 keeps 10 and multiplies the result by 0.85. The form with a type 11
// correction gives 100 + 100 * 4 * 0.3 = 220 for X 5.
TEST_F(RascenkaBaseTextTest, GoldenTextsMirrorTheCost)
{
    // Each case gives a name for failure messages, the factory, the stage, the text with numbers
    // and the text with symbols. Trailing and double blanks are significant, and the formulas mix
    // Latin and Cyrillic letters that look alike, so expected texts should be copied, not retyped.
    const TextCase cases[] = {
        {"mode 0 at design stage", [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { l.k1 = 1.2; }); }, 2,
         "(100,00 + 2,00 * 10,00) * 1,20 ", "(A + В * X) * КС"},
        {"corrections and coefficients",
         [] {
             // A type 0 correction multiplies the whole sum and a type 3 one is added next to A:
             // (100 + 5 + 20) * 1.1 * 1.5 * 2 = 412.5. Symbols are numbered in the order of
             // adding, not of printing, so П2 stands before П1.
             return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) {
                 AddPopr(l, 0, 1.1);
                 AddPopr(l, 3, 5);
                 AddKoef(l, 1.5);
                 AddKoef(l, 2, 2000);
             });
         },
         0, "(100,00+ 5 + 2,00 * 10,00) * 1,10  * 1,5 * 2", "(A + В * X+ П2) * П1 * К1 * К2"},
        {"hard-fact corrections",
         [] {
             // Type 4 is printed in two ways: 1.2 becomes the increase (1 + 0,2) at the end, while
             // 0.9 stays a plain factor. Type 14 goes inside the bracket of type 8, weighted by
             // 0.5. Altogether 120 * 1.3 * 0.5 * 0.9 * 1.2 = 84.24.
             return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) {
                 AddPopr(l, 4, 1.2);
                 AddPopr(l, 8, 0.1);
                 AddPopr(l, 10, 0.5);
                 AddPopr(l, 14, 0.4);
                 AddPopr(l, 4, 0.9);
             });
         },
         0, "(100,00 + 2,00 * 10,00) * (1 + 0,1 + 0.5*( 0,4)) * (0,5) * 0,9  * (1 + 0,2 )",
         "(A + В * X) * (1 + П2 + Кпл*( П4)) * (П3) * П5 * (1 + П1 )"},
        {"B added and multiplied",
         [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { AddPopr(l, 12, 1); AddPopr(l, 13, 1.5); }); }, 0,
         "(100,00 + (2,00 + 1,00) * 1,50 * 10,00) ", "(A + (В + П1) * П2 * X)"},
        {"mode 1", [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { Mode(l, 1, 40); }); },
         0, "(100,00 + 2,00 * (0,4 * 40,00 + 0,6 * 10,00)) ", "(A + В * (0.4 * Хмин + 0.6 * X))"},
        {"mode 1 П9 below half the bound",
         [] { return Rate(100, 2, 10, "П9-1-1", [](TRascenkaBase &l) { Mode(l, 1, 40); }); }, 0,
         "(100,00 + 2,00 * (0,4 * 40,00 + 0,6 * 20,00)) ", "(A + В * (0.4 * Хмин + 0.6 * Хмин / 2))"},
        {"mode 1 П5 below half the bound",
         [] { return Rate(100, 2, 10, "П5-1-1", [](TRascenkaBase &l) { Mode(l, 1, 40); }); }, 0,
         "(100,00 + 2,00 * (0,4 * 40,00 + 0,6 * 10,00)) * 0,85  ", "(A + В * (0.4 * Хмин + 0.6 * X)) * Пд"},
        {"mode 2", [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { Mode(l, 2, 0, 5); }); },
         0, "(100,00 + 2,00 * (0,4 * 5,00 + 0,6 * 10,00)) ", "(A + В * (0.4 * Хмакс + 0.6 * X))"},
        {"mode 4 between the bounds",
         [] {
             // X 15 lies between the bounds 10 and 20. The slope is (150 - 100) / (20 - 10) = 5
             // per unit, so the price is 100 + 5 * 5 = 125.
             return Rate(100, 0, 15, "П1-1-1", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); });
         },
         0, "(100,00 + ((150,00 - 100,00) / (20,00 - 10,00)) * (15,00 - 10,00)) ",
         "(A + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс))"},
        {"mode 4 П6 above the second bound",
         [] {
             // Above the second bound the count starts from A2, and the slope of 5 is weakened by
             // 0.6: 150 + 5 * (25 - 20) * 0.6 = 165.
             return Rate(100, 0, 25, "П6-1-1", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); });
         },
         0, "(150,00 + ((150,00 - 100,00) / (20,00 - 10,00)) * (25,00 - 20,00) * 0,6) ",
         "(A2 + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс2) * 0.6)"},
        {"mode 4 П6 below the bound",
         [] {
             // Below the first bound the slope is strengthened by 1.4 and subtracted from A: 100 -
             // 5 * (10 - 5) * 1.4 = 65.
             return Rate(100, 0, 5, "П6-1-1", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); });
         },
         0, "(100,00 - ((150,00 - 100,00) / (20,00 - 10,00)) * (10,00 - 5,00) * 1,4) ",
         "(А - ((А2 - А) / (Хмакс2 - Хмакс)) * (Хмакс - Х) * 1.4)"},
        {"П46 mode 1", [] { return Rate(100, 2, 10, "П46-1-1", [](TRascenkaBase &l) { Mode(l, 1, 20); }); },
         0, "(100,00 + 100,00 / 20,00 * 0,6 * (10,00 - 20,00)) ", "(А + А / Хмин * 0.6 * (Х - Хмин))"},
        {"B0 form", [] { return Rate(100, 0, 5, "П1-1-1", [](TRascenkaBase &l) { AddPopr(l, 11, 0.3); }); }, 0,
         "(100,00 * 1+(100,00 * 4,00 * 0,30)) ", "(А  *1 + (А  * (X-1) * (П1)))"},
        {"B0 form with additions",
         [] { return Rate(100, 0, 5, "П1-1-1", [](TRascenkaBase &l) { AddPopr(l, 11, 0.3); AddPopr(l, 3, 10); }); }, 0,
         "((100,00+ 10) * 1+((100,00+ 10) * 4,00 * 0,30)) ", "((А  + П2 ) *1 + ((А  + П2 ) * (X-1) * (П1)))"},
        {"count and sketch stage",
         [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { l.RascN = 3; l.k1 = 1.2; l.k3 = 0.4; }); }, 4,
         "(100,00 + 2,00 * 10,00) * 3 * 1,20 * 0,40 ", "(A + В * X) * N * КС1  * КС2"},
        {"working documentation without design",
         [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { l.k4 = 0.8; }); }, 7,
         "(100,00 + 2,00 * 10,00) * (0,80 + 0,50) ", "(A + В * X) * КС1 * КС2"},
        {"survey", [] { return Rate(100, 2, 10, "И1-1-1", [](TRascenkaBase &l) { l.SetVidZatrat(vzEngGeo); }); }, 0,
         "(2,00 * 10,00) ", "(Ц * X)"},
        {"inspection kind of costs",
         [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { l.SetVidZatrat(vzinspTool); }); }, 0, " ",
         "(A + В * X)"},
        {"percentages", [] { return Rate(100, 2, 10, "П1-1-1", [](TRascenkaBase &l) { SetSplit(l, 40, 40); }); }, 0,
         "(100,00 + 2,00 * 10,00) * 0,80 ", "(A + В * X) * ПРОЦ"},
        {"thousands separator", [] { return Rate(1234.5, 2, 10); }, 0, "(1 234,50 + 2,00 * 10,00) ", "(A + В * X)"},
        {"unit price",
         [] {
             // MakeRate is called directly because Rate has no parameter for the kind. Here the
             // type 3 addition follows the product, 12 * 10 + 3 = 123, whereas a standard rate
             // adds it to A.
             auto l = MakeRate(12, 0, 10, QStringLiteral("П1-1-1"), tpBaseAx);
             AddPopr(*l, 3, 3);
             return l;
         },
         0, "(12,00 * 10,00+ 3) ", "(A * X + П1)"},
    };
    for (const TextCase &c : cases) {
        auto line = c.make();
        // The calculation has to come first: it leaves on the line the texts that the getters
        // below return.
        Calc(*line, c.stage);
        EXPECT_EQ(line->GetRaschetString(), QString::fromUtf8(c.raschet)) << c.name;
        EXPECT_EQ(line->GetRaschetFormula_(), QString::fromUtf8(c.formula)) << c.name;
        // The same texts on demand.
        Parametr cprm;
        // Asking for a text directly, with a fresh variable table, must agree with the one stored
        // by the calculation; otherwise a text would depend on how it was obtained.
        EXPECT_EQ(line->GetRaschetSt(c.stage, cprm, true), line->FStRaschet) << c.name;
        EXPECT_EQ(line->GetRaschetFormula(c.stage, false, true), line->FStFormula) << c.name;
    }
}

TEST_F(RascenkaBaseTextTest, BasisVariantsLeaveOutIndexCoefficients)
{
    auto line = MakeRate(100, 2, 10);
    AddKoef(*line, 1.5);
    // Level 2000 marks the index coefficient. The basis texts drop it and keep the level 0
    // coefficient above, while the full text multiplies by both.
    AddKoef(*line, 2, 2000);
    Calc(*line);
    EXPECT_EQ(line->GetRaschetStringBasis(), QStringLiteral("(100,00 + 2,00 * 10,00)  * 1,5"));
    EXPECT_EQ(line->GetRaschetFormulaBasis_(), QString::fromUtf8("(A + В * X) * К1"));
    EXPECT_EQ(line->GetRaschetString(), QStringLiteral("(100,00 + 2,00 * 10,00)  * 1,5 * 2"));

    // Book Л: both formulas with index coefficients.
    auto l = MakeRate(0, 0, 2, QStringLiteral("Л1-1-1"));
    // For this book only the text with numbers leaves the index out. The two symbolic formulas
    // stay identical, so the two basis getters cannot share one rule.
    AddKoef(*l, 2, 2000);
    Calc(*l);
    EXPECT_EQ(l->GetRaschetFormulaBasis_(), l->GetRaschetFormula_());
    EXPECT_NE(l->GetRaschetStringBasis(), l->GetRaschetString());
}

TEST_F(RascenkaBaseTextTest, FormulaRateTexts)
{
    auto line = MakeRate(3, 0, 4, QStringLiteral("П1-1-1"), tpCalc);
    AddKoef(*line, 1.5);
    Calc(*line);
    // Numbers substituted into a formula keep their short form, 3 and not 3,00. The coefficient
    // 1,5 appears in this text but not in the symbolic formula checked next.
    EXPECT_EQ(line->GetRaschetString(), QStringLiteral("( 3 * 4 )  * 1,5 *  1"));
    EXPECT_EQ(line->GetRaschetFormula_(), QString::fromUtf8("(А * Х)"));
    // GetFormulaCalc returns more than the bare expression: it puts the assignments in front,
    // whereas FFormulaCalc, checked further down, holds the expression alone.
    EXPECT_EQ(line->GetFormulaCalc(), QString::fromUtf8("Кі = Кд;  Ц = А * Х"));

    // A rate of the base made a formula rate keeps its price.
    auto rate = MakeRate(100, 2, 10);
    rate->k1 = 1.2;
    // The price is taken before the conversion because ConvertToCalc changes the line in place. At
    // stage 2 it is (100 + 2 * 10) * 1.2 = 144.
    const double before = Calc(*rate, 2);
    rate->ConvertToCalc();
    EXPECT_EQ(rate->ClassType, tpCalc);
    EXPECT_EQ(rate->FFormulaCalc, QString::fromUtf8("А + В * Х"));
    // The formula now produces the price and may round differently in the last bits, hence a
    // comparison with tolerance. The call also renews the text read in the next line.
    EXPECT_DOUBLE_EQ(Calc(*rate, 2), before);
    EXPECT_EQ(rate->GetRaschetString(), QStringLiteral("( 100 + 2 * 10 ) * 1,20  *  1"));
}

TEST_F(RascenkaBaseTextTest, StageTexts)
{
    auto line = MakeRate(100, 2, 10);
    // All stage coefficients 1: nothing to show.
    line->k3 = line->k5 = line->k6 = line->k7 = 1;
    for (int stage : {0, 1, 2, 4, 5, 6, 7, 10}) {
        EXPECT_EQ(line->GetStadKoefFormulaSymb(stage), QString()) << stage;
        // Stage 7 multiplies by a sum of two coefficients. Even when both are 1 the factor is 2,
        // so the text with numbers must show it although the symbolic one is empty.
        EXPECT_EQ(line->GetStadKoefFormulaDig(stage), stage == 7 ? QStringLiteral(" * (1,00 + 1,00)") : QString())
            << stage;
    }
    // Only k3 differs at the sketch stage: the second factor takes the first
    // symbol.
    line->k3 = 0.5;
    EXPECT_EQ(line->GetStadKoefFormulaSymb(4), QStringLiteral(" * КС1 "));
    EXPECT_EQ(line->GetStadKoefFormulaDig(4), QStringLiteral(" * 0,50"));
    // A survey rate takes no stage-7 multiplier.
    line->SetVidZatrat(vzIzisk);
    EXPECT_EQ(line->GetStadKoefFormulaDig(7), QString());

    // Explained stage coefficients, with the entries of the variable list.
    auto design = MakeRate(100, 2, 10);
    design->k1 = 1.2;
    design->k3 = 0.4;
    // GetStadKoefList has no stage parameter and works from the stage set on the line, so the
    // stage is set before the call.
    design->set_StadSmet(4);
    QStringList vars;
    // The first argument collects one "symbol:description=value" entry per coefficient listed, and
    // null, used further down, means that no entries are wanted. The second argument is the
    // language, 0 Russian and 1 Ukrainian.
    EXPECT_EQ(design->GetStadKoefList(&vars, 0, 1),
              QStringLiteral("КС1 = 1,20 (Коэф. на проект)\n"
                             "КС2 = 0,40 (Коэф. на эск. проект, п.4 прил. Ж ДСТУ Б Д.1.1-7:2013)\n"));
    EXPECT_EQ(vars, QStringList({QStringLiteral("КС1:Коэф. на проект=1,20"), QStringLiteral("КС2:Коэф. на эск. проект=0,40")}));
    design->set_StadSmet(5);
    // At stage 5 the second factor is k5. The k3 of 0.4 set earlier is still on the line but must
    // not be listed.
    design->k5 = 0.7;
    EXPECT_EQ(design->GetStadKoefList(nullptr, 1, 5),
              QStringLiteral("КС1 = 1,20 (Коеф. на проєкт)\nКС2 = 0,70 (Коеф. на ТЕО, п. 3.2 ") + TypeSmetaNameArr[1][5] +
                  QStringLiteral(")\n"));
    // Not for a collection of family 9.
    auto family9 = MakeRate(100, 2, 10, QStringLiteral("СТ1-1-1"));
    // k1 is 1.2 as in the lines above that did print it, so the empty results come from the code
    // of the rate and not from a neutral coefficient.
    family9->k1 = 1.2;
    family9->set_StadSmet(2);
    EXPECT_EQ(family9->GetStadKoefList(nullptr, 0, 1), QString());
    EXPECT_EQ(family9->GetStadKoefFormulaSymb(2), QString());
}

TEST_F(RascenkaBaseTextTest, ListsUnderTheLine)
{
    auto line = MakeRate(100, 2, 10, QStringLiteral("П5-1-1"));
    // The split without an enabled change and without qualifying kinds.
    SetSplit(*line, 50, 50);
    // A split that adds up to 100 with nothing switched off changes no price and prints nothing.
    EXPECT_EQ(line->get_ProcList(0), QString());
    EXPECT_EQ(line->get_ProcItog(0, nullptr), QString());
    // A changed split whose kinds are all switched off: no heading alone.
    line->Proc->GetItem(0)->set_IsEnable(false);
    line->Proc->GetItem(1)->set_IsEnable(false);
    EXPECT_EQ(line->get_ProcList(0), QString());
    // With one of two equal kinds switched on, half the cost remains, which gives the total of
    // 0,50 in both languages.
    line->Proc->GetItem(0)->set_IsEnable(true);
    line->Proc->GetItem(1)->set_IsEnable(false);
    EXPECT_EQ(line->get_ProcItog(0, nullptr), QStringLiteral("Итоговый коэф. по видам проектных работ : 0,50"));
    EXPECT_EQ(line->get_ProcItog(1, nullptr), QStringLiteral("Коеф. по видам проектних робіт: 0,50"));

    // The 0.85 note of book П5 below half the lower bound.
    line->Interpol_min = 40;
    line->Interpol_max = 80;
    EXPECT_TRUE(line->get_PoprList(0, false).endsWith(QStringLiteral(" Пд = 0.85(СБЦПР р.5 указ. по прим. цен п. 4)")));
    // X exactly at half the bound no longer counts as below it, so the comparison has to stay
    // strict.
    line->FObem = 20;
    EXPECT_EQ(line->get_PoprList(0, false), QString());

    // Coefficients: the stage coefficients, the base's, then the user's.
    auto koefs = MakeRate(100, 2, 10);
    koefs->k1 = 1.2;
    koefs->set_StadSmet(2);
    // AddKoef returns a reference to the coefficient now held by the line's list, so its BaseKind
    // can still be set. 200 puts it into the first group, and the next one, left at its default,
    // is listed as the user's.
    AddKoef(*koefs, 1.5).BaseKind = 200;
    AddKoef(*koefs, 1.1);
    AddKoef(*koefs, 6.87, 2000).BaseKind = 200;
    const QString list = koefs->get_KoefList(0, false, 1);
    EXPECT_TRUE(list.startsWith(QStringLiteral("Коэффициенты: \nКС = 1,20 (Коэф. на проект)\nК1=1,50")));
    // Numbering runs on across the groups: the user's first coefficient is К2, because К1 is taken
    // by the one from the base.
    EXPECT_TRUE(list.contains(QStringLiteral("Коэффициенты пользовательские: \nК2=1,10")));
    EXPECT_TRUE(list.contains(QStringLiteral("6,87")));
    // The N2000 variant of the list leaves out the level 2000 coefficient that the full list
    // includes.
    EXPECT_FALSE(koefs->get_KoefList_N2000(0, false, 1).contains(QStringLiteral("6,87")));
}

TEST_F(RascenkaBaseTextTest, PrintedNameWithParameters)
{
    auto line = MakeRate(100, 2, 10);
    // MakeRate sets only the numeric quantity. The printed name shows the typed text, X=10 without
    // decimals, so it has to be entered through SetObem.
    line->SetObem(QStringLiteral("10"));
    line->Interpol = tpInterpolMin;
    line->Interpol_min = 40;
    QString table;
    // The part after # lists the parameters, with the lower bound included in this mode. The last
    // argument receives the table reference separately, with its leading blank.
    EXPECT_EQ(line->get_NameForPrint(0, true, table),
              QStringLiteral("СЦПРС-90 Раздел 1,  табл.1-1 п.1#A=100,00; B=2,00; Осн.показ.: X=10; Хмин=40,00"));
    EXPECT_EQ(table, QStringLiteral(" табл.1-1 п.1"));

    auto ax = MakeRate(12, 0, 10, QStringLiteral("П1-1-1"), tpBaseAx);
    ax->SetObem(QStringLiteral("10"));
    // The unit-price kind has no B in its parameter list, and language 1 changes the caption of
    // the quantity.
    EXPECT_TRUE(ax->get_NameForPrint(1, true, table).endsWith(QStringLiteral("#A=12,00; Розр.показ.: X=10")));

    // A code that is not well formed prints as it stands.
    auto typed = MakeRate(1, 0, 1, QStringLiteral("Калькуляция 5"), tpTextPos);
    EXPECT_EQ(typed->get_NameForPrint(0, true, table), QStringLiteral("Калькуляция 5"));
    // The same variable was passed to the calls above, so the function has to empty it when a code
    // yields no table reference.
    EXPECT_EQ(table, QString());
}

} // namespace
