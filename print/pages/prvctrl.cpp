/*
 * Implements a scroll position counted in whole items over a virtual pixel area, with the drawing
 * left to a callback. Data size, item size and viewport size feed the row and column counts, and
 * those set the scroll bar ranges. Keys, the wheel, the bars and the setters all end in one
 * clamped scroll step, which moves the position first and then the bars and the picture. Painting
 * publishes the resulting pixel offset in a global and calls the callback, which must read it to
 * place its content.
 */
#include "prvctrl.h"

#include "UClassLogFile.h"
#include "uPrDevice.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

QPoint ClippingOffsetForPrint;

namespace {

// Items needed to cover `size` pixels in steps of `step`.
int ItemsOf(int size, int step)
{
    // Rounds up so that a partial last item still counts: 100 pixels in steps of 8 give 13 items,
    // 96 give 12.
    return size / step + (size % step ? 1 : 0);
}

} // namespace

THexDump::THexDump(QWidget *owner) : QAbstractScrollArea(owner)
{
    setObjectName(QStringLiteral("HexDump"));
    setFocusPolicy(Qt::StrongFocus);
    // With both bars permanently shown, the viewport size does not depend on the ranges computed
    // from it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    SetBorder(bsSingle);
    Recount();
    AdjustScrollBars();
}

THexDump::~THexDump() = default;

// An empty function is accepted too: paintEvent then only fills the viewport with its colour.
void THexDump::SetPrintProc(TProcPrinting proc)
{
    FPrintProc = std::move(proc);
    FActive = true;
    viewport()->update();
}

void THexDump::ClearReshow(QPainter &, QWidget *)
{
}

// The counts come first because the bar ranges and the clamping in ScrollTo use them. The explicit
// update is needed since ScrollTo returns without repainting when the view is already at the top
// left.
void THexDump::SetDataSize(QPoint size)
{
    FDataSize = size;
    Recount();
    viewport()->update();
    AdjustScrollBars();
    SetLeftCol(0);
    SetTopLine(0);
}

void THexDump::SetBorder(TBorderStyle border)
{
    FBorder = border;
    setFrameShape(border == bsSingle ? QFrame::Box : QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
}

QColor THexDump::Color() const
{
    return viewport()->palette().color(QPalette::Window);
}

void THexDump::SetColor(const QColor &color)
{
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    viewport()->setPalette(p);
}

void THexDump::SetItemHeight(int height)
{
    FItemHeight = height;
    Recount();
    AdjustScrollBars();
}

void THexDump::SetItemWidth(int width)
{
    FItemWidth = width;
    Recount();
    AdjustScrollBars();
}

void THexDump::SetLineNum(int pixel)
{
    if (FItemHeight > 0)
        SetTopLine(pixel / FItemHeight);
}

void THexDump::SetTopLine(int line)
{
    ScrollTo(line, FLeftCol);
}

void THexDump::SetLeftCol(int col)
{
    ScrollTo(FTopLine, col);
}

void THexDump::Recount()
{
    // A zero or negative step would break the divisions below; the previous counts stay in force.
    if (FItemHeight <= 0 || FItemWidth <= 0)
        return;
    // Visible items round down and totals round up, so the last partial item stays reachable. With
    // steps of 8, a 100-pixel viewport shows 12 rows, 805 pixels of data make 101, and the bar
    // runs from 0 to 89.
    FVisibleLines = viewport()->height() / FItemHeight;
    FVisibleCol = viewport()->width() / FItemWidth;
    FLineCount = ItemsOf(FDataSize.y(), FItemHeight);
    FColCount = ItemsOf(FDataSize.x(), FItemWidth);
}

void THexDump::AdjustScrollBars()
{
    // Changing a range or value calls scrollContentsBy, which must not take these half-updated
    // bars for a user's scroll.
    FSettingBars = true;
    verticalScrollBar()->setRange(0, std::max(0, FLineCount - FVisibleLines));
    verticalScrollBar()->setPageStep(std::max(0, FVisibleLines - 1));
    verticalScrollBar()->setValue(FTopLine);
    horizontalScrollBar()->setRange(0, std::max(0, FColCount - FVisibleCol));
    horizontalScrollBar()->setPageStep(std::max(0, FVisibleCol - 1));
    horizontalScrollBar()->setValue(FLeftCol);
    FSettingBars = false;
}

void THexDump::ScrollTo(int line, int col)
{
    // One item beyond the scroll bar's range may be reached; never before
    // the start, however small the data.
    line = std::max(0, std::min(line, FLineCount - FVisibleLines + 1));
    col = std::max(0, std::min(col, FColCount - FVisibleCol + 1));
    const int dLine = line - FTopLine;
    const int dCol = col - FLeftCol;
    if (dLine == 0 && dCol == 0)
        return;
    FTopLine = line;
    FLeftCol = col;
    // Unguarded, the bar's own clamped value would come back through scrollContentsBy and undo the
    // extra row.
    FSettingBars = true;
    verticalScrollBar()->setValue(FTopLine);
    horizontalScrollBar()->setValue(FLeftCol);
    FSettingBars = false;
    // Moving down one row of 8 pixels shifts the picture by -8, and only the uncovered strip is
    // painted. A diagonal move takes the full repaint.
    if ((std::abs(dLine) == 1 && dCol == 0) || (dLine == 0 && std::abs(dCol) == 1))
        viewport()->scroll(-dCol * FItemWidth, -dLine * FItemHeight);
    else
        viewport()->update();
}

void THexDump::scrollContentsBy(int, int)
{
    // The user moved a scroll bar (a step, a page or the thumb).
    if (FSettingBars)
        return;
    // The bars count items, not pixels, so their values are read directly and the pixel deltas
    // ignored.
    ScrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void THexDump::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!FPrintProc) {
        painter.fillRect(viewport()->rect(), Color());
        return;
    }
    ClippingOffsetForPrint = QPoint(FLeftCol * FItemWidth, FTopLine * FItemHeight);
    // An exception must not escape into Qt's event loop, so it ends in the log.
    try {
        FPrintProc(painter, Source);
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Просмотр страницы: %1").arg(QString::fromUtf8(e.what())));
    }
}

void THexDump::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    Recount();
    AdjustScrollBars();
}

// Handled keys are accepted even when everything fits and nothing moves; other keys, and all keys
// before a paint procedure is set, are ignored and so pass to the parent.
void THexDump::keyPressEvent(QKeyEvent *event)
{
    if (!FActive) {
        event->ignore();
        return;
    }
    const bool vertical = FLineCount - FVisibleLines > 0;
    const bool horizontal = FColCount - FVisibleCol >= 1;
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (vertical)
            SetTopLine(FTopLine - FVisibleLines);
        break;
    case Qt::Key_PageDown:
        if (vertical)
            SetTopLine(FTopLine + FVisibleLines);
        break;
    case Qt::Key_End:
        if (vertical)
            SetTopLine(FLineCount - FVisibleLines + 1);
        break;
    case Qt::Key_Home:
        if (vertical)
            SetTopLine(0);
        break;
    case Qt::Key_Up:
        if (vertical)
            SetTopLine(FTopLine - 1);
        break;
    case Qt::Key_Down:
        if (vertical)
            SetTopLine(FTopLine + 1);
        break;
    case Qt::Key_Left:
        if (horizontal)
            SetLeftCol(FLeftCol - 1);
        break;
    case Qt::Key_Right:
        if (horizontal)
            SetLeftCol(FLeftCol + 1);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void THexDump::wheelEvent(QWheelEvent *event)
{
    // Two item rows per notch, whatever the size of the turn.
    SetTopLine(event->angleDelta().y() > 0 ? FTopLine - 2 : FTopLine + 2);
    event->accept();
}

void THexDump::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

THexDump *CreateHexDump(QWidget *owner, QWidget *source)
{
    auto *view = new THexDump(owner);
    view->Source = source;
    view->setFont(QFont(FontFaceName(QStringLiteral("Times New RomanCyr"))));
    if (owner) {
        // A layout the owner already has is reused with its margins; only a newly made one gets
        // zero margins.
        if (!owner->layout()) {
            auto *layout = new QVBoxLayout(owner);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        owner->layout()->addWidget(view);
    }
    return view;
}
