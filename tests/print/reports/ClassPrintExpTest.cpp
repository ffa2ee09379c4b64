// The report model of the expertise calculation: the choice of the main or
// the additional calculation and that the estimate gets its own choice
// back, the formula and the legal basis by method, and a zero print.

#include "ClassPrintExp.h"
#include "ReportTestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests one expertise estimate with a main and an additional calculation. Their amounts
// differ, 28800 against 1200, so a printed cost shows which of the two was selected.
class ClassPrintExp : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        Proj.FTypeSmeta = 3;
        // The project owns the estimate; Smeta is a plain pointer to it and is valid as long as
        // Proj lives.
        Smeta = static_cast<TSmetaDocumentExpertiza *>(Proj.Add(std::make_unique<TSmetaDocumentExpertiza>(&Proj)));
        // Together with the equipment below this makes 6 000 000, which is the 6000 (in thousands)
        // that stands in the calculation string of the main calculation.
        Smeta->SMR = 5000000;
        Smeta->Oborud = 1000000;
        TRaschetExpertiza &main = *Smeta->FRaschetExpertiza;
        main.NumberTable = 0;
        main.BoundaryStr = QStringLiteral("5000-10000");
        main.ValueStr = QStringLiteral("0,5-0,4");
        // The string agrees with the figures around it: 0,5 + 1000 * (-0,1) / 5000 = 0,48, the
        // Procent set next, and 0,48 % of 6 000 000 is 28 800, the sum without coefficients.
        // Change these values together.
        main.RaschetK = QStringLiteral("0,5+(6000-5000)*(0,4-0,5)/(10000-5000)");
        main.Procent = 0.48;
        main.FSummaBezKoeff = 28800;
        TRaschetExpertiza &add = *Smeta->FRaschetExpertizaAdd;
        add.NumberTable = 1;
        add.FSummaBezKoeff = 1200;
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentExpertiza *Smeta = nullptr;
};


// The names of the additional calculation leave it selected for the block
// the template prints after them; the cost name of the additional
// calculation puts the main one back; the freed model gives the estimate
// its own choice back.
TEST_F(ClassPrintExp, ChoiceOfTheCalculationAndItsRestoring)
{
    Smeta->TypeRaschetExpertiza = 0;
    const QString mainKind = Smeta->getExpertizaTypeName(0);
    const QString addKind = Smeta->getExpertizaTypeName(1);
    // If both kinds had the same name, the text checks below could not tell which calculation is
    // selected, so the test stops here.
    ASSERT_NE(mainKind, addKind);
    {
        auto m = CreateClassPrintExp(Smeta);
        EXPECT_EQ(m->TypePrint(), 8);
        EXPECT_EQ(m->SubTypePrint(), -1);
        // Read for its side effect, hence the unused result: asking for this name switches the
        // estimate to the additional calculation.
        m->PublishedText(QStringLiteral("RaschetCostAdd"));
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 1);
        // This name has no "Add" variant in the test; it describes whichever calculation is
        // selected at the moment, so its text depends on the read before it.
        EXPECT_EQ(m->PublishedText(QStringLiteral("SmetaSostavStr")),
                  " Составлен расчет стоимости проведения экспертизы " + addKind);
        // The cost caption of the main calculation switches the selection back to 0, just as its
        // "Add" counterpart below switches it to 1.
        m->PublishedText(QStringLiteral("CostSmetaStr"));
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 0);
        EXPECT_TRUE(m->PublishedText(QStringLiteral("CostSmetaStrAdd")).startsWith("Стоимость проведения экспертизы " + addKind));
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 1);
        // The amount is taken from the additional calculation first and the selection changes
        // afterwards; the other way round this would print 28 800,00.
        EXPECT_EQ(m->PublishedText(QStringLiteral("CostNameAdd")), "1 200,00");
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 0) << "the cost name of the additional calculation selects the main again";
        EXPECT_EQ(m->PublishedText(QStringLiteral("CostName")), "28 800,00");
        // Leaves the additional calculation selected on purpose, so that freeing the model at the
        // end of the block has something to undo.
        m->PublishedText(QStringLiteral("RaschetCostAdd"));
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 1);
    }
    EXPECT_EQ(Smeta->TypeRaschetExpertiza, 0) << "later prints and exports see the estimate's own choice";

    // The opposite direction: the estimate starts on the additional calculation, the cost text
    // selects the main one, and the destructor must bring back 1. A destructor that simply wrote 0
    // would pass the first half and fail here.
    Smeta->TypeRaschetExpertiza = 1;
    {
        TClassPrintExp m(&Proj, Smeta);
        m.GetRaschetCost();
        EXPECT_EQ(Smeta->TypeRaschetExpertiza, 0);
    }
    EXPECT_EQ(Smeta->TypeRaschetExpertiza, 1);
}

TEST_F(ClassPrintExp, FormulaByMethodAndRepeatedExpertise)
{
    // Methods 0 and 1 give the long form with the power 4, П1 and КС; methods 3 and 5 give the
    // short form with the power 3. КП is added when the repeat coefficient is not 1, as with 1.2
    // and 0.8. Method 6 has no formula, even with a coefficient of 0.8.
    const struct {
        int method;
        double povtor;
        const char *formula;
    } cases[] = {
        {0, 1, "(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^4)*П1) * КС"},
        {1, 1.2, "(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^4)*П1) * КС * КП"},
        {3, 1, "((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3)"},
        {5, 0.8, "((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3) * КП"},
        {6, 0.8, ""},
    };
    for (const auto &c : cases) {
        Proj.FTypeSmeta = c.method;
        Smeta->KoeffPovtor = c.povtor;
        // A new model is made after the method and the coefficient are set, so no case depends on
        // a model that saw earlier settings.
        TClassPrintExp m(&Proj, Smeta);
        EXPECT_EQ(m.PublishedText(QStringLiteral("RaschetFormula")), QString::fromUtf8(c.formula)) << c.method;
    }
}

TEST_F(ClassPrintExp, LegalBasisByMethod)
{
    // Only the beginning and the end of the text are compared. Under method 0 the table changes
    // the ending, and under method 3 the calculation type does: type 1 adds the letter to the
    // order. The leading blank in the Ukrainian text of method 0 is part of the expected result.
    const struct {
        int method, table, typeRascheta, lang;
        const char *start, *end;
    } cases[] = {
        {0, 6, 0, 0, "На основании ДБН Д.1.1-7-2000", "№ 283) и c учетом письма №7/15-6306 от 19.04.2013"},
        {0, 0, 0, 1, " На підставі ДБН Д.1.1-7-2000", ", які визначають порядок розрахунку вартості експертизи "},
        {1, 0, 0, 0, "На основании ДСТУ Б Д.1.1-7:2013", "2013 г. № 374) "},
        {3, 0, 1, 0, "На основании Изменения №2", "№ 161 и с учетом письма №7/15-6135 от 09.06.2017) "},
        {3, 0, 0, 0, "На основании Изменения №2", "2016 г. № 161) "},
        {4, 0, 0, 1, "На підставі Зміни №3", "2018 р. № 334) "},
        {5, 0, 0, 0, "На основании \"Руководства", "01.11.2021г. №281) "},
    };
    for (const auto &c : cases) {
        Proj.FTypeSmeta = c.method;
        Proj.LangPrn = c.lang;
        Smeta->FNumberTable = c.table;
        Smeta->FTypeRascheta = c.typeRascheta;
        TClassPrintExp m(&Proj, Smeta);
        const QString text = m.PublishedText(QStringLiteral("DBNStr"));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.start))) << c.method << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.end))) << c.method << ": " << text.toStdString();
    }
    // Amendment of the table under method 0.
    Proj.FTypeSmeta = 0;
    Proj.LangPrn = 0;
    // Table 0 is the one whose text names an amendment. Its number and date are asked from the
    // estimate, so the check ties the text to those getters and not to fixed values.
    Smeta->FNumberTable = 0;
    TClassPrintExp m(&Proj, Smeta);
    EXPECT_TRUE(m.DBNStr().contains(QStringLiteral("Изменения № %1 от %2,")
                                        .arg(Smeta->getZminaNumber())
                                        .arg(Smeta->getZminaDate())));
}

// A zero print of a ДСТУ project keeps the captions and the heading of the
// formula but no figures; under method 0 the figures are initial data and
// stay.
TEST_F(ClassPrintExp, ZeroPrintOfTheCostText)
{
    Proj.FTypeSmeta = 3;
    TClassPrintExp dstu(&Proj, Smeta);
    dstu.SetPrintSmetZeroInt(2);
    EXPECT_EQ(dstu.PublishedText(QStringLiteral("RaschetCost")),
              "Граничные значения расчетной базы (П1-П2): \r"
              "Граничные значения процентного показателя стоимости экспертизы (Е1-Е2): \r"
              "Расчет показателя:\r"
              "Расчет стоимости экспертизы :\r"
              "Коэффициент стадии проектирования: \rРабочий проект ");
    // Back to a normal print on the same model. The figures return, and so does the formula line
    // with РБ, ПРОЦ and КС, which the zero print leaves out.
    dstu.SetPrintSmetZeroInt(0);
    const QString full = dstu.PublishedText(QStringLiteral("RaschetCost"));
    EXPECT_TRUE(full.contains(QStringLiteral("(П1-П2): 5000-10000\r")));
    EXPECT_TRUE(full.contains(QStringLiteral("\rРБ * (ПРОЦ / 100) * КС\r")));
    EXPECT_TRUE(full.endsWith(QStringLiteral("Рабочий проект  = 1,00"))) << full.toStdString();

    // The project is shared by both models, so after this change of method the first one is no
    // longer read.
    Proj.FTypeSmeta = 0;
    TClassPrintExp dbn(&Proj, Smeta);
    dbn.SetPrintSmetZeroInt(2);
    const QString text = dbn.PublishedText(QStringLiteral("RaschetCost"));
    EXPECT_TRUE(text.startsWith("Стоимость СМР, тыс. грн. (СМР) = " + Smeta->get_SummaSMR() + "\r"));
    EXPECT_TRUE(text.contains(QStringLiteral("\rГраничные значения сметной стоимости (П1-П2): 5000-10000\r")));
    // The text ends with the calculation string from SetUp in brackets, multiplied by the stage
    // coefficient 1,00, although this is a zero print.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r (0,5+(6000-5000)*(0,4-0,5)/(10000-5000)) * 1,00")));
    // The resulting cost is blank even under method 0; what stays is the calculation text.
    EXPECT_EQ(dbn.PublishedText(QStringLiteral("CostName")), "");
}

TEST_F(ClassPrintExp, CoefficientLinesAndTheAdditionalCalculationMark)
{
    TClassPrintExp m(&Proj, Smeta);
    // With the repeat and 0.8 coefficients untouched, the text has just the stage caption and its
    // value, and the separate names for those coefficients give nothing.
    EXPECT_EQ(m.PublishedText(QStringLiteral("KoefStadiiFullStr")), "Коэффициент стадии проектирования: \rРабочий проект  = 1,00");
    EXPECT_EQ(m.PublishedText(QStringLiteral("Koef08ValueStr")), "");
    EXPECT_EQ(m.PublishedText(QStringLiteral("KoeffPovtorStr")), "");

    Smeta->KoeffPovtor = 1.5;
    Smeta->Koeff08 = 0.8;
    // The same model now sees the changed estimate. The two stage lines come first, the repeated
    // expertise follows at index 2, and the 0,80 closes the text at index 4.
    const QStringList lines = m.PublishedText(QStringLiteral("KoefStadiiFullStr")).split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], "Повторная экспертиза = 1,50");
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("п.7.2 и п.5.4.2 ДСТУ Б Д.1.1-7:2013 = 0,80")));
    // The value comes with its multiplication sign, ready to be appended to a formula.
    EXPECT_EQ(m.PublishedText(QStringLiteral("KoeffPovtorValueStr")), " * 1,50");

    // The mark depends on the table of the estimate: table 5 gives an asterisk, table 0 an empty
    // text.
    for (int table : {0, 5}) {
        Smeta->FNumberTable = table;
        EXPECT_EQ(m.PublishedText(QStringLiteral("IsAddRashetPrint")), table == 5 ? "*" : "");
    }
    Smeta->NameZakaz = QStringLiteral("12/3");
    Smeta->WDate = QStringLiteral("01.02.2024");
    EXPECT_EQ(m.PublishedText(QStringLiteral("NameProjectWork")),
              "Согласно заключенному Договору:  № 12/3  от  01.02.2024");
}

} // namespace
