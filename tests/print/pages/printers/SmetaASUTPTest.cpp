// The printer of the automation estimate on the recording device of 254
// dots per inch whose characters are 10 pixels wide and 40 high (one pixel
// per page unit; every font's line is 40 high).
#include "FakeDC.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UprSmetaASUTP.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// Prints one automation estimate through prSmetaASUTP onto a fake device and reads the recorded
// calls back as texts. SetUp fills the project and the estimate, a test changes tables, costs,
// coefficients or options, Print lays the result out, and Texts or PageCalls returns what reached
// the pages. Many checks lean on the order of the texts: a label is found first and its amount is
// expected in a text close after it. Lay is filled by the printer and read by the tests, so it is
// cleared before each printout.
class SmetaASUTPPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("А-3");
        Smeta.NameStrojka = QStringLiteral("АСУ ТП котельной");
        Smeta.Rasch->Clear();
        Smeta.GetKoeffDCList()->Clear();
        // The subtotal is printed from FSumZP and the grand total from Proj.FSummaAll; they
        // differ, so a mix-up of the two shows in the texts.
        Smeta.FSumZP = 4321;
        Proj.ProjNum = 55;
        Proj.Prilog = QStringLiteral("договору № 7");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 5000;
        Lay.MyPages.ClearMyPages();
    }

    // Gives the table one part, its name and its printed amount.
    void Fill(TCollRascenkaASUTP &table, const QString &name, const QString &sum)
    {
        // A table without parts prints no row, so this part is what makes the row appear. FSummaSt
        // is a ready string, printed as it stands after a blank.
        table.Add(std::make_unique<TRascenkaASUTP>());
        table.Name2[0] = name;
        table.Name2[1] = name + QStringLiteral(" (укр)");
        table.FSummaSt = sum;
    }
    // The reference is taken before the move, because dz is null afterwards; it holds as long as
    // the list keeps the object.
    TDopZatrati &AddDopZat(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = name;
        dz->Name[1] = name + QStringLiteral(" (укр)");
        dz->SetNameVar(var);
        dz->Value = value;
        TDopZatrati &ref = *dz;
        list.Add(std::move(dz));
        return ref;
    }

    void Print()
    {
        // Lets a test print several times and read just the last run. Of the page width of 2050
        // the table gets 1900, after 150 on the left.
        Lay.MyPages.ClearMyPages();
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2050, 2800, 0, 0));
    }
    QStringList Texts() const { return RecordedTexts(Lay.MyPages); }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(7); }

    // Members are built in this order and destroyed in reverse: Proj must precede the Smeta that
    // takes its address, and Lay the Printer that writes into it.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaASUTP Smeta{&Proj};
    prSmetaASUTP Printer{Lay};
};


// The shares are 4, 25, 29, 30 and 12 percent; the boundaries are the running sums of the widths,
// from 0 to 1900.
TEST_F(SmetaASUTPPrinter, ColumnWidthsAreSharesOfTheTableWidth)
{
    Printer.SetTableColumns(1900);
    EXPECT_EQ(std::vector<int32_t>({Printer.NuppS, Printer.Hars, Printer.NameS, Printer.RaschetS, Printer.MoneyS}),
              std::vector<int32_t>({76, 475, 551, 570, 228}));
    EXPECT_EQ(Printer.columns, std::vector<int32_t>({0, 76, 551, 1102, 1672, 1900}));
    // no clamps: a narrow table keeps the shares, and C5 is the width
    for (int32_t D = 300; D <= 4000; D += 53) {
        // Separately rounded widths can add up to slightly more or less than D, so the last
        // boundary is compared with D itself.
        Printer.SetTableColumns(D);
        EXPECT_EQ(Printer.columns.back(), D) << D;
        EXPECT_EQ(Printer.NuppS, RoundPx(0.04 * D)) << D;
    }
}

TEST_F(SmetaASUTPPrinter, TitleCaptionsByLanguageAndContractPrice)
{
    struct Case {
        int lang;
        bool dogovor;
        const char *title;
        const char *subtitle;
        const char *subtotal;
        const char *total;
    } cases[] = {
        {0, false, "СМЕТА №А-3", "на разработку АСУ ТП", "Итого по смете", "Всего по смете: "},
        {1, false, "КОШТОРИС №А-3", "на розробку АСУ ТП", "Всього по кошторису", "Всього по кошторису: "},
        {0, true, "Договорная цена № А-3", nullptr, "Итого по договорной цене", "Всего по договорной цене: "},
        {1, true, "Договірна ціна № А-3", nullptr, "Разом за договірною ціною", "Разом за договірною ціною: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Proj.LangPrn = c.lang;
        Opt().IsDogovorPrice = c.dogovor;
        Print();
        const QStringList t = Texts();
        const QString all = t.join(QChar('|'));
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.title)));
        // the form, appendix and order rows only on the estimate
        EXPECT_EQ(t.contains(QStringLiteral("Форма № 2-П")), !c.dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("договору № 7")), !c.dogovor);
        // an empty order number prints as a line
        EXPECT_EQ(t.contains((c.lang ? QStringLiteral("Замовлення № ") : QStringLiteral("Заказ № ")) +
                             QString(7, QChar('_'))),
                  !c.dogovor);
        if (c.subtitle)
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.subtitle)));
        else
            EXPECT_FALSE(all.contains(QStringLiteral("на разработку")) || all.contains(QStringLiteral("на розробку")));
        // The amount is the text after the label; value() gives an empty string past the end, so a
        // missing amount fails the comparison and not the access.
        const qsizetype sub = t.indexOf(QString::fromUtf8(c.subtotal));
        ASSERT_GE(sub, 0);
        EXPECT_EQ(t.value(sub + 1), QStringLiteral("4 321,00"));
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.total) + QStringLiteral("5 000,00 (")));
        EXPECT_TRUE(all.contains(c.lang ? QStringLiteral("Вартість,грн") : QStringLiteral("Стоимость, грн")));
    }
}

// Table1 and Table3 get a part and the table numbered between them stays empty, so the row numbers
// 1 and 2 prove that printed rows are counted, not tables.
TEST_F(SmetaASUTPPrinter, OneRowPerPriceTableWithPartsThenTheSubtotal)
{
    // empty tables: only the subtotal follows the column numbers
    Print();
    QStringList t = Texts();
    // The last text equal to 5 ends the row of column numbers, so the next text is the first one
    // below the header.
    const qsizetype five = t.lastIndexOf(QStringLiteral("5"));
    ASSERT_GE(five, 0);
    EXPECT_EQ(t.value(five + 1), QStringLiteral("Итого по смете"));

    Fill(*Smeta.Table1, QStringLiteral("Техническое задание"), QStringLiteral("1 200,00"));
    Fill(*Smeta.Table3, QStringLiteral("Техническое обеспечение"), QStringLiteral("3 121,00"));
    Print();
    t = Texts();
    const qsizetype first = t.indexOf(QStringLiteral(" Техническое задание"));
    const qsizetype second = t.indexOf(QStringLiteral(" Техническое обеспечение"));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    // numbered over the printed rows, the amount at the row's end
    EXPECT_EQ(t.value(first - 1), QStringLiteral(" 1"));
    EXPECT_EQ(t.value(second - 1), QStringLiteral(" 2"));
    EXPECT_TRUE(t.contains(QStringLiteral(" 1 200,00")));
    EXPECT_TRUE(t.contains(QStringLiteral(" 3 121,00")));
    EXPECT_GT(t.indexOf(QStringLiteral("Итого по смете")), second);

    // the subtotal row is ruled at every boundary, one row of 5 mm high
    const QStringList calls = PageCalls(Lay.MyPages, 0);
    int top = -1;
    // A recorded text call holds the word text, the rectangle, one more field and then the text;
    // the second number of the rectangle is the row's top.
    for (const QString &c : calls)
        if (c.endsWith(QStringLiteral(" Итого по смете")))
            top = c.section(QChar(' '), 1, 1).section(QChar(','), 1, 1).toInt();
    ASSERT_GE(top, 0);
    // The table starts at 150, so boundary 76 must appear as a vertical line at x = 226.
    for (int32_t x : Printer.columns)
        EXPECT_TRUE(calls.contains(QStringLiteral("line %1,%2,%1,%3").arg(150 + x).arg(top).arg(top + 50))) << x;
}

TEST_F(SmetaASUTPPrinter, ContractPriceCoefficientBlockOnlyWhenItIsNotOne)
{
    TCollKoefficentDC &dc = *Smeta.GetKoeffDCList();
    for (double value : {1.0, 1.25}) {
        SCOPED_TRACE(value);
        dc.Clear();
        auto k = std::make_unique<TKoefficent>();
        k->Name[0] = QStringLiteral("Коэффициент договорной цены");
        k->set_DefValI(value);
        k->IsCalculate = true;
        dc.Add(std::move(k));
        Print();
        const QStringList t = Texts();
        const qsizetype row = t.indexOf(QStringLiteral(" Итого по смете с учетом коэффициента: "));
        if (value == 1) {
            EXPECT_EQ(row, -1);
            EXPECT_FALSE(t.join(QChar('|')).contains(QStringLiteral("Коэффициент договорной цены")));
            continue;
        }
        ASSERT_GE(row, 0);
        // The expected amount comes from the estimate and the printer's own format, so this checks
        // what is printed, not the arithmetic.
        EXPECT_EQ(t.value(row + 1), QChar(' ') + FormatFloat(Printer.fmtPrn, Smeta.GetSummaBezNDSWithKoeffDC()));
        const qsizetype name = t.indexOf(QStringLiteral(" Коэффициент договорной цены"));
        ASSERT_GE(name, 0);
        EXPECT_EQ(t.value(name + 1), QStringLiteral(" 1,25"));
        EXPECT_GT(name, t.indexOf(QStringLiteral("Итого по смете")));
    }
}

// A calculated cost prints if its value is not zero or it has no variable name: NEPR with 0 is
// dropped, while the 0 without a variable stays as a line of text.
TEST_F(SmetaASUTPPrinter, AdditionalCostsOfTheEstimateOnlyWhenCalculated)
{
    struct Row {
        const char *name;
        const char *var;
        double value;
        bool calc;
        bool printed;
    } rows[] = {
        {"Непредвиденные", "NEPR", 0, true, false},
        {"Текстовая строка", "", 0, true, true},
        {"Командировочные", "KOMAND", 120.5, true, true},
        {"Не рассчитанная", "", 80, false, false},
    };
    for (const Row &r : rows) {
        TDopZatrati &dz = AddDopZat(*Smeta.Rasch, QString::fromUtf8(r.name), QString::fromUtf8(r.var), r.value);
        dz.IsCalc = r.calc;
        dz.NameRaschObosnov[0] = QStringLiteral("обоснование");
    }
    TDopZatrati &vat = AddDopZat(*Proj.DopZat, QStringLiteral("НДС"), QStringLiteral("NDS"), 864.2);
    // A project cost needs IsLocSmt to show up in the estimate; the next one lacks it and must not
    // appear.
    vat.IsLocSmt = true;
    AddDopZat(*Proj.DopZat, QStringLiteral("Только для проекта"), QString(), 5);
    Print();
    const QStringList t = Texts();
    const QString all = t.join(QChar('|'));
    for (const Row &r : rows)
        EXPECT_EQ(all.contains(QString::fromUtf8(r.name)), r.printed) << r.name;
    const qsizetype trip = t.indexOf(QStringLiteral(" Командировочные"));
    ASSERT_GE(trip, 0);
    // The basis text stands between name and amount here; the VAT row was given none, so its
    // amount follows the name at once.
    EXPECT_EQ(t.value(trip + 1), QStringLiteral(" обоснование"));
    EXPECT_EQ(t.value(trip + 2), QStringLiteral(" 120,50"));
    const qsizetype vatRow = t.indexOf(QStringLiteral(" НДС"));
    ASSERT_GE(vatRow, 0);
    EXPECT_EQ(t.value(vatRow + 1), QStringLiteral(" 864,20"));
    EXPECT_FALSE(all.contains(QStringLiteral("Только для проекта")));

    vat.KindDZ = 1;
    Opt().IsDogovorPrice = true;
    Print();
    // An exact match is wanted: the grand total's text goes on with a colon and the amount, so it
    // can't satisfy this check.
    EXPECT_TRUE(Texts().contains(QStringLiteral(" Всего по договорной цене")));
}

TEST_F(SmetaASUTPPrinter, AMissingOrForeignEstimateRaisesAndRecordsNothing)
{
    EXPECT_THROW(Printer.Print(Dc, Proj, nullptr, 1, 10, 2050, 2800, 0, 0), EPrintSmeta);
    TSmetaDocument other(&Proj);
    other.TypeSmeta = -1;
    EXPECT_THROW(Printer.Print(Dc, Proj, &other, 1, 10, 2050, 2800, 0, 0), EPrintSmeta);
    // CountPages is the index of the last page, so -1 after the clearing in SetUp means that no
    // page was begun.
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

} // namespace
