// The inspection line of an estimate by price collections: the labour unit
// of each book, the cost and its texts, the formula line, the printed basis
// references, the paste from a normative record, the wages the list puts in
// and the stored record.

#include "Calculator.h"
#include "TestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascAnalytic.h"
#include "UClassRascenkaObserveNew.h"
#include "URatesContext.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Checks how an inspection line by price collections picks its labour unit, calculates, prints, is
// pasted from a normative record and is stored. Most tests take a ready line from the fixture's
// Line helper, change one thing and compare sums and texts exactly. The cost is labour times main
// indicator times the cost of one labour unit, so the defaults 355 (project work) and 2080
// (survey) run through the expected numbers. Calculation writes its results into the line's sums,
// the parameter set and the analytic collection, and the tests read all three.
class ObserveNewTest : public ::testing::Test {
protected:
    // The reset runs before and after each test, so a language or wage left in the shared context
    // cannot change the defaults that another test expects.
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // A calculated kind-8 line of the code with labour T and main
    // indicator X, two decimals.
    static std::unique_ptr<TRascenkaObserveNew> Line(const QString &code, double T, double X,
                                                     TVidZatrat vz = vzProj)
    {
        // The cost of a labour unit is not set here, so these lines calculate with the defaults of
        // a new line. NameUser stays empty too, which the list of problems would report.
        auto line = std::make_unique<TRascenkaObserveNew>();
        line->SetShortObosnov(code);
        line->SetVidZatrat(vz);
        line->Set_B(T);
        line->SetObemD(X);
        line->SetDigCount(2);
        return line;
    }

    // The expected texts depend on these separators: 7100 prints as "7 100,00" with a space and a
    // comma.
    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
    // Lives as long as one test, since gtest builds a new fixture for each. Lines calculated in
    // the same test share it, so a variable written by one is seen by the next.
    Parametr prm;
};

TEST_F(ObserveNewTest, LabourUnitComesFromTheBook)
{
    // Unit 0 is the man-day, 1 the man-hour, and 2 a book without a unit name. The book's number
    // counts as well as its letters: НЧ1 works in hours, НЧ2 in days.
    const struct {
        const char16_t *Code;
        int Unit;
    } cases[] = {
        {u"СОУ3-1-1", 1}, {u"СОУ4-1-1", 1}, {u"СОУ6-1-1", 1}, {u"СОУ7-1-1", 1}, {u"СОУ8-1-1", 1},
        {u"ОНТ2-1-1", 1}, {u"НЧ1-1-1", 1},  {u"ГНЧ2-1-1", 1}, {u"Э1-1-1", 2},   {u"СОУ1-1-1", 0},
        {u"СОУ2-1-1", 0}, {u"СТ89-1-1", 0}, {u"НЧ2-1-1", 0},  {u"СТ1-1-1", 0},
    };
    for (const auto &c : cases) {
        const QString code = QString::fromUtf16(c.Code);
        // The lookup takes the full form of a code, so the short one is expanded first. The
        // streamed code tells which row failed.
        EXPECT_EQ(TRascenkaObserveNew::GetZPSizeObosnov(TObosnovVEZ::MakeFullObosnov(code)), c.Unit) << code.toStdString();
    }
    // One line is given new codes and a new language in turn: the unit name follows the current
    // code and language instead of staying as it was first found.
    auto line = Line(QStringLiteral("НЧ1-1-1"), 1, 1);
    EXPECT_EQ(line->GetZPSizeName(), QStringLiteral("чел.-час"));
    line->setLang(1);
    EXPECT_EQ(line->GetZPSizeName(), QStringLiteral("люд.-год."));
    line->SetShortObosnov(QStringLiteral("СОУ1-1-1"));
    EXPECT_EQ(line->GetZPSizeName(), QStringLiteral("люд.-день"));
    // The minimum-wage book has no unit, so the name is empty in either language and a caller must
    // not expect text here.
    line->SetShortObosnov(QStringLiteral("Э1-1-1"));
    EXPECT_EQ(line->GetZPSizeName(), QString());
}

TEST_F(ObserveNewTest, NewLineAndTheManDayCostInForce)
{
    TRascenkaObserveNew line;
    EXPECT_EQ(line.ClassType, tpObserveNew);
    EXPECT_TRUE(line.GetIsCalculate());
    EXPECT_EQ(line.Build, 1);
    EXPECT_EQ(line.FormatPrn, fmtprCent);
    EXPECT_EQ(line.Kindx, 1.0);
    EXPECT_EQ(line.Get_A(), 355.0);
    // Get_A chooses between two stored costs by the kind of work: both survey kinds in this loop
    // read 2080, while the office kind set below goes back to 355.
    for (TVidZatrat vz : {vzIzisk, vzEngGeo}) {
        line.SetVidZatrat(vz);
        EXPECT_EQ(line.Get_A(), 2080.0);
        EXPECT_EQ(line.Koeff->vzColl, vzNone); // the list keeps its own kind
    }
    line.SetVidZatrat(vzIziskKamer);
    EXPECT_EQ(line.GetA(), QStringLiteral("355,00"));

    // Typed texts: A and B store 0 for no number, K1 keeps its value.
    line.SetA(QStringLiteral("400,5"));
    EXPECT_EQ(line.FZPProj, 400.5);
    line.SetA(QStringLiteral("abc"));
    EXPECT_EQ(line.FZPProj, 0.0);
    // A point is accepted as the decimal sign even though the regional setting is a comma; "400,5"
    // above and "2.5" here both parse.
    line.SetB(QStringLiteral("2.5"));
    EXPECT_EQ(line.Trud, 2.5);
    line.SetK1(QStringLiteral("1,2"));
    // Neither a wrong text nor an empty one may reset the index to 0, which would make the whole
    // cost 0. The 1.2 set before stays.
    line.SetK1(QStringLiteral("x"));
    line.SetK1(QString());
    EXPECT_EQ(line.Kindx, 1.2);
    // A typed number fills both the numeric indicator and ObemSt, which is formatted to two
    // decimals whatever was typed.
    line.SetObem(QStringLiteral("12,5"));
    EXPECT_EQ(line.GetObemD(), 12.5);
    EXPECT_EQ(line.ObemSt, QStringLiteral("12,50"));
    // Text that is no number is kept as typed, while the numeric indicator keeps its last good
    // value, 12.5, so text and number may differ.
    line.SetObem(QStringLiteral("двенадцать"));
    EXPECT_EQ(line.GetObem(), QStringLiteral("двенадцать"));
    EXPECT_EQ(line.GetObemD(), 12.5);
}

TEST_F(ObserveNewTest, CostIsLabourTimesIndicatorTimesManDay)
{
    // 2 * 10 * 355 = 7100 for the line, and 2 * 355 = 710 for one unit of the indicator.
    auto line = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    line->Num = QStringLiteral("3");
    // Each variable attached to the line receives its cost in the parameter set, the one with the
    // suffix as well. The collection below is matched by name and records the position "п.3",
    // built from Num.
    line->AVars->AddVar(QStringLiteral("СУМ_ОБСЛ"));
    line->AVars->AddVar(QStringLiteral("СУМ_ОБСЛ.Б"));
    TCollRascAnalytic vars;
    vars.AddA(std::make_unique<TRascAnalytic>(QStringLiteral("СУМ_ОБСЛ")));
    EXPECT_EQ(line->CalcRasc(prm, &vars, 0), 7100);
    EXPECT_EQ(line->FSummaEd, 710);
    EXPECT_EQ(line->GetSums(vzProj), 7100);
    EXPECT_EQ(line->GetSumsRub(vzProj), 7100);
    EXPECT_EQ(line->FSummaWOProcents, 7100);
    EXPECT_EQ(line->GetSummaForPrintEd(0), QStringLiteral("710,00"));
    EXPECT_EQ(vars.GetItemA(0)->FListPositions, QStringList{QStringLiteral("п.3")});
    double v = 0;
    ASSERT_TRUE(prm.get(QStringLiteral("СУМ_ОБСЛ"), v));
    EXPECT_EQ(v, 7100);
    ASSERT_TRUE(prm.get(QStringLiteral("СУМ_ОБСЛ.Б"), v));
    EXPECT_EQ(v, 7100);
    EXPECT_EQ(line->GetRaschetString(), QStringLiteral("2,00 * 10,00 * 355,00"));
    // The space at the end belongs to the expected text; the variant with an index coefficient
    // ends without one.
    EXPECT_EQ(line->GetRaschetFormula_(), QStringLiteral("Т * Х * Ц "));
    EXPECT_EQ(line->CalcRasc_(prm, nullptr, line->Name, 0), QStringLiteral("7 100,00"));

    // A survey kind takes the survey cost and its survey split.
    auto survey = Line(QStringLiteral("СОУ2-1-1"), 2, 10, vzIzisk);
    // The survey split is indexed by this kind of survey. The cost is 2 * 10 * 2080 = 41600, since
    // vzIzisk takes the survey cost.
    survey->SetVidIzisk(viEngGeol);
    EXPECT_EQ(survey->CalcRasc(prm, nullptr, 0), 41600);
    EXPECT_EQ(survey->FSumsIzsk[viEngGeol], 41600);
    EXPECT_EQ(survey->FSumsRubIzsk[viEngGeol], 41600);
    // An office kind counts as survey work only on an expedition.
    auto office = Line(QStringLiteral("СОУ2-1-1"), 2, 10, vzIziskKamer);
    office->SetVidIzisk(viEngGeol);
    office->CalcRasc(prm, nullptr, 0);
    EXPECT_EQ(office->FSumsIzsk[viEngGeol], 0);
    // Only the expedition flag changes between the two calculations. The split goes from 0 to 2 *
    // 10 * 355 = 7100, so an office kind keeps the project cost even on an expedition.
    office->InExpedition = true;
    office->CalcRasc(prm, nullptr, 0);
    EXPECT_EQ(office->FSumsIzsk[viEngGeol], 7100);
}

TEST_F(ObserveNewTest, ThousandsIndexAndSwitchedOffLines)
{
    // In thousands the cost is divided after rounding.
    auto line = Line(QStringLiteral("СОУ2-1-1"), 2.3333, 10);
    // 2.3333 * 10 * 355 = 8283.215, rounded to 8283.22 and then divided to 8.28322. Rounding after
    // the division would leave 8.28 and lose the last digits.
    line->SetUnitCalc(1);
    EXPECT_DOUBLE_EQ(line->CalcRasc(prm, nullptr, 0), 8283.22 / 1000);

    // The index coefficient multiplies and shows in every text.
    auto indexed = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    indexed->SetK1(QStringLiteral("1,2"));
    // 2 * 1.2 * 10 * 355 = 8520. The texts put the index in brackets with the labour, and their
    // uneven spaces are part of what is compared.
    EXPECT_DOUBLE_EQ(indexed->CalcRasc(prm, nullptr, 0), 8520);
    EXPECT_EQ(indexed->GetRaschetString(), QStringLiteral("( 2,00  * 1,20 ) * 10,00 * 355,00"));
    EXPECT_EQ(indexed->GetRaschetFormula_(), QStringLiteral("( Т * Кинд) * Х * Ц"));
    QString table;
    EXPECT_TRUE(indexed->get_NameForPrint(0, true, table).endsWith(QStringLiteral("; Кинд=1,20")));
    // An index of 1 is left out of the printed name, so an ordinary line shows no coefficient.
    auto plain = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    EXPECT_FALSE(plain->get_NameForPrint(0, true, table).contains(QStringLiteral("Кинд")));

    // Switched off: nothing, not in the analytic sums either, but the sums
    // of other kinds stay.
    auto off = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    // Put in by hand to stand for a sum of another kind. Switching the line off clears the sum of
    // its own kind, project work, and must leave this 5 alone.
    off->FSums[vzIzisk] = 5;
    off->SetIsCalculate(false);
    off->AVars->AddVar(QStringLiteral("СУМ_ОБСЛ"));
    TCollRascAnalytic vars;
    vars.AddA(std::make_unique<TRascAnalytic>(QStringLiteral("СУМ_ОБСЛ")));
    EXPECT_EQ(off->CalcRasc(prm, &vars, 0), 0);
    double analytic = -1;
    // The lines calculated earlier in this test carry no variables, so a value found here could
    // only come from the line that is switched off.
    EXPECT_FALSE(prm.get(QStringLiteral("СУМ_ОБСЛ"), analytic));
    EXPECT_TRUE(vars.GetItemA(0)->FListPositions.isEmpty());
    EXPECT_EQ(off->FSumma, 0);
    EXPECT_EQ(off->FSummaWOProcents, 0);
    EXPECT_EQ(off->GetSums(vzProj), 0);
    EXPECT_EQ(off->GetSums(vzIzisk), 5);
}

TEST_F(ObserveNewTest, AFormulaRecordMakesAFormulaLineWhoseCostIsItsOwnSum)
{
    // The formula in the record decides the type of the line: a paste with the second argument
    // true gives tpCalcObserveNew, and the Latin letters are turned into the Cyrillic ones that
    // formulas use.
    TIBRascenkaUa record;
    record.setObosnov(QStringLiteral("СОУ2-4-5"));
    record.SetName(0, QStringLiteral("Обмер"));
    record.B = 2;
    record.FormulaCalc = QStringLiteral("A * B * X"); // Latin look-alikes
    TRascenkaObserveNew line;
    line.AssignFromBase(record, true);
    ASSERT_EQ(line.ClassType, tpCalcObserveNew);
    EXPECT_EQ(line.GetFormulaCalc(), QStringLiteral("А * В * Х"));
    line.SetObemD(10);
    line.SetDigCount(2);
    // А is the cost of a labour unit, В the labour and Х the indicator, so 355 * 2 * 10 = 7100.
    EXPECT_EQ(line.CalcRasc(prm, nullptr, 0), 7100);
    // The cost before the percentages is the formula's own result, not a
    // value left from before.
    EXPECT_EQ(line.FSummaWOProcents, 7100);
    // A formula line leaves this sum at 0, while an ordinary line holds the same 7100 here as in
    // GetSums.
    EXPECT_EQ(line.GetSumsRub(vzProj), 0);
    EXPECT_EQ(line.GetRaschetString(), QStringLiteral("(355 * 2 * 10 )"));
    EXPECT_EQ(line.GetRaschetFormula_(), QStringLiteral("А * В * Х"));

    // A formula may set the main indicator.
    line.SetFormulaCalc(QStringLiteral("Х = 4; Ц = А * Х"));
    EXPECT_EQ(line.CalcRasc(prm, nullptr, 0), 1420);
    EXPECT_EQ(line.GetObemD(), 4);
}

TEST_F(ObserveNewTest, PastedRecordOfAnHourBookWorksWithHourCosts)
{
    TIBRascenkaUa record;
    record.setObosnov(QStringLiteral("СОУ3-3-111-4"));
    record.SetName(0, QStringLiteral("Обследование"));
    record.SetName(1, QStringLiteral("Обстеження"));
    record.Size[1] = QStringLiteral("м2");
    record.B = 0.5;
    record.VidZatrat = vzIzisk;
    record.VidIzisk = viEngGeodez;
    record.Sostav[1] = QStringLiteral("склад");
    record.Category[0] = QStringLiteral("категория");
    record.State = ssPartDeleted;
    record.Proc->Name = QStringLiteral("виды");
    TRascenkaObserveNew line;
    // The language is set before the paste because the name and the size are taken from the
    // record's texts in the line's language; here both come from index 1.
    line.setLang(1);
    line.AssignFromBase(record, false);
    // The book works in man-hours, so the day costs are divided by 8: 355 / 8 = 44.375 and 2080 /
    // 8 = 260.
    EXPECT_EQ(line.FZPProj, 44.375);
    EXPECT_EQ(line.FZPIzysk, 260);
    EXPECT_EQ(line.FObosnov, QStringLiteral("СОУ3-3-111-4"));
    EXPECT_EQ(line.Trud, 0.5);
    EXPECT_EQ(line.FVidZatrat, vzIzisk);
    EXPECT_EQ(line.FVidIzisk, viEngGeodez);
    EXPECT_EQ(line.Name, QStringLiteral("Обстеження"));
    EXPECT_EQ(line.NameUser, QStringLiteral("Обстеження"));
    EXPECT_EQ(line.Size, QStringLiteral("м2"));
    // The composition and the category keep both languages, unlike the name, so they are compared
    // by index.
    EXPECT_EQ(line.Sostav[1], QStringLiteral("склад"));
    EXPECT_EQ(line.Category[0], QStringLiteral("категория"));
    EXPECT_EQ(line.State, ssPartDeleted);
    EXPECT_EQ(line.ClassType, tpObserveNew);
    // With the second argument false the percentages of the record are not taken over; the
    // repeated paste with true below brings them in.
    EXPECT_TRUE(line.Proc->Name.isEmpty());
    line.AssignFromBase(record, true);
    EXPECT_EQ(line.Proc->Name, QStringLiteral("виды"));
}

TEST_F(ObserveNewTest, TheListPutsItsWagesIntoTheLinesByUnit)
{
    // One line for each labour unit (day, hour, minimum wage) and one formula line. The list takes
    // ownership, so the lines are reached through it afterwards.
    TCollRascenkaParent list;
    list.Add(Line(QStringLiteral("СОУ2-1-1"), 1, 1));
    list.Add(Line(QStringLiteral("СОУ3-1-1"), 1, 1));
    list.Add(Line(QStringLiteral("Э1-1-1"), 1, 1));
    auto formula = Line(QStringLiteral("СОУ2-1-2"), 1, 1);
    // The type is set by hand, since this line is not pasted from a record with a formula.
    formula->ClassType = tpCalcObserveNew;
    list.Add(std::move(formula));
    list.SetSumZPOsnPokazIzysk(1600);
    list.SetMinZP(6700);
    list.SetSumZPOsnPokaz(2000);
    const auto line = [&](int i) { return dynamic_cast<TRascenkaObserveNew *>(list.GetItem(i)); };
    EXPECT_EQ(line(0)->FZPProj, 2000);
    EXPECT_EQ(line(0)->FZPIzysk, 2080);
    // The hour line gets an eighth of each wage: 2000 / 8 = 250 and 1600 / 8 = 200. The day line
    // takes the 2000 whole.
    EXPECT_EQ(line(1)->FZPProj, 250);
    EXPECT_EQ(line(1)->FZPIzysk, 200);
    // A book of unit 2 takes the minimum wage as its project cost, not the wage of 2000 set after
    // it.
    EXPECT_EQ(line(2)->FZPProj, 6700);
    EXPECT_EQ(line(3)->FZPProj, 355); // a formula line keeps its costs
}

TEST_F(ObserveNewTest, PrintedReferencesOfTheInspectionBooks)
{
    // A null Ukrainian text means that both languages print the same reference. The rows also
    // cover the shapes of a code: a last part split into digits (15 gives "1.5."), the book number
    // as a Roman numeral, a table 111 printed as 3.11, and item 16 of table 9 printed as a note to
    // the table.
    const struct {
        const char16_t *Code;
        const char16_t *Ru;
        const char16_t *Ua;
    } cases[] = {
        {u"Э1-1-2-15", u"Ценник на эколог. работы гл. 1 п. 1.2.1.5.", nullptr},
        {u"Э1-2-2-3", u"Ценник на эколог. работы гл. 2 п. 2.2.3", nullptr},
        {u"Э1-3-4", u"Ценник на эколог. работы гл. 3 п. 3.4", nullptr},
        {u"ГНЧ1-5-3", u"ГНЧ частина I норма 5. -3", nullptr},
        {u"ГНЧ2-5-3-1", u"ГНЧ частина II норма 5.3-1", nullptr},
        {u"СОУ3-3-111-4-2", u"СОУ-Н МПЕ 40.1.21.141:2005 табл. 3.11 п.4.2", nullptr},
        {u"СОУ3-3-12-4", u"СОУ-Н МПЕ 40.1.21.141:2005 табл. 3.12 п.4", nullptr},
        {u"СОУ2-1-2-3", u"СОУ 42.1-37641918-097:2017 табл. 1-2 п.3", nullptr},
        {u"СОУ4-5-6", u"СОУ 45.2-00018112-049:2009 табл. 5 п.6", nullptr},
        {u"СОУ6-2-3", u"СОУ 42.1-37641918-109:2013 табл. 6.2 п.3", nullptr},
        {u"СОУ7-1-2-3", u"СОУ 42.1-37641918-081:2017 табл. 1-2 п.3", nullptr},
        {u"СТ1-2-3", u"ДСТУ Б Д.1.2-3:2016  табл. 2 п.3", nullptr},
        {u"СТ2-2-3", u"ДСТУ Б Д.1.2-1:2013  табл. 2 п.3", nullptr},
        {u"ОНТ2-4-5", u"ГНТ частина II, табл. 4, п.5", nullptr},
        {u"СТ89-1-2-3", u"Сборник НИИЖБ Госстроя СССР (1989г.) табл. 1-2 п.3",
         u"Збірник НДІЗБ Держбуду СРСР (1989р.) табл. 1-2 п.3"},
        {u"НЧ1-2-3", u"Сб. норм времени на работы с тех. инвертаризации объектов недвиж. имущества табл. 2 п.3",
         u"Зб. норм часу на роботи з тех. інвентарізації об`єктів нерух. майна табл. 2 п.3"},
        {u"СОУ1-4-2", u"СОУ Д.1.2-02495431-001:2008 табл. 4 п.2", nullptr},
        {u"СОУ1-9-16", u"СОУ Д.1.2-02495431-001:2008 прим. к табл. 9", nullptr},
    };
    for (const auto &c : cases) {
        TRascenkaObserveNew line;
        line.SetShortObosnov(QString::fromUtf16(c.Code));
        // Filled beforehand, so that the check for an empty value proves the call clears the
        // output argument.
        QString table = QStringLiteral("старое");
        EXPECT_EQ(line.get_NameForPrint(0, false, table), QString::fromUtf16(c.Ru)) << line.FObosnov.toStdString();
        EXPECT_TRUE(table.isEmpty());
        EXPECT_EQ(line.get_NameForPrint(1, false, table), QString::fromUtf16(c.Ua ? c.Ua : c.Ru)) << line.FObosnov.toStdString();
        // A new line starts in Russian, so 1 here shows that printing leaves its language in the
        // line. Code that prints in another language changes the later texts of the same line.
        EXPECT_EQ(line.FLang, 1);
    }
}

TEST_F(ObserveNewTest, PrintedDetailsNameTheUnitAndTheCost)
{
    auto line = Line(QStringLiteral("СОУ1-4-2"), 1.5, 10);
    // The indicator is printed as it was typed, so "10" gives "X=10" and not "10,00".
    line->SetObem(QStringLiteral("10"));
    QString table;
    // The sign # divides the reference from the details, which follow when the second argument is
    // true.
    EXPECT_EQ(line->get_NameForPrint(0, true, table),
              QStringLiteral("СОУ Д.1.2-02495431-001:2008 табл. 4 п.2#Т=1,50 чел.-день; Осн.показ.: X=10; "
                             "Ц=355,00 грн"));
    // This form uses shorter unit names ("люд.-дн.") than GetZPSizeName. The last argument chooses
    // the details: 0 and 1 print the cost, 2 stops after the heading.
    EXPECT_EQ(line->get_NameForPrint3Na(1, true, 0),
              QStringLiteral("СОУ Д.1.2-02495431-001:2008 табл. 4 п.2#Розр.показ. Ц=355,00 грн/люд.-дн."));
    EXPECT_EQ(line->get_NameForPrint3Na(0, true, 2), QStringLiteral("СОУ Д.1.2-02495431-001:2008 табл. 4 п.2#Осн.показ."));

    auto hours = Line(QStringLiteral("СОУ2-1-2-3"), 1, 1);
    EXPECT_EQ(hours->get_NameForPrint3Na(0, false, 0), QStringLiteral("СОУ 42.1-37641918-097:2017 табл. 1-2 п.3"));
    auto st89 = Line(QStringLiteral("СТ89-1-2-3"), 1, 1);
    // The shorter form has its own book titles: the year in brackets that get_NameForPrint prints
    // for this book is absent.
    EXPECT_EQ(st89->get_NameForPrint3Na(1, false, 0), QStringLiteral("Збірник НДІЗБ Держбуду СРСР табл. 1-2 п.3"));
    auto sou4 = Line(QStringLiteral("СОУ4-5-6"), 1, 1);
    EXPECT_EQ(sou4->get_NameForPrint3Na(0, false, 0), QStringLiteral("СОУ Д.1.2-02495431-001:2008 табл. 5 п.6"));
    auto hour = Line(QStringLiteral("ГНЧ1-5-3"), 1, 1);
    hour->SetK1(QStringLiteral("1,1"));
    EXPECT_EQ(hour->get_NameForPrint3Na(0, true, 1),
              QStringLiteral("ГНЧ частина I норма 5. -3#Осн.показ. Ц=355,00 грн/чел.-ч.; Кинд=1,10"));

    // The minimum-wage books give the labour in coefficients of it.
    auto eco = Line(QStringLiteral("Э1-3-4"), 1.5, 10);
    eco->SetObem(QStringLiteral("10"));
    eco->setLang(1);
    EXPECT_EQ(eco->get_NameForPrint(1, true, table),
              QStringLiteral("Ценник на эколог. работы гл. 3 п. 3.4#Кмзп=1,50 ; Розр.показ.: X=10; МЗП=355,00 грн"));
}

TEST_F(ObserveNewTest, ProblemsOfAnEmptyLine)
{
    TRascenkaObserveNew line;
    // A new line starts with a cost of 355, so it has to be cleared for the missing cost to be
    // reported. The indicator, labour and name are empty already.
    line.FZPProj = 0;
    const QString html = line.GetProbleList(1);
    // The problems come in a fixed order, joined by <br>: indicator, cost, labour, name.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><body><font face = \"Arial\" style=\"font-size: 10pt\">"
                                               "Значення основного показника дорівнює нулю<br>Вартість одного")));
    EXPECT_TRUE(html.contains(QStringLiteral("<br>Трудовитрати по розцінці рівні 0<br>Відсутня найменування")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</font></body></html>")));

    auto complete = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    complete->NameUser = QStringLiteral("Обмер");
    // A line without problems gives an empty string, not an empty HTML page, so a caller can test
    // for emptiness.
    EXPECT_EQ(complete->GetProbleList(0), QString());
}

TEST_F(ObserveNewTest, RecordRoundTripThroughTheListKeepsKindAndFields)
{
    TCollRascenkaParent list;
    // The values stored here differ from the defaults of a new line (400 against 355, 1900 against
    // 2080, 1.15 against 1), so a field that is not stored cannot pass unnoticed.
    auto line = Line(QStringLiteral("СОУ2-1-1"), 2.5, 10, vzEngGeo);
    // One decimal typed, two in ObemSt: the record must bring back the text "10,0" itself, not one
    // rebuilt from the number.
    line->SetObem(QStringLiteral("10,0"));
    line->Name = QStringLiteral("Обмер");
    line->NameUser = QStringLiteral("Обмер зданий");
    line->Size = QStringLiteral("м2");
    line->Prim = QStringLiteral("прим.");
    line->FZPProj = 400;
    line->FZPIzysk = 1900;
    line->Kindx = 1.15;
    line->Sostav[0] = QStringLiteral("состав");
    line->Sostav[1] = QStringLiteral("склад");
    line->Category[1] = QStringLiteral("категорія");
    line->State = ssDeleted;
    line->State_Comment = QStringLiteral("исключена");
    line->AVars->AddVar(QStringLiteral("СУМ_ОБСЛ"));
    line->SetFormulaCalc(QStringLiteral("А * В"));
    // The list has to create the right type of line when reading, so the type must travel with the
    // record.
    line->ClassType = tpCalcObserveNew;
    // The kind held by the coefficients is not restored: it reads back as vzNone, although the
    // line's own kind returns as vzEngGeo.
    line->Koeff->vzColl = vzEngGeo;
    list.Add(std::move(line));

    TMemoryStream s;
    int progressCalls = 0;
    list.SaveToStream(s, [&](const QString &text, int, int, QString &, int) {
        EXPECT_EQ(text, QStringLiteral("@"));
        ++progressCalls;
    });
    EXPECT_EQ(progressCalls, 2); // the list, then the line
    // Writing leaves the stream at its end, so it must go back to the start before it can be read.
    s.Rewind();
    TCollRascenkaParent read;
    read.LoadFromStream(s);
    auto *copy = dynamic_cast<TRascenkaObserveNew *>(read.GetItem(0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ClassType, tpCalcObserveNew);
    EXPECT_EQ(copy->FObosnov, QStringLiteral("СОУ2-1-1"));
    EXPECT_EQ(copy->Name, QStringLiteral("Обмер"));
    EXPECT_EQ(copy->NameUser, QStringLiteral("Обмер зданий"));
    EXPECT_EQ(copy->Size, QStringLiteral("м2"));
    EXPECT_EQ(copy->Prim, QStringLiteral("прим."));
    EXPECT_EQ(copy->FVidZatrat, vzEngGeo);
    EXPECT_EQ(copy->Koeff->vzColl, vzNone);
    EXPECT_EQ(copy->FZPProj, 400);
    EXPECT_EQ(copy->FZPIzysk, 1900);
    EXPECT_EQ(copy->Trud, 2.5);
    EXPECT_EQ(copy->GetObemD(), 10);
    EXPECT_EQ(copy->GetObem(), QStringLiteral("10,0"));
    EXPECT_EQ(copy->ObemSt, QStringLiteral("10,00"));
    EXPECT_EQ(copy->Kindx, 1.15);
    EXPECT_EQ(copy->Sostav[0], QStringLiteral("состав"));
    EXPECT_EQ(copy->Sostav[1], QStringLiteral("склад"));
    EXPECT_EQ(copy->Category[1], QStringLiteral("категорія"));
    EXPECT_EQ(copy->State, ssDeleted);
    EXPECT_EQ(copy->State_Comment, QStringLiteral("исключена"));
    EXPECT_TRUE(copy->AVars->IsVarExists(QStringLiteral("СУМ_ОБСЛ")));
    EXPECT_EQ(copy->GetFormulaCalc(), QStringLiteral("А * В"));
    EXPECT_TRUE(copy->GetIsCalculate());
    // The parent is not data of the record; reading must point the line at the list that now owns
    // it.
    EXPECT_EQ(copy->Parent, &read);
}

TEST_F(ObserveNewTest, AnOlderRecordWithoutItsLaterTagsKeepsTheirDefaults)
{
    auto line = Line(QStringLiteral("СОУ2-1-1"), 2, 10);
    line->Sostav[1] = QStringLiteral("склад");
    line->Category[0] = QStringLiteral("категория");
    // Differs from the default 2080, so that a value still present in the shortened record would
    // show.
    line->FZPIzysk = 1500;
    TMemoryStream full;
    line->SaveToStream(full);
    full.Rewind();
    // The same record without tags 12 and 14.
    TMemoryStream old;
    TMemoryStream p;
    // Each call reads one property into p and returns its tag, and the loop copies it on under the
    // same tag. The buffer p is reused for each property.
    for (uint16_t code = GetPropertyS(full, p); code != END_OF_PROPERTY; code = GetPropertyS(full, p))
        if (code != 12 && code != 14)
            SetPropertyS(p, old, code);
    // The loop stops at the end mark without copying it, so the new record needs its own, or the
    // reader would not know where to stop.
    SetPropertyEnd(old);
    old.Rewind();
    TRascenkaObserveNew copy;
    copy.LoadFromStream(old);
    EXPECT_EQ(copy.Trud, 2);
    EXPECT_TRUE(copy.Sostav[1].isEmpty());
    EXPECT_TRUE(copy.Category[0].isEmpty());
    EXPECT_TRUE(copy.Category[1].isEmpty());
    // The survey cost falls back to what a new line starts with, not to 0 and not to the 1500 that
    // was saved.
    EXPECT_EQ(copy.FZPIzysk, 2080);
}

TEST_F(ObserveNewTest, FormulaValuesComeBackIntoTheLine)
{
    TRascenkaObserveNew line;
    TCollCalculator list(QStringLiteral("Х"));
    list.AddVar(QStringLiteral("Х"), QString()); // formulas hold the Cyrillic letter
    list.GetVarByName(QStringLiteral("Х"))->SetValue(7.5);
    list.AddVar(QStringLiteral("А"), QString());
    list.GetVarByName(QStringLiteral("А"))->SetValue(420);
    list.AddVar(QStringLiteral("Хмакс"), QString());
    list.GetVarByName(QStringLiteral("Хмакс"))->SetValue(50);
    // Values are matched by their Cyrillic names: Х goes to the indicator, А to the project cost
    // and Хмакс to the upper interpolation bound.
    line.GetParamsCalc(list);
    EXPECT_EQ(line.GetObemD(), 7.5);
    EXPECT_EQ(line.FZPProj, 420);
    EXPECT_EQ(line.Interpol_max, 50);
    // В is not in the list, so the labour keeps the 0 of a new line: an absent variable changes
    // nothing.
    EXPECT_EQ(line.Trud, 0);

    // The syntax check analyses the formula as one text.
    QString formula = QStringLiteral("А * В");
    // Starts at a value other than 0, so the 0 expected afterwards must have been written by the
    // check. An empty returned text means no error.
    int code = -1;
    EXPECT_EQ(line.CheckFormulaSyntax(formula, code, nullptr), QString());
    EXPECT_EQ(code, 0);
}

} // namespace
