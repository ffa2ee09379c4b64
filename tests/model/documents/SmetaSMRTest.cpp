// The estimate from construction cost: its category, the normative table
// lookups, the equipment share, the calculation, the property grid and the
// properties stream.

#include "ConstVarSMRU.h"
#include "SmetaTestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassKoefficientDC.h"
#include "UClassProcent.h"
#include "UClassSmetaSMR.h"
#include "USMRTables.h"

#include <cmath>

namespace {

// Checks the estimate from construction cost from the table lookup up to the full calculation, and
// then its grid and stored forms. Most tests take a fixture of one method, set the table, category
// and cost, and run CalcSummaSmt for the lookup alone or CalcDocument for the whole chain. Results
// are left in the estimate's own fields, so a later step in a test starts from the state the
// earlier one left. Costs are in thousands of UAH while the design sums are in UAH.
class SmetaSMRTest : public SmetaTest {
protected:
    // The comma is the decimal separator that "12,5" needs in order to be read as 12.5 in the
    // property grid test.
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};

    // A project of the method with an estimate of it.
    struct TFixture {
        // The estimate holds a pointer to the project. Members are destroyed in reverse order, so
        // the project has to stay declared first to outlive it.
        TCollSmetaDocument project;
        std::unique_ptr<TSmetaDocumentSMR> smeta;
        explicit TFixture(int method)
        {
            // The method is set before the estimate is built on the project.
            project.set_TypeSmeta(method);
            smeta = std::make_unique<TSmetaDocumentSMR>(&project);
            // One stage at 100 %: the stages change nothing.
            smeta->Stadii->ActiveIndex = 3;
        }
    };

    static double VarValue(TSmetaDocumentSMRCommon &s, const QString &name)
    {
        IVarItem *item = nullptr;
        // A missing variable gives NAN, which equals nothing, so a comparison fails instead of
        // passing on a default.
        return s.KoefChangeCost->VarExist(name, item) ? item->GetValue() : NAN;
    }
};


TEST_F(SmetaSMRTest, NewEstimate)
{
    TCollSmetaDocument project;
    TSmetaDocumentSMR s(&project);
    EXPECT_EQ(s.TypeSmeta, tdSMR);
    EXPECT_DOUBLE_EQ(s.Koef91, 0.91);
    EXPECT_EQ(s.NumberTable, -1);
    EXPECT_EQ(s.EdIzmIndex, -1);
    EXPECT_EQ(s.Category->FCategory, 1);
    EXPECT_EQ(s.Category->Num, QStringLiteral("1.1"));
    EXPECT_EQ(s.Stadii->Count(), 4);
    QStringList names;
    for (int i = 0; i < s.KoefChangeCost->GetCount(); ++i)
        names << s.KoefChangeCost->GetItemVar(i)->GetVarName();
    EXPECT_EQ(names, (QStringList{"І_п", "В_відр", "П_зп", "З_вд", "З_уп", "П_б", "П_у", "І_б", "І_у"}));
    auto *first = s.GetItemByLevel(s.KoefChangeCost.get(), QString(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetScript(), QStringLiteral("І_п = (1 + (1 + В_відр) * П_зп * ((З_вд / З_уп) -1)) / (П_б * І_б + "
                                                 "П_у * І_у )"));
    // Of the nine variables, the first is the formula at the top level and the other eight are its
    // children. Counting them from 0 in the order listed above, child 6 is "І_б", and 8 is one
    // past the end.
    EXPECT_EQ(s.GetCountByLevel(nullptr, first->Guid), 8);
    auto *ib = s.GetItemByLevel(s.KoefChangeCost.get(), first->Guid, 6);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->GetVarName(), VAR_INDX_SMR);
    EXPECT_EQ(ib->IndxBegYear, QStringLiteral("2021"));
    EXPECT_EQ(ib->IndxBegMonth, 11);
    EXPECT_EQ(s.GetItemByLevel(s.KoefChangeCost.get(), first->Guid, 8), nullptr);
    // The contract-price coefficient reads "І_п".
    EXPECT_EQ(s.GetKoeffDC()->TypeKoefDC(), 1);
    // The coefficient works on the estimate's own collection, not on a copy, so a changed variable
    // reaches both.
    EXPECT_EQ(s.GetKoeffDC()->CollCalculator(), s.KoefChangeCost.get());
}

TEST_F(SmetaSMRTest, FactoryMarksConsequenceClassesUnderDstu8855)
{
    ResetSmetaKinds();
    for (int method : {3, 4, 5}) {
        TCollSmetaDocument project;
        project.set_TypeSmeta(method);
        for (int kind : {tdSMR, tdExpertiza}) {
            auto smeta = project.CreateSmeta(kind);
            auto *common = dynamic_cast<TSmetaDocumentSMRCommon *>(smeta.get());
            ASSERT_NE(common, nullptr) << kind;
            // The estimates come from CreateSmeta because it is the factory's marking that is
            // checked: method 3 leaves 0, methods 4 and 5 set 1.
            EXPECT_EQ(common->Category->TypeRascheta, method >= 4 ? 1 : 0) << method << " " << kind;
        }
    }
}

TEST_F(SmetaSMRTest, Category)
{
    struct TCase {
        int typeRascheta;
        int set;
        int category;
        QString text;
    };
    // With TypeRascheta 1 a category has to be one of the consequence classes 2, 4 or 5, so the
    // others are moved: 1 becomes 2, 3 becomes 4 and 0 becomes 5. With TypeRascheta 0 the number
    // is kept and printed as it is.
    const TCase cases[] = {
        {1, 3, 4, QStringLiteral("СС2")}, {1, 0, 5, QStringLiteral("СС3")}, {1, 1, 2, QStringLiteral("СС1")},
        {0, 3, 3, QStringLiteral("3")},   {0, 0, 0, QStringLiteral("0")},
    };
    for (const TCase &c : cases) {
        TCategorySMR category;
        category.TypeRascheta = c.typeRascheta;
        category.SetCategory(c.set);
        EXPECT_EQ(category.FCategory, c.category) << c.set;
        EXPECT_EQ(category.get_Category(), c.text) << c.set;
    }
    for (int type : {0, 1}) {
        TCategorySMR category;
        category.TypeRascheta = type;
        // Class 2 gives category 4 in both modes. Class 7 does not exist and leaves the category
        // as it was, so the second check still sees 4.
        category.GetCategorybyCC(2);
        EXPECT_EQ(category.FCategory, 4);
        category.GetCategorybyCC(7);
        EXPECT_EQ(category.FCategory, 4);
    }

    TCategorySMR category;
    category.Num = QStringLiteral("2.3");
    // The first argument is the method and the second the language, 0 for Russian and 1 for
    // Ukrainian. A language outside these gives an empty text.
    EXPECT_EQ(category.PrintPrim(0, 0), QStringLiteral("ДБН Д 1.1-7-2000 прил.6 п.2.3"));
    EXPECT_EQ(category.PrintPrim(0, 1), QStringLiteral("ДБН Д 1.1-7-2000 дод.6 п.2.3"));
    EXPECT_EQ(category.PrintPrim(4, 1), QStringLiteral("ДСТУ 8855:2019"));
    EXPECT_EQ(category.PrintPrim(2, 0), QStringLiteral("ДСТУ-Н Б В.1.2-16:2013"));
    EXPECT_EQ(category.PrintPrim(0, 2), QString());
    // The same method 0 now names another standard, because the table type decides as well as the
    // method.
    category.TableType = 2;
    EXPECT_EQ(category.PrintPrim(0, 0), QStringLiteral("ДСТУ-Н Б В.1.2-16:2013 прил.А"));
    category.TypeRascheta = 1;
    EXPECT_EQ(category.PrintPrim(3, 1),
              QStringLiteral("ДСТУ-Н Б В.1.2-16:2013 з урахуванням листа Мінрегіону №7/15-6135 від 09.06.2017"));

    // Stream: its own end mark ends it; what follows in a payload is ignored.
    TMemoryStream stream;
    category.SaveToStream(stream);
    // This number stands after the end mark. Loading must stop at the mark and not take the number
    // for another property.
    stream.WriteInt32(12345);
    stream.SetPosition(0);
    TCategorySMR back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.FCategory, category.FCategory);
    EXPECT_EQ(back.Num, category.Num);
    EXPECT_EQ(back.TableType, 2);
    EXPECT_EQ(back.TypeRascheta, 1);
}

// The construction-cost lookups of the shipped tables: method, table,
// category, cost (thousand UAH) -> percentage, cost of design works,
// category used, whether the message is set.
TEST_F(SmetaSMRTest, TableLookups)
{
    struct TCase {
        int method;
        int table;
        int category;
        double cost;
        double percent;
        double design;
        int categoryAfter;
        bool message;
    };
    // Worked example for a cost of 60: 3.89 + (60 - 20) * (3.77 - 3.89) / (100 - 20) = 3.83 %, and
    // 3.83 % of 60 000 UAH is 2298. For 20000 under method 1 the rows 15000 and 25000 give 3.73 +
    // 5000 * (3.02 - 3.73) / 10000 = 3.375 %. Category 1 has no percentage at 25000, so both ends
    // are read from category 3.
    const TCase cases[] = {
        {0, 0, 1, 20, 3.89, 778, 1, false},
        {0, 0, 1, 60, 3.83, 2298, 1, false},          // between 20 (3.89) and 100 (3.77)
        {0, 0, 1, 10, 3.89, 389, 1, false},           // below the first row: the first row
        {0, 0, 1, 40000, 1.1, 440000, 1, false},      // the last boundary
        {0, 0, 5, 50000, 2.02, 1010000, 5, false},    // above: the last row, no interpolation
        {0, 0, 9, 20, 3.89, 778, 9, false},           // outside 1-5: category 1's column
        {0, 1, 1, 50, 4.03, 2015, 1, false},          // on a boundary: the next row does not count
        {0, 0, 1, 150, 0, 0, 1, true},                // between 100 and 250: not held
        {0, 2, 5, 50000, 2.48, 1240000, 5, false},
        {1, 0, 1, 400, 4.41, 17640, 1, false},        // below row 1: row 0
        {1, 0, 1, 20000, 3.375, 675000, 3, true},     // 25000 foresees nothing for 1 and 2
        {1, 0, 5, 50000, 2.48, 1240000, 5, false},
        {4, 0, 2, 100, 7.5, 7500, 2, false},
        {4, 0, 1, 100000, 2.98, 2980000, 3, true},
        {5, 0, 5, 200000, 3.8, 7600000, 5, false},
        {5, 2, 1, 10000, 5.45, 545000, 1, false},
        {1, 5, 1, 100, 0, 0, 1, false},               // the method has no such table
        {0, 3, 1, 100, 0, 0, 1, false},
    };
    for (const TCase &c : cases) {
        // A new fixture for each row, because a lookup can raise the category and set the message,
        // and both stay in the estimate.
        TFixture f(c.method);
        TSmetaDocumentSMR &s = *f.smeta;
        s.NumberTable = c.table;
        s.Category->SetCategory(c.category);
        s.SummaSMR = c.cost;
        // The sum is the return value; the percentage, the category used and the message are read
        // from the estimate afterwards.
        const double design = s.CalcSummaSmt();
        const QString at = QStringLiteral("method %1 table %2 cost %3").arg(c.method).arg(c.table).arg(c.cost);
        EXPECT_DOUBLE_EQ(design, c.design) << at.toStdString();
        EXPECT_DOUBLE_EQ(s.MultK, c.percent) << at.toStdString();
        EXPECT_EQ(s.Category->FCategory, c.categoryAfter) << at.toStdString();
        EXPECT_EQ(!s.FErrorMessage.isEmpty(), c.message) << at.toStdString();
    }
}

TEST_F(SmetaSMRTest, LookupTexts)
{
    TFixture f(0);
    TSmetaDocumentSMR &s = *f.smeta;
    s.NumberTable = 0;
    s.SummaSMR = 60;
    s.CalcSummaSmt();
    // The expected text is built with the same formatting functions as the real one, so it follows
    // the regional settings instead of fixing separators here.
    const auto n = [](double v) { return FormatFloat(GetRoundString(3, false), v); };
    EXPECT_EQ(s.RaschetK, QStringLiteral("(") + n(3.89) + "+ (" + n(60) + "- " + n(20) + " ) * (" + n(3.77) + "- " +
                              n(3.89) + " ) / (" + n(100) + "- " + n(20) + " ))^3");

    TFixture g(1);
    g.smeta->NumberTable = 0;
    g.smeta->SummaSMR = 20000;
    g.smeta->FDigCount = 2;
    g.smeta->CalcSummaSmt();
    const auto m = [](double v) { return FormatFloat(GetRoundString(5, false), v); };
    // Method 1 writes its interpolation inside a rounding to 3 places and formats the numbers with
    // 5 digits, where method 0 above uses 3.
    EXPECT_EQ(g.smeta->RaschetK, QStringLiteral("ОКРУГЛ((") + m(3.73) + "+ (" + m(20000) + "- " + m(15000) + " ) * (" +
                                     m(3.02) + "- " + m(3.73) + " ) / (" + m(25000) + "- " + m(15000) + " )),3)");
    EXPECT_TRUE(g.smeta->FErrorMessage.contains(QStringLiteral("ДСТУ Б Д.1.1-7:2013")));
    // Category 1 was raised to 3 by this lookup; the message has to name both the standard and the
    // class taken.
    EXPECT_TRUE(g.smeta->FErrorMessage.contains(QStringLiteral("СС2")));
}

// A consequence class raised to the next category that has a percentage;
// a value the program does not hold stops the lookup with a message.
TEST_F(SmetaSMRTest, RaisedCategoryAndValuesNotHeld)
{
    // Each row is a lower cost boundary followed by the percentages of categories 1 to 5. A dash
    // means the table foresees nothing there, which raises the category; a question mark means the
    // value is not held, which stops the lookup. The replacement tables are scoped to this test.
    TScopedSMRTables tables(TSMRTables::Parse(QStringLiteral("table methods=4 numbers=2\n"
                                                             "name.ru А.3.1\nname.ua А.3.1\n"
                                                             "0 - - 3 3 4\n"
                                                             "25000 - - 2.5 2.5 3.5\n"
                                                             "50000 - - ? ? 3\n"
                                                             "end\n")));
    TFixture f(4);
    TSmetaDocumentSMR &s = *f.smeta;
    // The fixture builds the estimate directly and not through CreateSmeta, so the marking is set
    // by hand. It goes before SetCategory, whose result depends on it.
    s.Category->TypeRascheta = 1;
    s.Category->SetCategory(2);
    s.NumberTable = 2;
    s.SummaSMR = 10000;
    // 10000 lies below the first boundary after 0, so row 0 applies without interpolation: 3 % of
    // 10 000 000 UAH is 300 000.
    EXPECT_DOUBLE_EQ(s.CalcSummaSmt(), 300000);
    EXPECT_DOUBLE_EQ(s.MultK, 3);
    // Category 3 has 3 % too, but consequence classes go from 2 straight to 4.
    EXPECT_EQ(s.Category->FCategory, 4);
    EXPECT_FALSE(s.FErrorMessage.isEmpty());

    s.SummaSMR = 30000; // needs the missing value at 50000
    // The lookup above raised the category to 4, so it is put back to 2 to start again from a
    // class without a percentage.
    s.Category->SetCategory(2);
    // 30000 needs the rows 25000 and 50000. After the raise to 4 the upper one is a question mark,
    // so the result is 0 and the message names the table.
    EXPECT_DOUBLE_EQ(s.CalcSummaSmt(), 0);
    EXPECT_TRUE(s.FErrorMessage.contains(QStringLiteral("А.3.1")));

    // The three texts that follow differ in what is wrong: a row of three percentages, a first
    // boundary of 10 instead of 0, and no closing line. Parse has to throw on each instead of
    // returning a partial table.
    EXPECT_THROW(TSMRTables::Parse(QStringLiteral("table methods=1 numbers=0\n0 1 2 3\nend\n")), std::runtime_error);
    EXPECT_THROW(TSMRTables::Parse(QStringLiteral("table methods=1 numbers=0\n10 1 1 1 1 1\nend\n")),
                 std::runtime_error);
    EXPECT_THROW(TSMRTables::Parse(QStringLiteral("table methods=1 numbers=0\n0 1 1 1 1 1\n")), std::runtime_error);
}

TEST_F(SmetaSMRTest, ShippedTables)
{
    // Each number below SMRTableCount must have a table with a name in both languages, or a choice
    // offered to the user would lead nowhere.
    for (int method = 0; method <= 5; ++method)
        for (int number = 0; number < SMRTableCount(method); ++number) {
            const TSMRTable *table = SMRTables().Find(method, number);
            ASSERT_NE(table, nullptr) << method << " " << number;
            EXPECT_FALSE(table->Name[0].isEmpty());
            EXPECT_FALSE(table->Name[1].isEmpty());
        }
    EXPECT_EQ(SMRTables().Find(0, 0)->Boundary.size(), 32u);
    EXPECT_EQ(SMRTables().Find(0, 1)->Boundary.size(), 29u);
    EXPECT_EQ(SMRTables().Find(4, 7)->Boundary.size(), 10u);
    EXPECT_EQ(SMRTables().Find(5, 3)->Boundary.size(), 15u);
    TFixture f(2);
    EXPECT_EQ(f.smeta->getSMRTableSize(), 7);
    // A number past the end falls back to the last table: method 2 has 7 tables, so 99 gives
    // number 6.
    EXPECT_EQ(f.smeta->getSMRTableName(99, 1), SMRTables().Find(2, 6)->Name[1]);
    EXPECT_EQ(f.smeta->getSMRTablePrintName(0), QString()); // no table chosen
    TFixture g(0);
    EXPECT_EQ(g.smeta->getSMRTableName(0, 0), QStringLiteral("01.01.2006 (приказ Минстроя Украины от 28.12.05)"));
    EXPECT_EQ(g.smeta->getSMRTableResidental(2), 1);
}

TEST_F(SmetaSMRTest, EquipmentShare)
{
    struct TCase {
        double oborud;
        double general;
        double part;
        double withOborud;
        double shareSmr;
    };
    // The share of equipment in the total is also the weight at which equipment is added. For 35
    // of 100 the weight is 0.35, so 35 * 0.35 = 12.25 joins the 65 of construction. At 30 %
    // nothing is added yet, and above 60 % the weight stays at 0.6: 80 gives 48.
    const TCase cases[] = {
        {35, 100, 0.35, 65 + 12.25, 65 / 77.25},
        {30, 100, 0, 70, 1},
        {45, 100, 0.45, 55 + 20.25, 55 / 75.25},
        {80, 100, 0.6, 20 + 48, 20 / 68.0},
        {35, 0, 0, 65, 1}, // no total: the construction cost alone
    };
    for (const TCase &c : cases) {
        TFixture f(1);
        TSmetaDocumentSMR &s = *f.smeta;
        s.SummaOborud = c.oborud;
        s.SummaSMRGeneral = c.general;
        // Starts at a value no case expects, so a part that is left unset shows up, above all
        // where 0 is expected.
        double part = 0.99;
        double shareSmr = 0;
        double shareOborud = 0;
        // The old text shows whether the call wrote one; with a total of 0 it has to stay, since
        // there is no ratio to print.
        QString text = QStringLiteral("old");
        const double with = s.AddOborudToSummaSMR(part, shareSmr, 100 - c.oborud, c.oborud, c.general, shareOborud,
                                                  text, false);
        EXPECT_DOUBLE_EQ(part, c.part) << c.oborud;
        EXPECT_DOUBLE_EQ(with, c.withOborud) << c.oborud;
        EXPECT_DOUBLE_EQ(shareSmr, c.shareSmr) << c.oborud;
        // The two shares add up to 1, except without a total, where the equipment share is 0 and
        // construction keeps 1.
        EXPECT_NEAR(shareOborud, c.general == 0 ? 0 : 1 - c.shareSmr, 1e-12);
        if (c.general == 0)
            EXPECT_EQ(text, QStringLiteral("old"));
        else
            EXPECT_EQ(text, s.GetSummaOborud() + "/" + s.GetSummaSMRGeneral() + "=" +
                                FormatFloat(GetRoundString(2, true), RoundF(4, c.oborud / c.general) * 100));
    }
}

TEST_F(SmetaSMRTest, Calculation)
{
    TFixture f(0);
    TSmetaDocumentSMR &s = *f.smeta;
    s.SetDigCount(2);
    s.NumberTable = 0;
    s.SummaSMR = 20;
    s.FVidzatrat = vzProj;
    Parametr prm;
    s.CalcDocument(prm);
    // 3.89 % of 20 000 UAH is 778. With a single stage at 100 %, the sum passes through the later
    // steps unchanged.
    EXPECT_DOUBLE_EQ(s.FSummaBezKoeff, 778);
    EXPECT_DOUBLE_EQ(s.FSumZP, 778);
    EXPECT_DOUBLE_EQ(s.FSums[vzProj], 778);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 778); // no additional costs
    EXPECT_DOUBLE_EQ(s.SumProc, 1);        // the percentages' total 0: unchanged
    EXPECT_DOUBLE_EQ(s.IndexKoef, 0);      // method 0
    EXPECT_EQ(s.RaschetST, FormatFloat(GetRoundString(2, true), 20000) + " * " + s.get_MultK() + "/100 = " +
                               FormatFloat(GetRoundString(2, true), 778));
    EXPECT_DOUBLE_EQ(s.getSumSmetaKind(TVidZatratSet{vzProj, vzIzisk}, {}), 778);
    s.FVidzatrat = vzIzisk;
    // The kind of costs was changed without a new calculation. The sums still belong to the kind
    // of the last CalcDocument, so the 778 stays under vzProj.
    EXPECT_DOUBLE_EQ(s.getSumSmetaKind(TVidZatratSet{vzProj}, {}), 778);
    EXPECT_DOUBLE_EQ(s.getSumSmetaKind(TVidZatratSet{vzIzisk}, {}), 0);

    // Two of three stages: the excluded one's share goes.
    s.Stadii->ActiveIndex = 1;
    // With the second stage of this set excluded, the 40 % of the first remains: 778 * 0.4 =
    // 311.20.
    s.Stadii->Item(1)->Item(1)->IsCalc = false;
    s.CalcDocument(prm);
    EXPECT_DOUBLE_EQ(s.FSummaWOProc, RoundF(2, 778 * 0.4));

    // A deleted or switched-off estimate calculates to nothing.
    s.StateDoc = 1;
    s.CalcDocument(prm);
    // The sums of the earlier runs are still in the fields here, so the calculation has to clear
    // them and not just return early.
    EXPECT_EQ(s.FSummaBezNds, 0);
    EXPECT_EQ(s.FSumZP, 0);
    for (double sum : s.FSums)
        EXPECT_EQ(sum, 0);
    // The state is restored first, so that the next zero can come from the switch alone.
    s.StateDoc = 0;
    s.SetIsCalculate(false);
    s.CalcDocument(prm);
    EXPECT_EQ(s.FSummaBezNds, 0);
}

TEST_F(SmetaSMRTest, AreaTimesCostAndIndexKoef)
{
    TFixture f(5);
    TSmetaDocumentSMR &s = *f.smeta;
    // The cost is now worked out from area and price, and CalcDocument overwrites SummaSMR with
    // it.
    s.TypeCalcSMR = 1;
    s.Square = 100;
    s.SquareCost = 12000;
    Parametr prm;
    s.CalcDocument(prm);
    // 100 * 12000 UAH is 1200 thousand, and 910 equals 1200 * 0.91 / 1.2, where 0.91 is the
    // default Koef91.
    EXPECT_DOUBLE_EQ(s.SummaSMR, 910);
    // Under method 5 the printed coefficient is "І_п", at least 1.
    EXPECT_DOUBLE_EQ(s.IndexKoef, 1);
    s.KoefChangeCost->GetVarByName(QStringLiteral("З_вд"))->SetValue(21256.78);
    s.CalcDocument(prm);
    // 1 + 1.22 * 0.519 = 1.63318, rounded to 1.633. The printed coefficient and the variable must
    // carry the same rounded value.
    EXPECT_DOUBLE_EQ(s.IndexKoef, RoundF(3, 1 + 1.22 * 0.519));
    EXPECT_DOUBLE_EQ(VarValue(s, VAR_KOEFF_CHANGE_VEZ), RoundF(3, 1 + 1.22 * 0.519));
}

// An index of change of cost of 0 or less is refused, not divided by.
TEST_F(SmetaSMRTest, IndexNotPositive)
{
    for (double index : {0.0, -2.0}) {
        TFixture f(1);
        TSmetaDocumentSMR &s = *f.smeta;
        s.NumberTable = 0;
        s.SummaSMR = 400;
        // Equipment is half of the total, so it takes part in the calculation and its index
        // matters.
        s.SummaOborud = 50;
        s.SummaSMRGeneral = 100;
        s.KoefChangeCost->GetVarByName(VAR_INDX_OBORUD)->SetValue(index);
        Parametr prm;
        s.CalcDocument(prm);
        EXPECT_TRUE(s.FErrorMessage.contains(IndexNotPositiveMessage())) << index;
        // After the refusal both parts hold 1, so neither an infinity nor a NAN is left in the
        // collection to spread into later formulas.
        EXPECT_DOUBLE_EQ(VarValue(s, VAR_P_SMR), 1);
        EXPECT_DOUBLE_EQ(VarValue(s, VAR_P_OBORUD), 1);
        EXPECT_TRUE(std::isfinite(s.FSummaBezNds));
        EXPECT_GT(s.FSummaBezNds, 0); // the cost itself does not depend on the indices
    }
}

TEST_F(SmetaSMRTest, PropertyGrid)
{
    TFixture f(1);
    TSmetaDocumentSMR &s = *f.smeta;
    EXPECT_TRUE(s.GetCanEditByNum(15));
    EXPECT_FALSE(s.GetCanShowByNum(18));
    // Once the cost is calculated from the area, typing it in property 15 is closed, and the area
    // properties 18 to 20 appear.
    s.TypeCalcSMR = 1;
    EXPECT_FALSE(s.GetCanEditByNum(15));
    EXPECT_TRUE(s.GetCanEditByNum(18));
    EXPECT_FALSE(s.GetCanEditByNum(19));
    EXPECT_FALSE(s.GetCanEditByNum(20));
    for (int num : {18, 19, 20})
        EXPECT_TRUE(s.GetCanShowByNum(num)) << num;
    EXPECT_FALSE(s.GetCanShowByNum(27));

    QString name, value;
    EXPECT_TRUE(s.GetPropByNum(20, name, value));
    // Property 20 shows Koef91 as a switch: 0.91 reads as set, and turning it off further down
    // stores 1.
    EXPECT_EQ(value, QStringLiteral("Установлен"));
    EXPECT_TRUE(s.GetPropByNum(13, name, value));
    EXPECT_EQ(name, ListSmetaProp[1][13]);
    // The label of property 13 depends on the estimate, not just on the number, so callers have to
    // ask for the name again after a change.
    s.FTypeRascheta = 1;
    s.GetPropByNum(13, name, value);
    EXPECT_EQ(name, QStringLiteral("Класс последствий"));
    s.EdIzmIndex = 0;
    s.GetPropByNum(18, name, value);
    EXPECT_EQ(name, ListSmetaSMRProp(0, 0));

    s.StateDoc = 0;
    // SetPropByNum answers with an error text, or with an empty string on success. A refused value
    // must leave the estimate unmarked, as the unchanged StateDoc shows; an accepted one sets it
    // to 2.
    EXPECT_EQ(s.SetPropByNum(15, QStringLiteral("abc")), Tr(QStringLiteral("Ошибка при вводе значения")));
    EXPECT_EQ(s.StateDoc, 0);
    EXPECT_EQ(s.SetPropByNum(15, QStringLiteral("12,5")), QString());
    EXPECT_DOUBLE_EQ(s.SummaSMR, 12.5);
    EXPECT_EQ(s.StateDoc, 2);
    EXPECT_TRUE(s.ParamModify);
    s.SetPropByNum(17, GetTypeCalcSMRName(0, 1));
    EXPECT_EQ(s.TypeCalcSMR, 0);
    s.SetPropByNum(20, QStringLiteral("Не установлен"));
    EXPECT_DOUBLE_EQ(s.Koef91, 1);
    EXPECT_FALSE(s.CheckSMRKoef91());
    // Koef91 is compared with a tolerance, so a small rounding error in a stored value still
    // counts as switched on.
    s.Koef91 = 0.9100001;
    EXPECT_TRUE(s.CheckSMRKoef91());
    EXPECT_EQ(s.SetPropByNum(18, QStringLiteral("x")), Tr(QStringLiteral("Ошибка при вводе значения")));
    // Setting the kind of costs recalculates.
    s.NumberTable = 0;
    s.SummaSMR = 400;
    s.SetPropByNum(9, GetVidZatratName(vzProj, 0));
    EXPECT_EQ(s.FVidzatrat, vzProj);
    // 4.41 % of 400 000 UAH is 17 640, present without a call to CalcDocument here.
    EXPECT_DOUBLE_EQ(s.FSums[vzProj], 17640);
}

TEST_F(SmetaSMRTest, StageText)
{
    TFixture f(1);
    TSmetaDocumentSMR &s = *f.smeta;
    s.Stadii->ActiveIndex = 1;
    EXPECT_EQ(s.get_StadSmeta(0), QStringLiteral("2-х стадийное проектирования (П, Р)"));
    // The brackets list the stages that are included, so the text changes as soon as a switch
    // does, with no calculation between.
    s.Stadii->Item(1)->Item(1)->IsCalc = false;
    EXPECT_EQ(s.get_StadSmeta(0), QStringLiteral("2-х стадийное проектирования (П)"));
    s.Stadii->Item(1)->Item(1)->IsCalc = true;
    s.Stadii->Item(1)->Item(0)->IsCalc = false;
    EXPECT_EQ(s.get_StadSmeta(0), QStringLiteral("2-х стадийное проектирования (Р)"));
    s.Stadii->ActiveIndex = 0;
    s.Stadii->Item(0)->Item(1)->IsCalc = false;
    // With the middle one of three stages excluded, the text adds the percentages of those left,
    // which the two-stage texts above do not.
    EXPECT_EQ(s.get_StadSmeta(0), QStringLiteral("3-х стадийное проектирование (ТЭО ") +
                                      FloatToStr(s.Stadii->Item(0)->Item(0)->Value) + QStringLiteral("%, Р 50%)"));
}

TEST_F(SmetaSMRTest, StreamRoundTrip)
{
    TFixture f(3);
    TSmetaDocumentSMR &s = *f.smeta;
    s.NameStrojka = QStringLiteral("Школа");
    s.Num = QStringLiteral("7");
    s.FVidzatrat = vzProjPlan;
    // The values are chosen to differ from those of a new estimate where these are known, such as
    // table 4 instead of -1 and Koef91 1 instead of 0.91. A property that is not stored would come
    // back as its default and fail.
    s.SummaSMR = 123.456;
    s.SummaOborud = 7;
    s.SummaSMRGeneral = 200;
    s.ObjectAnalogId = QStringLiteral("A-1");
    s.Category->SetCategory(4);
    s.Category->Num = QStringLiteral("3.2");
    s.Stadii->ActiveIndex = 2;
    s.TypeCalcSMR = 1;
    s.Square = 55.5;
    s.SquareCost = 9000;
    s.Koef91 = 1;
    s.NumberTable = 4;
    s.EdIzmIndex = 2;
    s.IsNotNDSObject = true;
    s.DateLetter = QStringLiteral("01.02.2024");
    s.SetLetter(0, QStringLiteral("письмо"));
    s.SetLetter(1, QStringLiteral("лист"));
    s.SquareFormula = QStringLiteral("10*5,55");
    // This call also sets TypeRascheta in the category, which is checked after loading; the
    // category 4 set above must survive it.
    s.SetTypeRascheta(1);
    s.OborudVisible = true;
    s.SetTableSMRType(3);
    s.SummaSMRCollCalc->AddVar(QStringLiteral("А"), QStringLiteral("А = 2"));
    s.KoefChangeCost->GetVarByName(VAR_P_ZP)->SetValue(0.6);
    s.SetIsCalculate(false);
    // Any ID other than -1 will do: the archive check at the end needs to see it replaced.
    s.ActTotal->PodryadComp->ID = 15;

    TMemoryStream stream;
    s.SaveToStream(stream);
    stream.SetPosition(0);
    TSmetaDocumentSMR back(&f.project);
    back.LoadFromStream(stream);
    EXPECT_EQ(back.NameStrojka, s.NameStrojka);
    EXPECT_EQ(back.Num, s.Num);
    EXPECT_EQ(back.FVidzatrat, vzProjPlan);
    EXPECT_DOUBLE_EQ(back.SummaSMR, 123.456);
    EXPECT_DOUBLE_EQ(back.SummaOborud, 7);
    EXPECT_DOUBLE_EQ(back.SummaSMRGeneral, 200);
    EXPECT_EQ(back.ObjectAnalogId, s.ObjectAnalogId);
    EXPECT_EQ(back.Category->FCategory, 4);
    EXPECT_EQ(back.Category->Num, QStringLiteral("3.2"));
    EXPECT_EQ(back.Stadii->ActiveIndex, 2);
    EXPECT_EQ(back.TypeCalcSMR, 1);
    EXPECT_DOUBLE_EQ(back.Square, 55.5);
    EXPECT_DOUBLE_EQ(back.SquareCost, 9000);
    EXPECT_DOUBLE_EQ(back.Koef91, 1);
    EXPECT_EQ(back.NumberTable, 4);
    EXPECT_EQ(back.EdIzmIndex, 2);
    EXPECT_TRUE(back.IsNotNDSObject);
    EXPECT_EQ(back.DateLetter, s.DateLetter);
    EXPECT_EQ(back.GetLetter(1), QStringLiteral("лист"));
    EXPECT_EQ(back.SquareFormula, s.SquareFormula);
    EXPECT_EQ(back.FTypeRascheta, 1);
    EXPECT_EQ(back.Category->TypeRascheta, 1);
    EXPECT_TRUE(back.OborudVisible);
    EXPECT_EQ(back.GetTableSMRType(), 3);
    EXPECT_NE(back.SummaSMRCollCalc->GetVarByName(QStringLiteral("А")), nullptr);
    EXPECT_DOUBLE_EQ(VarValue(back, VAR_P_ZP), 0.6);
    // The constructor had already filled in nine variables. Loading must replace them, or there
    // would be eighteen.
    EXPECT_EQ(back.KoefChangeCost->GetCount(), 9);
    EXPECT_FALSE(back.GetIsCalculate());
    EXPECT_EQ(back.DocVer, 5);

    // The archive form detaches the act's organisations.
    TMemoryStream archive;
    s.SaveToStreamArchiv(archive, {});
    archive.SetPosition(0);
    TSmetaDocumentSMR fromArchive(&f.project);
    fromArchive.LoadFromStreamArchiv(archive);
    EXPECT_DOUBLE_EQ(fromArchive.SummaSMR, 123.456);
    // The ordinary stream is written from the same estimate, but an archive can be opened where ID
    // 15 means another organisation or none.
    EXPECT_EQ(fromArchive.ActTotal->PodryadComp->ID, -1);
}

TEST_F(SmetaSMRTest, OldStreamVersions)
{
    TFixture f(0);
    TSmetaDocumentSMR s(&f.project);
    s.NameStrojka = QStringLiteral("Объект");
    s.NumberTable = 1;
    s.EdIzmIndex = 2;
    // A stream of version 0: only the head, the table and the unit.
    TMemoryStream full;
    s.SaveToStream(full);
    full.SetPosition(0);
    TMemoryStream old;
    TMemoryStream payload;
    // The old stream is cut from a current one by copying just three tags. The copy needs an end
    // mark of its own, because the loop stops at the mark without copying it.
    for (uint16_t tag = GetPropertyS(full, payload); tag != END_OF_PROPERTY; tag = GetPropertyS(full, payload))
        if (tag == 1 || tag == 9 || tag == 12)
            SetPropertyS(payload, old, int16_t(tag));
    SetPropertyEnd(old);
    old.SetPosition(0);

    TSmetaDocumentSMR back(&f.project);
    // Both variables are altered before loading so that the upgrade has something to correct: the
    // digits go from 2 to 4 and the old description gives way to the current one.
    back.KoefChangeCost->GetVarByName(VAR_P_ZP)->SetDigCount(2);
    dynamic_cast<TVarItem *>(back.KoefChangeCost->GetVarByName(VAR_INDX_SMR))->SetDiscript(0, QStringLiteral("старое"));
    back.LoadFromStream(old);
    // Before saving only NameStrojka was set, yet the loaded estimate has to show the text as its
    // Name.
    EXPECT_EQ(back.Name, QStringLiteral("Объект"));
    EXPECT_TRUE(back.OborudVisible);
    EXPECT_EQ(back.GetTableSMRType(), 1);
    // The estimate counts as current after loading, so the upgrade is not repeated when it is
    // saved and read again.
    EXPECT_EQ(back.DocVer, 5);
    EXPECT_EQ(back.KoefChangeCost->GetVarByName(VAR_P_ZP)->GetDigCount(), 4);
    EXPECT_TRUE(dynamic_cast<TVarItem *>(back.KoefChangeCost->GetVarByName(VAR_INDX_SMR))
                    ->GetDiscript(0)
                    .contains(QStringLiteral("Постановления")));

    // Under ДСТУ 8855:2019 the category is a consequence class, stored or not.
    TCollSmetaDocument project4;
    project4.set_TypeSmeta(4);
    TSmetaDocumentSMR under4(&project4);
    // The copying loop read this stream to its end, so it has to be rewound before it is used
    // again.
    full.SetPosition(0);
    under4.LoadFromStream(full);
    EXPECT_EQ(under4.Category->TypeRascheta, 1);
}

} // namespace
