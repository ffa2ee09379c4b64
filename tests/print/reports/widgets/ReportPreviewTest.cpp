// The report preview offscreen on the three-page fixture: navigation, zoom
// modes and Ctrl+wheel, editing a memo's text by a double click, and what
// the page view shows.
#include "GuiTestSupport.h"
#include "RepPrepared.h"
#include "ReportTestSupport.h"
#include "UReportPreview.h"
#include "prvctrl.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class ReportPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareThreePageReport(Report);
        ASSERT_EQ(Report.PreparedPages().Count(), 3);
        Preview.resize(900, 700);
        Preview.OnPageChanged = [this](int page, int count) { Pages << QStringLiteral("%1/%2").arg(page).arg(count); };
        Preview.OnZoomChanged = [this](double zoom) { LastZoom = zoom; };
        Preview.show();
        ProcessEvents();
        Preview.SetPages(&Report.PreparedPages());
        ProcessEvents();
    }

    QWidget *Viewport() const { return Preview.View()->viewport(); }

    // The viewport point of a place on the page shown (mm).
    QPoint At(double x, double y) const
    {
        const double k = Viewport()->logicalDpiX() / 25.4 * Preview.Zoom();
        const THexDump *view = Preview.View();
        return QPoint(int(10 + x * k) - view->LeftCol() * view->ItemWidth(),
                      int(10 + y * k) - view->TopLine() * view->ItemHeight());
    }

    void DoubleClick(QPoint at)
    {
        QMouseEvent event(QEvent::MouseButtonDblClick, at, Viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &event);
    }

    void Wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Viewport(), &event);
    }

    TReport Report;
    TReportPreview Preview;
    QStringList Pages;
    double LastZoom = 0;
};


TEST_F(ReportPreview, Navigation)
{
    const struct {
        std::function<void()> act;
        int page;
    } steps[] = {
        {[this] { Preview.Next(); }, 1},          {[this] { Preview.Last(); }, 2},
        {[this] { Preview.Next(); }, 2},          {[this] { Preview.Prior(); }, 1},
        {[this] { Preview.First(); }, 0},         {[this] { Preview.Prior(); }, 0},
        {[this] { Preview.SetPageNo(99); }, 2},   {[this] { Preview.SetPageNo(-3); }, 0},
    };
    Pages.clear();
    for (const auto &s : steps) {
        s.act();
        EXPECT_EQ(Preview.PageNo(), s.page);
    }
    EXPECT_EQ(Pages, QStringList({"1/3", "2/3", "1/3", "0/3", "2/3", "0/3"})) << "told only when the page changes";
    // A thumbnail chosen shows its page.
    auto *thumbs = FindByName<QAbstractItemView>(&Preview, QStringLiteral("Thumbnails"));
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs->model()->rowCount(), 3);
    thumbs->setCurrentIndex(thumbs->model()->index(2, 0));
    EXPECT_EQ(Preview.PageNo(), 2);
    // The outline leads to its pages too.
    Preview.SetOutline({{QStringLiteral("Кошторис"), 0, 0}, {QStringLiteral("Підсумки"), 1, 1}});
    Preview.ShowThumbnails(false);
    EXPECT_FALSE(Preview.ThumbnailsShown());
}

TEST_F(ReportPreview, ZoomModes)
{
    const double ppm = Viewport()->logicalDpiX() / 25.4;
    Preview.SetZoomMode(TReportPreview::zmPageWidth);
    EXPECT_NEAR(120 * ppm * Preview.Zoom(), Viewport()->width() - 20, 1.0) << "the sheet's width fills the view";
    EXPECT_DOUBLE_EQ(LastZoom, Preview.Zoom());
    Preview.SetZoomMode(TReportPreview::zmWholePage);
    const double w = 120 * ppm * Preview.Zoom();
    const double h = 80 * ppm * Preview.Zoom();
    EXPECT_LE(w, Viewport()->width() - 20 + 1.0);
    EXPECT_LE(h, Viewport()->height() - 20 + 1.0);
    EXPECT_TRUE(std::abs(w - (Viewport()->width() - 20)) < 1.0 || std::abs(h - (Viewport()->height() - 20)) < 1.0);
    // A zoom of its own leaves the window's modes; Ctrl+wheel changes it by
    // a tenth a notch, the wheel alone scrolls.
    Preview.SetZoom(1.5);
    EXPECT_EQ(Preview.ZoomMode(), TReportPreview::zmPercent);
    Wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(Preview.Zoom(), 1.6, 1e-9);
    Wheel(-240, Qt::ControlModifier);
    EXPECT_NEAR(Preview.Zoom(), 1.4, 1e-9);
    Preview.SetZoom(4);
    Wheel(-120, Qt::NoModifier);
    EXPECT_NEAR(Preview.Zoom(), 4, 1e-9);
    EXPECT_GT(Preview.View()->TopLine(), 0) << "scrolled down";
    Preview.SetZoom(100);
    EXPECT_DOUBLE_EQ(Preview.Zoom(), 10) << "held within 10 %…1000 %";
}

TEST_F(ReportPreview, DoubleClickEditsAMemo)
{
    Preview.SetZoom(1);
    Preview.SetPageNo(1);
    QString asked;
    QString answer = QStringLiteral("Рядок дев'ять, змінений");
    bool accept = true;
    Preview.EditText = [&](QWidget *, QString &text) {
        asked = text;
        text = answer;
        return accept;
    };
    int edited = -1;
    Preview.OnMemoEdited = [&](int page) { edited = page; };
    // Row 9 is the first row of page 2: the name memo from 25 mm across,
    // 16 mm down (the header above).
    DoubleClick(At(40, 19));
    EXPECT_EQ(asked, "Рядок 9");
    EXPECT_EQ(edited, 1);
    const TReportObject *memo = Report.PreparedPages().Page(1).FindObject(QStringLiteral("mName"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->Text, answer);
    EXPECT_EQ(memo->Lines.join(QLatin1Char(' ')), answer) << "broken into lines for the memo's width";
    EXPECT_EQ(Report.PreparedPages().Page(1).Bands[1].Objects[1].Height, 6) << "the box keeps its size";

    // A cancelled edit and a click beside every memo change nothing.
    accept = false;
    asked.clear();
    DoubleClick(At(40, 25));
    EXPECT_EQ(asked, "Рядок 10");
    EXPECT_EQ(Report.PreparedPages().Page(1).Bands[2].Objects[1].Text, "Рядок 10");
    asked.clear();
    DoubleClick(At(5, 40));
    EXPECT_TRUE(asked.isEmpty());
}

// The view shows the page: white paper on grey with dark text and frames.
TEST_F(ReportPreview, PaintsThePage)
{
    Preview.SetZoom(1.5);
    ProcessEvents();
    const QImage shot = Viewport()->grab().toImage();
    const QString file = QStringLiteral("%1/report-preview.png").arg(QDir::tempPath());
    shot.save(file);
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(At(2, 2)), QColor(Qt::white));
    // The frame of the first row's number cell, 10 mm from the left, along
    // its height.
    int dark = 0;
    for (int y = At(10, 17).y(); y < At(10, 21).y(); ++y)
        for (int x = At(10, 17).x() - 2; x <= At(10, 17).x() + 2; ++x)
            dark += shot.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(dark, 0) << file.toStdString();
    // Text in the title line.
    int inked = 0;
    for (int y = At(0, 10).y(); y < At(0, 16).y(); ++y)
        for (int x = At(10, 10).x(); x < At(110, 10).x(); ++x)
            inked += shot.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    EXPECT_GT(inked, 50) << file.toStdString();
}

} // namespace
