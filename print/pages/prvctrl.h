#pragma once
// The page view: a scrolling control that owns no content. It keeps a
// virtual data size, scrolls over it in steps of whole items and lets a
// paint procedure of its owner draw the visible part (the preview replays
// the current recorded page).

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>

#include <functional>

class QPainter;

// The paint procedure: draws on the view's painter for the source form.
using TProcPrinting = std::function<void(QPainter &dc, QWidget *source)>;

// The view's scroll offset in pixels, published just before the paint
// procedure runs: (first visible column × item width, first visible line ×
// item height).
extern QPoint ClippingOffsetForPrint;

class THexDump : public QAbstractScrollArea {
public:
    enum TBorderStyle { bsNone, bsSingle };

    explicit THexDump(QWidget *owner);
    ~THexDump() override;

    QWidget *Source = nullptr;

    TProcPrinting PrintProc() const { return FPrintProc; }
    // Makes it the paint procedure, enables keyboard scrolling, repaints.
    void SetPrintProc(TProcPrinting proc);
    // The default paint procedure: draws nothing.
    static void ClearReshow(QPainter &dc, QWidget *source);

    QPoint DataSize() const { return FDataSize; }
    // The virtual size in pixels: recounts, repaints all, and scrolls to the
    // top-left corner.
    void SetDataSize(QPoint size);

    TBorderStyle Border() const { return FBorder; }
    void SetBorder(TBorderStyle border);
    QColor Color() const;
    void SetColor(const QColor &color);

    // Scroll steps in pixels (8 and 16 at creation).
    int ItemHeight() const { return FItemHeight; }
    int ItemWidth() const { return FItemWidth; }
    void SetItemHeight(int height);
    void SetItemWidth(int width);

    // Scrolls so that the item row holding the pixel position is on top.
    void SetLineNum(int pixel);
    // Scroll to an item row or column: held within 0 and one item beyond
    // the scroll bar's range.
    void SetTopLine(int line);
    void SetLeftCol(int col);

    bool Active() const { return FActive; }
    int TopLine() const { return FTopLine; }
    int LeftCol() const { return FLeftCol; }
    int LineCount() const { return FLineCount; }
    int ColCount() const { return FColCount; }
    int VisibleLines() const { return FVisibleLines; }
    int VisibleCol() const { return FVisibleCol; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Recount();
    void AdjustScrollBars();
    // Scrolls by items; one item moves the content and repaints the strip
    // it uncovers, any other move repaints all.
    void ScrollTo(int line, int col);

    bool FActive = false;
    int FTopLine = 0;
    int FVisibleLines = 0;
    int FLineCount = 0;
    int FLeftCol = 0;
    int FVisibleCol = 0;
    int FColCount = 0;
    TBorderStyle FBorder = bsSingle;
    TProcPrinting FPrintProc;
    QPoint FDataSize;
    int FItemHeight = 8;
    int FItemWidth = 16;
    // Set while the control moves its own scroll bars.
    bool FSettingBars = false;
};

// A page view on the owner, filling it, with the font "Times New RomanCyr"
// and the source form its paint procedure receives.
THexDump *CreateHexDump(QWidget *owner, QWidget *source);
