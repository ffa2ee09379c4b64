// The printer frame on a recording device of 254 dots per inch (one pixel
// per page unit), whose characters are 10 pixels wide and 40 high: a row
// of any font is 50 page units.
#include "FakeDC.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "Util.h"
#include "uPrFrame.h"

#include <gtest/gtest.h>

namespace {

// Checks the page layout by recording what the printer frame draws and replaying it as a list of
// text lines. Start() opens a layout on the fake device and sets five columns. The tests then
// print headers, rows or signatures through the frame, which writes into the pages of the shared
// layout, and Replayed() or Texts() turn a recorded page back into calls to compare. StartLayout
// must come before anything that uses the print options or draws. StartY is kept in device pixels,
// columns and heights in page units; the two are equal at 254 dots per inch.
class PrinterFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Proj.ProjNum = 1024;
        Proj.ZakazNum = QStringLiteral("З-15");
        Proj.Num = QStringLiteral("П-88");
        Lay.MyPages.ClearMyPages();
    }

    // Starts the layout of form 2-П on a page 2000 × 2800 page units with
    // the printer's offsets; the columns of a table 2000 wide.
    bool Start(int32_t top = 0, int32_t left = 0)
    {
        // The five widths add up to 2000 whatever the left margin is. With the default margin of
        // 150 the table runs from 150 to 2150 in the expected calls, past the page width of 2000,
        // which the recording does not clip.
        if (!Frame.StartLayout(Dc, Proj, &Smeta, 1, 10, 2000, 2800, top, left))
            return false;
        Frame.SetColumns({100, 620, 540, 500, 240});
        return true;
    }

    // What replaying the page draws.
    QStringList Replayed(int page) const
    {
        TFakeDC out;
        EXPECT_TRUE(Lay.MyPages.Play(page, out, 1, 1, 0, 0));
        return out.Calls;
    }
    // The texts a page draws, "left,top format text".
    QStringList Texts(int page) const
    {
        QStringList texts;
        for (const QString &call : Replayed(page))
            if (call.startsWith(QStringLiteral("text ")))
                texts << call.mid(5);
        return texts;
    }

    // Prints only the given signature lines, in this order.
    void Signatures(const std::vector<std::pair<QString, QString>> &lines)
    {
        // The options are set by StartLayout, so Start() must have succeeded before this is
        // called. The list is not extended here: more lines than it has items would reach past its
        // end.
        TCollPodpis &list = *Frame.PrintOpt->Podpis;
        for (int i = 0; i < list.Count(); ++i)
            list.Item(i)->IsPrint = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            TPodpis &p = *list.Item(int(i));
            p.IsPrint = true;
            p.Dolg[0] = lines[i].first;
            p.Dolg[1] = lines[i].first + QStringLiteral(" (укр)");
            p.Name[0] = lines[i].second;
            p.Name[1] = lines[i].second;
        }
        Frame.Podpisi = TPodpisLayout::Parts(0, 720, 1260, 2000);
    }

    // The order matters for building and destroying: the frame refers to the layout and the
    // estimate to the project, so both must be declared after what they use.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocument Smeta{&Proj};
    TPrinterFrame Frame{Lay, 1};
};

const QString Version = ProgramName + QStringLiteral(" версия 5.8.5");


TEST_F(PrinterFrame, PageSetUpInPageUnitsWithTheDocumentsMarginsLessTheUnprintableOffsets)
{
    // At 254 dots the left origin is 150 - 40 = 110 and the top one 200 - 50 = 150. At 600 dots,
    // 94 pixels are 39.8 units and round to 40, which gives 110 again; the top of 150 units
    // becomes 150 * 2.3622 = 354 pixels. fromTopW is that offset in page units and fromTop in
    // pixels.
    struct Case {
        int dpi;
        int32_t width, height, top, left; // device pixels
        int32_t otstupLeft, otstupTop;
        int32_t wd, ht, startColW, fromTopW, fromTop;
    } cases[] = {
        {254, 2000, 2800, 50, 40, 150, 200, 2000, 2800, 110, 150, 150},
        // margins inside the unprintable offsets: no negative offset
        {254, 2000, 2800, 50, 40, 20, 30, 2000, 2800, 0, 0, 0},
        // 600 dpi: 2.3622 pixels per page unit, every conversion rounded
        {600, 4724, 6614, 118, 94, 150, 200, 2000, 2800, 110, 150, 354},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        TPrLayout lay;
        lay.MyPages.ClearMyPages();
        lay.OtstupLeft = c.otstupLeft;
        lay.OtstupTop = c.otstupTop;
        lay.FStartPage = 4;
        TFakeDC dc(c.dpi);
        TPrinterFrame frame(lay, 1);
        ASSERT_TRUE(frame.StartLayout(dc, Proj, &Smeta, 1, 10, c.width, c.height, c.top, c.left));
        EXPECT_EQ(lay.Wd, c.wd);
        EXPECT_EQ(lay.Ht, c.ht);
        EXPECT_EQ(lay.PgHt, c.ht);
        EXPECT_EQ(frame.StartColW, c.startColW);
        EXPECT_EQ(lay.StartCol, c.startColW);
        EXPECT_EQ(frame.FromTopW, c.fromTopW);
        EXPECT_EQ(frame.FromTop, c.fromTop);
        EXPECT_EQ(lay.StartY, c.fromTop);
        EXPECT_EQ(frame.TableWidth(), c.wd - c.startColW);
        // Numbering continues after FStartPage, so the first page here has number 4 + 1.
        EXPECT_EQ(lay.PageNum, 5);
        EXPECT_EQ(lay.MyPages.CountPages, 0);
        EXPECT_EQ(frame.PrintOpt, Smeta.PrintOpt->Item(1));
    }
}

TEST_F(PrinterFrame, ADeviceWithoutResolutionLaysNothingOut)
{
    TFakeDC blind(0);
    EXPECT_FALSE(Frame.StartLayout(blind, Proj, &Smeta, 1, 10, 2000, 2800, 0, 0));
    // The count stays at -1, the value left by ClearMyPages in SetUp, which shows that no page was
    // opened before the device was refused.
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
    EXPECT_TRUE(Lay.MyPages.Bytes().isEmpty());
}

TEST_F(PrinterFrame, MirroredMarginsMoveEvenPagesToTheCornerAndTheirTopOffsetToTheFoot)
{
    for (bool mirror : {true, false}) {
        SCOPED_TRACE(mirror);
        Lay.MyPages.ClearMyPages();
        Lay.Mirror = mirror;
        Lay.OtstupLeft = 150;
        Lay.OtstupTop = 200;
        ASSERT_TRUE(Start(50, 40)); // offsets 110 and 150 page units
        struct Origin {
            int32_t startCol, startY, ht;
        };
        std::vector<Origin> origins;
        // Each origin is taken after the header was printed, so StartY already lies 70 units below
        // the top of the page's area.
        Frame.PrintHeader();
        origins.push_back({Lay.StartCol, Lay.StartY, Lay.Ht});
        Frame.NextPage(false);
        origins.push_back({Lay.StartCol, Lay.StartY, Lay.Ht});
        Frame.NextPage(false);
        origins.push_back({Lay.StartCol, Lay.StartY, Lay.Ht});
        ASSERT_EQ(Lay.MyPages.CountPages, 2);

        const Origin odd{110, 150 + 70, 2800};
        // On a mirrored even page both offsets go to 0 and the height falls from 2800 to 2650,
        // which keeps the 150 units free at the foot. Without mirroring the even page equals the
        // odd one.
        const Origin even = mirror ? Origin{0, 0 + 70, 2800 - 150} : odd;
        const Origin expected[] = {odd, even, odd};
        for (int page = 0; page < 3; ++page) {
            EXPECT_EQ(origins[size_t(page)].startCol, expected[page].startCol) << page + 1;
            EXPECT_EQ(origins[size_t(page)].startY, expected[page].startY) << page + 1;
            EXPECT_EQ(origins[size_t(page)].ht, expected[page].ht) << page + 1;
            // the header band is recorded at the page's origin
            const int32_t x = expected[page].startCol;
            const int32_t y = expected[page].startY - 70;
            EXPECT_EQ(Texts(page).value(0), QStringLiteral("%1,%2,%3,%4 272 %5")
                                                .arg(x)
                                                .arg(y)
                                                .arg(x + 2000)
                                                .arg(y + 70)
                                                .arg(Version));
        }
    }
}

TEST_F(PrinterFrame, AnExactFitStaysOnThePageAndOneUnitMoreBreaks)
{
    for (int dpi : {254, 600}) {
        SCOPED_TRACE(dpi);
        TPrLayout lay;
        lay.MyPages.ClearMyPages();
        TFakeDC dc(dpi, 10, 40);
        TPrinterFrame frame(lay, 1);
        ASSERT_TRUE(frame.StartLayout(dc, Proj, &Smeta, 1, 10, RoundPx(2000 * dpi / 254.0),
                                      RoundPx(2800 * dpi / 254.0), 0, 0));
        frame.SetColumns({100, 620, 540, 500, 240});
        // StartY is in pixels: at 600 dots 2000 units are 4724.4 and become 4724. The remaining
        // height R is 800 units, and the rounding must not move the limit between 800 and 801.
        lay.StartY = RoundPx(2000 * lay.Sym); // 2000 page units used
        const int32_t R = lay.Ht - 2000;
        EXPECT_TRUE(frame.Fits(R));
        EXPECT_FALSE(frame.BreakIfNeeded(R, true));
        EXPECT_EQ(lay.MyPages.CountPages, 0);
        EXPECT_FALSE(frame.Fits(R + 1));
        EXPECT_TRUE(frame.BreakIfNeeded(R + 1, true));
        EXPECT_EQ(lay.MyPages.CountPages, 1);
        EXPECT_EQ(lay.PageNum, 2);
        // the new page: the header band and the row of column numbers
        const int32_t numbers = frame.RowHeight(6);
        // Each band moves StartY by its own rounded height, so the two are rounded separately;
        // rounding their sum could differ by a pixel.
        EXPECT_EQ(lay.StartY, RoundPx(70 * lay.Sym) + RoundPx(numbers * lay.Sym));
    }
}

TEST_F(PrinterFrame, PageHeaderNamesTheProgramThePageAndTheDocument)
{
    // PrintTitle chooses the first part of the text on the right: 0 gives the project number 1024,
    // 1 gives ZakazNum.
    struct Case {
        int32_t printTitle;
        int32_t lang;
        QString num;
        QString right;
    } cases[] = {
        {0, 0, QStringLiteral("2-1-7"), QStringLiteral("1024_ЛС 2-П_2-1-7")},
        {1, 1, QStringLiteral("2-1-7"), QStringLiteral("З-15_ЛК 2-П_2-1-7")},
        // a language other than Russian prints Ukrainian
        {0, 2, QStringLiteral("2-1-7"), QStringLiteral("1024_ЛК 2-П_2-1-7")},
        // the number cut to 26 characters
        {0, 0, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), QStringLiteral("1024_ЛС 2-П_ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.right.toStdString());
        Lay.MyPages.ClearMyPages();
        Lay.FStartPage = 4;
        Proj.LangPrn = c.lang;
        Smeta.Num = c.num;
        Smeta.PrintOpt->Item(1)->PrintTitle = c.printTitle;
        ASSERT_TRUE(Start());
        Frame.PrintHeader();
        Frame.NextPage(false);
        for (int page = 0; page < 2; ++page) {
            const QStringList calls = Replayed(page);
            ASSERT_EQ(calls.size(), 4);
            EXPECT_EQ(calls[0], QStringLiteral("font 0"));
            // three texts in one band across the table: left, centre, right
            EXPECT_EQ(calls[1], QStringLiteral("text 150,0,2150,70 272 ") + Version);
            EXPECT_EQ(calls[2], QStringLiteral("text 150,0,2150,70 273 -%1-").arg(5 + page));
            EXPECT_EQ(calls[3], QStringLiteral("text 150,0,2150,70 274 ") + c.right);
        }
        EXPECT_EQ(Lay.StartY, 70);
    }
}

TEST_F(PrinterFrame, TheSummaryHeadsItsPagesWithTheProjectAndNeedsNoEstimate)
{
    TPrinterFrame summary(Lay, 0);
    Proj.LangPrn = 1;
    ASSERT_TRUE(summary.StartLayout(Dc, Proj, nullptr, 1, 10, 2000, 2800, 0, 0));
    EXPECT_EQ(summary.PrintOpt, Proj.PrintOpt->Item(0));
    summary.SetColumns({2000});
    summary.PrintHeader();
    EXPECT_TRUE(Texts(0).value(2).endsWith(QStringLiteral(" 1024_ЗКР_П-88")));
}

TEST_F(PrinterFrame, ColumnWidthsAreSharesHeldWithinTheirBoundsAndTheRestTakesTheRemainder)
{
    const int32_t W = 2000;
    // The share of 2000 is 120, held at the upper bound of 100; 0.3 gives 600 and is held at 500,
    // while 540 and 240 lie within their bounds. At a width of 500 the share of 30 is raised to
    // 80.
    const int32_t nupp = TPrinterFrame::ColumnWidth(W, 0.06, 80, 100);
    const int32_t name = TPrinterFrame::ColumnWidth(W, 0.27, 400, 700);
    const int32_t raschet = TPrinterFrame::ColumnWidth(W, 0.3, 300, 500);
    const int32_t money = TPrinterFrame::ColumnWidth(W, 0.12, 200, 250);
    EXPECT_EQ(nupp, 100);
    EXPECT_EQ(name, 540);
    EXPECT_EQ(raschet, 500);
    EXPECT_EQ(money, 240);
    EXPECT_EQ(TPrinterFrame::ColumnWidth(500, 0.06, 80, 100), 80);
    Frame.SetColumns({nupp, W - nupp - name - raschet - money, name, raschet, money});
    // SetColumns stores running sums of the widths, so there is one edge more than there are
    // columns; 2000 less the other four widths leaves 620 for the second.
    EXPECT_EQ(Frame.columns, (std::vector<int32_t>{0, 100, 720, 1260, 1760, 2000}));
    EXPECT_EQ(Frame.ColumnCount(), 5);
}

TEST_F(PrinterFrame, ColumnNumbersOneFramedCellPerColumn)
{
    ASSERT_TRUE(Start());
    Frame.PrintTableHeaderNums();
    EXPECT_EQ(Lay.StartY, 50);
    const QStringList calls = Replayed(0);
    ASSERT_EQ(calls.size(), 1 + 5 * 5);
    EXPECT_EQ(calls[0], QStringLiteral("font 6"));
    const int32_t b[] = {150, 250, 870, 1410, 1910, 2150};
    for (int i = 1; i <= 5; ++i) {
        // Skips the font call and the five calls of each earlier cell, its number and four sides:
        // 1, 6, 11, 16 and 21.
        const int k = 1 + (i - 1) * 5;
        EXPECT_EQ(calls[k], QStringLiteral("text %1,0,%2,50 309 %3").arg(b[i - 1]).arg(b[i]).arg(i));
        EXPECT_EQ(calls[k + 1], QStringLiteral("line %1,0,%1,50").arg(b[i - 1]));
        EXPECT_EQ(calls[k + 4], QStringLiteral("line %1,0,%2,0").arg(b[i - 1]).arg(b[i]));
    }
}

TEST_F(PrinterFrame, TableHeaderCentresWrappedLinesAndFramesEveryCellOverTheTallest)
{
    ASSERT_TRUE(Start());
    Frame.PrintTableHeader({QStringLiteral("№"), QStringLiteral("Характеристика"),
                            QStringLiteral("Документ#таблицы#пункты"), QStringLiteral("Расчет#стоимости"),
                            QStringLiteral("Стоимость")});
    // The mark # splits a heading into lines. The tallest has three, so the band is 3 * 50 = 150
    // high and StartY moves by that.
    EXPECT_EQ(Lay.StartY, 150);
    const QStringList calls = Replayed(0);
    EXPECT_EQ(calls[0], QStringLiteral("font 6"));
    EXPECT_TRUE(calls.contains(QStringLiteral("text 870,0,1410,50 309  Документ")));
    EXPECT_TRUE(calls.contains(QStringLiteral("text 870,100,1410,150 309  пункты")));
    EXPECT_TRUE(calls.contains(QStringLiteral("text 1410,50,1910,100 309  стоимости")));
    // every cell framed from the top to the tallest cell's foot
    for (int32_t x : {150, 250, 870, 1410, 1910})
        EXPECT_TRUE(calls.contains(QStringLiteral("line %1,0,%1,150").arg(x))) << x;
    EXPECT_EQ(calls.filter(QStringLiteral("text ")).size(), 1 + 1 + 3 + 2 + 1);

    // no heading with a line: nothing drawn, nothing moves
    Lay.MyPages.ClearMyPages();
    // ClearMyPages leaves no page to draw on, so one is opened by hand; StartY is set to 0 because
    // the heading above moved it.
    Lay.MyPages.NewPage();
    Lay.StartY = 0;
    Frame.PrintTableHeader({QString(), QStringLiteral("#"), QStringLiteral("  ")});
    EXPECT_EQ(Lay.StartY, 0);
    EXPECT_TRUE(Replayed(0).filter(QStringLiteral("line")).isEmpty());
    EXPECT_TRUE(Replayed(0).filter(QStringLiteral("text")).isEmpty());
}

TEST_F(PrinterFrame, FramedCellsMeasureThemselvesAndLeaveTheLineWhereItIs)
{
    ASSERT_TRUE(Start());
    Lay.StartY = 500;
    int32_t height = 0;
    int32_t most = 100;
    // height returns the cell's own height and most keeps the largest so far: 150 raises 100 here,
    // and the next cell's 50 leaves 200 alone. A caller can pass most from cell to cell and then
    // move StartY once for the row.
    Frame.MultiStrInRamka(100, 400, 50, QStringLiteral("А#Б#В"), 5, 36, height, most, true);
    EXPECT_EQ(height, 150);
    EXPECT_EQ(most, 150);
    most = 200;
    Frame.MultiStrInRamka(400, 700, 50, QStringLiteral("Г"), 7, 38, height, most, false);
    EXPECT_EQ(height, 50);
    EXPECT_EQ(most, 200);
    Frame.MultiStrInRamka(700, 900, 50, QString(), 1, 36, height, most, false);
    EXPECT_EQ(height, 50); // an empty text still takes one row
    EXPECT_EQ(Lay.StartY, 500);

    const QStringList calls = Replayed(0);
    EXPECT_EQ(calls.value(0), QStringLiteral("font 5"));
    // The format drawn is the one given plus 272, so 36 becomes 308 here and 38 becomes 310 below.
    EXPECT_EQ(calls.value(1), QStringLiteral("text 250,500,550,550 308  А"));
    EXPECT_EQ(calls.value(3), QStringLiteral("text 250,600,550,650 308  В"));
    EXPECT_EQ(calls.value(4), QStringLiteral("line 250,500,250,650")); // the frame
    EXPECT_EQ(calls.value(8), QStringLiteral("font 7"));
    EXPECT_EQ(calls.value(9), QStringLiteral("text 550,500,850,550 310  Г"));
    EXPECT_EQ(calls.filter(QStringLiteral("line")).size(), 4); // only the first is framed
}

TEST_F(PrinterFrame, ColumnRulesDownToTheRowAndOneRuleUnderIt)
{
    ASSERT_TRUE(Start());
    Lay.StartY = 300;
    Frame.PrintColumns({0, 100, 720}, 60);
    EXPECT_EQ(Replayed(0), (QStringList{QStringLiteral("line 150,300,150,360"), QStringLiteral("line 250,300,250,360"),
                                        QStringLiteral("line 870,300,870,360"), QStringLiteral("line 150,360,870,360")}));
}

TEST_F(PrinterFrame, ARowThatDoesNotFitGoesToTheNextPageUnderTheColumnNumbers)
{
    ASSERT_TRUE(Start());
    const std::vector<TRowCell> row = {
        {QStringLiteral("1"), 1, -1, 37},
        {QStringLiteral("Обмерные работы#здания")},
        {},
        {QStringLiteral("12,5 * 3")},
        {QStringLiteral("1 234,56"), 7, -1, 38},
    };
    // two lines: 100 page units; 1 mm above the row
    Lay.StartY = 2800 - 110;
    // From 2690 the gap of 10 and two lines of 50 end exactly at 2800, so the row stays. The
    // result is the height of the tallest cell without the gap.
    EXPECT_EQ(Frame.PrintRow(row, 50, 10), 100);
    EXPECT_EQ(Lay.MyPages.CountPages, 0);
    EXPECT_EQ(Lay.StartY, 2800);
    const QStringList first = Replayed(0);
    // The right edge is 10 units inside the column edge of 870, the default for a cell that gives
    // no margins; the left one is the column edge itself.
    EXPECT_TRUE(first.contains(QStringLiteral("text 250,2700,860,2750 308  Обмерные работы")));
    EXPECT_TRUE(first.contains(QStringLiteral("text 1910,2700,2140,2750 310  1 234,56")));
    // rules from 1 mm above the row to its foot, and one under it
    EXPECT_TRUE(first.contains(QStringLiteral("line 150,2690,150,2800")));
    EXPECT_TRUE(first.contains(QStringLiteral("line 2150,2690,2150,2800")));
    EXPECT_EQ(first.back(), QStringLiteral("line 150,2800,2150,2800"));

    EXPECT_EQ(Frame.PrintRow(row, 50, 10), 100);
    ASSERT_EQ(Lay.MyPages.CountPages, 1);
    const QStringList next = Texts(1);
    EXPECT_EQ(next.value(2), QStringLiteral("150,0,2150,70 274 1024_ЛС 2-П_2-1-7"));
    EXPECT_EQ(next.value(3), QStringLiteral("150,70,250,120 309 1")); // the column numbers
    EXPECT_TRUE(next.contains(QStringLiteral("250,130,860,180 308  Обмерные работы")));
    EXPECT_EQ(Lay.StartY, 70 + 50 + 10 + 100);
}

TEST_F(PrinterFrame, MeasuredSignaturesRecordNothingAndMeasureWhatTheyDraw)
{
    ASSERT_TRUE(Start());
    Signatures({{QStringLiteral("Главный инженер проекта"), QStringLiteral("Иванов И. И.")},
                {QStringLiteral("Смету составил"), QStringLiteral("Петров П. П.")}});
    Frame.SelectFont(7);
    Lay.StartY = 1000;
    const QByteArray before = Lay.MyPages.Bytes();

    // 8 mm gap, two blocks of 2.5 rows, 2.5 bare lines, two seal rows of
    // two bare lines + 5 mm
    const int32_t expected = 80 + 2 * 125 + 100 + 2 * 130;
    // The sum is 80 + 250 + 100 + 260 = 690, with a row of 50 units and a bare line of 40.
    // Measuring returns it, while drawing returns 0 and shows the same sum as the move of StartY.
    EXPECT_EQ(Frame.PrintPodpisi(true), expected);
    EXPECT_EQ(Lay.StartY, 1000);
    EXPECT_EQ(Lay.MyPages.Bytes(), before);
    EXPECT_EQ(Lay.MyPages.CountPages, 0);
    EXPECT_EQ(Dc.Selected, 7); // the device measures with the recorded font again

    // a cleared line takes no space
    Frame.PrintOpt->Podpis->Item(1)->IsPrint = false;
    EXPECT_EQ(Frame.PrintPodpisi(true), expected - 125);
    Frame.PrintOpt->Podpis->Item(1)->IsPrint = true;

    EXPECT_EQ(Frame.PrintPodpisi(false), 0);
    EXPECT_EQ(Lay.StartY, 1000 + expected);
    const QStringList texts = Texts(0);
    // The first post stands at 1000 + 80 = 1080 and the second 125 lower. After it, 1330 + 100 =
    // 1430 is the seal row and 130 more, 1560, the date row. The fields of these two texts end at
    // 1150, half the table width.
    const QStringList drawn = {
        QStringLiteral("150,1080,860,1130 308  Главный инженер проекта"),
        QStringLiteral("870,1080,1390,1130 308 _________________"),
        QStringLiteral("1410,1080,2140,1130 308  Иванов И. И."),
        QStringLiteral("150,1205,860,1255 308  Смету составил"),
        QStringLiteral("870,1205,1390,1255 308 _________________"),
        QStringLiteral("1410,1205,2140,1255 308  Петров П. П."),
        QStringLiteral("150,1430,1150,1430 272 М. П. "),
        QStringLiteral("150,1560,1150,1560 272 \"______\" _____________________ 20   "),
    };
    EXPECT_EQ(texts, drawn);
}

TEST_F(PrinterFrame, SignaturesInThePrintLanguageWithBothSealsWhenAsked)
{
    Proj.LangPrn = 1;
    ASSERT_TRUE(Start());
    Signatures({{QStringLiteral("Директор"), QStringLiteral("Іванов І. І.")}});
    // With this option the lower rows are split in two halves, 150 to 1150 and 1151 to 2150; the
    // single signature puts the first of them at 80 + 125 + 100 = 305.
    Frame.PrintOpt->IsPrintMPZakazchik = true;
    Frame.PrintPodpisi(false);
    const QStringList texts = Texts(0);
    EXPECT_EQ(texts.value(0), QStringLiteral("150,80,860,130 308  Директор (укр)"));
    EXPECT_TRUE(texts.contains(QStringLiteral("150,305,1150,305 272 М. П. подрядчика")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1151,305,2150,305 272 М. П. заказчика")));
    EXPECT_EQ(texts.filter(QStringLiteral("_____ 20   ")).size(), 2);
}

TEST_F(PrinterFrame, ASignatureMovedToTheNextPageKeepsItsFont)
{
    ASSERT_TRUE(Start());
    Signatures({{QStringLiteral("Главный инженер проекта"), QStringLiteral("Иванов И. И.")},
                {QStringLiteral("Смету составил"), QStringLiteral("Петров П. П.")}});
    // room for the gap and the first signature only
    Lay.StartY = 2800 - 80 - 125 - 10;
    // The gap and the first signature end at 2585 + 80 + 125 = 2790. Only 10 units remain, so the
    // second signature has to move.
    Frame.PrintPodpisi(false);
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    const QStringList next = Replayed(1);
    // the header in its font, then the signature in the text font again
    ASSERT_EQ(next.value(0), QStringLiteral("font 0"));
    // Calls 0 to 3 are the new page's header. It leaves font 0 selected, so the text font must be
    // selected again before the signature is drawn; without that the signature would print in the
    // header font.
    EXPECT_EQ(next.value(4), QStringLiteral("font 1"));
    EXPECT_EQ(next.value(5), QStringLiteral("text 150,70,860,120 308  Смету составил"));
    EXPECT_EQ(Lay.PageNum, 2);
}

TEST_F(PrinterFrame, AClosingTotalGoesWithItsSignaturesUnlessTogetherTheyOutgrowAPage)
{
    Smeta.PrintOpt->Item(1)->IsSolidPodp = true;
    ASSERT_TRUE(Start());
    Signatures({{QStringLiteral("Главный инженер проекта"), QStringLiteral("Иванов И. И.")},
                {QStringLiteral("Смету составил"), QStringLiteral("Петров П. П.")}});
    const int32_t S = Frame.PrintPodpisi(true); // 690
    Lay.StartY = 2000;
    // 800 units are left and the signatures take 690, so a total of 110 fits exactly and 111 below
    // does not.
    EXPECT_FALSE(Frame.KeepWithSignatures(2800 - 2000 - S)); // exactly fits
    EXPECT_EQ(Lay.MyPages.CountPages, 0);
    // The total of 2110 and the signatures make 2800, but a new page also carries a header of 70,
    // so moving them would not keep them together and no page is opened.
    EXPECT_FALSE(Frame.KeepWithSignatures(2800 - S)); // together taller than a page
    EXPECT_EQ(Lay.MyPages.CountPages, 0);
    EXPECT_TRUE(Frame.KeepWithSignatures(2800 - 2000 - S + 1));
    EXPECT_EQ(Lay.MyPages.CountPages, 1);
    // without the option only the total itself counts
    Frame.PrintOpt->IsSolidPodp = false;
    Lay.StartY = 2000;
    EXPECT_FALSE(Frame.KeepWithSignatures(800));
    EXPECT_TRUE(Frame.KeepWithSignatures(801));
}

TEST_F(PrinterFrame, AmountMasksFollowTheProjectsDecimalsAndTheRegionalSeparators)
{
    // The decimals are set before Start(), after which fmtPrn already holds the mask.
    Proj.FDigCount = 2;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame.fmtPrn, QStringLiteral("#,##0.00;-#,##0.00;0"));
    // Amounts in thousands get three decimals more, 2 + 3 = 5, so dividing by 1000 loses no digit:
    // 1234567.89 becomes 1 234,56789.
    const QString thousands = Frame.AmountMask(true);
    EXPECT_EQ(thousands, QStringLiteral("#,##0.00000;-#,##0.00000;0"));
    EXPECT_EQ(FormatFloat(thousands, 1234567.89 / 1000), QStringLiteral("1 234,56789"));
    EXPECT_EQ(FormatFloat(Frame.fmtPrn, 1234567.885), QStringLiteral("1 234 567,89"));
    // -0.004 rounds to zero at two decimals, so the third part of the mask is used and no minus
    // sign is printed.
    EXPECT_EQ(FormatFloat(Frame.fmtPrn, -0.004), QStringLiteral("0"));
    ScopedRegionalSettings english(QChar('.'), QChar(','));
    // The mask text was made under the comma and still prints with the point: separators are
    // applied when a number is formatted.
    EXPECT_EQ(FormatFloat(thousands, 1234567.89 / 1000), QStringLiteral("1,234.56789"));
}

TEST_F(PrinterFrame, AnEstimatePrinterRefusesAMissingOrWrongKindEstimateBeforeRecording)
{
    const QString message = QStringLiteral("Ошибка при передаче класса сметы в процедуру печати!");
    // The accepted pairs are kind 1 with tdBase, 2 with tdManual, 3 with tdSMR and 8 with
    // tdExpertiza. Type -1 is refused for kind 1, and kind 0 passes without an estimate.
    struct Case {
        int typeSmeta; // -2: no estimate
        int printKind;
        bool refused;
    } cases[] = {
        {-2, 1, true},          {-2, 8, true},         {tdManual, 1, true}, {tdBase, 2, true},
        {tdExpertiza, 3, true}, {-1, 1, true},         {tdBase, 1, false},  {tdManual, 2, false},
        {tdSMR, 3, false},      {tdExpertiza, 8, false}, {-2, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 for kind %2").arg(c.typeSmeta).arg(c.printKind).toStdString());
        TSmetaDocument smeta(&Proj);
        smeta.TypeSmeta = c.typeSmeta;
        TSmetaDocument *given = c.typeSmeta == -2 ? nullptr : &smeta;
        TPrLayout lay;
        lay.MyPages.ClearMyPages();
        TPrinterFrame frame(lay, c.printKind);
        if (c.refused) {
            try {
                frame.StartLayout(Dc, Proj, given, 1, 10, 2000, 2800, 0, 0);
                // Reached only if StartLayout returned; without this line a missing exception
                // would pass unnoticed.
                ADD_FAILURE() << "not refused";
            } catch (const EPrintSmeta &e) {
                EXPECT_EQ(e.Message(), message);
            }
            EXPECT_EQ(lay.MyPages.CountPages, -1);
            EXPECT_TRUE(lay.MyPages.Bytes().isEmpty());
        } else {
            EXPECT_TRUE(frame.StartLayout(Dc, Proj, given, 1, 10, 2000, 2800, 0, 0));
            EXPECT_EQ(lay.MyPages.CountPages, 0);
        }
    }
    ScopedLanguage ukrainian(QStringLiteral("uk"));
    try {
        CheckPrintSmeta(nullptr, 8);
        ADD_FAILURE() << "not refused";
    } catch (const EPrintSmeta &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Помилка при передачі класу кошторису в процедуру друку!"));
    }
}

} // namespace
