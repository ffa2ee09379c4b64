// Pages laid out through the printer frame against a PDF device with real
// fonts, replayed into the PDF and read back with pdftotext.
#include "PdfPages.h"
#include "TestSupport.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "uPrDevice.h"
#include "uPrFrame.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The three print fonts of the options: headings, text, numbers.
TFontec FontsOf(const TPrintDoc &opt, double dpi)
{
    std::array<TPrnFont, 3> fonts;
    for (size_t i = 0; i < 3; ++i)
        fonts[i] = TPrnFont{opt.Fonts[i].Name, opt.Fonts[i].sz};
    return LoadFonts(dpi, fonts);
}

// A table of form 2-П over three pages and more, then the signatures.
void LayOut(TPrinterFrame &frame, TPrLayout &lay)
{
    const int32_t W = frame.TableWidth();
    const int32_t nupp = TPrinterFrame::ColumnWidth(W, 0.06, 80, 100);
    const int32_t name = TPrinterFrame::ColumnWidth(W, 0.27, 400, 700);
    const int32_t raschet = TPrinterFrame::ColumnWidth(W, 0.3, 300, 500);
    const int32_t money = TPrinterFrame::ColumnWidth(W, 0.12, 200, 250);
    // The second column takes what the other four leave, so the five widths add up to the table
    // width.
    frame.SetColumns({nupp, W - nupp - name - raschet - money, name, raschet, money});
    // SetColumns must come first: it fills the column edges used here. The posts get the first two
    // columns, the signing line the third, and the names the last two.
    frame.Podpisi = TPodpisLayout::Parts(0, frame.columns[2], frame.columns[3], frame.columns[5]);

    frame.PrintHeader();
    frame.PrintTableHeader({QStringLiteral("№   п/п"),
                            QStringLiteral("Характеристика предприятия, здания сооружения или вида работ"),
                            QStringLiteral("№№ частей, глав, таблиц, §§ и пунктов"), QStringLiteral("Расчет стоимости"),
                            QStringLiteral("Стоимость, грн")});
    frame.PrintTableHeaderNums();
    const int32_t row = frame.TextHeight(1);
    int onLastPage = 0;
    // Rows are printed until four stand on page 3, so the last page has both rows and room for the
    // signatures. The limit of 500 ends the loop if page breaks never come.
    for (int i = 1; i < 500 && onLastPage < 4; ++i) {
        frame.PrintRow({{QString::number(i), 1, -1, 37, 5, 0},
                        {QStringLiteral("Обмерные работы здания, стадия П, этап %1").arg(i), 1, -1, 36, 5, 0, 5},
                        {QStringLiteral("Сб. 1, табл. 3, п. 2"), 6, 1, 36, 5, 0, 5},
                        {QStringLiteral("12,5 * 3 * 1,15"), 1, -1, 36, 5, 0, 5},
                        {QStringLiteral("%1,25").arg(100 + i), 7, -1, 38, 0, 10, 10}},
                       row, 10);
        // PageNum is read after PrintRow, so the row that caused the break to page 3 counts as its
        // first.
        if (lay.PageNum >= 3)
            ++onLastPage;
    }
    frame.PrintPodpisi(false);
}

} // namespace

TEST(PrinterFramePdf, HeaderAndSignaturesPrintedThroughTheFrameReachThePdf)
{
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("frame.pdf"));

    TCollSmetaDocument proj;
    proj.ProjNum = 1024;
    TSmetaDocument smeta(&proj);
    // The type must suit print kind 1 used below, or StartLayout throws instead of laying out.
    smeta.TypeSmeta = tdBase;
    smeta.Num = QStringLiteral("2-1-7");
    smeta.PrintOpt->Item(1)->Podpis->Item(2)->Name[0] = QStringLiteral("Иванов И. И.");
    const TPrintDoc &opt = *smeta.PrintOpt->Item(1);

    QPdfWriter writer(file);
    // Resolution and page layout are set before the device capabilities are read, because the
    // layout and the fonts are both prepared from those values.
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                     QPageLayout::Millimeter));
    const TDeviceCaps caps = DeviceCapsOf(writer);
    const TFontec fonts = FontsOf(opt, caps.LogPixelsY);

    TPrLayout lay;
    lay.MyPages.ClearMyPages();
    lay.OtstupLeft = 200;
    lay.OtstupTop = 100;
    // Mirrored margins move page 2 to another origin, so both origins pass through the PDF.
    lay.Mirror = true;
    {
        // The block ends the measuring context before the pages are replayed into the same writer,
        // since Qt allows only one active painter on a device.
        TPainterDC measuring(&writer, fonts);
        TPrinterFrame frame(lay, 1);
        ASSERT_TRUE(frame.StartLayout(measuring, proj, &smeta, 1, 10, caps.HorzRes, caps.VertRes,
                                      caps.PhysicalOffsetY, caps.PhysicalOffsetX));
        LayOut(frame, lay);
    }
    ASSERT_GE(lay.MyPages.CountPages, 2);
    // CountPages is the index of the last page, -1 when there are none, so three pages give 2 and
    // the number of pages is one more.
    const int pageCount = lay.MyPages.CountPages + 1;
    ReplayIntoPdf(lay.MyPages, writer, fonts);

    const QStringList pages = PdfPageTexts(file);
    // A wrong page count stops the test here, because the loop below indexes the list up to the
    // expected number.
    ASSERT_EQ(pages.size(), pageCount);
    for (int page = 1; page <= pageCount; ++page) {
        const QString &text = pages[page - 1];
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(ProgramName + QStringLiteral(" версия 5.8.5")));
        EXPECT_TRUE(text.contains(QStringLiteral("-%1-").arg(page)));
        EXPECT_TRUE(text.contains(QStringLiteral("1024_ЛС 2-П_2-1-7")));
        EXPECT_TRUE(text.contains(QStringLiteral("Обмерные работы здания")));
        // the table heading on the first page only
        EXPECT_EQ(text.contains(QStringLiteral("Расчет стоимости")), page == 1);
        // the signatures on the last page only
        const bool last = page == pageCount;
        EXPECT_EQ(text.contains(QStringLiteral("Главный инженер проекта")), last);
        EXPECT_EQ(text.contains(QStringLiteral("Иванов И. И.")), last);
        EXPECT_EQ(text.contains(QStringLiteral("Смету составил")), last);
        EXPECT_EQ(text.contains(QStringLiteral("М. П.")), last);
        EXPECT_EQ(text.contains(QStringLiteral("_____________________ 20")), last);
    }
}
