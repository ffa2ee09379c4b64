// The calculation tables of the printed contract price: the wage level with
// its fifth row's aligned values, the single contribution, and the cost
// structure in the ДСТУ view and the other one: which tables a hand-set
// coefficient empties, the starting structure's title without coefficient
// line, numbers by position or by item, a structure of share 0, and the
// dataset's answer to fields it does not have.

#include "DogCenaTestSupport.h"
#include "RepReport.h"
#include "UClassPayPF.h"

namespace {

// Builds a project by hand, creates the print model from it and compares the model's calculation
// tables, read cell by cell through TableText, with literal rows. Struct fills a structure table,
// View picks the view, and the sums and flags sit in the shared Proj and its contract price. The
// model reads these when asked, so a test may change them after creating it, but a value left over
// from one case also shows in the next. The expected texts depend on the fixture's decimal comma,
// space between thousands and print language 0.
class DogCenaTablesTest : public DogCenaTest {
protected:
    void SetUp() override
    {
        DogCenaTest::SetUp();
        Proj.FSums[vzProj] = 100;
        Proj.FSums[vzProjPlan] = 50;
    }
    // A small structure of the kinds: wage, contribution, an item without
    // number and profit; shares 40 + 10 + 42 + 8.
    TCollStructSmtCost &Struct(TVidZatratSet kinds, double scale = 1)
    {
        // Table returns the existing table of these kinds or adds a new one, so clearing it makes
        // a repeated call replace the items instead of appending to them.
        TCollStructSmtCost &t = Table(kinds);
        t.Clear();
        // The calculated values add up to 48 + 11 + 42 + 8.08 = 109.08 against shares of 100,
        // which gives the 1.0908 expected below. Profit is stored as 8.08 although its coefficient
        // is 1, so a table that recalculated value × coefficient would print 8.00 and fail.
        const struct {
            int num;
            const char *numStr, *name;
            const QString *guid;
            TKindGroupStructSmtCost group;
            double value, koef, calc;
        } items[] = {
            {0, "1", "Заработная плата", &StructGuidWageProd, kgSebest, 40, 1.2, 48},
            {1, "2", "Отчисления", &StructGuidFSSProd, kgSebest, 10, 1.1, 11},
            {2, "", "Прочие", nullptr, kgSebest, 42, 1, 42},
            {3, "3", "Прибыль", &StructGuidProfit, kgPribil, 8, 1, 8.08},
        };
        for (const auto &i : items) {
            auto item = std::make_unique<TStructSmtCost>();
            item->Num = i.num;
            item->NumStr = QString::fromUtf8(i.numStr);
            item->Name[0] = QString::fromUtf8(i.name);
            item->Guid = i.guid ? *i.guid : QString();
            item->KindGroup = i.group;
            // The scale changes the shares only. With 0.5 they become 20, 5, 21 and 4, with 0 they
            // all vanish, and the calculated values still total 109.08.
            item->SetValue(i.value * scale);
            item->Koef = i.koef;
            item->SetCalculated(i.calc);
            t.Add(std::move(item));
        }
        return t;
    }
    // In these tests 3 selects the ДСТУ view and 0 the other one; FilledDSTU tells them apart.
    void View(int type) { DC().Norma2.NaborStru.SetTypeDSTUView(type); }
};

TEST_F(DogCenaTablesTest, StructureInBothViews)
{
    Struct({vzProj});
    View(3);
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    // Six rows: the four items, the total and the coefficient line. The contributions print their
    // 1,10 in the fourth column, the other items print theirs in the fifth.
    EXPECT_EQ(TableText(*m, dcR3, 6), (QStringList{
                                          "1|Заработная плата|40,00| |1,20|48,00",
                                          "2|Отчисления|10,00|1,10| |11,00",
                                          "|Прочие|42,00| |1,00|42,00",
                                          "3|Прибыль|8,00| |1,00|8,08",
                                          "|Всего|100,00| | |109,08",
                                          "|Коэффициент изменения стоимости проектных работ: 109,08 / 100,00| | | |1,0908",
                                      }))
        << "an item without number prints an empty N1";
    EXPECT_TRUE(m->FilledDSTU());
    EXPECT_EQ(m->PublishedText(QStringLiteral("R3_Head0")), "Расчет коэффициента изменения стоимости проектных работ");

    // The same model is read again without being rebuilt, so the view must be looked up at each
    // reading and not stored at creation.
    View(0);
    // Eight rows: this view adds a cost subtotal, 40 + 10 + 42 = 92 and 48 + 11 + 42 = 101, and a
    // row of administrative expenses. The item without a number takes its position, 3, which moves
    // profit to 5 after the subtotal.
    EXPECT_EQ(TableText(*m, dcR3, 6), (QStringList{
                                          "1|Заработная плата|40,00| |1,20|48,00",
                                          "2|Отчисления|10,00|1,10| |11,00",
                                          "3|Прочие|42,00| |1,00|42,00",
                                          "4|Всего себестоимость|92,00| | |101,00",
                                          "5|Прибыль|8,00| | |8,08",
                                          "6|Административные расходы\rв том числе:| | | | ",
                                          "7|Всего|100,00| | |109,08",
                                          "8|Коэффициент изменения стоимости проектных работ: 109,08 / 100,00| | | |1,0908",
                                      }))
        << "the other view numbers by position; profit shows no coefficient";
    EXPECT_FALSE(m->FilledDSTU());
}

// The starting structure: its title, and no coefficient line in the ДСТУ
// view.
TEST_F(DogCenaTablesTest, StartingStructure)
{
    Struct({vzProj});
    View(3);
    // One flag changes the titles of both structure tables, R3 and R6, and also publishes the "*"
    // mark.
    DC().CheckStructSt = true;
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(m->PublishedText(QStringLiteral("R3_Head0")), "Структура стоимости проектных работ");
    EXPECT_EQ(m->PublishedText(QStringLiteral("R6_Head0")), "Структура стоимости проектно-планировочных работ");
    EXPECT_EQ(m->PublishedText(QStringLiteral("CheckStructSt")), "*");
    const QStringList rows = TableText(*m, dcR3, 6);
    // Calling last() on an empty list is not allowed, so the test must stop here if the table has
    // no rows.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("|Всего|")));
}

// A hand-set design coefficient: the ДСТУ view keeps the project-planning
// table (its own structure); the other view shows the design structure
// there, so both go.
TEST_F(DogCenaTablesTest, HandSetCoefficients)
{
    Struct({vzProj});
    // Half shares make the planning rows differ from the design rows while both tables keep the
    // same number of lines; the comparisons in the loop need this difference.
    Struct({vzProjPlan}, 0.5);
    const struct {
        int view;
        bool manual;
        // Expected row counts of R3 and R6: 6 is a full table in the ДСТУ view, 8 a full one in
        // the other view, and 0 an emptied one.
        int r3, r6;
    } cases[] = {
        {3, false, 6, 6},
        {3, true, 0, 6},
        {0, false, 8, 8},
        {0, true, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.manual);
        View(c.view);
        // The contract price is shared by all cases, so the flag is written in each pass, also
        // when it is false.
        DC().SetCheckKoefByUser(vzProj, c.manual);
        auto m = CreateClassPrintDogCena(&Proj, nullptr);
        EXPECT_EQ(m->TableCount(dcR3), c.r3);
        EXPECT_EQ(m->TableCount(dcR6), c.r6);
        if (c.view == 0 && !c.manual) {
            EXPECT_EQ(TableText(*m, dcR6, 6), TableText(*m, dcR3, 6)) << "the design structure";
        }
        if (c.view == 3 && !c.manual) {
            EXPECT_NE(TableText(*m, dcR6, 6), TableText(*m, dcR3, 6)) << "its own structure";
        }
        EXPECT_EQ(m->TableCount(dcR7), 0) << "never in the plain model";
    }
    // The last case left view 0 and the hand-set flag on. Both are put back, so that the missing
    // sums are the only reason for the empty table.
    Proj.FSums.fill(0);
    View(3);
    DC().SetCheckKoefByUser(vzProj, false);
    EXPECT_EQ(CreateClassPrintDogCena(&Proj, nullptr)->TableCount(dcR3), 0) << "no sums of the kind";
}

// A structure whose total share is 0 has no coefficient: the line prints
// it empty instead of the quotient of a division by zero.
TEST_F(DogCenaTablesTest, ZeroShareGivesEmptyCoefficient)
{
    Struct({vzProj}, 0);
    View(3);
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    const QStringList rows = TableText(*m, dcR3, 6);
    ASSERT_FALSE(rows.isEmpty());
    // The calculated total of 109,08 stays, while the zero share prints as a blank in the text of
    // the line and the coefficient cell is blank too.
    EXPECT_EQ(rows.last(), "|Коэффициент изменения стоимости проектных работ: 109,08 /  | | | | ");
}

TEST_F(DogCenaTablesTest, WageLevelAndContribution)
{
    TDogovorCena &dc = DC();
    dc.Norma.NormTime = 166;
    dc.Norma.RazrMid = 4.5;
    dc.Norma.ZPMid = 1000;
    dc.Norma.RazrSmt = 5;
    dc.Norma.ZPSmt = 1200;
    dc.NormTime = 168;
    dc.RazrMid = 4.6;
    dc.ZPMid = 9000;
    // The two wages are chosen so that 10800 / 1200 = 9 agrees with the ZPKoef set below; the
    // footer prints all three numbers.
    dc.RazrSmt = 5.2;
    dc.ZPSmt = 10800;
    dc.ZPKoef = 9;
    dc.Norma2.FormulaKoef = QStringLiteral("К");
    dc.Norma2.FormulaZP = QStringLiteral("ЗП1");
    dc.FormulaZP = QStringLiteral("ЗП2");
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    const QStringList r1 = TableText(*m, dcR1, 4);
    ASSERT_EQ(r1.size(), 5);
    EXPECT_EQ(r1[0], "1|Норма продолжительности рабочего времени, час|166,00|168,00");
    // The label has line breaks, so the amounts get leading breaks to stand beside their formulas:
    // two put 1 200,00 on the third line with ЗП1, three put 10 800,00 on the fourth with ЗП2.
    EXPECT_EQ(r1[4], "5|Зарплата для работников проектных организаций, грн. *\rК\rЗП1\rЗП2\r_________\r*)- Расчет "
                     "зарплаты выполняется с округлением после каждого действия до 2 знаков (до копеек)|\r\r1 200,00|"
                     "\r\r\r10 800,00")
        << "the values stand by the last text lines";
    EXPECT_EQ(m->PublishedText(QStringLiteral("R1_Footer")),
              "Коэффициент изменения уровня заработной платы: 10 800,00 / 1 200,00 = 9");

    dc.Norma2.PayPF.Init(PayPFLastVersion);
    int inDC = 0;
    // The expected number of rows is counted from the list itself, so the test does not depend on
    // how many items this version of the payments has.
    for (int i = 0; i < dc.Norma2.PayPF.Count(); ++i)
        inDC += dc.Norma2.PayPF.Item(i)->getIsInDC() ? 1 : 0;
    const QStringList r2 = TableText(*m, dcR2, 3);
    // One row for each item in the contract price plus the total, which takes the next number,
    // inDC + 1.
    ASSERT_EQ(r2.size(), inDC + 1);
    EXPECT_FALSE(r2.join(QLatin1Char('\n')).contains(dc.Norma2.PayPF.Item(dc.Norma2.PayPF.GetIndexByGuid(PayPFGuidSingleCivil))->Name[0]))
        << "an item outside the contract price";
    EXPECT_TRUE(r2.last().startsWith(QStringLiteral("%1|Итого единый взнос: ").arg(inDC + 1)));
    EXPECT_EQ(m->PublishedText(QStringLiteral("R2_Head0")),
              "Единый взнос на общеобязательное государственное социальное страхование");
}

// Bound to a report, each table is a dataset of N1 … Nk; a field it does
// not have answers "".
TEST_F(DogCenaTablesTest, DataSetsOfTheReport)
{
    Struct({vzProj});
    View(3);
    // The model receives a pointer to the host, and the host one to the report. Declared before
    // the model, both are destroyed after it.
    TReport report;
    TReportHost host{&report, nullptr};
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    m->SetReportForm(&host);
    TUserDataSet *ds = m->TableDataSet(dcR3);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Name, "R3_KtStPr");
    EXPECT_EQ(ds->Fields, (QStringList{"N1", "N2", "N3", "N4", "N5", "N6"}));
    EXPECT_EQ(ds->RangeEndCount, 6);
    // Records count from 0, so record 1 is the second row, the contributions.
    ds->RecNo = 1;
    // Spaces around the field name are ignored. Reading a value also moves the model's own row to
    // the dataset's record, which the next check on TableRecNo confirms.
    EXPECT_EQ(ds->OnGetValue(*ds, QStringLiteral(" N2 ")).toString(), "Отчисления");
    EXPECT_EQ(m->TableRecNo(dcR3), 1);
    EXPECT_EQ(ds->OnGetValue(*ds, QStringLiteral("N9")).toString(), "");
    EXPECT_EQ(m->TableDataSet(dcR7)->RangeEndCount, 0);
    EXPECT_TRUE(m->DataSet(rdsSmet)->Fields.contains(QStringLiteral("udSmetSmet")));
}

} // namespace
