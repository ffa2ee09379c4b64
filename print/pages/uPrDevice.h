#pragma once
// Device contexts of the own print path. Printers lay pages out against a
// device (measuring text with its fonts), the page store replays recorded
// pages onto a device (the printer, a PDF file, the page view on screen).
// Every device is a QPaintDevice; a context adds the table of the eleven
// fonts built for that device and the DrawText formats of the recorded
// commands.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

// DrawText formats as they are recorded.
inline constexpr uint16_t DT_LEFT = 0x0000;
inline constexpr uint16_t DT_CENTER = 0x0001;
inline constexpr uint16_t DT_RIGHT = 0x0002;
inline constexpr uint16_t DT_VCENTER = 0x0004;
inline constexpr uint16_t DT_BOTTOM = 0x0008;
inline constexpr uint16_t DT_WORDBREAK = 0x0010;
inline constexpr uint16_t DT_SINGLELINE = 0x0020;
inline constexpr uint16_t DT_EXPANDTABS = 0x0040;
inline constexpr uint16_t DT_NOCLIP = 0x0100;
inline constexpr uint16_t DT_CALCRECT = 0x0400;

// The Qt alignment and text flags of a DrawText format. Vertical centring
// and bottom alignment apply to single lines only, word break to texts that
// are not single lines; a text is clipped to its rectangle unless the format
// says no-clip. A "&" is always drawn as it stands.
int DrawTextFlags(uint16_t format);

// The two weights of the font table.
inline constexpr int Boldec = 600;
inline constexpr int Normalec = 300;

// The font table `Fontec`: eleven entries, some empty.
inline constexpr int FontecCount = 11;
using TFontec = std::array<std::optional<QFont>, FontecCount>;

// One of the document's three print fonts: a face and a size in points.
struct TPrnFont {
    QString Name;
    int sz = 10;
};

// The face as this system finds it: a trailing "CYR" (the Cyrillic face
// variants of the other platform, "Arial CYR", "Times New RomanCyr") is
// dropped with the blanks before it.
QString FontFaceName(const QString &face);
// A font of the table: the face, a pixel size of round(points × dpi / 72)
// and the weight (300 normal, 600 bold).
QFont MakePrnFont(const QString &face, int points, double dpi, int weight);
// The font table for a device of `dpi` vertical dots per inch (the screen's
// times the zoom for the page view) from the document's header, text and
// number fonts (in this order):
//   0 "Arial CYR" 8 pt; 1 text; 2 header; 3 header bold; 4 none; 5 text bold;
//   6 text, one point smaller; 7 number; 8 number bold; 9 text, one point
//   larger; 10 none.
TFontec LoadFonts(double dpi, const std::array<TPrnFont, 3> &fonts);

// A device context: what the layout helpers measure with and what replay
// draws on.
class IPrintDC {
public:
    virtual ~IPrintDC() = default;
    // Dots per inch, horizontally and vertically (LOGPIXELSX, LOGPIXELSY).
    virtual int LogPixelsX() const = 0;
    virtual int LogPixelsY() const = 0;
    // Selects entry `index` of the context's font table; an empty entry or an
    // index outside the table keeps the font selected before.
    virtual void SelectFont(int index) = 0;
    // Width and line height of the text in the selected font, device pixels
    // (GetTextExtentPoint).
    virtual QSizeF TextExtent(const QString &text) = 0;
    virtual void DrawText(const QRect &rect, const QString &text, uint16_t format) = 0;
    // A solid line with the context's pen.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // A dotted black line; the solid pen stays for the lines after it.
    virtual void DrawDottedLine(int x1, int y1, int x2, int y2) = 0;
    // The colour of the texts after it, 0x00BBGGRR.
    virtual void SetTextColor(uint32_t colorref) = 0;
};

// A context on a Qt paint device. Measuring needs only the device (so a
// layout against a printer opens no print job); drawing needs a painter
// active on that device (without one nothing is drawn). Lines are black and
// one device pixel wide, texts black until a colour is set.
class TPainterDC : public IPrintDC {
public:
    TPainterDC(QPaintDevice *device, TFontec fonts, QPainter *painter = nullptr);
    ~TPainterDC() override;
    TPainterDC(const TPainterDC &) = delete;
    TPainterDC &operator=(const TPainterDC &) = delete;

    int LogPixelsX() const override { return FDpiX; }
    int LogPixelsY() const override { return FDpiY; }
    void SelectFont(int index) override;
    QSizeF TextExtent(const QString &text) override;
    void DrawText(const QRect &rect, const QString &text, uint16_t format) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawDottedLine(int x1, int y1, int x2, int y2) override;
    void SetTextColor(uint32_t colorref) override;

    // The index of the selected font; -1 before the first selection.
    int SelectedFont() const { return FSelected; }

private:
    // Advances of the selected font, per character of the first code pages
    // (Latin, Cyrillic); measured once.
    struct TFontMetrics {
        QFontMetricsF Metrics;
        std::vector<double> Advances;
    };
    TFontMetrics *Selected();
    void UsePen(const QPen &pen);

    QPaintDevice *FDevice;
    QPainter *FPainter;
    TFontec FFonts;
    std::array<std::unique_ptr<TFontMetrics>, FontecCount> FMetrics;
    int FDpiX = 0;
    int FDpiY = 0;
    int FSelected = -1;
    QPen FLinePen;
    QPen FTextPen;
    QPen FDotPen;
    // The pen the painter holds, as far as this context set it.
    const QPen *FPen = nullptr;
};

// What a paged device reports of its page (GetDeviceCaps), device pixels.
struct TDeviceCaps {
    int LogPixelsX = 0;
    int LogPixelsY = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    // The printable area.
    int HorzRes = 0;
    int VertRes = 0;
};
TDeviceCaps DeviceCapsOf(const QPagedPaintDevice &device);

// The device that pages are laid out against: the system's default printer,
// or, when the machine has none, a PDF printer of 600 dots per inch on A4
// paper without margins.
std::unique_ptr<QPrinter> LayoutPrinter();
