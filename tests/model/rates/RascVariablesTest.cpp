// Formula variables of a rate line: the default table, filling the
// evaluator table and the calculator list (and where a user variable takes
// its value from), the syntax check of a price formula and the texts of a
// formula and of the percentages inside a calculation string.

#include "Calculator.h"
#include "Foundation.h"
#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefProc.h"
#include "URascVariables.h"

#include <gtest/gtest.h>

namespace {

// Covers the variables that a price formula can use and the texts made from formulas. A line
// offers its own data in two ways: InitParamsDefault fills an evaluator table and
// InitParamsDefaultForRaschet a calculator list, the latter also resolving user variables from
// other sources. The remaining tests check the formula setter, the syntax check, and the
// calculation strings with values put in for names. The fixture initializes the foundation on top
// of the base setup, and its helpers attach percentages and coefficients to a line.
class RascVariablesTest : public RatesTest {
protected:
    void SetUp() override
    {
        RatesTest::SetUp();
        InitFoundation();
    }
    // A missing variable reads as -999, a value no test assigns, so absence cannot be mistaken for
    // zero.
    static double Value(ICollCalculator &list, const QString &name)
    {
        IVarItem *item = list.GetVarByName(name);
        return item ? item->GetValue() : -999;
    }
    static void AddProc(TRascenkaParent &line, int id, double value, bool enabled = true)
    {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        item->Set_Value(0, value);
        item->FIsEnable = enabled;
        line.Proc->Add(std::move(item));
    }
    // Links a coefficient to the percentage kind with the given id and then calls KoefToProc,
    // which passes the line's coefficient list on to its percentages. The tests therefore add the
    // percentage with AddProc first.
    static void AddKoefProc(TRascenkaParent &line, int id, const QString &name, double value)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Code = name;
        k->FValue = k->FDefVal = value;
        k->Name[0] = k->PrnName[0] = name;
        auto entry = std::make_unique<TKoefProc>();
        entry->ProcID = id;
        entry->Koef.Add(std::move(k));
        line.KoefsProc->Add(std::move(entry));
        line.Proc->KoefToProc(line.KoefsProc.get());
    }
};

TEST_F(RascVariablesTest, DefaultTableAndNames)
{
    // The old entry must be gone afterwards: filling replaces the list and does not append to it.
    QStringList list{QStringLiteral("old")};
    InitDefaultRascVariables(list, 0);
    ASSERT_EQ(list.size(), CountRascVariables);
    EXPECT_EQ(list[0], QStringLiteral("X = Основной показатель текущей расценки"));
    EXPECT_EQ(list[3], QStringLiteral("Ц = Стоимость текущей расценки"));
    InitDefaultRascVariables(list, 1);
    EXPECT_EQ(list[2], QStringLiteral("В = Параметр Б поточної розцінки"));
    EXPECT_EQ(list[9], QStringLiteral("Кд = Договірний коефіцієнт"));
    EXPECT_EQ(RascVariables[2].ShortName, QStringLiteral("B"));

    // The look-up takes X, A and B in Latin as well as Cyrillic letters but otherwise wants the
    // exact name: Кд2 and Хмин with a trailing blank are unknown, and so is the user variable
    // СТОИМ.
    const std::pair<const char *, bool> names[] = {{"X", true},    {"Х", true},  {"A", true},      {"B", true},
                                                   {"Хмакс2", true}, {"Кд", true}, {"Кд2", false}, {"СТОИМ", false},
                                                   {"Хмин ", false}};
    for (const auto &[name, known] : names)
        EXPECT_EQ(RascVariablesIsExist(QString::fromUtf8(name)), known) << name;
    EXPECT_EQ(GetDefRascVarShortName(QStringLiteral("X")), QStringLiteral("Осн. показ.Х"));
    EXPECT_EQ(GetDefRascVarShortName(QStringLiteral("СТОИМ")), QString());
}

TEST_F(RascVariablesTest, EvaluatorTableGetsTheLinesOwnData)
{
    TTestLine line;
    // The fields get different values so that a mix-up between two of them shows. В and Ц both
    // come out as 3, the value given to FB.
    line.FA = 2;
    line.FB = 3;
    line.FObem = 4;
    line.InterpolA_A2 = 5;
    line.Interpol_min = 6;
    line.Interpol_max = 7;
    line.InterpolA_Max2 = 8;
    line.MultAllKoeffDC = 9;
    Parametr prm;
    line.InitParamsDefault(prm);
    const std::pair<const char *, double> expected[] = {{"Х", 4},    {"А", 2},     {"В", 3},      {"Ц", 3},
                                                        {"А2", 5},   {"Хмин", 6},  {"Хмакс", 7}, {"Хмакс2", 8}};
    for (const auto &[name, value] : expected) {
        double v = -1;
        EXPECT_TRUE(prm.get(QString::fromUtf8(name), v)) << name;
        EXPECT_EQ(v, value) << name;
    }
    double v = 0;
    // The contract factor is set on the line but is not part of this table; the calculator list in
    // the next test does receive it.
    EXPECT_FALSE(prm.get(QStringLiteral("Кд"), v));
    EXPECT_EQ(prm.Count(), 8);
}

TEST_F(RascVariablesTest, UserVariablesTakeTheTableThenTheListThenTheirOwnValue)
{
    TCollRascenkaParent list;
    std::unique_ptr<TTestLine> other = MakeLine(10, 10);
    // A line that declares a variable in AVars offers its sum under that name to the other lines
    // of the list: here СТОИМ stands for 100, and ДРУГ below for 7.
    other->AVars->AddVar(QStringLiteral("СТОИМ"));
    other->FSumma = 100;
    list.Add(std::move(other));
    std::unique_ptr<TTestLine> second = MakeLine(1, 1);
    second->AVars->AddVar(QStringLiteral("ДРУГ"));
    second->FSumma = 7;
    list.Add(std::move(second));
    list.Add(MakeLine(2, 4));
    TRascenkaParent &line = *list.GetItem(2);
    line.FB = 3;
    line.MultAllKoeffDC = 1.1;
    line.CollRaschet1->AddVar(QStringLiteral("Х"), QString());
    // The line's own data must win over a stored variable of the same name, so Х has to come out
    // as 4 and not 999.
    line.CollRaschet1->GetVarByName(QStringLiteral("Х"))->SetValue(999);
    for (const auto &[name, value] : {std::pair{"СТОИМ", 1.0}, {"ДРУГ", 2.0}, {"СВОЯ", 5.0}}) {
        line.CollRaschet1->AddVar(QString::fromUtf8(name), QString());
        line.CollRaschet1->GetVarByName(QString::fromUtf8(name))->SetValue(value);
    }
    Parametr cprm;
    // ДРУГ now has three candidates: 50 in the table, 7 from the second line and its own 2. The
    // table comes first, so 50 is expected below.
    cprm.add(QStringLiteral("ДРУГ"), false, 50);

    TCollCalculator run(QStringLiteral("Ц"));
    line.InitParamsDefaultForRaschet(run, line.CollRaschet1.get(), &cprm);
    EXPECT_EQ(Value(run, QStringLiteral("Х")), 4);
    EXPECT_EQ(Value(run, QStringLiteral("X")), -999) << "Latin names are turned Cyrillic";
    EXPECT_EQ(Value(run, QStringLiteral("А")), 2);
    EXPECT_EQ(Value(run, QStringLiteral("Ц")), 3);
    EXPECT_EQ(Value(run, QStringLiteral("Кд")), 1.1);
    EXPECT_EQ(Value(run, QStringLiteral("СТОИМ")), 100);
    EXPECT_EQ(Value(run, QStringLiteral("ДРУГ")), 50);
    EXPECT_EQ(Value(run, QStringLiteral("СВОЯ")), 5);
    // The eight names of the evaluator table, Кд and three user variables make 12. The stored Х
    // adds no second entry.
    EXPECT_EQ(run.GetCount(), 12);

    // Outside a list and without a table only the own values remain.
    TCollCalculator alone;
    TTestLine single;
    single.CollRaschet1->AddVar(QStringLiteral("СТОИМ"), QString());
    single.CollRaschet1->GetVarByName(QStringLiteral("СТОИМ"))->SetValue(1);
    // With no list around the line and a null table, СТОИМ keeps its own 1.
    single.InitParamsDefaultForRaschet(alone, single.CollRaschet1.get(), nullptr);
    EXPECT_EQ(Value(alone, QStringLiteral("СТОИМ")), 1);

    // An existing variable takes the name as given and the value.
    TCollCalculator named;
    named.AddVar(QStringLiteral("abc"), QString());
    // The name is matched without regard to case, so abc is renamed and given the value instead of
    // a second variable being added.
    TRascenkaParent::CollRaschet_add(named, QStringLiteral("ABC"), 5);
    ASSERT_EQ(named.GetCount(), 1);
    EXPECT_EQ(named.GetItemVar(0)->GetVarName(), QStringLiteral("ABC"));
    EXPECT_EQ(named.GetItemVar(0)->GetValue(), 5);
}

TEST_F(RascVariablesTest, FormulaTextAndItsLastStatement)
{
    TTestLine line;
    EXPECT_EQ(line.GetstFormulaCalc(), QString());
    line.SetFormulaCalc(QStringLiteral("Ц=5"));
    EXPECT_EQ(line.GetstFormulaCalc(), QStringLiteral("5"));
    // Latin letters that look like Cyrillic ones are converted when the formula is set, so names
    // match those in the variable tables. GetstFormulaCalc then drops the first statement and the
    // "Ц =" of the last.
    line.SetFormulaCalc(QStringLiteral("K = 2; Ц = A + B * X"));
    EXPECT_EQ(line.GetFormulaCalc(), QStringLiteral("К = 2; Ц = А + В * Х"));
    EXPECT_EQ(line.GetstFormulaCalc(), QStringLiteral("А + В * Х"));
}

TEST_F(RascVariablesTest, SyntaxCheckOfThePriceFormula)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    TTestLine line;
    QString formula = QStringLiteral("Ц = А + В * 2");
    // Starts at a value the check does not return here, so the 0 below is known to have been
    // written.
    int code = -1;
    EXPECT_EQ(line.CheckFormulaSyntax(formula, code, nullptr), QString());
    EXPECT_EQ(code, 0);
    // The formula is passed by reference and may be rewritten, so the test looks for its body and
    // not for an exact match.
    EXPECT_TRUE(formula.contains(QStringLiteral("А + В * 2"))) << formula.toStdString();
    // Checking a formula must not leave a rounding setting behind in the line's calculator.
    EXPECT_EQ(line.CollRaschet1->FDigCount, DigCountNotSet);

    // The old rounding operator is rewritten before the check.
    QString old = QStringLiteral("Ц = (А + В)^2");
    EXPECT_EQ(line.CheckFormulaSyntax(old, code, nullptr), QString());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(old.contains(QStringLiteral("ОКРУГЛ("))) << old.toStdString();

    // A formula that does not run: code 2 and the explanation, the formula
    // left as it was.
    QString broken = QStringLiteral("Ц = А + * )");
    code = -1;
    EXPECT_EQ(line.CheckFormulaSyntax(broken, code, nullptr),
              QStringLiteral("Ошибка при вычислении формулы Ц = А + * ) : Ожидается выражение .\n"
                             "Проверьте:\n"
                             "\".\" или \",\"  - разделитель целой и дробной части числа\n"
                             "\", \"(запятая с пробелом) - разделитель параметров функции"));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(broken, QStringLiteral("Ц = А + * )"));

    ScopedLanguage ukrainian(QStringLiteral("uk"));
    QString failing = QStringLiteral("Ц = НЕТТАКОЙ(1)");
    // Four lines are expected: the error, the heading and two hints on separators. The engine's
    // own explanation after the colon is not compared.
    const QStringList lines = line.CheckFormulaSyntax(failing, code, nullptr).split(QChar('\n'));
    EXPECT_EQ(code, 2);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Помилка при обчисленні формули Ц = НЕТТАКОЙ(1) : ")));
    EXPECT_EQ(lines[1], QStringLiteral("Перевірте:"));
}

TEST_F(RascVariablesTest, CalculationTextOfAFormulaLine)
{
    ScopedRegionalSettings regional;
    TTestLine line(tpCalc);
    TCollCalculator &vars = *line.CollRaschet1;
    for (const auto &[name, value] : {std::pair{"А", 2.0}, {"В", 3.5}, {"Х", 4.0}, {"К1", 2.0}, {"К2", 1.5}}) {
        vars.AddVar(QString::fromUtf8(name), QString());
        vars.GetVarByName(QString::fromUtf8(name))->SetValue(value);
    }
    // The line has no Кі formula yet, so the call must clear this text and not leave the old one.
    QString ki = QStringLiteral("stale");
    // Without a formula for Ц the bracket holds just the addition. Its trailing blank is dropped,
    // and the multiplier goes behind the bracket.
    EXPECT_EQ(line.RaschetStForCalc(QStringLiteral(" + 10 "), QStringLiteral(" * 1,1"), nullptr, ki),
              QStringLiteral("( + 10) * 1,1"));
    EXPECT_EQ(ki, QString());

    vars.AddVar(QStringLiteral("Ц"), QStringLiteral("Ц = А + В * Х"));
    vars.AddVar(QStringLiteral("Кі"), QStringLiteral("Кі = К1 * К2"));
    // Names are replaced by their values: А = 2, В = 3,5 and Х = 4. The addition is joined with
    // one blank although it was passed without a leading one. The product К1 * К2 is returned
    // apart in ki with a leading multiplication sign and is not in the main string.
    EXPECT_EQ(line.RaschetStForCalc(QStringLiteral("+ 10"), QStringLiteral(" * 1,1"), nullptr, ki),
              QStringLiteral("( 2 + 3,5 * 4 + 10) * 1,1"));
    EXPECT_EQ(ki, QStringLiteral(" *  2 * 1,5"));
}

TEST_F(RascVariablesTest, PercentagesInsideTheCalculationString)
{
    ScopedRegionalSettings regional;
    TTestLine line;
    AddProc(line, 1, 60);
    AddProc(line, 2, 40);
    AddProc(line, 3, 25, false);
    // 60 and 40 percent add up to 1,00; the disabled 25 does not count. Without coefficients the
    // false argument gives the bare total, and true gives the terms as well.
    EXPECT_EQ(line.GetProcFormulaCalc(false), QStringLiteral("1,00"));
    EXPECT_EQ(line.GetProcFormulaCalc(true), QStringLiteral("(0,60 + 0,40) = 1,00"));

    AddKoefProc(line, 1, QStringLiteral("К1"), 1.5);
    EXPECT_EQ(line.GetProcFormulaCalc(true), QStringLiteral("(0,60 * 1,5 + 0,40) = 1,30"));
    // Once a coefficient applies, the terms are printed even with false: 0,60 * 1,5 + 0,40 = 1,30.
    EXPECT_EQ(line.GetProcFormulaCalc(false), QStringLiteral("(0,60 * 1,5 + 0,40) = 1,30"));
    line.Proc->GetItem(1)->FIsEnable = false;
    // With the second kind off a single term remains, still in brackets: 0,60 * 1,5 = 0,90.
    EXPECT_EQ(line.GetProcFormulaCalc(false), QStringLiteral("(0,60 * 1,5) = 0,90"));

    // The listing names the coefficients of enabled kinds only.
    AddKoefProc(line, 3, QStringLiteral("К3"), 2);
    const QString listing = line.GetProcKoefList(false);
    EXPECT_TRUE(listing.contains(QStringLiteral("К1"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("К3"))) << listing.toStdString();
}

} // namespace
