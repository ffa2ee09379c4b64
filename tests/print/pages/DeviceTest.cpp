// Device contexts on Qt paint devices: formats, fonts, measuring, drawing,
// and a recorded document replayed into a PDF file.
#include "PdfPages.h"
#include "UConstStr.h"
#include "uPrDevice.h"
#include "uPrPage.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks device contexts by what they leave behind: texts and lines are drawn into white images
// whose inked pixels are counted or boxed, and a document laid out against a PDF writer is
// replayed and its text read back from the file. LoadFonts turns these three document fonts into a
// table of pixel sizes for one resolution, so a device and its table must be made for the same
// dpi.
const std::array<TPrnFont, 3> DocFonts = {
    TPrnFont{QStringLiteral("Arial CYR"), 11},
    TPrnFont{QStringLiteral("Times New Roman CYR"), 10},
    TPrnFont{QStringLiteral("Arial"), 9},
};

QImage Sheet(int dpi, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the ink checks take whatever is not white as ink.
    image.fill(Qt::white);
    // QImage keeps its resolution in dots per metre: 96 dpi is 96 / 0.0254 = 3779.5, rounded to
    // 3780, which reads back as 96.
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// Pixels of the area that are not white: (dark grey or black, bluish).
std::pair<int, int> Inked(const QImage &image, const QRect &area)
{
    int dark = 0;
    int blue = 0;
    // The bounds are inclusive because QRect::bottom() and right() name the last row and column
    // inside the area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == Qt::white)
                continue;
            // Navy (0, 0, 128) passes the margin of 40, and grey never does since its channels are
            // equal. A pale edge pixel of navy text can miss it and count as dark, so the navy
            // text is checked only by its blue count.
            if (c.blue() > c.red() + 40)
                ++blue;
            else
                ++dark;
        }
    return {dark, blue};
}

} // namespace

TEST(PrintDevice, DrawTextFormatsMapToQtFlags)
{
    // The numeric formats are sums of DT flags: 36 is single line and vertical centre, 37 adds
    // DT_CENTER, 38 adds DT_RIGHT, and 0x110 is no-clip with word break. In 36 | 0x110 the single
    // line wins and the word break is dropped.
    struct Case {
        uint16_t format;
        int flags;
    } cases[] = {
        {0, Qt::AlignLeft | Qt::AlignTop},
        {DT_CENTER, Qt::AlignHCenter | Qt::AlignTop},
        {DT_RIGHT, Qt::AlignRight | Qt::AlignTop},
        // vertical placement only for single lines
        {DT_VCENTER, Qt::AlignLeft | Qt::AlignTop},
        {37, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {36 | 0x110, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip},
        {38 | 0x110, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip},
        {DT_SINGLELINE | DT_BOTTOM, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine},
        // word break only for texts of several lines
        {0x110, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip},
        {DT_CENTER | DT_EXPANDTABS, Qt::AlignHCenter | Qt::AlignTop | Qt::TextExpandTabs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DrawTextFlags(c.format), c.flags) << c.format;
}

TEST(PrintDevice, FontTableOfTheDocumentFonts)
{
    // The CYR ending goes in upper or mixed case, with or without a space before it, and outer
    // spaces are trimmed.
    EXPECT_EQ(FontFaceName(QStringLiteral("Arial CYR")), QStringLiteral("Arial"));
    EXPECT_EQ(FontFaceName(QStringLiteral("Times New RomanCyr")), QStringLiteral("Times New Roman"));
    EXPECT_EQ(FontFaceName(QStringLiteral(" Courier New ")), QStringLiteral("Courier New"));

    // At 600 dpi the document's 11, 10 and 9 points become 91.7, 83.3 and 75 pixels, rounded to
    // 92, 83 and 75. Entry 0, with 67 pixels, is 8 points, a size that DocFonts does not contain.
    const TFontec table = LoadFonts(600, DocFonts);
    struct Entry {
        int index;
        const char *family;
        int pixels; // round(points × 600 / 72)
        bool bold;
    } entries[] = {
        {0, "Arial", 67, false},           {1, "Times New Roman", 83, false}, {2, "Arial", 92, false},
        {3, "Arial", 92, true},            {5, "Times New Roman", 83, true},  {6, "Times New Roman", 75, false},
        {7, "Arial", 75, false},           {8, "Arial", 75, true},            {9, "Times New Roman", 92, false},
    };
    for (const Entry &e : entries) {
        ASSERT_TRUE(table[e.index].has_value()) << e.index;
        EXPECT_EQ(table[e.index]->family(), QString::fromLatin1(e.family)) << e.index;
        EXPECT_EQ(table[e.index]->pixelSize(), e.pixels) << e.index;
        EXPECT_EQ(table[e.index]->bold(), e.bold) << e.index;
        EXPECT_FALSE(table[e.index]->italic()) << e.index;
    }
    // Entries 4 and 10 stay empty, so a caller has to check an entry before using its font.
    EXPECT_FALSE(table[4].has_value());
    EXPECT_FALSE(table[10].has_value());
    // The screen at 96 dpi: 9 points are 12 pixels.
    EXPECT_EQ(LoadFonts(96, DocFonts)[6]->pixelSize(), 12);
}

TEST(PrintDevice, MeasuresWithTheSelectedFontOfTheDevice)
{
    QImage image = Sheet(600, QSize(10, 10));
    const TFontec fonts = LoadFonts(600, DocFonts);
    // Without a painter the context can still measure, so an image of 10 by 10 pixels is enough:
    // only its resolution matters.
    TPainterDC dc(&image, fonts);
    EXPECT_EQ(dc.LogPixelsX(), 600);
    EXPECT_EQ(dc.LogPixelsY(), 600);
    EXPECT_EQ(dc.TextExtent(QStringLiteral("abc")), QSizeF()); // no font yet

    dc.SelectFont(1);
    const QString text = QStringLiteral("Кошторис № 12, (разом)");
    // The metrics are made for the same image, so both sides measure at 600 dpi. The width may
    // differ by a pixel, the height must match exactly.
    const QFontMetricsF metrics(*fonts[1], &image);
    const QSizeF size = dc.TextExtent(text);
    EXPECT_NEAR(size.width(), metrics.horizontalAdvance(text), 1.0);
    EXPECT_DOUBLE_EQ(size.height(), metrics.height());
    EXPECT_DOUBLE_EQ(dc.TextExtent(text).width(), size.width()); // the advances are kept

    // An empty entry or an index outside the table keeps the font.
    for (int index : {4, 10, -1, 11}) {
        dc.SelectFont(index);
        EXPECT_EQ(dc.SelectedFont(), 1) << index;
    }
    dc.SelectFont(5);
    EXPECT_GT(dc.TextExtent(text).width(), size.width()); // bold is wider
}

TEST(PrintDevice, DrawsTextsInTheirColourAndLinesInBlack)
{
    QImage image = Sheet(96, QSize(300, 200));
    {
        // The block ends the painter before the pixels are read below.
        QPainter painter(&image);
        TPainterDC dc(&image, LoadFonts(96, DocFonts), &painter);
        dc.SelectFont(1);
        dc.SetTextColor(0x800000); // navy: RGB 0, 0, 128
        dc.DrawText(QRect(10, 10, 200, 30), QStringLiteral("Кошторис"), 36);
        dc.DrawLine(10, 60, 280, 60);
        dc.SetTextColor(0);
        dc.DrawText(QRect(10, 70, 200, 30), QStringLiteral("Кошторис"), 36);
        dc.DrawDottedLine(10, 120, 280, 120);
        // DT_CALCRECT only measures and an empty string has nothing to draw, so the area from y =
        // 135 down must stay white.
        dc.DrawText(QRect(10, 140, 200, 30), QStringLiteral("Кошторис"), 36 | DT_CALCRECT);
        dc.DrawText(QRect(10, 140, 200, 30), QString(), 36);
    }
    const auto [navyDark, navy] = Inked(image, QRect(10, 10, 200, 30));
    EXPECT_GT(navy, 20);
    // A strip five pixels high around y = 60 catches the line even if it lands a pixel off; from x
    // = 10 to 280 it covers at least 270 pixels.
    const auto [line, lineBlue] = Inked(image, QRect(0, 58, 300, 5));
    EXPECT_GE(line, 270);
    EXPECT_EQ(lineBlue, 0);
    const auto [black, blackBlue] = Inked(image, QRect(10, 70, 200, 30));
    EXPECT_GT(black, 20);
    EXPECT_EQ(blackBlue, 0);
    const auto [dots, dotsBlue] = Inked(image, QRect(0, 118, 300, 5));
    EXPECT_GT(dots, 50);
    // Fewer inked pixels than the solid line of the same length prove that there are gaps.
    EXPECT_LT(dots, line);
    const auto [nothing, nothingBlue] = Inked(image, QRect(0, 135, 300, 65));
    EXPECT_EQ(nothing + nothingBlue, 0);
    (void)navyDark;
    (void)dotsBlue;
}

namespace {

// The box around the inked pixels of the image.
QRect InkBox(const QImage &image)
{
    // A null rectangle united with another gives the other one, so the first inked pixel starts
    // the box, and a blank image returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(PrintDevice, OneLineTextsLandWhereTheGeneralLayoutPutsThem)
{
    // Unclipped texts of one line are placed from the metrics; clipped ones
    // (the format without no-clip) go through Qt's text layout. Both agree.
    const TFontec fonts = LoadFonts(300, DocFonts);
    const QRect rect(40, 30, 900, 90);
    for (uint16_t format : {uint16_t(36), uint16_t(37), uint16_t(38), uint16_t(DT_SINGLELINE),
                            uint16_t(DT_SINGLELINE | DT_BOTTOM | DT_RIGHT), uint16_t(DT_WORDBREAK | DT_CENTER),
                            uint16_t(0)}) {
        QRect boxes[2];
        // Pass 0 adds DT_NOCLIP and takes the placement from the metrics; pass 1 keeps the format
        // and goes through Qt's layout.
        for (int clip = 0; clip < 2; ++clip) {
            // The sheet is larger than the text rectangle on each side, so text that runs slightly
            // over the rectangle is still in the image.
            QImage image = Sheet(300, QSize(1000, 160));
            {
                QPainter painter(&image);
                TPainterDC dc(&image, fonts, &painter);
                dc.SelectFont(3);
                dc.DrawText(rect, QStringLiteral("Кошторис № 7 (разом)"),
                            static_cast<uint16_t>(clip ? format : format | DT_NOCLIP));
            }
            boxes[clip] = InkBox(image);
        }
        // Two blank images would have equal boxes and pass the comparisons, so ink is required
        // first.
        ASSERT_FALSE(boxes[0].isEmpty()) << format;
        EXPECT_NEAR(boxes[0].left(), boxes[1].left(), 1) << format;
        EXPECT_NEAR(boxes[0].right(), boxes[1].right(), 1) << format;
        EXPECT_NEAR(boxes[0].top(), boxes[1].top(), 1) << format;
        EXPECT_NEAR(boxes[0].bottom(), boxes[1].bottom(), 1) << format;
    }
}

TEST(PrintDevice, TheLayoutPrinterWithoutASystemPrinterIsAnA4PdfAt600Dpi)
{
    // With a default printer the layout would take that printer's measures, and the fixed numbers
    // below would not hold.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    const std::unique_ptr<QPrinter> printer = LayoutPrinter();
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    const TDeviceCaps caps = DeviceCapsOf(*printer);
    EXPECT_EQ(caps.LogPixelsX, 600);
    EXPECT_EQ(caps.LogPixelsY, 600);
    EXPECT_EQ(caps.PhysicalOffsetX, 0);
    EXPECT_EQ(caps.PhysicalOffsetY, 0);
    // 210 / 25.4 × 600 = 4960.6 and 297 / 25.4 × 600 = 7015.7; the tolerance of 1 allows rounding
    // either way.
    EXPECT_NEAR(caps.PhysicalWidth, 4961, 1);  // 210 mm
    EXPECT_NEAR(caps.PhysicalHeight, 7016, 1); // 297 mm
    EXPECT_EQ(caps.HorzRes, caps.PhysicalWidth);
    EXPECT_EQ(caps.VertRes, caps.PhysicalHeight);
}

TEST(PrintDevice, MarginsOfAPagedDeviceAreItsUnprintableOffsets)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("m.pdf")));
    writer.setResolution(254); // one pixel per 0.1 mm
    // QMarginsF takes left, top, right and bottom, so at 10 pixels per millimetre the offsets are
    // 100 and 200.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 20, 5, 15),
                                     QPageLayout::Millimeter));
    const TDeviceCaps caps = DeviceCapsOf(writer);
    EXPECT_EQ(caps.PhysicalOffsetX, 100);
    EXPECT_EQ(caps.PhysicalOffsetY, 200);
    EXPECT_EQ(caps.PhysicalWidth, 2100);
    EXPECT_EQ(caps.PhysicalHeight, 2970);
    // The printable size is the page less both margins of that direction: left and right here, top
    // and bottom below.
    EXPECT_EQ(caps.HorzRes, 2100 - 100 - 50);
    EXPECT_EQ(caps.VertRes, 2970 - 200 - 150);
}

namespace {

// Three pages of a form: the page header, a wrapped and framed cell and an
// amount, laid out against the device.
void LayOutThreePages(TPrLayout &layout, IPrintDC &dc)
{
    layout.SetResolution(dc);
    layout.MyPages.ClearMyPages();
    for (int page = 1; page <= 3; ++page) {
        // The origin is set again for every page because StartY is moved down below the header
        // further on.
        layout.StartCol = 150;
        layout.StartY = RoundPx(100 * layout.Sym);
        layout.MyPages.NewPage();
        layout.SelectObjectMQV(dc, 0);
        layout.Text(0, 0, 1800, 70, ProgramName + QStringLiteral(" версия 5.8.5"), DT_LEFT);
        layout.Text(0, 0, 1800, 70, QStringLiteral("-%1-").arg(page), DT_CENTER);
        layout.Text(0, 0, 1800, 70, QStringLiteral("12_ЛС 2-П_Кошторис № 7"), DT_RIGHT);
        layout.StartY += RoundPx(70 * layout.Sym);

        layout.SelectObjectMQV(dc, 1);
        QStringList lines;
        // HeightRws breaks the text to the width of 600 with the selected font and fills lines;
        // their number sets the height of the row.
        layout.HeightRws(lines, 600,
                         QStringLiteral("Розроблення проектної документації на будівництво об'єкта, стадія П"), dc);
        // The extent is in device pixels, so it is converted to layout units before the spare 10
        // units are added.
        const int h = layout.UnitsY(dc.TextExtent(QStringLiteral("Йр")).height()) + 10;
        for (int j = 0; j < lines.size(); ++j)
            layout.Text(0, j * h, 590, (j + 1) * h, lines[j], 36);
        layout.GRec(0, 0, 600, h * static_cast<int>(lines.size()));
        layout.SelectObjectMQV(dc, 7);
        layout.Text(600, 0, 1790, h, QStringLiteral("1 234,56"), 38);
        // The amount takes one line, but its frame is as high as the wrapped cell, so the two
        // frames close at the same bottom edge.
        layout.GRec(600, 0, 1800, h * static_cast<int>(lines.size()));
    }
}

} // namespace

TEST(PrintDevice, ARecordedDocumentReplaysIntoAPdf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pages.pdf"));

    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const TFontec fonts = LoadFonts(600, DocFonts);

    TPrLayout layout;
    {
        // Laying out needs the writer only for measuring. No painter is open on it, so the pages
        // are recorded in MyPages and the replay can start the PDF itself.
        TPainterDC measuring(&writer, fonts);
        LayOutThreePages(layout, measuring);
    }
    // CountPages is the index of the last page and not the number of pages: three calls of NewPage
    // leave 2.
    ASSERT_EQ(layout.MyPages.CountPages, 2);
    // The font table must be the one used for measuring, or the texts would no longer fit the
    // recorded cells.
    ReplayIntoPdf(layout.MyPages, writer, fonts);

    // The writer still exists at this point, so the replay must have finished the file before it
    // returned.
    const QStringList pages = PdfPageTexts(file);
    ASSERT_EQ(pages.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString &text = pages[page - 1];
        EXPECT_TRUE(text.contains(ProgramName + QStringLiteral(" версия 5.8.5"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("-%1-").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("12_ЛС 2-П_Кошторис № 7"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("1 234,56"))) << text.toStdString();
    }
}
