/*
 * Checks how a list of additional cost lines is calculated over one table of named variables, from
 * plain formulas to parameters, coefficients and survey helpers. A test typically fills the list,
 * calls Run, and then reads the outcome in two places: the line objects and the table. Lines pass
 * values to each other through that table in list order, so the order of adding them is part of a
 * test. Run sets the starting totals again before it calculates, so changing a line and calling
 * Run once more stands for a recalculation. The log and the survey calculator are process-wide,
 * and the tests that replace them set them again before they end.
 */
#include "CostsTestSupport.h"
#include "DopzatTestSupport.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UDopzatIziskCalc.h"

#include <QTemporaryDir>

namespace {

// GoogleTest builds a new fixture for each test, so the list and the table start empty, but both
// live on between two Run calls in one test. That is how the tests see whether a second
// calculation builds on leftovers of the first.
class DopzatCalcTest : public DopzatTest {
protected:
    // A table with the predefined variables, the list's variables and a
    // document total of 1000 (600 design, 400 survey).
    void Run(bool estimateMode = false, uint8_t digits = 2)
    {
        InitDopzatratiNull(prm);
        list.IniVariablesZero(prm);
        // The totals go in after both initialisers, so a second Run starts from 1000 again and not
        // from the total the previous one left.
        prm.add(QStringLiteral("TOTAL_ESTIMATE"), false, 1000);
        prm.add(QStringLiteral("TOTAL_ESTIMATE.ПР"), false, 600);
        prm.add(QStringLiteral("TOTAL_ESTIMATE.ИП"), false, 400);
        list.SetDigCount(digits);
        list.Calc(prm, estimateMode, digits);
    }

    // The returned reference stays in use while further lines are added, so the list must keep its
    // items at fixed addresses.
    TDopZatrati &Add(const QString &var, const QString &formula)
    {
        list.Add(Line(var, formula));
        return *list.GetItem(list.GetCount() - 1);
    }

    Parametr prm;
    TCollDopZatrati list;
};

TEST_F(DopzatCalcTest, PredefinedVariablesComeWithTheirTranslationsAndSuffixes)
{
    InitDopzatratiNull(prm);
    for (const char16_t *name : {u"TOTAL_ESTIMATE", u"СУММА_2П.ПР", u"НЕОБЛАГНДС", u"EXCLUS_VAT", u"EXCLUS_VAT.ОИ",
                                 u"СУММА_АВТО.___", u"СУММА_РАЙОН_НАДБАВ3", u"К_ВН_ЕВ.ИГК"})
        EXPECT_TRUE(prm.Find(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    // Unlike СУММА_2П, this name has no form with a kind suffix.
    EXPECT_FALSE(prm.Find(QStringLiteral("СУММА_РАЙОН_НАДБАВ1.ПР")));
    // Positions in dzConst are pinned as well as names: inserting an entry ahead of index 27 fails
    // here.
    EXPECT_EQ(dzConst[0].Name, QStringLiteral("TOTAL_ESTIMATE"));
    EXPECT_EQ(dzConst[27].Name, QStringLiteral("СУММА_АВТО"));
}

TEST_F(DopzatCalcTest, FormulaLinesRunTopToBottomOverTheTable)
{
    Add(QStringLiteral("КОМ"), QStringLiteral("КОМ = 100;TOTAL_ESTIMATE = TOTAL_ESTIMATE + КОМ;"));
    // КОМ has already raised the total to 1100, so this is 1100 / 3 = 366.67. FormulaDig shows the
    // same moment: the name is replaced by its value, with the thousands set apart.
    TDopZatrati &share = Add(QStringLiteral("ДОЛЯ"), QStringLiteral("ДОЛЯ = TOTAL_ESTIMATE * 1 / 3"));
    // ПОЗЖЕ belongs to the list, so Run has put it in the table as 0 before the first line is
    // calculated. The result is 0 + 1, with no error for an unknown name.
    TDopZatrati &later = Add(QStringLiteral("РАНЬШЕ"), QStringLiteral("РАНЬШЕ = ПОЗЖЕ + 1"));
    Add(QStringLiteral("ПОЗЖЕ"), QStringLiteral("ПОЗЖЕ = 5"));
    Run();
    EXPECT_EQ(list.GetItem(0)->Value, 100);
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 1100);
    EXPECT_DOUBLE_EQ(share.Value, 366.67); // rounded to the list's decimals
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("ДОЛЯ")), 366.67);
    EXPECT_EQ(share.FormulaDig, QStringLiteral(" 1 100 * 1 / 3"));
    EXPECT_EQ(later.Value, 1); // a later line is still 0
    EXPECT_TRUE(list.CalcErrors().isEmpty());
}

TEST_F(DopzatCalcTest, PerKindStatementsFillTheKindsAndTheirSum)
{
    // A decimal comma is accepted in formulas. The kinds give 600 * 0.1 = 60, 400 * 0.0333 = 13.32
    // and 7; the line's value is 60 + 13.32, because ИК is excluded below.
    TDopZatrati &x = Add(QStringLiteral("X"), QStringLiteral("X.ПР = TOTAL_ESTIMATE.ПР * 0,1; X.ИП = "
                                                             "TOTAL_ESTIMATE.ИП * 0,0333; X.ИК = 7"));
    x.getDopZat(vzIziskKamer).IsIncludeInCalc = false;
    Run();
    EXPECT_EQ(x.getDopZat(vzProj).Value, 60);
    EXPECT_DOUBLE_EQ(x.getDopZat(vzIzisk).Value, 13.32);
    EXPECT_EQ(x.getDopZat(vzIziskKamer).Value, 7); // received, not added
    EXPECT_DOUBLE_EQ(x.Value, 73.32);
    // One piece per statement, each opened by #, including the excluded ИК.
    EXPECT_EQ(x.FormulaDig, QStringLiteral("# 600 * 0,1# 400 * 0,0333# 7"));
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("X.ИП")), 13.32);
}

TEST_F(DopzatCalcTest, StatementNamesDecideWhatReachesTheLine)
{
    // The table ignores letter case, so a = 5 is found as A, while the line takes only a statement
    // with its exact name. The // disables its statement up to the next semicolon: A stays 5, and
    // B is still assigned.
    TDopZatrati &a = Add(QStringLiteral("A"), QStringLiteral("a = 5; // A = 7; B = 1 / 3;TOTAL_ESTIMATE_ = 42"));
    Run();
    EXPECT_EQ(a.Value, 0); // another letter case: a variable, not the line
    EXPECT_EQ(Var(prm, QStringLiteral("A")), 5);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("B")), 1.0 / 3); // other names stay unrounded
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 42); // through TOTAL_ESTIMATE_
}

TEST_F(DopzatCalcTest, DefaultValueAndAutosumAddToTheTotal)
{
    // With no formula the default value serves. The total receives the rounded 5.56, not 5.555.
    TDopZatrati &d = Add(QStringLiteral("NAME"), QString());
    d.SetDefVal(5.555);
    d.fl_Autosum = true;
    Run();
    EXPECT_DOUBLE_EQ(d.Value, 5.56);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 1005.56);
}

TEST_F(DopzatCalcTest, InactiveLinesLeaveNothingBehind)
{
    // Everything this line could leave behind is set up: an old value of 99, an input of 3 and a
    // statement that would wipe out the total. All of it must come to nothing with IsCalc off.
    TDopZatrati &off = Add(QStringLiteral("OFF"), QStringLiteral("OFF = 10; TOTAL_ESTIMATE = 0"));
    off.IsCalc = false;
    off.Value = 99;
    off.v1.AddNew(QStringLiteral("ВХОД"), QString(), QString(), QStringLiteral("3"));
    TDopZatrati &local = Add(QStringLiteral("LOC"), QStringLiteral("LOC = 2"));
    local.IsLocSmt = true;
    TDopZatrati &project = Add(QStringLiteral("PRJ"), QStringLiteral("PRJ = 3"));
    // An old value in a kind must be cleared too, not just the line's sum.
    project.getDopZat(vzProj).Value = 8;

    Run(true); // estimate mode: only the lines marked IsLocSmt
    EXPECT_EQ(off.Value, 0);
    EXPECT_EQ(Var(prm, QStringLiteral("ВХОД")), 0);
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 1000);
    EXPECT_EQ(local.Value, 2);
    EXPECT_EQ(project.Value, 0);
    EXPECT_EQ(project.getDopZat(vzProj).Value, 0);

    Run(false);
    EXPECT_EQ(project.Value, 3);
    EXPECT_EQ(off.Value, 0);
}

// Decimals codes of parameters: 254 means 8, 255 the document's count, any
// other value itself; computed values are rounded by them, and input
// parameters hand them to the rounding operator.
TEST_F(DopzatCalcTest, ParameterDecimalsCodes)
{
    auto calc = std::make_unique<TDopZatrati>();
    calc->SetNameVar(QStringLiteral("Р"));
    // With TypeZ 1 the line's result comes from the v2 parameter that bears the line's own name,
    // here Р.
    calc->TypeZ = 1;
    struct Case {
        const char16_t *name;
        uint8_t code;
        double expected;
    } cases[] = {{u"P254", 254, 0.33333333}, {u"P255", 255, 0.333}, {u"P2", 2, 0.33}, {u"P0", 0, 0}};
    for (const Case &c : cases)
        calc->v2.AddNew(QString::fromUtf16(c.name), QString(), QString(), QStringLiteral("1 / 3")).DigCount = c.code;
    calc->v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("2 / 3"));
    TDopZatrati &line = *calc;
    list.Add(std::move(calc));

    TDopZatrati &f = Add(QStringLiteral("Ф"), QStringLiteral("Ф = ВХ"));
    for (auto [code, expected] : {std::pair{uint8_t(254), 0.66666667}, {uint8_t(255), 0.667}, {uint8_t(1), 0.7}}) {
        f.v1.Clear();
        // Here ^ rounds and is not a power. The written 0 gives way to the parameter's decimals
        // code: 2 / 3 becomes 0.66666667, 0.667 or 0.7, where rounding to 0 decimals would give 1.
        f.v1.AddNew(QStringLiteral("ВХ"), QString(), QString(), QStringLiteral("(2 / 3) ^ 0")).DigCount = code;
        // The line has 1 decimal while the document has 3, which tells the two apart: P255 must
        // come out as 0.333, not 0.3.
        list.GetItem(0)->SetDigCount(1);
        Run(false, 3);
        EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("ВХ")), expected) << int(code);
    }
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(Var(prm, QString::fromUtf16(c.name)), c.expected) << int(c.code);
        EXPECT_DOUBLE_EQ(line.v2.GetItemPrm(line.GetV2ItemIndex(QString::fromUtf16(c.name)))->Summa, c.expected);
    }
    // The line's own result takes the line's decimals.
    EXPECT_DOUBLE_EQ(line.Value, 0.7);
}

TEST_F(DopzatCalcTest, CalculationLineEvaluatesItsParametersInOrder)
{
    auto kom = std::make_unique<TDopZatrati>();
    // The 3 passed here returns as the line's NumberPrn. The three partial amounts add up to 1000
    // + 2400 + 800 = 4200, which also joins the total of 1000.
    InitKomandirRaschetDefault(*kom, 3);
    const double inputs[] = {2, 5, 1, 100, 300, 1, 200};
    for (int i = 0; i < 7; ++i)
        kom->v1.GetItemPrm(i)->SetFormula(QString::number(inputs[i]));
    TDopZatrati &line = *kom;
    list.Add(std::move(kom));
    Run();
    for (auto [name, value] : {std::pair{u"СУТОЧ", 1000.0}, {u"ЖИЛЬЕ", 2400.0}, {u"ПРОЕЗД", 800.0}, {u"КОМ", 4200.0}})
        EXPECT_EQ(Var(prm, QString::fromUtf16(name)), value);
    EXPECT_EQ(line.Value, 4200);
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 5200);
    EXPECT_EQ(line.FormulaDig, QStringLiteral(" 1 000 + 2 400 + 800"));
    EXPECT_EQ(line.NumberPrn, QStringLiteral("3"));
}

TEST_F(DopzatCalcTest, UnknownNameInAResultKeepsItsLastCalculation)
{
    auto calc = std::make_unique<TDopZatrati>();
    calc->SetNameVar(QStringLiteral("Р"));
    calc->TypeZ = 1;
    // No line or initialiser defines НЕТУ. Reading it as 0 would give a believable 1, so the line
    // must stay at 0 and the parameter must keep its old FormulaDig.
    TItemParam &p = calc->v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("НЕТУ * 2 + 1"));
    p.FormulaDig = QStringLiteral(" прежний");
    TDopZatrati &line = *calc;
    list.Add(std::move(calc));
    Run();
    EXPECT_EQ(line.Value, 0);
    EXPECT_EQ(p.FormulaDig, QStringLiteral(" прежний"));
    EXPECT_EQ(line.FormulaDig, QStringLiteral(" прежний"));
    // Not in silence: the calculation says which parameter and why.
    ASSERT_EQ(list.CalcErrors().size(), 1);
    EXPECT_TRUE(list.CalcErrors()[0].contains(QStringLiteral("Р = НЕТУ * 2 + 1"))) << list.CalcErrors()[0].toStdString();
    EXPECT_TRUE(list.CalcErrors()[0].contains(QStringLiteral("НЕТУ")));
}

// Coefficients come and go in any order; the line stays at its base times
// the product of the coefficients it has now.
TEST_F(DopzatCalcTest, RemovingAndAddingCoefficientsKeepsTheBaseTimesTheirProduct)
{
    auto calc = std::make_unique<TDopZatrati>();
    calc->SetNameVar(QStringLiteral("Р"));
    calc->TypeZ = 1;
    TItemParam &result = calc->v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("100"));
    // Р2 reads Р, which already carries the product, and takes the coefficients again itself. With
    // K1 alone, Р is 150 and Р2 is 150 / 2 * 1.5 = 112.5.
    TItemParam &scaled = calc->v2.AddNew(QStringLiteral("Р2"), QString(), QString(), QStringLiteral("Р / 2"));
    scaled.IsAddKoef = true;
    scaled.IsAddKoefDz = false;
    TDopZatrati &line = *calc;
    list.Add(std::move(calc));
    // Reads the coefficients present at the moment of the call; with none left it gives 1, so the
    // line must return to 100.
    auto product = [&] {
        double p = 1;
        for (int i = 0; i < line.Koeff.GetCount(); ++i)
            p *= line.Koeff.GetItem(i)->FValue;
        return p;
    };
    // Positions shift when a coefficient leaves, so the index is looked up by code just before
    // each removal. The steps remove only codes that are present, so -1 does not reach Delete.
    auto indexOf = [&](const char *code) {
        for (int i = 0; i < line.Koeff.GetCount(); ++i)
            if (line.Koeff.GetItem(i)->Code == QString::fromUtf8(code))
                return i;
        return -1;
    };
    struct Step {
        const char *add; // a coefficient to add (code), or none
        double value;
        const char *remove; // a coefficient to remove, or none
    };
    // Both the older and the newer of two coefficients get removed. From the fifth step the line
    // goes 110, 165, 150, 300, 150, 100.
    const Step steps[] = {{"K1", 1.5, nullptr}, {"K2", 2, nullptr},   {nullptr, 0, "K1"}, {nullptr, 0, "K2"},
                          {"K3", 1.1, nullptr}, {"K1", 1.5, nullptr}, {nullptr, 0, "K3"}, {"K2", 2, nullptr},
                          {nullptr, 0, "K2"},   {nullptr, 0, "K1"}};
    for (const Step &step : steps) {
        if (step.add)
            line.Koeff.Add(NewKoef(QString::fromUtf8(step.add), step.value));
        if (step.remove)
            line.Koeff.Delete(indexOf(step.remove));
        Run();
        const std::string at = step.add ? std::string("after adding ") + step.add : std::string("after removing ") + step.remove;
        EXPECT_DOUBLE_EQ(line.Value, RoundF(2, 100 * product())) << at << ": " << result.Formula().toStdString();
        EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("Р2")), RoundF(8, line.Value / 2 * product())) << at;
        EXPECT_TRUE(list.CalcErrors().isEmpty()) << at;
    }
    // The calculation writes the factors into the formula text itself, so with no coefficients
    // left the text must be back exactly as entered, without brackets.
    EXPECT_EQ(result.Formula(), QStringLiteral("100"));
    EXPECT_EQ(scaled.Formula(), QStringLiteral("Р / 2"));

    // A document saved by a version that stacked the factors heals.
    line.Koeff.Add(NewKoef(QStringLiteral("K1"), 1.5));
    // Both layers of factors are stripped down to the 100, and the one existing coefficient is put
    // on once. Counting К_1 twice would already give 225.
    result.SetFormula(QStringLiteral("((100) * К_1 * К_2) * К_1"));
    Run();
    EXPECT_DOUBLE_EQ(line.Value, 150);
    EXPECT_EQ(result.Formula(), QStringLiteral("(100) * К_1"));
}

TEST_F(DopzatCalcTest, CoefficientsMultiplyTheResultOfEveryCalculationOnce)
{
    auto calc = std::make_unique<TDopZatrati>();
    calc->SetNameVar(QStringLiteral("Р"));
    calc->TypeZ = 1;
    calc->NameRaschObosnov[0] = QStringLiteral("Таблица 4");
    calc->v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("100"));
    auto k = NewKoef(QStringLiteral("K1"), 1.5);
    k->Name[0] = QStringLiteral("Сложность");
    k->PrnName[0] = QStringLiteral("п.5");
    calc->Koeff.Add(std::move(k));
    TDopZatrati &line = *calc;
    list.Add(std::move(calc));
    Run();
    EXPECT_EQ(line.Value, 150);
    Run();
    // A second factor of 1.5 would make this 225.
    EXPECT_EQ(line.Value, 150);
    EXPECT_TRUE(line.NameRaschObosnov_Kt[0].startsWith(QStringLiteral("Таблица 4\n"))) << line.NameRaschObosnov_Kt[0].toStdString();
    EXPECT_TRUE(line.NameRaschObosnov_KtFullName[0].contains(QStringLiteral("Сложность")));
}

// A statement that does not parse is passed over; the line says which and
// why, and the log has it once.
TEST_F(DopzatCalcTest, UnparsedStatementsAreRecordedAndLoggedOnce)
{
    QTemporaryDir dir;
    OpenLogFile(dir.filePath(QStringLiteral("calc.log")));
    // The first and third statements do not parse, the second does: two errors, and a value of 4.
    TDopZatrati &bad = Add(QStringLiteral("ПЛОХО"), QStringLiteral("ПЛОХО = 2 * (3 + ; ПЛОХО = 4; X = 1 2"));
    Add(QStringLiteral("ДАЛЬШЕ"), QStringLiteral("ДАЛЬШЕ = ПЛОХО + 1"));
    Run();
    EXPECT_EQ(bad.Value, 4); // the calculation goes on
    EXPECT_EQ(Var(prm, QStringLiteral("ДАЛЬШЕ")), 5);
    ASSERT_EQ(bad.CalcErrors().size(), 2);
    EXPECT_TRUE(bad.CalcErrors()[0].contains(QStringLiteral("ПЛОХО")));
    EXPECT_TRUE(bad.CalcErrors()[0].contains(QStringLiteral("2 * (3 +")));
    EXPECT_EQ(list.CalcErrors(), bad.CalcErrors());
    const auto logged = [] {
        int n = 0;
        // The expected count of 2 matches the two failing statements, so the entry about X has to
        // name its line, ПЛОХО, as well.
        for (const QString &l : LogFile->Lines())
            n += l.contains(QStringLiteral("ПЛОХО"));
        return n;
    };
    EXPECT_EQ(logged(), 2);
    Run();
    EXPECT_EQ(logged(), 2); // not again at the next recalculation
    // Errors describe the latest calculation only: once the formula is mended, the next Run leaves
    // none.
    bad.SetFormula(QStringLiteral("ПЛОХО = 4"));
    Run();
    EXPECT_TRUE(list.CalcErrors().isEmpty());
    OpenLogFile(QString());
}

// The survey calculators see the table at the points the calculation
// hands over to them.
class FakeIzisk : public IDopzatIziskCalc {
public:
    void IziskRaschetCalc(TDopZatrati &line, Parametr &prm) override
    {
        // П1 is read during the call, so the recorded 7 proves that the line's inputs are in the
        // table before the calculator is asked.
        Calls << QStringLiteral("calc ") + line.NameVar() + QStringLiteral(" П1=") + QString::number(Var(prm, QStringLiteral("П1")));
    }
    // The offsets 10 and 20 show in the result which of the two percentages was used, and the rest
    // identifies the group.
    double GetTranspInProcent(const TCollDopZatrati &, TVidIzisk group) override { return 10 + group; }
    double GetTranspOutProcent(const TCollDopZatrati &, TVidIzisk group) override { return 20 + group; }
    void GetOrgLikvIziskParams(TCollDopZatrati &, Parametr &prm) override
    {
        // Records whether the internal transport variable was already in the table at this point;
        // the test requires that it was.
        Calls << QStringLiteral("orgliq ") +
                     (prm.Find(QStringLiteral("ВНУТР_ТРАНСП_Р.ГД")) ? QStringLiteral("defined") : QStringLiteral("none"));
    }
    void GetGeolOtchet(TCollDopZatrati &, Parametr &) override { Calls << QStringLiteral("geol"); }
    void GetGeodezOtchet(TCollDopZatrati &, Parametr &) override { Calls << QStringLiteral("geodez"); }
    QStringList Calls;
};

TEST_F(DopzatCalcTest, SurveyLinesGetTheirHelperVariables)
{
    FakeIzisk fake;
    // The registered calculator is a local object, so it must be unregistered before the test
    // returns, or later calculations would use a dead pointer.
    SetDopzatIziskCalc(&fake);
    auto survey = [this](const QString &name, const QString &result) {
        auto d = std::make_unique<TDopZatrati>();
        d->SetNameVar(name);
        d->TypeZ = 1;
        d->v1.AddNew(QStringLiteral("П1"), QString(), QString(), QStringLiteral("7"));
        d->v2.AddNew(name, QString(), QString(), result);
        list.Add(std::move(d));
    };
    survey(QStringLiteral("INTERNAL_TRANSPORT.ГЛ"), QStringLiteral("ПРОЦ_ВНТ_ТР"));
    // No line here calculates INTERNAL_TRANSPORT.ГД, yet the formula must still resolve.
    survey(QStringLiteral("EXTERNAL_TRANSPORT.ГД"), QStringLiteral("ПРОЦ_ВНШ_ТР + INTERNAL_TRANSPORT.ГД"));
    survey(QStringLiteral("LIQUIDAT_IZSK.ГД"), QStringLiteral("1"));
    survey(QStringLiteral("ГЕОЛОТЧЕТ"), QStringLiteral("1"));
    Run();
    SetDopzatIziskCalc(nullptr);
    // Without fakes the built-in calculators serve; nothing registers them.
    EXPECT_EQ(GetDopzatIziskCalc(), &DopzatIziskCalcBuiltIn());
    EXPECT_EQ(LineOf(list, QStringLiteral("INTERNAL_TRANSPORT.ГЛ")).Value, 11);
    EXPECT_EQ(LineOf(list, QStringLiteral("EXTERNAL_TRANSPORT.ГД")).Value, 23);
    // The general call comes first for each line; the special one follows only for the line it
    // concerns. No geodez entry appears, since no line asks for that report.
    EXPECT_EQ(fake.Calls, (QStringList{"calc INTERNAL_TRANSPORT.ГЛ П1=7", "calc EXTERNAL_TRANSPORT.ГД П1=7",
                                       "calc LIQUIDAT_IZSK.ГД П1=7", "orgliq defined", "calc ГЕОЛОТЧЕТ П1=7",
                                       "geol"}));
}

} // namespace
