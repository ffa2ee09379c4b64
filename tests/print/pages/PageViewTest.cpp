// The page view: item counts, scrolling by keys, wheel and scroll bars, and
// the paint procedure.
#include "GuiTestSupport.h"
#include "prvctrl.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Shows a view whose client area is exactly 10 × 10 items of 32 pixels, over data of 500 × 1000
// pixels. The numbers in the tests follow from these sizes.
class PageView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Owner.resize(400, 400);
        View = CreateHexDump(&Owner, &Owner);
        Owner.show();
        ProcessEvents();
        // A client area of 320 × 320 pixels.
        const int frameW = View->width() - View->viewport()->width();
        // The frame can be measured only once the window is shown and its events are handled. Its
        // size is then added to the owner's, so that the viewport itself comes to 320.
        const int frameH = View->height() - View->viewport()->height();
        Owner.resize(320 + frameW, 320 + frameH);
        ProcessEvents();
        // A wrong client area would upset nearly all later numbers, so the set-up stops here
        // instead.
        ASSERT_EQ(View->viewport()->height(), 320);
        ASSERT_EQ(View->viewport()->width(), 320);
        View->SetItemHeight(32);
        View->SetItemWidth(32);
        View->SetDataSize(QPoint(500, 1000));
    }

    // Sends a vertical turn straight to the viewport. sendEvent returns after the event is
    // handled, so the position can be read at once.
    void Wheel(int delta)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, View->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(View->viewport(), &event);
    }

    QWidget Owner;
    THexDump *View = nullptr;
};


TEST_F(PageView, CountsItemsOfTheDataAndTheClientArea)
{
    EXPECT_EQ(View->LineCount(), 32); // 1000 / 32, and one for the rest
    EXPECT_EQ(View->VisibleLines(), 10);
    EXPECT_EQ(View->verticalScrollBar()->minimum(), 0);
    // 32 lines less the 10 visible; across, 16 columns less 10 give 6.
    EXPECT_EQ(View->verticalScrollBar()->maximum(), 22);
    EXPECT_EQ(View->ColCount(), 16); // 500 / 32 = 15.6
    EXPECT_EQ(View->VisibleCol(), 10);
    EXPECT_EQ(View->horizontalScrollBar()->maximum(), 6);
    EXPECT_EQ(View->Source, &Owner);
    EXPECT_EQ(View->font().family(), QStringLiteral("Times New Roman"));
}

TEST_F(PageView, KeysScrollOnlyOnceAPaintProcedureIsSet)
{
    TypeKey(View, Qt::Key_Down);
    EXPECT_EQ(View->TopLine(), 0);
    View->SetPrintProc(THexDump::ClearReshow);
    EXPECT_TRUE(View->Active());

    // The steps build on one another. Page keys move by the 10 visible lines, 1 to 11 and back,
    // and End goes to 32 - 10 + 1 = 23, where further downward keys change nothing.
    struct Step {
        Qt::Key key;
        int top;
        int left;
    } steps[] = {
        {Qt::Key_Down, 1, 0},      {Qt::Key_PageDown, 11, 0}, {Qt::Key_PageUp, 1, 0},  {Qt::Key_Up, 0, 0},
        {Qt::Key_Up, 0, 0},        {Qt::Key_End, 23, 0},      {Qt::Key_Down, 23, 0},   {Qt::Key_PageDown, 23, 0},
        {Qt::Key_Home, 0, 0},      {Qt::Key_Right, 0, 1},     {Qt::Key_Left, 0, 0},    {Qt::Key_Left, 0, 0},
    };
    for (const Step &s : steps) {
        TypeKey(View, s.key);
        EXPECT_EQ(View->TopLine(), s.top) << s.key;
        EXPECT_EQ(View->LeftCol(), s.left) << s.key;
    }
    // Past the scroll bar's range by one item; the bar stays at its end.
    TypeKey(View, Qt::Key_End);
    EXPECT_EQ(View->verticalScrollBar()->value(), 22);
}

TEST_F(PageView, ScrollingIsHeldWithinTheData)
{
    // Lines are held between 0 and 23, which is the line count less the visible lines plus one; 24
    // and 100 both end at 23.
    struct Step {
        int line;
        int top;
    } steps[] = {{5, 5}, {100, 23}, {-5, 0}, {23, 23}, {24, 23}};
    for (const Step &s : steps) {
        View->SetTopLine(s.line);
        EXPECT_EQ(View->TopLine(), s.top) << s.line;
    }
    View->SetLineNum(100); // the row holding pixel 100
    EXPECT_EQ(View->TopLine(), 3);
    // The same rule across: 16 - 10 + 1 = 7.
    View->SetLeftCol(99);
    EXPECT_EQ(View->LeftCol(), 7);

    // The user's scroll bar moves the view.
    View->verticalScrollBar()->setValue(12);
    EXPECT_EQ(View->TopLine(), 12);
    // A page step of the bar moves 9 lines, 12 to 21, and so keeps one line in sight; the Page
    // Down key moves 10.
    View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(View->TopLine(), 21); // visible lines - 1

    // A new data size goes back to the top-left corner.
    View->SetDataSize(QPoint(500, 2000));
    EXPECT_EQ(View->TopLine(), 0);
    EXPECT_EQ(View->LeftCol(), 0);
    EXPECT_EQ(View->LineCount(), 63);
}

TEST_F(PageView, TheWheelMovesTwoRowsWhateverTheTurn)
{
    View->SetTopLine(5);
    struct Step {
        int delta;
        int top;
    } steps[] = {{120, 3}, {15, 1}, {480, 0}, {-120, 2}, {-1, 4}};
    for (const Step &s : steps) {
        Wheel(s.delta);
        EXPECT_EQ(View->TopLine(), s.top) << s.delta;
    }
}

TEST_F(PageView, ThePaintProcedureGetsTheScrollOffsetAndTheSource)
{
    QPoint offset(-1, -1);
    QWidget *source = nullptr;
    int paints = 0;
    View->SetPrintProc([&](QPainter &painter, QWidget *src) {
        // The offset is a global, so it is copied while the procedure runs, when it belongs to
        // this paint.
        offset = ClippingOffsetForPrint;
        source = src;
        ++paints;
        painter.fillRect(QRect(0, 0, 10, 10), Qt::red);
    });
    View->SetTopLine(3);
    View->SetLeftCol(2);
    // repaint draws immediately, whereas update would only queue the paint and the checks below
    // could run before it.
    View->viewport()->repaint();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(offset, QPoint(64, 96));
    EXPECT_EQ(source, &Owner);
    // The square filled at 0,0 shows in the viewport's corner although the view is scrolled: the
    // painter is not shifted, and a procedure has to apply the offset itself.
    EXPECT_EQ(View->viewport()->grab().toImage().pixelColor(5, 5), QColor(Qt::red));

    // A failing paint procedure is logged, never thrown out of the paint.
    View->SetPrintProc([](QPainter &, QWidget *) { throw std::runtime_error("page damaged"); });
    EXPECT_NO_THROW(View->viewport()->repaint());
}

TEST_F(PageView, BorderAndColour)
{
    EXPECT_EQ(View->Border(), THexDump::bsSingle);
    EXPECT_EQ(View->frameShape(), QFrame::Box);
    View->SetBorder(THexDump::bsNone);
    EXPECT_EQ(View->frameShape(), QFrame::NoFrame);
    View->SetColor(QColor(128, 128, 128));
    // No paint procedure is set in this test, so the pixel shows the plain background.
    EXPECT_EQ(View->viewport()->grab().toImage().pixelColor(100, 100), QColor(128, 128, 128));
}

} // namespace
