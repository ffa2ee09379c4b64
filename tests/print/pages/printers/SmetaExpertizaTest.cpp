// The printer of the expertise calculation on the recording device of 254
// dots per inch whose characters are 10 pixels wide and 40 high (one pixel
// per page unit; a row of any font is 50 units).
#include "RecordedPages.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaSMR.h"
#include "UClassPrintExpertiza.h"
#include "prSmetaExpertiza.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from the same small project and expertise estimate, changes what it needs,
// prints onto the recording device and reads the texts back from Lay.MyPages. The amounts are
// stored by hand and not calculated, so they have to agree with each other: 41 250,75 without
// coefficients times 1,2 gives the 49 500,90 of the project total.
class SmetaExpertizaPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("5-1");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Smeta.NameZakaz = QStringLiteral("14/25");
        Smeta.WDate = QStringLiteral("01.09.2025");
        Smeta.NamePodryad = QStringLiteral("Экспертная организация");
        Smeta.Prim = QStringLiteral("Стоимость определена без учета НДС");
        // Printed in thousands with three decimals: 26178123 becomes 26 178,123.
        Smeta.SMR = 26178123;
        Smeta.FSummaBezKoeff = 41250.75;
        Smeta.Val = 1;
        Smeta.Rasch->Clear();
        Proj.ProjNum = 1024;
        Proj.FDigCount = 2;
        Proj.FSummaAll = 49500.9;
        Proj.DopZat->Clear();
        Lay.MyPages.ClearMyPages();
    }
    // The pages are not cleared here, so a test that prints again calls ClearMyPages first. A
    // failed ASSERT leaves only this helper, and the test goes on after it.
    void Print(int32_t height = 2800) { ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2150, height, 0, 0)); }
    QStringList Texts() const { return RecordedTexts(Lay.MyPages); }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(8); }
    // The default and the actual value get the same number, so a test does not depend on which of
    // the two the printed text takes.
    void AddKoef(double value)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Name[0] = QStringLiteral("Коэффициент срочности");
        k->PrnName[0] = QStringLiteral("Коэффициент срочности");
        k->set_DefValI(value);
        k->set_FaktI(value);
        k->IsCalculate = true;
        Smeta.Koeff->Add(std::move(k));
    }
    // The project's line that carries the contract price.
    void AddProjectTotal()
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QStringLiteral("Итог проекта");
        dz->KindDZ = 1;
        dz->Value = 49500.9;
        dz->IsLocSmt = true;
        Proj.DopZat->Add(std::move(dz));
    }
    // The numbering starts at 0 in each call: AddCosts(40) gives "Затраты 0" to "Затраты 39" with
    // values 100 to 139, and a later AddCosts(1) adds one more "Затраты 0".
    void AddCosts(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto dz = std::make_unique<TDopZatrati>();
            dz->Name[0] = QStringLiteral("Затраты %1").arg(i);
            dz->Value = 100 + i;
            Smeta.Rasch->Add(std::move(dz));
        }
    }

    // The order of the members matters. The decimal comma, the space between thousands and the
    // language are in force before the documents and the printer are built, Smeta needs the
    // address of Proj, and Printer needs Lay. They are destroyed in the reverse order.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentExpertiza Smeta{&Proj};
    prSmetaExpertiza Printer{Lay};
};


// Only the name column takes up the spare width. At 2000 the columns are 100, 900, 750 and 250
// wide; at 3000 the name grows to 1900 and the others stay; at 1000 the number shrinks to 80 and
// the calculation to 650, which leaves the name 20.
TEST_F(SmetaExpertizaPrinter, ColumnBoundariesFromTheTableWidth)
{
    struct Case {
        int32_t W;
        std::vector<int32_t> bounds;
    } cases[] = {
        {2000, {0, 100, 1000, 1750, 2000}},
        // narrow: number and calculation at their minimum, cost at its maximum
        {1000, {0, 80, 100, 750, 1000}},
        // wide: every share above its maximum
        {3000, {0, 100, 2000, 2750, 3000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.W);
        Printer.SetTableColumns(c.W);
        EXPECT_EQ(Printer.columns, c.bounds);
    }
    // the page 2150 wide less the 15 mm margin
    Print();
    // The loop left the boundaries for a width of 3000 in the printer, so this match shows that
    // Print works them out again for its own page.
    EXPECT_EQ(Printer.columns, cases[0].bounds);
    const QStringList t = Texts();
    // Only the last word of each heading is looked up, for example "п/п" or "грн.", because a
    // heading may be broken into several recorded lines inside its cell.
    for (const char *heading : {"№   п/п", "Наименование", "Расчет стоимости", "Стоимость, грн."})
        EXPECT_GE(IndexOf(t, QString::fromUtf8(heading).section(QChar(' '), -1)), 0) << heading;
}

TEST_F(SmetaExpertizaPrinter, TitleRowsNoteAndTotal)
{
    Smeta.Koeff08 = 0.8;
    Print();
    const QStringList t = Texts();
    // The list matches a text only as a whole, while the joined string finds a part of one. The
    // bar between the texts keeps a match from running over two of them.
    const QString all = t.join(QChar('|'));
    EXPECT_TRUE(t.contains(QStringLiteral("1024_РСЭ_5-1")));
    EXPECT_TRUE(t.contains(QStringLiteral("Расчет стоимости государственной экспертизы № 5-1")));
    EXPECT_TRUE(t.contains(QStringLiteral("Согласно заключенному Договору: ")));
    EXPECT_TRUE(t.contains(QStringLiteral("№ 14/25")));
    EXPECT_TRUE(t.contains(QStringLiteral(" от ")));
    EXPECT_TRUE(t.contains(QStringLiteral("01.09.2025")));
    EXPECT_TRUE(t.contains(QStringLiteral(" Школа на 600 мест")));
    EXPECT_TRUE(t.contains(QStringLiteral(" Экспертная организация")));
    EXPECT_TRUE(all.contains(QStringLiteral("Составлен расчет стоимости проведения экспертизы")));
    // row 1 and row 2 with their numbers
    EXPECT_EQ(t.value(IndexOf(t, QStringLiteral("Стоимость экспертизы")) - 1).trimmed(), QStringLiteral("1"));
    // The row number is recorded just before the name. If the name is not found, value() returns
    // an empty string for the bad index and the comparison fails without a crash.
    EXPECT_EQ(t.value(IndexOf(t, QStringLiteral("Коэффициенты")) - 1).trimmed(), QStringLiteral("2"));
    EXPECT_TRUE(all.contains(QStringLiteral("Стоимость СМР, тыс. грн. (СМР) = 26 178,123")));
    EXPECT_TRUE(all.contains(QStringLiteral("41 250,75")));
    EXPECT_TRUE(all.contains(QStringLiteral("Рабочий проект = 1,00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Коэффициент стоимости согласно письма Минрегиона")));
    EXPECT_TRUE(all.contains(QStringLiteral("№ 7/15-6306 от 19.04.2013 = 0,80")));
    // no coefficients: no row 3
    EXPECT_FALSE(all.contains(QStringLiteral("с учетом коэффициентов")));
    // the total in words, the note after it, the signatures last
    const qsizetype total = IndexOf(t, QStringLiteral("Всего по смете: 49 500,90 (сорок девять тысяч"));
    const qsizetype note = IndexOf(t, QStringLiteral("Примечание:"));
    const qsizetype prim = IndexOf(t, QStringLiteral("Стоимость определена без учета НДС"));
    const qsizetype seal = IndexOf(t, QStringLiteral("М. П."));
    // One check for presence is enough: a missing note, remark or seal has the index -1 and fails
    // the comparison with the text before it.
    ASSERT_GE(total, 0) << all.toStdString();
    EXPECT_GT(note, total);
    EXPECT_GT(prim, note);
    EXPECT_GT(seal, prim);
}

TEST_F(SmetaExpertizaPrinter, RowOneCarriesTheIndicatorFormulaOnlyWhenThereIsOne)
{
    const auto p = CreateClassPrintExpertiza(&Proj, &Smeta, QStringLiteral("#"));
    ASSERT_NE(p, nullptr);
    // The third argument of the factory is the line separator, so five of them mean six lines.
    // With an indicator text three more lines follow at indexes 6 to 8: the heading, the formula
    // and the formula with its numbers.
    EXPECT_EQ(prSmetaExpertiza::CostCalcText(*p, Smeta).count(QChar('#')), 5);
    EXPECT_FALSE(prSmetaExpertiza::CostCalcText(*p, Smeta).contains(QStringLiteral("Расчет показателя")));

    Smeta.RaschetExpertiza().RaschetK = QStringLiteral("0,95");
    for (double koef08 : {1.0, 0.8}) {
        SCOPED_TRACE(koef08);
        Smeta.Koeff08 = koef08;
        const QStringList lines = prSmetaExpertiza::CostCalcText(*p, Smeta).split(QChar('#'));
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[6], QStringLiteral("Расчет показателя:"));
        EXPECT_EQ(lines[7], QStringLiteral("(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3)*П1) * КС"));
        // The indicator's own text stands in brackets, followed by the factors. The 0,80 of the
        // letter is added only when Koeff08 differs from 1, and the number of lines stays at nine
        // either way.
        EXPECT_EQ(lines[8], koef08 == 1 ? QStringLiteral(" (0,95) * 1,00") : QStringLiteral(" (0,95) * 1,00 * 0,80"));
        // the letter's line of row 2
        EXPECT_EQ(prSmetaExpertiza::KoefCalcText(*p, Smeta).count(QChar('#')), koef08 == 1 ? 1 : 3);
        // and the row in the document
        Lay.MyPages.ClearMyPages();
        Print();
        EXPECT_GE(IndexOf(Texts(), QStringLiteral("(((Е1+(CC-П1)")), 0);
    }
}

TEST_F(SmetaExpertizaPrinter, RowThreeOnlyWhenTheCoefficientsGiveAText)
{
    AddKoef(1.2);
    // The amount after the coefficient, 41 250,75 * 1,2 = 49 500,90. The row is expected to show
    // both the calculation and this result.
    Smeta.FSummaBezStad = 49500.9;
    for (bool dogovor : {false, true}) {
        SCOPED_TRACE(dogovor);
        Opt().IsDogovorPrice = dogovor;
        Lay.MyPages.ClearMyPages();
        Print();
        const QStringList t = Texts();
        const QString all = t.join(QChar('|'));
        const qsizetype row = IndexOf(t, dogovor ? QStringLiteral("Всего по договорной цене стоимость")
                                                 : QStringLiteral("Всего по смете стоимость"));
        ASSERT_GE(row, 0) << all.toStdString();
        EXPECT_EQ(t.value(row - 1).trimmed(), QStringLiteral("3"));
        EXPECT_TRUE(all.contains(QStringLiteral("=1,20 (Коэффициент срочности)"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("41 250,75 * 1,2"))) << all.toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("49 500,90")));
    }
}

// Every text is compared with the flag itself, so it must appear under one setting and be absent
// under the other. The project's total line is needed because its own name gives way to the
// contract price wording.
TEST_F(SmetaExpertizaPrinter, ContractPriceWording)
{
    AddProjectTotal();
    for (bool dogovor : {false, true}) {
        SCOPED_TRACE(dogovor);
        Opt().IsDogovorPrice = dogovor;
        Lay.MyPages.ClearMyPages();
        Print();
        const QStringList t = Texts();
        EXPECT_EQ(t.contains(QStringLiteral("Договорная цена № 5-1 ")), dogovor);
        EXPECT_EQ(t.contains(QStringLiteral("Расчет стоимости государственной экспертизы № 5-1")), !dogovor);
        EXPECT_EQ(IndexOf(t, QStringLiteral("Всего по договорной цене: 49 500,90")) >= 0, dogovor);
        EXPECT_EQ(IndexOf(t, QStringLiteral("Всего по смете: 49 500,90")) >= 0, !dogovor);
        // The leading space and the match of the whole text tell this table row from the total in
        // words, which begins with the same phrase.
        EXPECT_EQ(t.contains(QStringLiteral(" Всего по договорной цене")), dogovor);
        EXPECT_EQ(t.contains(QStringLiteral(" Итог проекта")), !dogovor);
    }
}

TEST_F(SmetaExpertizaPrinter, RowsOneAndTwoStayCostRowsRepeatTheNumberRow)
{
    // A page so short that rows 1 and 2 reach past its foot: they stay.
    Print(1500);
    EXPECT_EQ(PageOfText(Lay.MyPages, QStringLiteral("Стоимость экспертизы")), 0);
    EXPECT_EQ(PageOfText(Lay.MyPages, QStringLiteral("Коэффициенты")), 0);
    // The cost rows that do not fit go on after the page header and the
    // column numbers; the total and the signatures after the header alone.
    AddCosts(40);
    Lay.MyPages.ClearMyPages();
    Print();
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    const int firstCost = PageOfText(Lay.MyPages, QStringLiteral("Затраты 39"));
    ASSERT_GE(firstCost, 1);
    // The page header records three texts, so the column numbers are the texts with indexes 3 to
    // 6.
    EXPECT_EQ(RecordedTexts(Lay.MyPages, firstCost).mid(3, 4), (QStringList{"1", "2", "3", "4"}));
    // One more row per turn moves the total down until it falls on a later page than "Затраты 39".
    // That name stays unique, because the rows added here are all called "Затраты 0". Without such
    // a page within 40 turns the test fails and does not pass unnoticed.
    for (int extra = 0; extra < 40; ++extra) {
        AddCosts(1);
        Lay.MyPages.ClearMyPages();
        Print();
        const int total = PageOfText(Lay.MyPages, QStringLiteral("Всего по смете: "));
        if (total > PageOfText(Lay.MyPages, QStringLiteral("Затраты 39")) && total > 0) {
            const QStringList t = RecordedTexts(Lay.MyPages, total);
            EXPECT_FALSE(t.mid(3, 4) == (QStringList{"1", "2", "3", "4"})) << t.join(QChar('|')).toStdString();
            return;
        }
    }
    ADD_FAILURE() << "the total never started a page";
}

TEST_F(SmetaExpertizaPrinter, AMissingEstimateOrAnotherKindIsRefusedBeforeAnythingIsRecorded)
{
    TSmetaDocumentSMR other(&Proj);
    TSmetaDocument pretender(&Proj);
    // The type mark alone is not enough: this object carries the mark of an expertise estimate but
    // is of the base class, and it must be refused like the null pointer and the estimate of
    // another class.
    pretender.TypeSmeta = tdExpertiza;
    for (TSmetaDocument *doc : {static_cast<TSmetaDocument *>(nullptr), static_cast<TSmetaDocument *>(&other),
                                &pretender}) {
        ExpectRefusedBeforeRecording(Lay, [&] { Printer.Print(Dc, Proj, doc, 1, 10, 2150, 2800, 0, 0); });
    }
    // a device without resolution: nothing recorded, nothing raised
    TFakeDC none(0, 10, 40);
    EXPECT_FALSE(Printer.Print(none, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

} // namespace
