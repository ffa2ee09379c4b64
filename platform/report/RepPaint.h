#pragma once
// Drawing prepared pages. One painter serves every target: the preview at
// its zoom, the printer and the PDF writer. Lengths on the page are
// millimetres; the painter turns them into the device's pixels at the
// device's resolution times the zoom.

#include "RepPrepared.h"
#include "RepTypes.h"

#include <QPointF>

class QPainter;

struct TPaintOptions {
    // 1 is the sheet's real size on the device.
    double Zoom = 1;
    // Where the sheet's top-left corner goes, in device pixels.
    QPointF Origin;
    // Objects shown on this target are drawn (visPreview, visPrint or
    // visExport).
    TVisibilityFlag Target = visPrint;
    // Fills the sheet white first (the preview; a printer's paper is white).
    bool PaintPaper = false;
};

// Device pixels per millimetre of the painter's device at zoom 1 (x, y).
QPointF PixelsPerMm(const QPainter &painter);

// Draws the page's objects: memo frames, then the texts line by line in the
// memo's box (inner gaps, alignment, vertical alignment), then lines.
void PaintPreparedPage(QPainter &painter, const TPreparedPage &page, const TPaintOptions &options);
