// The printer of the inspection estimate on the recording device of 254
// dots per inch whose characters are 10 pixels wide and 40 high (one pixel
// per page unit; every font's line is 40 high).
#include "FakeDC.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaObserve.h"
#include "UprSmetaObserve.h"

#include <gtest/gtest.h>

namespace {

// Prints an inspection estimate with prSmetaObserve on a fake device and checks the drawing calls
// recorded in Lay.MyPages. The fixture's helpers fill the shared estimate and project, Print
// clears the pages and lays the estimate out, and the tests read the records back as texts or as
// calls with coordinates. Data has to be in place before Print, and a later change shows only
// after another Print. Expected positions follow from the scale: 10 units are 1 mm, a text line is
// 40 units, and the table starts at x = 150. CountPages is the index of the last page, -1 when
// nothing is recorded.
class SmetaObservePrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("О-12");
        Smeta.NameStrojka = QStringLiteral("Житловий будинок по вул. Садовій, 5");
        // Emptied so that the cost rows a test finds are the ones it added itself; the row numbers
        // expected later count from 1 on that basis.
        Smeta.Rasch->Clear();
        Proj.ProjNum = 77;
        Proj.NamePodryad = QStringLiteral("Інститут обстежень");
        Proj.NameZakaz = QStringLiteral("ОСББ Садова");
        // Two digits after the decimal comma for sums: the 1234.5 below is expected as "1 234,50"
        // in the total.
        Proj.FDigCount = 2;
        Proj.FSummaAll = 1234.5;
        Lay.MyPages.ClearMyPages();
    }

    // A counted line of the estimate.
    TRascenkaObserve &AddLine(int num, const QString &name, int32_t sizeVal)
    {
        auto line = std::make_unique<TRascenkaObserve>();
        line->Num = num;
        // Index 0 is the Russian name and index 1 the Ukrainian one. The Russian text is a marker:
        // a printer reading the wrong index would put "Русское имя" on the page, which the rate
        // line test rules out.
        line->Name[0] = QStringLiteral("Русское имя %1").arg(num);
        line->Name[1] = name;
        line->SizeVal = sizeVal;
        // The reference is taken before the move. Moving a unique_ptr hands over ownership but
        // leaves the object at its address, so callers can go on setting fields after the list has
        // taken the line.
        TRascenkaObserve &ref = *line;
        Smeta.Rasc->Add(std::move(line));
        return ref;
    }
    void AddRes(TRascenkaObserve &line, const QString &name, double value, double trud)
    {
        auto res = std::make_unique<TResObserve>();
        res->Name[1] = name;
        res->Size[1] = QStringLiteral("м2");
        res->Value = value;
        res->Trud = trud;
        line.Res->Add(std::move(res));
    }
    TDopZatrati &AddDopZat(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QStringLiteral("рус.") + name;
        dz->Name[1] = name;
        dz->SetNameVar(var);
        dz->Value = value;
        TDopZatrati &ref = *dz;
        list.Add(std::move(dz));
        return ref;
    }
    // The next signature line printed (none is before the first).
    void AddSignature(const QString &post, const QString &name)
    {
        TCollPodpis &list = *Opt().Podpis;
        // The first call switches off the signature lines the options already hold, so the printed
        // ones are exactly those a test asks for. Later calls must not do this again, or they
        // would hide the lines set before.
        if (Signatures == 0)
            for (int i = 0; i < list.Count(); ++i)
                list.Item(i)->IsPrint = false;
        // Existing lines are reused in order and none is created, so a test can add no more
        // signatures than the list holds.
        TPodpis &p = *list.Item(Signatures++);
        p.Dolg[1] = post;
        p.Name[1] = name;
        p.IsPrint = true;
    }

    // Lays the estimate out on a table D wide (the page starts 15 mm in).
    void Print(int32_t D = 1900, int32_t height = 2800)
    {
        // Leaves the records of this print alone in MyPages, so searches by text or page cannot
        // hit an earlier layout.
        Lay.MyPages.ClearMyPages();
        // The 150 units of left margin are added back to D, so the table itself comes out D wide.
        // A failed assertion here returns from this helper only; the calling test runs on.
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, D + 150, height, 0, 0));
    }
    QStringList Texts() const { return RecordedTexts(Lay.MyPages); }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(6); }

    // Members are built in the order they are declared and destroyed in reverse. The separators
    // and the language are therefore set before any document exists, Proj is ready when Smeta
    // takes its address, and Lay is ready when Printer is bound to it.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentObserve Smeta{&Proj};
    prSmetaObserve Printer{Lay};
    int Signatures = 0;
};

// The widths of the columns from their boundaries.
std::vector<int32_t> Widths(const std::vector<int32_t> &bounds)
{
    std::vector<int32_t> w;
    // Starts at 1 because each width needs the boundary before it: n boundaries give n - 1 widths,
    // and an empty list gives none.
    for (size_t i = 1; i < bounds.size(); ++i)
        w.push_back(bounds[i] - bounds[i - 1]);
    return w;
}


TEST_F(SmetaObservePrinter, ColumnWidthsClampedAndTheLastBoundaryIsTheTableWidth)
{
    // Both rows add up to D. At 1900 the widths 57, 95 and 133 equal 3, 5 and 7 % of the table. At
    // 2770 the same shares would be 83, 138 and 194, but the first two stop at 60 and 100, and the
    // second column takes up the rest, 1636.
    struct Case {
        int32_t D;
        std::vector<int32_t> widths;
    } cases[] = {
        {1900, {57, 845, 120, 120, 120, 133, 100, 95, 95, 95, 120}},
        {2770, {60, 1636, 120, 120, 120, 194, 100, 100, 100, 100, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.D);
        Printer.SetTableColumns(c.D);
        EXPECT_EQ(Widths(Printer.columns), c.widths);
        // The second set of boundaries reuses two of the main ones, so its three columns line up
        // with the table above: the number, everything up to boundary 8, and the remainder.
        EXPECT_EQ(Printer.columns2, (std::vector<int32_t>{0, Printer.columns[1], Printer.columns[8], c.D}));
    }
    // A step of 37 reaches widths that are not round numbers, where rounded column widths could
    // miss the total. The last boundary has to equal D exactly in each case.
    for (int32_t D = 1200; D <= 4200; D += 37) {
        Printer.SetTableColumns(D);
        ASSERT_EQ(Printer.columns.size(), 12u);
        EXPECT_EQ(Printer.columns[11], D) << D;
    }
    // the table laid out on a page takes the printable width less the margin
    Print(2770);
    EXPECT_EQ(Printer.columns[11], 2770);
}

TEST_F(SmetaObservePrinter, CaptionsAreUkrainianWhateverThePrintLanguage)
{
    // The interface language stays Russian in the fixture, so neither it nor LangPrn may influence
    // the captions.
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        Proj.LangPrn = lang;
        Print();
        const QStringList t = Texts();
        const QString all = t.join(QChar('|'));
        EXPECT_TRUE(t.contains(QStringLiteral("КОШТОРИС №О-12")));
        EXPECT_TRUE(all.contains(QStringLiteral("на обстеження, оцінку технічного стану")));
        EXPECT_TRUE(all.contains(QStringLiteral("Види робіт")));
        EXPECT_TRUE(t.contains(QStringLiteral("11")));
        EXPECT_TRUE(t.contains(QStringLiteral("(найменування проектної організації)")));
        // the header names the document in Ukrainian
        EXPECT_TRUE(all.contains(QStringLiteral("77_") + GetTipDocuments(1, 6) + QStringLiteral("_О-12")));
        // the total: two decimals, the system's separators, Ukrainian words
        const QString total = t.filter(QStringLiteral("Всього по кошторису: ")).join(QChar(' '));
        EXPECT_TRUE(total.contains(QStringLiteral("1 234,50 (")));
        EXPECT_TRUE(total.contains(QStringLiteral("одна тисяча")));
        EXPECT_FALSE(all.contains(QStringLiteral("СМЕТА")));
    }
}

TEST_F(SmetaObservePrinter, AMissingOrForeignEstimateRaisesAndRecordsNothing)
{
    // Written out with try and catch because the message is checked too; EXPECT_THROW would test
    // the type alone.
    try {
        Printer.Print(Dc, Proj, nullptr, 1, 10, 2050, 2800, 0, 0);
        FAIL() << "no exception";
    } catch (const EPrintSmeta &e) {
        EXPECT_STREQ(e.what(), "Ошибка при передаче класса сметы в процедуру печати!");
    }
    TSmetaDocumentBase other(&Proj);
    other.TypeSmeta = tdBase;
    EXPECT_THROW(Printer.Print(Dc, Proj, &other, 1, 10, 2050, 2800, 0, 0), EPrintSmeta);
    // Still the value left by clearing in SetUp, so both refusals came before a page was opened.
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
    // a device without a resolution: nothing either
    TFakeDC blind{0};
    // A device problem is reported by the return value and a wrong document by an exception, so
    // callers have to handle both.
    EXPECT_FALSE(Printer.Print(blind, Proj, &Smeta, 1, 10, 2050, 2800, 0, 0));
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

TEST_F(SmetaObservePrinter, RateLinesWithTheirResourcesFactorsAndCoefficients)
{
    // Size value 0 lets the resources added below print. The next line has 100 and a resource of
    // its own, to show the opposite.
    TRascenkaObserve &own = AddLine(1, QStringLiteral("Обстеження фундаментів"), 0);
    own.FStRaschet = QStringLiteral("4,5 * 1,2");
    own.FTrud = 4.56789;
    own.ObemVal = 1250.5;
    own.FSumma = 12.3456;
    own.k1->SetFactValue(2);
    AddRes(own, QStringLiteral("Обмір стін"), 2.125, 3.5);
    AddRes(own, QStringLiteral("Фотофіксація"), 1, 0.25);
    TRascenkaObserve &sized = AddLine(2, QStringLiteral("Обстеження покрівлі"), 100);
    AddRes(sized, QStringLiteral("Ресурс з розміром"), 1, 1);
    TRascenkaObserve &off = AddLine(3, QStringLiteral("Вимкнений рядок"), 0);
    off.SetIsCalculateToDown(false);
    Print();
    const QStringList t = Texts();
    const QString all = t.join(QChar('|'));

    // the line's cells, then its resources in order
    const qsizetype name = t.indexOf(QStringLiteral(" Обстеження фундаментів"));
    ASSERT_GE(name, 0);
    EXPECT_EQ(t.value(name - 1), QStringLiteral(" 1"));
    EXPECT_EQ(t.value(name + 1), QStringLiteral(" 4,5 * 1,2"));
    // The columns round differently: 4.56789 gives four decimals, 4,5679, while the sum 12.3456
    // gives three, 12,346. The volume 1250.5 keeps its single decimal and gains a thousands
    // separator.
    EXPECT_TRUE(t.contains(QStringLiteral(" 4,5679")));
    EXPECT_TRUE(t.contains(QStringLiteral(" 1 250,5")));
    EXPECT_TRUE(t.contains(QStringLiteral(" 12,346")));
    EXPECT_TRUE(t.contains(QChar(' ') + own.k1->GetValSt()));
    const qsizetype res1 = t.indexOf(QStringLiteral(" Обмір стін"));
    const qsizetype res2 = t.indexOf(QStringLiteral(" Фотофіксація"));
    EXPECT_GT(res1, name);
    EXPECT_GT(res2, res1);
    EXPECT_TRUE(t.contains(QStringLiteral(" 2,125")));
    EXPECT_TRUE(t.contains(QStringLiteral(" 3,5")));
    // a line with its own size value prints no resources; a line switched
    // off prints nothing
    EXPECT_TRUE(all.contains(QStringLiteral("Обстеження покрівлі")));
    EXPECT_FALSE(all.contains(QStringLiteral("Ресурс з розміром")));
    EXPECT_FALSE(all.contains(QStringLiteral("Вимкнений")));
    // Ukrainian names only
    EXPECT_FALSE(all.contains(QStringLiteral("Русское имя")));
}

TEST_F(SmetaObservePrinter, ARowRulesOneMillimetreAboveAndBelowItsLines)
{
    TRascenkaObserve &line = AddLine(1, QStringLiteral("Обстеження"), 100);
    line.FSumma = 5;
    Print();
    const QStringList calls = PageCalls(Lay.MyPages, 0);
    // the number cell: from the left boundary + 5, one line of 40
    qsizetype at = -1;
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (calls[i].startsWith(QStringLiteral("text ")) && calls[i].endsWith(QStringLiteral(" Обстеження")))
            at = i;
    ASSERT_GE(at, 0);
    // The second word of a text call is its rectangle as left,top,right,bottom, which is why index
    // 0 is the x position and index 3 the lower edge.
    const QStringList rect = calls[at].section(QChar(' '), 1, 1).split(QChar(','));
    const int top = rect[1].toInt();
    EXPECT_EQ(rect[0].toInt(), 150 + Printer.columns[1] + 5);
    EXPECT_EQ(rect[3].toInt(), top + 40);
    // a rule at every boundary from 1 mm above to 1 mm below the line
    for (int32_t x : Printer.columns)
        EXPECT_TRUE(calls.contains(QStringLiteral("line %1,%2,%1,%3").arg(150 + x).arg(top - 10).arg(top + 50))) << x;
    // the line is closed across the table below that
    EXPECT_TRUE(calls.contains(QStringLiteral("line 150,%1,%2,%1").arg(top + 50).arg(150 + 1900)));
}

TEST_F(SmetaObservePrinter, AdditionalCostsSkipZerosWithAVariableAndBlankTheProfitOfTheContract)
{
    // The variable name decides what a zero does. With one, the row is dropped; without one, it
    // prints "0". The value 0.004 is not zero, so its row stays although it rounds to nothing at
    // two decimals; only "ПБ_ДЦ" then has its value left blank. In `shown`, nullptr means no row
    // and an empty string means a row without a number.
    struct Row {
        const char *name;
        const char *var;
        double value;
        const char *shown; // nullptr: not printed
    } rows[] = {
        {"Непередбачені", "NEPR", 0, nullptr},
        {"Текстовий рядок", "", 0, "0"},
        {"Прибуток ДЦ", "ПБ_ДЦ", 0.004, ""},
        {"Інший прибуток", "PRIB", 0.004, "0"},
        {"Відрядження", "KOMAND", 1500.256, "1 500,26"},
    };
    for (const Row &r : rows)
        AddDopZat(*Smeta.Rasch, QString::fromUtf8(r.name), QString::fromUtf8(r.var), r.value);
    TDopZatrati &proj = AddDopZat(*Proj.DopZat, QStringLiteral("ПДВ"), QStringLiteral("NDS"), 300);
    // Costs of the project reach the estimate only with this flag. The next one is added without
    // it and must stay off the page.
    proj.IsLocSmt = true;
    AddDopZat(*Proj.DopZat, QStringLiteral("Не для кошторисів"), QString(), 5);
    Print();
    const QStringList t = Texts();
    int num = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const qsizetype at = t.indexOf(QChar(' ') + QString::fromUtf8(r.name));
        if (!r.shown) {
            EXPECT_EQ(at, -1);
            continue;
        }
        ASSERT_GE(at, 0);
        // numbered over the printed rows
        EXPECT_EQ(t.value(at - 1), QStringLiteral(" %1").arg(++num));
        const QString value = t.value(at + 1);
        if (*r.shown)
            EXPECT_EQ(value, QChar(' ') + QString::fromUtf8(r.shown));
        else
            EXPECT_FALSE(value.contains(QChar(','))) << value.toStdString();
    }
    const qsizetype vat = t.indexOf(QStringLiteral(" ПДВ"));
    ASSERT_GE(vat, 0);
    EXPECT_EQ(t.value(vat + 1), QStringLiteral(" 300,00"));
    EXPECT_FALSE(t.join(QChar('|')).contains(QStringLiteral("Не для кошторисів")));

    // the contract-price line of the project under the contract-price print
    proj.KindDZ = 1;
    Opt().IsDogovorPrice = true;
    Print();
    EXPECT_TRUE(Texts().contains(QStringLiteral(" Всього за договірною ціною")));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Договірна ціна № О-12")));
}

TEST_F(SmetaObservePrinter, APageBreakRepeatsTheColumnNumbersButNeverTheSignatures)
{
    for (int i = 1; i <= 60; ++i)
        AddLine(i, QStringLiteral("Робота %1").arg(i), 100).FSumma = i;
    AddSignature(QStringLiteral("Головний інженер"), QStringLiteral("Петренко П. П."));
    Print();
    // The index of the last page, so 1 or more means at least two pages.
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    for (int page = 0; page <= Lay.MyPages.CountPages; ++page) {
        SCOPED_TRACE(page);
        const QStringList t = RecordedTexts(Lay.MyPages, page);
        // the column numbers 1 to 11 on every page with rate lines
        if (t.filter(QStringLiteral(" Робота ")).isEmpty())
            continue;
        // Column numbers are recorded without a leading space, unlike the row numbers in the cells
        // (" 1"), so the exact match cannot mistake one for the other.
        for (int n = 1; n <= 11; ++n)
            EXPECT_TRUE(t.contains(QString::number(n))) << n;
        // the table header only on the first
        EXPECT_EQ(t.join(QChar('|')).contains(QStringLiteral("Види робіт")), page == 0);
    }
    const QString all = Texts().join(QChar('|'));
    EXPECT_EQ(all.count(QStringLiteral("Головний інженер")), 1);
    EXPECT_EQ(all.count(QStringLiteral("М. П.")), 1);
}

TEST_F(SmetaObservePrinter, SolidSignaturesKeepTheTotalWithThemAndMeasuringRecordsNothing)
{
    AddSignature(QStringLiteral("Головний інженер"), QStringLiteral("Петренко П. П."));
    AddSignature(QStringLiteral("Кошторисник"), QStringLiteral("Іваненко І. І."));
    // Counts the layouts in which the total and the seal fall on different pages without the
    // option. If there were none, the check of the solid mode would prove nothing.
    int split = 0;
    // The lines pile up, one more per round, so the end of the table moves down in small steps and
    // crosses the foot of a page at some point.
    for (int n = 1; n <= 50; ++n) {
        AddLine(n, QStringLiteral("Робота %1").arg(n), 100);
        for (bool solid : {false, true}) {
            Opt().IsSolidPodp = solid;
            Print();
            const int total = PageOfText(Lay.MyPages, QStringLiteral("Всього по кошторису: "));
            const int seal = PageOfText(Lay.MyPages, QStringLiteral("М. П."));
            ASSERT_GE(total, 0);
            if (solid)
                EXPECT_EQ(total, seal) << n;
            else if (total != seal)
                ++split;
        }
    }
    EXPECT_GT(split, 0);

    // measuring: nothing recorded, StartY unchanged, the block's height
    const QByteArray before = Lay.MyPages.Bytes();
    const int32_t y = Lay.StartY;
    const int32_t h = Printer.PrintPodpisi(true);
    EXPECT_EQ(Lay.MyPages.Bytes(), before);
    EXPECT_EQ(Lay.StartY, y);
    // 4 mm, two signatures of round(2.5 × 50), the last again, two seal rows
    EXPECT_EQ(h, 40 + 3 * 125 + 2 * (80 + 50));
}

TEST_F(SmetaObservePrinter, SignaturePartsSitInTheirColumns)
{
    AddSignature(QStringLiteral("Головний інженер"), QStringLiteral("Петренко П. П."));
    Print();
    const QStringList calls = PageCalls(Lay.MyPages, Lay.MyPages.CountPages);
    // Gives the x position of the first text holding `what`, measured from the table's left edge;
    // the text itself starts at the fourth word of a call. The result -1 matches no column, so a
    // missing text fails the comparison.
    auto left = [&](const QString &what) {
        for (const QString &c : calls)
            if (c.startsWith(QStringLiteral("text ")) && c.section(QChar(' '), 3).contains(what))
                return c.section(QChar(' '), 1, 1).section(QChar(','), 0, 0).toInt() - 150;
        return -1;
    };
    EXPECT_EQ(left(QStringLiteral("Головний")), 0);
    EXPECT_EQ(left(QStringLiteral("_________________")), Printer.columns[4]);
    EXPECT_EQ(left(QStringLiteral("Петренко")), Printer.columns[6]);
}

TEST_F(SmetaObservePrinter, AContractorOfThreeLinesTakesThreeLineHeights)
{
    // The top of the caption under the contractor.
    auto captionTop = [this] {
        for (const QString &c : PageCalls(Lay.MyPages, 0))
            if (c.endsWith(QStringLiteral(" (найменування проектної організації)")))
                return c.section(QChar(' '), 1, 1).section(QChar(','), 1, 1).toInt();
        return -1;
    };
    Print();
    const int oneLine = captionTop();
    // about 190 characters fit a line of the table
    Proj.NamePodryad = QString(3, QChar('x')).replace(QChar('x'), QString(150, QChar('a')) + QChar(' '));
    Print();
    EXPECT_EQ(captionTop(), oneLine + 2 * 40);
}

TEST_F(SmetaObservePrinter, ARowTallerThanAPageStartsAFreshPageAndRunsPastItsFoot)
{
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("рядок %1").arg(i);
    // "#" breaks a line inside a cell. The 80 lines need 80 × 40 = 3200 units, more than the page
    // height of 2800, so no page could hold the row whole.
    AddLine(1, lines.join(QChar('#')), 100);
    AddLine(2, QStringLiteral("Наступна робота"), 100);
    Print();
    const QStringList calls = PageCalls(Lay.MyPages, 1);
    EXPECT_TRUE(calls.join(QChar('|')).contains(QStringLiteral(" рядок 80")));
    EXPECT_EQ(PageOfText(Lay.MyPages, QStringLiteral("рядок 1")), 1);
    // the last line lies below the page's usable height
    int bottom = 0;
    for (const QString &c : calls)
        if (c.endsWith(QStringLiteral(" рядок 80")))
            bottom = c.section(QChar(' '), 1, 1).section(QChar(','), 3, 3).toInt();
    EXPECT_GT(bottom, 2800);
    // The oversized row has used up page 1, so the next row may not follow on it and opens page 2.
    EXPECT_EQ(PageOfText(Lay.MyPages, QStringLiteral("Наступна робота")), 2);
}

} // namespace
