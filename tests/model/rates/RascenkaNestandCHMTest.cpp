// The non-standard equipment line: the price table and its display, the
// cost with and without index coefficients and its sums, the calculation
// texts, the coefficients handed down, the stored record, filling from a
// metal-structures record, and a stored group or kind outside its table.

#include "RascenkaBaseTestSupport.h"

#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassRascenkaNestandCHM.h"
#include "Win1251.h"

namespace {

// Checks a line whose cost is a price picked from a table of five novelty groups by six
// categories, multiplied by the quantity, the corrections and the coefficients, then rounded to
// the line's decimals. MakeN2 builds the usual line, and AddKoef, AddIndex and AddPopr attach
// factors to it. Calc must run before the sums are read, as it refreshes the total, the sums by
// kind of costs and of survey, and the sums that leave the index coefficient out. Further tests
// send the line through a stream, a list of lines and a metal-structures record, and give it
// stored values outside the tables.
class RascenkaNestandCHMTest : public StandardLineTest {};

// A line of table Н2-1 item 2 priced 100 at group 2 ("В") and category 3
// ("4"), quantity 2.5, two decimals, design works.
std::unique_ptr<TRascenkaNestandCHM> MakeN2(const QString &quantity = QStringLiteral("2,5"))
{
    auto line = std::make_unique<TRascenkaNestandCHM>();
    line->FObosnov = QStringLiteral("Н2-1-2");
    line->NameUser = line->Name = QStringLiteral("Бак");
    line->Size = QStringLiteral("т");
    // Each cell gets a value that names its place, such as 45 for group 4 and category 5, so a
    // mixed-up index shows in the result.
    for (int g = 0; g < TRascenkaNestandCHM::NoviznaCount; ++g)
        for (int c = 0; c < TRascenkaNestandCHM::HardCount; ++c)
            line->SetCost(g, c, 10 * g + c);
    // Has to follow the loop, which would otherwise put 23 back into this cell.
    line->SetCost(2, 3, 100);
    // Both selectors count from 0, which is why category 3 is displayed as "4".
    line->GrNovizni = 2;
    line->GrHard = 3;
    line->SetObem(quantity);
    line->SetVidZatrat(vzProj);
    line->SetDigCount(2);
    return line;
}

// The line's own index coefficient of its collection.
TKoefficent &AddIndex(TRascenkaParent &line, double value, const QString &code = KoeffN2IndexCode)
{
    // The level 2000 and the collection in Sbornik set the index apart from an ordinary
    // coefficient. The reference returned lets a test change it further.
    TKoefficent &k = AddKoef(line, value, 2000, code);
    k.Sbornik = N2Sbornik;
    return k;
}

TEST_F(RascenkaNestandCHMTest, PriceTableAndItsDisplay)
{
    auto line = MakeN2();
    EXPECT_EQ(line->ClassType, tpN2);
    EXPECT_TRUE(line->GetIsCalculate());
    EXPECT_EQ(line->Koeff->Sbornik, N2Sbornik);
    EXPECT_EQ(line->GetCost(2, 3), 100);
    EXPECT_EQ(line->GetCost(4, 5), 45);
    // Groups run from 0 to 4 and categories from 0 to 5; a place outside gives -1, which cannot be
    // mistaken for one of the prices here.
    EXPECT_EQ(line->GetCost(5, 0), -1);
    EXPECT_EQ(line->GetCost(0, -1), -1);
    // Writes outside the table are dropped. Category 6 is one past the row's end, so the check
    // below looks at the last cell of that row.
    line->SetCost(0, 6, 10);
    line->SetCost(-1, 0, 10);
    EXPECT_EQ(line->GetCost(0, 5), 5);
    EXPECT_EQ(line->GetCostSel_(), QStringLiteral("100"));
    EXPECT_EQ(line->GrNovizniDisp(), QStringLiteral("В"));
    EXPECT_EQ(line->GrHardDisp(), QStringLiteral("4"));
    const QString letters[] = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"),
                               QStringLiteral("Д"), QStringLiteral(" ")};
    // Goes one past the last group on purpose: 5 is shown as a space, as -1 is below.
    for (int g = 0; g <= 5; ++g) {
        line->GrNovizni = g;
        EXPECT_EQ(line->GrNovizniDisp(), letters[g]) << g;
    }
    line->GrNovizni = -1;
    EXPECT_EQ(line->GrNovizniDisp(), QStringLiteral(" "));

    // The quantity as typed; only a number changes X.
    EXPECT_EQ(line->GetObem(), QStringLiteral("2,5"));
    EXPECT_EQ(line->Obem, 2.5);
    // Beside the typed text there is a display form with the line's two decimals.
    EXPECT_EQ(line->ObemSt, QStringLiteral("2,50"));
    line->SetObem(QStringLiteral("два"));
    EXPECT_EQ(line->GetObem(), QStringLiteral("два"));
    EXPECT_EQ(line->Obem, 2.5);
    EXPECT_EQ(line->GetObemD(), 0); // the rate line's main indicator is not used

    EXPECT_FALSE(line->CanEditObosnov());
    EXPECT_FALSE(line->CanEditSize());
    EXPECT_TRUE(line->CanEditObem());
    EXPECT_FALSE(line->CanEditInterpol_Max());
    EXPECT_TRUE(line->HaveKoef());
    EXPECT_TRUE(line->HavePopr());
    EXPECT_FALSE(line->HaveProc());
}

TEST_F(RascenkaNestandCHMTest, CostWithAndWithoutIndexCoefficients)
{
    auto line = MakeN2();
    AddKoef(*line, 1.2);
    AddIndex(*line, 3);
    AddPopr(*line, 0, 1.1);
    AddPopr(*line, 3, 50); // additive corrections take no part
    // A stale total that the calculation must overwrite.
    line->FSumma = 7;

    // Price 100 x 2.5 = 250; corrections 1.1; coefficients 1.2, index 3.
    EXPECT_DOUBLE_EQ(Calc(*line), 990);
    EXPECT_DOUBLE_EQ(line->FSumma, 990);
    EXPECT_DOUBLE_EQ(line->GetSums(vzProj), 990);
    // This sum leaves the index of 3 out, so it stops at 330; the ordinary coefficient and the
    // correction stay in.
    EXPECT_DOUBLE_EQ(line->GetSumsRub(vzProj), 330);
    // Design works add nothing to the sums by kind of survey.
    EXPECT_DOUBLE_EQ(line->FSumsIzsk[viNone], 0);
    EXPECT_EQ(line->FStRaschet, line->GetRaschetString());

    // Without coefficients, and rounding to the line's decimals.
    auto plain = MakeN2(QStringLiteral("0,333"));
    EXPECT_DOUBLE_EQ(Calc(*plain), 33.3);
    EXPECT_DOUBLE_EQ(plain->GetSumsRub(vzProj), 33.3);
    // New decimals take effect with the next calculation: 33.3 becomes 33.
    plain->SetDigCount(0);
    EXPECT_DOUBLE_EQ(Calc(*plain), 33);

    // No stage multiplier, count or unit divisor.
    auto other = MakeN2();
    // Three settings that could change the cost are given here, the count, the unit and the stage
    // passed to Calc; the result must still be 100 x 2.5.
    other->RascN = 3;
    other->SetUnitCalc(1);
    EXPECT_DOUBLE_EQ(Calc(*other, 2), 250);
    QString text;
    Parametr cprm;
    // The cost text comes back twice, as the result and through the reference argument.
    EXPECT_EQ(other->CalcRasc_(cprm, nullptr, text, 0), QStringLiteral("250,00"));
    EXPECT_EQ(text, QStringLiteral("250,00"));
}

TEST_F(RascenkaNestandCHMTest, SurveySumsAndLinesSwitchedOff)
{
    struct Case {
        TVidZatrat vz;
        bool expedition;
        bool survey;
    };
    // The two field kinds enter the survey sums without an expedition. The two office kinds do so
    // when the line is in an expedition, as the pair of vzIziskKamer cases shows, and vzProjPlan
    // stays out even then.
    const Case cases[] = {{vzIzisk, false, true},        {vzEngGeo, false, true},      {vzIziskKamer, false, false},
                          {vzIziskKamer, true, true},    {vzEngGeoKamer, true, true}, {vzProjPlan, true, false}};
    for (const Case &c : cases) {
        auto line = MakeN2();
        line->SetVidZatrat(c.vz);
        line->SetVidIzisk(viEngGeol);
        line->InExpedition = c.expedition;
        EXPECT_DOUBLE_EQ(Calc(*line), 250) << int(c.vz);
        EXPECT_DOUBLE_EQ(line->GetSums(c.vz), 250) << int(c.vz);
        EXPECT_DOUBLE_EQ(line->FSumsIzsk[viEngGeol], c.survey ? 250 : 0) << int(c.vz);
        EXPECT_DOUBLE_EQ(line->FSumsRubIzsk[viEngGeol], c.survey ? 250 : 0) << int(c.vz);

        // Switched off after a full calculation, so the sums hold 250 and the next Calc has to
        // clear them.
        line->SetIsCalculateToDown(false);
        EXPECT_EQ(Calc(*line), 0);
        EXPECT_EQ(line->FSumma, 0);
        EXPECT_EQ(line->GetSums(c.vz), 0);
        EXPECT_EQ(line->FSumsIzsk[viEngGeol], 0);
        EXPECT_FALSE(line->FStRaschet.isEmpty()); // the texts stay for the editor
    }
}

TEST_F(RascenkaNestandCHMTest, CalculationTexts)
{
    auto line = MakeN2();
    AddKoef(*line, 1.2);
    AddPopr(*line, 0, 1.1);
    Calc(*line);
    // The order is price, quantity, corrections, coefficients. A correction is written with two
    // decimals, a coefficient without trailing zeros.
    EXPECT_EQ(line->GetRaschetString(), QStringLiteral("100 * 2,5 * 1,10 * 1,2"));
    EXPECT_EQ(line->GetRaschetFormula_(), QStringLiteral("(Цена * X) * П1 * К1"));

    AddPopr(*line, 3, 50);
    Calc(*line);
    // The additive correction stands inside the brackets next to the price, and it is П2 because
    // it was added second.
    EXPECT_EQ(line->GetRaschetFormula_(), QStringLiteral("(Цена * X+ П2) * П1 * К1"));

    // A quantity of 0: no string, no cost.
    auto zero = MakeN2(QStringLiteral("0"));
    EXPECT_EQ(Calc(*zero), 0);
    EXPECT_EQ(zero->GetRaschetString(), QString());
    Parametr cprm;
    EXPECT_EQ(zero->GetRaschetSt_(0, cprm), QString());
    // This text covers price and quantity alone, without the factors.
    EXPECT_EQ(MakeN2()->GetRaschetSt_(0, cprm), QStringLiteral("100 * 2,5"));
}

TEST_F(RascenkaNestandCHMTest, PrintedTexts)
{
    auto line = MakeN2();
    // Filled beforehand to show that the call empties the argument.
    QString table = QStringLiteral("old");
    // The printed reference is put together from the line's number: Н2-1-2 gives table 2-1, item
    // 2.
    EXPECT_EQ(line->get_NameForPrint(0, false, table), QStringLiteral("ЦРКДНО ЧМ-91 табл. 2-1 п.2"));
    EXPECT_EQ(table, QString());
    // The second argument appends, behind a "#", the chosen group, category, price and quantity.
    // Group and category appear as displayed, "В" and "4", not as the stored 2 and 3.
    EXPECT_EQ(line->get_NameForPrint(1, true, table),
              QStringLiteral("ЦРКДНО ЧМ-91 табл. 2-1 п.2#гр.Новизны=В; Категория сложности=4; Цена=100; Кол-во: Х=2,5"));

    line->Prim = QStringLiteral("примечание");
    EXPECT_EQ(line->get_HarakterForPrint(0, false, true), QStringLiteral("Бак\nт"));
    EXPECT_EQ(line->get_HarakterForPrint(0, true, false), QStringLiteral("Бак\nт\nпримечание"));
    // A count other than the default adds a line of its own, here worded for language 1; the texts
    // above have no such line.
    line->RascN = 2;
    EXPECT_EQ(line->get_HarakterForPrint(1, false, false), QStringLiteral("Бак\nт\nКількість (N): 2"));

    // Without coefficients the text is empty, with no heading left standing.
    EXPECT_EQ(line->get_KoefList(0, false, 0), QString());
    AddKoef(*line, 1.2);
    EXPECT_TRUE(line->get_KoefList(0, false, 0).startsWith(QStringLiteral("Коэффициенты: \n")));
    EXPECT_TRUE(line->get_KoefList(1, false, 0).startsWith(QStringLiteral("Коефіцієнти: \n")));
}

TEST_F(RascenkaNestandCHMTest, CoefficientsHandedDownReplaceTheOwnIndex)
{
    TCollPopravka corrections;
    {
        auto popr = std::make_unique<TPopravka>();
        popr->Code = QStringLiteral("P-1");
        popr->FValue = popr->FDefVal = 1.1;
        corrections.Add(std::move(popr));
    }
    // The owner has no coefficient of the collection: the own index stays.
    TCollKoefficent plain(QStringLiteral("К"));
    auto line = MakeN2();
    AddIndex(*line, 3);
    // The coefficients and the corrections are handed down separately: the owner's empty
    // coefficient list leaves the own index alone, while the correction arrives.
    line->AssignKoefFromParent(&plain, &corrections, -1);
    EXPECT_GE(line->Koeff->GetInedxByGuid(KoeffN2IndexCode), 0);
    // The corrections follow the owner even though the coefficients did not
    // change.
    EXPECT_GE(line->Poprav->GetIndexByCode(QStringLiteral("P-1")), 0);

    // The owner brings an index of the collection: the own one goes.
    TCollKoefficent owner(QStringLiteral("К"));
    auto index = std::make_unique<TKoefficent>();
    // The code differs from that of the line's own index; what the two share is the collection and
    // the level, and by these one replaces the other.
    index->Code = QStringLiteral("9B5239ED-2EC9-42DB-A59E-54E5B06F0209");
    index->Level = 2000;
    index->Sbornik = N2Sbornik;
    index->FValue = index->FDefVal = 6.55;
    owner.Add(std::move(index));
    // Null corrections mean no change, so the 1.1 received before stays in force.
    line->AssignKoefFromParent(&owner, nullptr, -1);
    EXPECT_LT(line->Koeff->GetInedxByGuid(KoeffN2IndexCode), 0);
    EXPECT_GE(line->Koeff->GetInedxByGuid(QStringLiteral("9B5239ED-2EC9-42DB-A59E-54E5B06F0209")), 0);
    // 250 x 6.55 x 1.1 = 1801.25. The own index of 3 must no longer take part, or the cost would
    // be three times as high.
    EXPECT_DOUBLE_EQ(Calc(*line), RoundF(2, 250 * 6.55 * 1.1));
}

TEST_F(RascenkaNestandCHMTest, StoredRecordRoundTrip)
{
    auto line = MakeN2();
    line->Prim = QStringLiteral("две записи");
    line->Sostav[0] = QStringLiteral("состав");
    line->Sostav[1] = QStringLiteral("склад");
    line->Category[0] = QStringLiteral("категория");
    line->Category[1] = QStringLiteral("категорія");
    line->State = ssDeleted;
    line->State_Comment = QStringLiteral("отменена");
    line->Build = 4;
    // Differs from the quantity of 2.5, so the two cannot be confused after reading.
    line->ObemUser = 9;
    line->SetVidIzisk(viEngGeodez);
    AddKoef(*line, 1.2);
    // An index coefficient stored without its level and collection.
    TKoefficent &index = AddKoef(*line, 3, 0, KoeffN2IndexCode);
    index.Sbornik.clear();
    AddPopr(*line, 0, 1.1);
    // Calculated before saving, so the record holds a real total to compare with.
    Calc(*line);

    TMemoryStream s;
    line->SaveToStream(s);
    EXPECT_EQ(RecordTags(s), (QList<uint16_t>{1, 2, 3, 4, 5}));
    const QByteArray bytes = s.Bytes();
    // The note is written twice into the record, in the Windows-1251 encoding.
    EXPECT_EQ(bytes.count(ToWin1251(QStringLiteral("две записи"))), 2);

    TRascenkaNestandCHM copy;
    copy.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(copy.FObosnov, line->FObosnov);
    EXPECT_EQ(copy.Name, line->Name);
    EXPECT_EQ(copy.NameUser, line->NameUser);
    EXPECT_EQ(copy.Size, line->Size);
    EXPECT_EQ(copy.Prim, line->Prim);
    EXPECT_EQ(copy.Obem, 2.5);
    EXPECT_EQ(copy.ObemSt, line->ObemSt);
    EXPECT_EQ(copy.ObemUser, 9);
    EXPECT_EQ(copy.ObemUserSt, line->ObemUserSt);
    // Compared before the copy is calculated, so the value must come from the record itself.
    EXPECT_EQ(copy.FSumma, line->FSumma);
    EXPECT_EQ(copy.FVidZatrat, vzProj);
    EXPECT_EQ(copy.Build, 4);
    EXPECT_EQ(copy.GrNovizni, 2);
    EXPECT_EQ(copy.GrHard, 3);
    for (int g = 0; g < TRascenkaNestandCHM::NoviznaCount; ++g)
        for (int c = 0; c < TRascenkaNestandCHM::HardCount; ++c)
            EXPECT_EQ(copy.GetCost(g, c), line->GetCost(g, c));
    EXPECT_EQ(copy.State, ssDeleted);
    EXPECT_EQ(copy.State_Comment, line->State_Comment);
    EXPECT_EQ(copy.Sostav[1], QStringLiteral("склад"));
    EXPECT_EQ(copy.Category[0], QStringLiteral("категория"));
    EXPECT_EQ(copy.Category[1], QStringLiteral("категорія"));
    EXPECT_EQ(copy.Sostav[0], QStringLiteral("состав"));
    EXPECT_EQ(copy.FVidIzisk, viNone); // the kind of survey is not stored
    EXPECT_EQ(copy.Koeff->GetCount(), 2);
    // The kind of costs also has to reach the coefficient list, which keeps its own copy of it.
    EXPECT_EQ(copy.Koeff->vzColl, vzProj);
    EXPECT_EQ(copy.Koeff->Sbornik, N2Sbornik);
    const TKoefficent *readIndex = copy.Koeff->GetKoefByGuid(KoeffN2IndexCode);
    ASSERT_NE(readIndex, nullptr);
    EXPECT_EQ(readIndex->Level, 2000);
    EXPECT_EQ(readIndex->Sbornik, N2Sbornik);
    EXPECT_EQ(copy.Poprav->GetCount(), 1);
    // Calculating both lines anew shows that the table, selectors and factors read back are enough
    // to reach the same cost.
    EXPECT_DOUBLE_EQ(Calc(copy), Calc(*line));
}

TEST_F(RascenkaNestandCHMTest, ListMakesAndKeepsTheLine)
{
    auto made = CreateRascenkaBuiltIn(tpN2, nullptr);
    // The kind byte alone must lead to the right class, as a list relies on it when it reads
    // records.
    ASSERT_NE(dynamic_cast<TRascenkaNestandCHM *>(made.get()), nullptr);

    TCollRascenkaParent list;
    list.SetDigCount(2);
    list.Add(MakeN2());
    TMemoryStream s;
    list.SaveToStream(s);
    // Writing leaves the position at the end, so the stream is rewound before reading.
    s.Rewind();
    TCollRascenkaParent read;
    read.SetDigCount(2);
    read.LoadFromStream(s);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetItem(0)->ClassType, tpN2);
    Parametr cprm;
    // Price 100 x 2.5 again, this time through a list that had to create the line itself.
    EXPECT_DOUBLE_EQ(read.CalcRascColl(cprm, nullptr, 0), 250);
    EXPECT_DOUBLE_EQ(read.GetSums(vzProj), 250);
}

TEST_F(RascenkaNestandCHMTest, FilledFromMetalRecord)
{
    TIBRascenkaKonstMetal record;
    // Clears the record first, so cells that are not filled below hold 0 in the line, as the last
    // check shows.
    record.ClearRasc();
    record.setObosnov(QStringLiteral("Н2-1-2"));
    record.SetName(0, QStringLiteral("Бак"));
    record.SetName(1, QStringLiteral("Бак укр"));
    record.EdIzm[0] = QStringLiteral("т");
    record.ObjNorm[0] = QStringLiteral("норма");
    record.GrNovizni = 1;
    record.GrHard = 5;
    record.SetCost(1, 5, 77.5);
    record.State = ssDeleted;
    record.State_Comment = QStringLiteral("комментарий");

    TRascenkaNestandCHM line;
    // A different kind is set beforehand to show that filling from the record forces design works,
    // in the line and in its coefficient list.
    line.SetVidZatrat(vzIzisk);
    line.AssignFromBase(record);
    EXPECT_EQ(line.FObosnov, QStringLiteral("Н2-1-2"));
    EXPECT_EQ(line.Name, QStringLiteral("Бак"));
    // Both the name and the user's name start from the record's first name; the second one is not
    // used here.
    EXPECT_EQ(line.NameUser, QStringLiteral("Бак"));
    EXPECT_EQ(line.Size, QStringLiteral("т"));
    EXPECT_EQ(line.ObjNorm, QStringLiteral("норма"));
    EXPECT_EQ(line.GrNovizni, 1);
    EXPECT_EQ(line.GrHard, 5);
    EXPECT_EQ(line.FVidZatrat, vzProj);
    EXPECT_EQ(line.Koeff->vzColl, vzProj);
    EXPECT_EQ(line.State, ssDeleted);
    EXPECT_EQ(line.State_Comment, QStringLiteral("комментарий"));
    EXPECT_EQ(line.GetCostSel_(), QStringLiteral("77,5"));
    EXPECT_EQ(line.GetCost(0, 0), 0);
}

// A stored line whose group, category or kind lies outside its table
// prices nothing and says why; it never reads outside the price table or
// the sums.
TEST_F(RascenkaNestandCHMTest, StoredValuesOutsideTheirTablesGiveNoCostAndAWarning)
{
    // Each case spoils one value of a sound line and names the reason expected in the warning.
    struct Case {
        const char *name;
        std::function<void(TRascenkaNestandCHM &)> spoil;
        const char *reason;
    };
    // The limits are 0 to 4 for the group and 0 to 5 for the category, so 7, -1 and 6 fall
    // outside; both faults share one reason.
    const Case cases[] = {
        {"group 7", [](TRascenkaNestandCHM &l) { l.GrNovizni = 7; }, "группа новизны или категория сложности"},
        {"group -1 of a cleared record", [](TRascenkaNestandCHM &l) { l.GrNovizni = -1; },
         "группа новизны или категория сложности"},
        {"category 6", [](TRascenkaNestandCHM &l) { l.GrHard = 6; }, "группа новизны или категория сложности"},
        {"kind of costs 200", [](TRascenkaNestandCHM &l) { l.FVidZatrat = static_cast<TVidZatrat>(200); },
         "неизвестный вид затрат"},
        {"kind of survey 9 of a field line",
         [](TRascenkaNestandCHM &l) {
             // The line must be a field survey first, since the kind of survey matters only for
             // costs that are also summed by it.
             l.SetVidZatrat(vzIzisk);
             l.SetVidIzisk(static_cast<TVidIzisk>(9));
         },
         "неизвестный вид изысканий"},
    };
    for (const Case &c : cases) {
        auto line = MakeN2();
        c.spoil(*line);
        // Through the stored record, as such values come.
        TMemoryStream s;
        line->SaveToStream(s);
        s.Rewind();
        TRascenkaNestandCHM read;
        read.LoadFromStream(s);
        read.SetDigCount(2);
        // The kind of survey is not in the record, so it is carried over by hand; without this the
        // last case would arrive sound.
        read.SetVidIzisk(line->FVidIzisk);
        // A stale total that must not survive the refused calculation.
        read.FSumma = 55;
        EXPECT_EQ(Calc(read), 0) << c.name;
        EXPECT_EQ(read.FSumma, 0) << c.name;
        for (double sum : read.FSums)
            EXPECT_EQ(sum, 0) << c.name;
        const QString problems = read.GetProbleList(0);
        // Only the start is compared here, as the warning goes on after the reason; its ending is
        // checked in language 1 below.
        EXPECT_TRUE(problems.startsWith(QStringLiteral("<br>Стоимость расценки не может быть рассчитана: ") +
                                        QString::fromUtf8(c.reason)))
            << c.name << " " << problems.toStdString();
        EXPECT_TRUE(read.GetProbleList(1).endsWith(QStringLiteral("Вартість прийнята рівною 0."))) << c.name;
    }
    // A sound line has nothing to report.
    EXPECT_EQ(MakeN2()->GetProbleList(0), QString());
    // A survey kind that the line's kind of costs does not use is no fault.
    auto design = MakeN2();
    design->SetVidIzisk(static_cast<TVidIzisk>(9));
    EXPECT_DOUBLE_EQ(Calc(*design), 250);
}

} // namespace
