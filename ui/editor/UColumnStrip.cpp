/*
 * Paints a row of captions lined up with the columns of a tree view. No positions are stored:
 * paintEvent asks CellRect for each cell, and CellRect works them out from the view's header at
 * that moment. The constructor therefore only has to request a repaint when sections are resized
 * or moved, the header's geometry changes or the view scrolls. The setters change the cell list
 * and request a repaint too.
 */
#include "UColumnStrip.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>
#include <climits>

TColumnStrip::TColumnStrip(QTreeView *view, bool band, QWidget *parent) : QWidget(parent), FView(view), FBand(band)
{
    QHeaderView *header = view->header();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // The height is fixed to sizeHint, which follows the header's own height, while the width is
    // left to the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TColumnStrip::SetCells(std::vector<TCell> cells)
{
    FCells = std::move(cells);
    update();
}

void TColumnStrip::SetText(int cell, const QString &text)
{
    // An index out of range is ignored here, and Text returns an empty string for it.
    if (cell < 0 || cell >= CellCount())
        return;
    FCells[size_t(cell)].Text = text;
    update();
}

QString TColumnStrip::Text(int cell) const
{
    return cell >= 0 && cell < CellCount() ? FCells[size_t(cell)].Text : QString();
}

bool TColumnStrip::CellShown(int cell) const
{
    if (cell < 0 || cell >= CellCount())
        return false;
    const std::vector<int> &columns = FCells[size_t(cell)].Columns;
    // A cell with no columns counts as not shown, since any_of is false for an empty list.
    return std::any_of(columns.begin(), columns.end(), [this](int c) { return !FView->isColumnHidden(c); });
}

QRect TColumnStrip::CellRect(int cell) const
{
    if (!CellShown(cell))
        return QRect();
    const QHeaderView *header = FView->header();
    // Where the view's viewport begins, in the strip's coordinates.
    const int offset = FView->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    int left = INT_MAX;
    int right = INT_MIN;
    for (int c : FCells[size_t(cell)].Columns) {
        if (FView->isColumnHidden(c))
            continue;
        const int x = header->sectionViewportPosition(c) + offset;
        // Taking the outer edges makes the result independent of column order; if the cell's
        // columns were moved apart, it also covers those between. CellShown guarantees at least
        // one pass, so the starting limits never reach QRect.
        left = std::min(left, x);
        right = std::max(right, x + header->sectionSize(c));
    }
    return QRect(left, 0, right - left, height());
}

QSize TColumnStrip::sizeHint() const
{
    return QSize(100, FView->header()->sizeHint().height());
}

void TColumnStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < CellCount(); ++i) {
        const QRect rect = CellRect(i);
        if (rect.isEmpty())
            continue;
        const TCell &cell = FCells[size_t(i)];
        if (FBand) {
            QStyleOptionHeader option;
            option.initFrom(this);
            option.rect = rect;
            option.text = cell.Text;
            option.textAlignment = cell.Align;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
            continue;
        }
        painter.setPen(palette().color(QPalette::Mid));
        // drawRect puts its right and bottom lines one pixel beyond the given size, so the
        // rectangle is reduced to keep the frame inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect.adjusted(4, 0, -4, 0), int(cell.Align) | Qt::AlignVCenter, cell.Text);
    }
}
