// The expertise estimate: its defaults and texts, the expertise tables of
// every method with their bounds, the grid and the properties stream.

#include "ConstVarSMRU.h"
#include "SmetaTestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassSmetaExpertiza.h"

namespace {

// Fixture for the expertise estimate. Its parts are built anew for each test, so neither the
// number format nor a project carries over from one test to the next.
class SmetaExpertizaTest : public SmetaTest {
protected:
    // Comma for decimals and a space between thousands. The texts compared below are formatted
    // numbers and would otherwise depend on the machine's settings.
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};

    // A project of a given method with one estimate on it. The project is declared first and so
    // destroyed last, which keeps the estimate's pointer to it valid throughout.
    struct TFixture {
        TCollSmetaDocument project;
        std::unique_ptr<TSmetaDocumentExpertiza> smeta;
        explicit TFixture(int method)
        {
            // The method must be set before the estimate is created: the constructor picks its
            // starting values by it, for example 1780 under method 5 and 513 under method 2.
            project.set_TypeSmeta(method);
            smeta = std::make_unique<TSmetaDocumentExpertiza>(&project);
        }
    };
};

// Formats expected numbers with up to three decimals through the same functions as the estimate's
// texts, so both sides follow the current separators.
QString N3(double v, bool zero = false) { return FormatFloat(GetRoundString(3, zero), v); }


TEST_F(SmetaExpertizaTest, NewEstimateByMethod)
{
    // Method 5 also comes with a note in both languages; under method 2 the note is empty.
    TFixture five(5);
    EXPECT_EQ(five.smeta->TypeSmeta, tdExpertiza);
    EXPECT_DOUBLE_EQ(five.smeta->SumZPOsnPokaz, 1780);
    EXPECT_TRUE(five.smeta->SumZPOsnPokazPrim[0].contains(QStringLiteral("КНУ")));
    EXPECT_TRUE(five.smeta->SumZPOsnPokazPrim[1].contains(QStringLiteral("КНУ")));
    EXPECT_EQ(five.smeta->TypeCalc, 1);
    EXPECT_EQ(five.smeta->GetIncludeIn1P(), 1);
    EXPECT_EQ(five.smeta->GetIdPodryad(), -1);
    EXPECT_EQ(five.smeta->WDate, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    TFixture two(2);
    EXPECT_DOUBLE_EQ(two.smeta->SumZPOsnPokaz, 513);
    EXPECT_TRUE(two.smeta->SumZPOsnPokazPrim[0].isEmpty());
    TFixture four(4);
    EXPECT_DOUBLE_EQ(four.smeta->SumZPOsnPokaz, 1670);
    // The estimate's own tax lines come from the project's current variant.
    EXPECT_EQ(two.smeta->CurNalogIdx, two.project.get_Nalog()->GetCurrentIndex());
    // Unlike the base estimate, which hands out the project's lines, this one answers with its own
    // list.
    EXPECT_EQ(two.smeta->get_DopZat(), two.smeta->FDopZat.get());
    EXPECT_TRUE(two.smeta->IsProjNalog());
}

TEST_F(SmetaExpertizaTest, SmallOperations)
{
    TFixture f(2);
    TSmetaDocumentExpertiza &s = *f.smeta;
    // The update depends on the current value as well as the method. Going to 4 turns 513 into
    // 1350, then 5 turns that into 1780, but 1670, with which a new estimate of method 4 starts,
    // is left alone.
    s.SumZPOsnPokaz = 513;
    s.UpdateSumZPOsnPokaz(4);
    EXPECT_DOUBLE_EQ(s.SumZPOsnPokaz, 1350);
    s.UpdateSumZPOsnPokaz(5);
    EXPECT_DOUBLE_EQ(s.SumZPOsnPokaz, 1780);
    s.SumZPOsnPokaz = 1670;
    s.UpdateSumZPOsnPokaz(4);
    EXPECT_DOUBLE_EQ(s.SumZPOsnPokaz, 1670);

    // Table 5 is a pair: the main calculation takes table 3 and the additional one table 4.
    s.SetNumberTable(5);
    EXPECT_EQ(s.FNumberTable, 5);
    EXPECT_EQ(s.FRaschetExpertiza->NumberTable, 3);
    EXPECT_EQ(s.FRaschetExpertizaAdd->NumberTable, 4);
    // Going back to a single table changes the main calculation; the additional one keeps its old
    // number.
    s.SetNumberTable(2);
    EXPECT_EQ(s.FRaschetExpertiza->NumberTable, 2);
    EXPECT_EQ(s.FRaschetExpertizaAdd->NumberTable, 4);

    // The stage is derived from the calculation type, which serves as the index here: 0 gives 8, 1
    // gives 1, 2 gives 2.
    const int stages[] = {8, 1, 2};
    for (int type = 0; type < 3; ++type) {
        s.TypeCalc = uint8_t(type);
        EXPECT_EQ(s.get_StadSmetaID(), stages[type]);
    }
    // A repeat coefficient other than 1 overrides the type: TypeCalc is still 2 from the loop, yet
    // the stage becomes 9.
    s.KoeffPovtor = 1.2;
    EXPECT_EQ(s.get_StadSmetaID(), 9);

    s.FSummaBezNds = 10;
    // The sum counts in full when the requested set contains vzNone; asked for vzProj alone, this
    // estimate contributes 0.
    EXPECT_DOUBLE_EQ(s.getSumSmetaKind(TVidZatratSet{vzNone, vzProj}, {}), 10);
    EXPECT_DOUBLE_EQ(s.getSumSmetaKind(TVidZatratSet{vzProj}, {}), 0);

    struct TZmina {
        int table;
        int num;
    };
    // The tables at both ends of a group are probed: 0 and 2 belong to amendment 7, 3 and 5 to
    // amendment 8, and from 6 on there is no amendment number, shown as 0.
    for (const TZmina z : {TZmina{0, 7}, TZmina{2, 7}, TZmina{3, 8}, TZmina{5, 8}, TZmina{6, 0}, TZmina{9, 0}}) {
        s.SetNumberTable(z.table);
        EXPECT_EQ(s.getZminaNumber(), z.num) << z.table;
    }
    s.SetNumberTable(4);
    EXPECT_EQ(s.getZminaDate(), QStringLiteral("01.07.2012"));

    // The answer is worded in the print language, but the setter also reads the Russian word while
    // the Ukrainian one is shown.
    s.LangPrn = 1;
    EXPECT_EQ(s.GetIncludeIn1PStr(), QStringLiteral("Так"));
    s.SetIncludeIn1PStr(QStringLiteral("Нет"));
    EXPECT_EQ(s.GetIncludeIn1P(), 0);
}

// Under method 0 the tables of amendment №7 (0-2) name the same kinds of
// expertise as those of amendment №8 (3-5); table 6 the capital repairs.
TEST_F(SmetaExpertizaTest, TypeAndTableNames)
{
    TFixture f(0);
    TSmetaDocumentExpertiza &s = *f.smeta;
    for (int table = 0; table < 3; ++table)
        EXPECT_EQ(s.getExpertizaTypeName(table), s.getExpertizaTypeName(table + 3)) << table;
    EXPECT_EQ(s.getExpertizaTypeName(0), QStringLiteral("сметной части проекта строительства"));
    EXPECT_TRUE(s.getExpertizaTypeName(6).contains(QStringLiteral("капитального ремонта")));
    // Numbers outside the tables still get a name: one far above ends at the letter, a negative
    // one at amendment 7.
    EXPECT_TRUE(s.getExpertizaTableName(99).startsWith(QStringLiteral("Письмо")));
    EXPECT_TRUE(s.getExpertizaTableName(-3).startsWith(QStringLiteral("Изменение №7")));

    TFixture g(5);
    g.smeta->LangPrn = 1;
    // Under method 5 a number past the last table gets the name of table 5.
    EXPECT_EQ(g.smeta->getExpertizaTableName(5), g.smeta->getExpertizaTableName(9));
    EXPECT_TRUE(g.smeta->getExpertizaTableName(1).contains(QStringLiteral("СС2")));
    EXPECT_EQ(g.smeta->getExpertizaTypeName(1), g.smeta->getExpertizaTableName(1).isEmpty() ? QString()
                                                                                             : g.smeta->getExpertizaTypeName(1));
    // Table 0 has no kind of expertise under method 5, and the name is empty.
    EXPECT_EQ(g.smeta->getExpertizaTypeName(0), QString());
}

// The expertise cost by method and table: the cases of the tables, the
// bounds and the multipliers.
TEST_F(SmetaExpertizaTest, Calculation)
{
    struct TCase {
        int method;
        int table;
        double smr;
        double oborud;
        double general;
        // Goes into KoeffPovtor. Under method 3 it multiplies the cost: 16000 * 1.2 = 19200.
        double povtor;
        double cost; // FSummaBezKoeff
        // Percent of the base, so 0.16 of 10 000 000 is 16000. A value of -1 means the table
        // foresees no percentage for that amount.
        double percent;
        // Which bound replaced the table amount: 1 the upper, -1 the lower, 0 neither.
        int diapOut;
        bool message;
    };
    // Method 0 interpolates between the table's boundaries, the later methods apply a percentage.
    // In the first two rows 1000 more thousand adds 0.24 to 1.08, giving 1320, and 100 more gives
    // 1104. Under method 2, 0.231 percent of 2 350 000 is 5428.5, rounded to 5429.
    const TCase cases[] = {
        {0, 0, 3000000, 0, 0, 1, 1320, 0, 0, false},
        {0, 0, 2000000, 1000000, 0, 1, 1104, 0, 0, false},  // a tenth of the equipment counts
        {0, 0, 100000, 0, 0, 1, 300, 0, 0, false},          // below the first boundary
        {0, 0, 600000000, 0, 0, 1, 57600, 0, 0, false},     // above the last
        {0, 0, 3000000, 0, 0, 1.2, 1320, 0, 0, false},      // no multipliers under 0 and 1
        {1, 1, 1000000, 0, 0, 1, 1600, 0, 0, false},
        {3, 1, 10000000, 0, 0, 1, 16000, 0.16, 0, false},
        {3, 1, 10000000, 0, 0, 1.2, 19200, 0.16, 0, false},
        {3, 2, 2000000000, 0, 0, 1, 833000, 0.055, 1, false}, // cut to the upper bound
        {3, 2, 1500000000, 0, 0, 1, 825000, 0.055, 0, false}, // the last boundary
        {3, 4, 200000, 0, 0, 1, 1026, 0.138, -1, false},      // raised to two person-days
        {5, 4, 1000000, 0, 0, 1, 3560, 0.203, -1, false},
        {5, 4, 60000000, 0, 0, 1, 3560, -1, -1, true},        // not foreseen: the lower bound still holds
        {5, 4, 50000000, 0, 0, 1, 19000, 0.038, 0, false},
        {4, 0, 10000000, 0, 0, 1, 22400, 0.224, 0, false},     // table 0 becomes 1
        {2, 0, 2000000, 1000000, 2500000, 1, 5429, 0.231, 0, false}, // the base 2 350 000
        {2, 7, 10000000, 0, 0, 1, 0, 0, 0, true},             // no such table under method 2
    };
    for (const TCase &c : cases) {
        TFixture f(c.method);
        TSmetaDocumentExpertiza &s = *f.smeta;
        // Fixed here because the lower bound is twice this value: 2 * 513 = 1026 and 2 * 1780 =
        // 3560. Method 4 also runs with 513 in place of its own 1670.
        s.SumZPOsnPokaz = c.method == 5 ? 1780 : 513;
        s.SetNumberTable(c.table);
        s.SMR = c.smr;
        s.Oborud = c.oborud;
        s.SummaSMRGeneral = c.general;
        s.KoeffPovtor = c.povtor;
        Parametr prm;
        s.CalcDocument(prm);
        const std::string at = QStringLiteral("method %1 table %2 smr %3").arg(c.method).arg(c.table).arg(c.smr).toStdString();
        EXPECT_DOUBLE_EQ(s.FSummaBezKoeff, c.cost) << at;
        // The rows of methods 0 and 1 work without a percentage, so their zeros in that column are
        // not compared.
        if (c.method >= 2) {
            EXPECT_DOUBLE_EQ(s.FRaschetExpertiza->Procent, c.percent) << at;
        }
        EXPECT_EQ(s.FSummDiapOut, c.diapOut) << at;
        EXPECT_EQ(!s.FErrorMessage.isEmpty(), c.message) << at;
    }
}

TEST_F(SmetaExpertizaTest, LookupTexts)
{
    TFixture f(0);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.SetNumberTable(0);
    s.SMR = 3000000;
    Parametr prm;
    s.CalcDocument(prm);
    // Stays valid over the second calculation below, which refills this object; the later text is
    // read through the same reference.
    const TRaschetExpertiza &re = *s.FRaschetExpertiza;
    // The text spells out the interpolation in thousands: 1.08 + (3000 - 2000) * (1.8 - 1.08) /
    // (5000 - 2000) = 1.32, rounded to four digits and multiplied by 1000, which is the 1320 of
    // the first case above.
    EXPECT_EQ(re.RaschetK, "((" + N3(1.08) + "+ (" + N3(3000) + "- " + N3(2000) + " ) * (" + N3(1.8) + "- " + N3(1.08) +
                               " ) / (" + N3(5000) + "- " + N3(2000) + " ))^4)*1000.0");
    EXPECT_EQ(re.BoundaryStr, N3(2000) + "-" + N3(5000));
    // 100 thousand lies below the first boundary of 250, so there is nothing to interpolate and
    // the text names the boundary instead.
    s.SMR = 100000;
    s.CalcDocument(prm);
    EXPECT_EQ(re.RaschetK, "< " + FormatFloat(QStringLiteral("#,##0.0##"), 250) + " тыс.грн.");

    TFixture g(5);
    g.smeta->SetNumberTable(4);
    // Exactly on a boundary: the amount still belongs to the range that ends there, 25000-50000.
    // Ten million more is past the table and leaves a message.
    g.smeta->SMR = 50000000;
    g.smeta->CalcDocument(prm);
    EXPECT_EQ(g.smeta->FRaschetExpertiza->BoundaryStr, N3(25000, true) + "-" + N3(50000, true));
    g.smeta->SMR = 60000000;
    g.smeta->CalcDocument(prm);
    EXPECT_TRUE(g.smeta->FErrorMessage.contains(QStringLiteral("КНУ")));

    TFixture h(3);
    h.smeta->SetNumberTable(2);
    // On the last boundary no interpolation is needed, so the text is a plain value that starts
    // with an equals sign.
    h.smeta->SMR = 1500000000;
    h.smeta->CalcDocument(prm);
    EXPECT_TRUE(h.smeta->FRaschetExpertiza->RaschetK.startsWith(QStringLiteral("= ")));
    h.smeta->SMR = 2000000000;
    h.smeta->CalcDocument(prm);
    // The bound is named in thousands once the cost was cut to it; 833 corresponds to the 833000
    // in the cases above.
    EXPECT_EQ(h.smeta->getMaxSumm(), QStringLiteral(" (не более 833 тыс.грн.)"));
}

// The minimum of two person-days shows the table amount it replaced under
// every method that has the bound.
TEST_F(SmetaExpertizaTest, MinimumShowsTheTableAmount)
{
    for (int method : {3, 4, 5}) {
        TFixture f(method);
        TSmetaDocumentExpertiza &s = *f.smeta;
        s.SetNumberTable(4);
        // Small enough for the lower bound to act under these three methods. With method 3, 0.138
        // percent of 200 000 is 276, far below two person-days.
        s.SMR = 200000;
        Parametr prm;
        s.CalcDocument(prm);
        // Asserted, because the texts below have a meaning just when the minimum really replaced
        // the table amount.
        ASSERT_EQ(s.FSummDiapOut, -1) << method;
        EXPECT_GT(s.FRaschetExpertiza->FSummaBezStad, 0) << method;
        EXPECT_TRUE(s.getMinSumm().startsWith(" = " + FormatFloat(GetRoundString(0, true),
                                                                   s.FRaschetExpertiza->FSummaBezStad)))
            << method;
    }
    // Tables 3 and 4 together under method 5.
    TFixture f(5);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.SetNumberTable(5);
    s.SMR = 10000000;
    Parametr prm;
    s.CalcDocument(prm);
    // Both tables are applied to the same 10 000 000 and added: 0.094 percent gives 9400 and 0.07
    // percent gives 7000, together 16400.
    EXPECT_DOUBLE_EQ(s.FSummaBezKoeff, 9400 + 7000);
    EXPECT_DOUBLE_EQ(s.FRaschetExpertiza->Procent, 0.094);
    EXPECT_DOUBLE_EQ(s.FRaschetExpertizaAdd->Procent, 0.07);
}

TEST_F(SmetaExpertizaTest, DeletedOrSwitchedOff)
{
    TFixture f(3);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.SetNumberTable(1);
    s.SMR = 10000000;
    // State 1 takes the estimate out of the totals. The same input costs 16000 in the cases above;
    // here the calculation must leave zeros in the sums and a neutral index of 1.
    s.StateDoc = 1;
    Parametr prm;
    s.CalcDocument(prm);
    EXPECT_EQ(s.FSummaBezNds, 0);
    EXPECT_EQ(s.IndexKoef, 1);
    for (double sum : s.FSums)
        EXPECT_EQ(sum, 0);
}

TEST_F(SmetaExpertizaTest, IndexNotPositive)
{
    TFixture f(3);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.SetNumberTable(1);
    s.SMR = 10000000;
    s.Oborud = 1000;
    s.SummaSMRGeneral = 20000000;
    // A zero index is reported through FErrorMessage but does not stop the calculation: IndexSmr
    // keeps the 0, and the cost is the 16000 that this SMR gives without an index.
    s.KoefChangeCost->GetVarByName(VAR_INDX_SMR)->SetValue(0);
    Parametr prm;
    s.CalcDocument(prm);
    EXPECT_TRUE(s.FErrorMessage.contains(IndexNotPositiveMessage()));
    EXPECT_DOUBLE_EQ(s.IndexSmr, 0);
    EXPECT_DOUBLE_EQ(s.FSummaBezKoeff, 16000);
}

TEST_F(SmetaExpertizaTest, PropertyGrid)
{
    TFixture f(3);
    TSmetaDocumentExpertiza &s = *f.smeta;
    for (int num : {9, 14, 15, 16, 22, 23, 24, 32})
        EXPECT_TRUE(s.GetCanShowByNum(num)) << num;
    EXPECT_FALSE(s.GetCanShowByNum(4));
    EXPECT_TRUE(s.GetCanEditByNum(22));
    // This answer concerns editing in the grid; SetPropByNum itself still takes a value for
    // property 15, as shown below.
    EXPECT_FALSE(s.GetCanEditByNum(15));
    QString name, value;
    s.TypeCalc = 2;
    // With a repeat coefficient the type name gets a suffix ending in a space, which is part of
    // the expected text.
    s.KoeffPovtor = 1.1;
    s.GetPropByNum(16, name, value);
    EXPECT_EQ(value, QStringLiteral("Для проектов (повторная экспертиза) "));
    s.GetPropByNum(27, name, value);
    EXPECT_EQ(name, Tr(QStringLiteral("Коэффициент увеличения стоимости экспертизы")));
    // The shown type name is read back.
    s.SetPropByNum(16, QStringLiteral("Для робочих проектів (повторная экспертиза) "));
    EXPECT_EQ(s.TypeCalc, 1);
    // Cleared because the edit before may have marked the estimate; a rejected text must leave
    // both the value and the state untouched.
    s.StateDoc = 0;
    EXPECT_EQ(s.SetPropByNum(15, QStringLiteral("?")), Tr(QStringLiteral("Ошибка при вводе значения")));
    EXPECT_EQ(s.StateDoc, 0);
    // Entered in full units but shown in thousands: 2500000 reads back as 2500.
    s.SetPropByNum(15, QStringLiteral("2500000"));
    EXPECT_DOUBLE_EQ(s.SMR, 2500000);
    s.GetPropByNum(15, name, value);
    EXPECT_EQ(value, N3(2500, true));
    s.SetPropByNum(32, QStringLiteral("Нет"));
    EXPECT_EQ(s.GetIncludeIn1P(), 0);
    EXPECT_EQ(s.StateDoc, 2);
}

TEST_F(SmetaExpertizaTest, OwnTaxLines)
{
    TFixture f(3);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.SetNumberTable(1);
    s.SMR = 10000000;
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(QStringLiteral("TOTAL_ESTIMATE"));
    line->SetFormula(QStringLiteral("TOTAL_ESTIMATE = TOTAL_ESTIMATE * 2"));
    // The lines the estimate started with are dropped, so the doubling formula is the sole own
    // line that can act.
    s.FDopZat->Clear();
    s.FDopZat->Add(std::move(line));
    Parametr prm;
    s.CalcDocument(prm);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 16000);
    // The caller chooses through this variable whether the lines apply. Without it the sum stays
    // 16000; with 1 the own line doubles it to 32000.
    prm.addStr(QStringLiteral("SUMMABEZNDS_W_DOPZAT"), QStringLiteral("1"));
    s.CalcDocument(prm);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 32000);
    prm.addStr(QStringLiteral("SUMMABEZNDS_W_DOPZAT"), QStringLiteral("2")); // the project's own variant
    s.CalcDocument(prm);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 16000);
    // Once the estimate is not included in 1P, its own lines no longer apply, even though the
    // caller asks for them with 1.
    s.SetIncludeIn1P(0);
    prm.addStr(QStringLiteral("SUMMABEZNDS_W_DOPZAT"), QStringLiteral("1"));
    s.CalcDocument(prm);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 16000);
}

TEST_F(SmetaExpertizaTest, StreamRoundTrip)
{
    TFixture f(5);
    TSmetaDocumentExpertiza &s = *f.smeta;
    s.NameStrojka = QStringLiteral("Мост");
    s.FVidzatrat = vzProj;
    s.SMR = 1234567.5;
    s.Oborud = 89;
    s.Val = 1.1;
    s.Koeff08 = 0.8;
    s.KoeffPovtor = 1.3;
    // Differs from the 1 a new estimate of this method starts with, just as 1900 below differs
    // from 1780, so a value missing from the stream cannot pass as a default.
    s.TypeCalc = 0;
    s.SummaSMRGeneral = 2000000;
    s.SetNumberTable(5);
    s.IsNotNDSObject = true;
    s.Category->SetCategory(5);
    s.Stadii->ActiveIndex = 1;
    s.EdIzmIndex = 1;
    s.SetTypeRascheta(1);
    s.SumZPOsnPokaz = 1900;
    s.SumZPOsnPokazPrim[1] = QStringLiteral("примітка");
    s.OborudFormula = QStringLiteral("80+9");
    s.SetIdPodryad(42);
    s.CurNalogIdx = 2;
    s.ActTotal->ZakazComp->ID = 9;

    TMemoryStream stream;
    s.SaveToStream(stream);
    // Writing leaves the position at the end; reading has to start from the beginning.
    stream.SetPosition(0);
    TSmetaDocumentExpertiza back(&f.project);
    back.LoadFromStream(stream);
    EXPECT_EQ(back.NameStrojka, s.NameStrojka);
    EXPECT_EQ(back.FVidzatrat, vzProj);
    EXPECT_DOUBLE_EQ(back.SMR, 1234567.5);
    EXPECT_DOUBLE_EQ(back.Oborud, 89);
    EXPECT_DOUBLE_EQ(back.Val, 1.1);
    EXPECT_DOUBLE_EQ(back.Koeff08, 0.8);
    EXPECT_DOUBLE_EQ(back.KoeffPovtor, 1.3);
    EXPECT_EQ(back.TypeCalc, 0);
    EXPECT_DOUBLE_EQ(back.SummaSMRGeneral, 2000000);
    EXPECT_EQ(back.FNumberTable, 5);
    // The stream gives the table number, and the additional calculation has its matching table 4
    // after loading.
    EXPECT_EQ(back.FRaschetExpertizaAdd->NumberTable, 4);
    EXPECT_TRUE(back.IsNotNDSObject);
    EXPECT_EQ(back.Category->FCategory, 5);
    EXPECT_EQ(back.Stadii->ActiveIndex, 1);
    EXPECT_EQ(back.EdIzmIndex, 1);
    EXPECT_EQ(back.FTypeRascheta, 1);
    EXPECT_DOUBLE_EQ(back.SumZPOsnPokaz, 1900);
    EXPECT_EQ(back.SumZPOsnPokazPrim[1], QStringLiteral("примітка"));
    EXPECT_EQ(back.OborudFormula, QStringLiteral("80+9"));
    EXPECT_EQ(back.GetIdPodryad(), 42);
    EXPECT_EQ(back.CurNalogIdx, 2);
    EXPECT_EQ(back.FDopZat->GetCount(), s.FDopZat->GetCount());
    // The version after loading is the current one.
    EXPECT_EQ(back.DocVer, 4);

    TMemoryStream archive;
    s.SaveToStreamArchiv(archive, {});
    archive.SetPosition(0);
    TSmetaDocumentExpertiza fromArchive(&f.project);
    fromArchive.LoadFromStreamArchiv(archive);
    EXPECT_DOUBLE_EQ(fromArchive.SMR, 1234567.5);
    // The archive form keeps the estimate's figures but not the link to the company: the 9 set
    // above comes back as -1.
    EXPECT_EQ(fromArchive.ActTotal->ZakazComp->ID, -1);

    // A stream of version 1 with a repeated expertise stored in Val.
    TMemoryStream full;
    s.TypeCalc = 2;
    s.Val = 1.25;
    // Neutral on purpose: the 1.25 expected after loading can then come just from Val.
    s.KoeffPovtor = 1;
    // The version is written with the properties, and loading goes by it: for version 1 the repeat
    // coefficient is taken from Val, and the loaded estimate is then at version 4.
    s.DocVer = 1;
    s.SaveToStream(full);
    full.SetPosition(0);
    TSmetaDocumentExpertiza old(&f.project);
    old.LoadFromStream(full);
    EXPECT_DOUBLE_EQ(old.KoeffPovtor, 1.25);
    EXPECT_EQ(old.DocVer, 4);
}

} // namespace
