// Printing prepared pages through a recording sink: copies, collation,
// ranges, the duplex kept between prints, failures of the device, and the
// translation hook over a dialog's texts.
#include "GuiTestSupport.h"
#include "RepPrepared.h"
#include "ReportTestSupport.h"
#include "UReportPrint.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Records the pages of every job; each page is drawn on an image.
class TRecordingSink : public IReportPrintSink {
public:
    bool BeginJob(const TReportPrintSettings &settings) override
    {
        Jobs << QStringLiteral("job duplex=%1").arg(int(settings.Duplex));
        return true;
    }
    QPainter *BeginPage(int pageIndex, const TPageFormat &format) override
    {
        if (FailAt == int(Printed.size()))
            return nullptr;
        Printed.push_back(pageIndex);
        Sizes << QStringLiteral("%1x%2").arg(format.Width).arg(format.Height);
        if (Painter.isActive())
            Painter.end();
        Image = QImage(120, 80, QImage::Format_RGB32);
        Image.fill(Qt::white);
        Painter.begin(&Image);
        return &Painter;
    }
    bool EndJob() override
    {
        if (Painter.isActive())
            Painter.end();
        Jobs << QStringLiteral("end");
        return true;
    }
    QStringList Jobs;
    std::vector<int> Printed;
    QStringList Sizes;
    int FailAt = -1;
    QImage Image;
    QPainter Painter;
};

// A sink that hands everything to one that outlives it.
class TForwardingSink : public IReportPrintSink {
public:
    explicit TForwardingSink(IReportPrintSink &to) : FTo(to) {}
    bool BeginJob(const TReportPrintSettings &settings) override { return FTo.BeginJob(settings); }
    QPainter *BeginPage(int pageIndex, const TPageFormat &format) override { return FTo.BeginPage(pageIndex, format); }
    bool EndJob() override { return FTo.EndJob(); }

private:
    IReportPrintSink &FTo;
};

} // namespace

TEST(ReportPrint, CopiesAndRanges)
{
    TReport report;
    PrepareThreePageReport(report);
    const struct {
        int copies;
        bool collate;
        int from, to;
        std::vector<int> pages;
    } cases[] = {
        {1, true, 0, 0, {0, 1, 2}},
        {2, true, 0, 0, {0, 1, 2, 0, 1, 2}},
        {2, false, 0, 0, {0, 0, 1, 1, 2, 2}},
        {1, true, 2, 3, {1, 2}},
        {3, true, 3, 9, {2, 2, 2}},
        {0, true, 2, 2, {1}},
    };
    for (const auto &c : cases) {
        TReportPrintSettings settings;
        settings.Copies = c.copies;
        settings.Collate = c.collate;
        settings.FromPage = c.from;
        settings.ToPage = c.to;
        TRecordingSink sink;
        QString error;
        EXPECT_TRUE(PrintPreparedPages(report.PreparedPages(), settings, sink, error));
        EXPECT_EQ(sink.Printed, c.pages) << c.copies << " copies, " << c.from << "-" << c.to;
        EXPECT_EQ(sink.Jobs.size(), 2);
        EXPECT_EQ(sink.Sizes.value(0), "120x80");
    }
}

// The dialog's choice reaches the sink; the duplex chosen is offered again
// at the next print; a cancelled dialog prints nothing.
TEST(ReportPrint, DialogChoiceAndDuplexKept)
{
    TReport report;
    PrepareThreePageReport(report);
    TReportPrinter printer;
    // The printer frees its sink after each print: the records stay here.
    std::vector<std::unique_ptr<TRecordingSink>> records;
    TRecordingSink *sink = nullptr;
    printer.MakeSink = [&sink, &records](QPrinter &) -> std::unique_ptr<IReportPrintSink> {
        records.push_back(std::make_unique<TRecordingSink>());
        sink = records.back().get();
        return std::make_unique<TForwardingSink>(*sink);
    };
    QPrinter::DuplexMode offered = QPrinter::DuplexAuto;
    int offeredPages = 0;
    printer.RunPrintDialog = [&](TReportPrintSettings &s, QWidget *, int pageCount, int) {
        offered = s.Duplex;
        offeredPages = pageCount;
        s.Duplex = QPrinter::DuplexLongSide;
        s.Copies = 2;
        s.FromPage = 2;
        s.ToPage = 3;
        return true;
    };
    ASSERT_TRUE(printer.Print(report.PreparedPages(), nullptr)) << printer.LastError.toStdString();
    EXPECT_EQ(offered, QPrinter::DuplexNone);
    EXPECT_EQ(offeredPages, 3);
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->Printed, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(sink->Jobs.value(0), QStringLiteral("job duplex=%1").arg(int(QPrinter::DuplexLongSide)));
    EXPECT_EQ(printer.Duplex(), QPrinter::DuplexLongSide);

    // The next print offers the duplex chosen, and only that: copies and
    // range start afresh.
    printer.RunPrintDialog = [&](TReportPrintSettings &s, QWidget *, int, int currentPage) {
        offered = s.Duplex;
        EXPECT_EQ(s.Copies, 1);
        EXPECT_EQ(s.FromPage, 0);
        s.FromPage = s.ToPage = currentPage + 1;
        return true;
    };
    ASSERT_TRUE(printer.Print(report.PreparedPages(), nullptr, 2));
    EXPECT_EQ(offered, QPrinter::DuplexLongSide);
    EXPECT_EQ(sink->Printed, (std::vector<int>{2}));

    sink = nullptr;
    printer.RunPrintDialog = [](TReportPrintSettings &, QWidget *, int, int) { return false; };
    EXPECT_FALSE(printer.Print(report.PreparedPages(), nullptr));
    EXPECT_EQ(sink, nullptr) << "nothing sent";
    EXPECT_TRUE(printer.LastError.isEmpty());
    EXPECT_EQ(printer.Duplex(), QPrinter::DuplexLongSide) << "a cancelled dialog keeps the duplex";
}

// A device that fails mid-job ends the job and says so; the printed image
// holds the page's ink.
TEST(ReportPrint, DeviceFailureAndInk)
{
    TReport report;
    PrepareThreePageReport(report);
    TRecordingSink sink;
    sink.FailAt = 1;
    QString error;
    EXPECT_FALSE(PrintPreparedPages(report.PreparedPages(), TReportPrintSettings(), sink, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sink.Jobs.last(), "end") << "the job is closed";
    EXPECT_EQ(sink.Printed, (std::vector<int>{0}));
    int dark = 0;
    for (int y = 0; y < sink.Image.height(); ++y)
        for (int x = 0; x < sink.Image.width(); ++x)
            dark += sink.Image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    EXPECT_GT(dark, 0);
}

// The translation hook rewrites the texts of a dialog while it is shown.
TEST(ReportPrint, TranslateHookOverDialogTexts)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto *label = new QLabel(QStringLiteral("Copies:"), &dialog);
    auto *button = new QPushButton(QStringLiteral("Cancel"), &dialog);
    TReportPrinter printer;
    printer.TranslateHook = [](const QString &text) {
        static const QHash<QString, QString> uk{
            {QStringLiteral("Print"), QStringLiteral("Друк")},
            {QStringLiteral("Copies:"), QStringLiteral("Копії:")},
            {QStringLiteral("Cancel"), QStringLiteral("Скасувати")}};
        return uk.value(text, text);
    };
    printer.TranslateDialog(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Друк");
    EXPECT_EQ(label->text(), "Копії:");
    EXPECT_EQ(button->text(), "Скасувати");
}
