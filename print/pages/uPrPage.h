#pragma once
// The page store of the own print path and the layout helpers every printer
// draws through. A printer lays a whole document out once against the
// layout device; each drawing step is recorded as a short command in the
// store, in device pixels of that device. Any page then replays onto the
// screen at any zoom, onto the printer or into a PDF, without laying the
// document out again.
//
// Command stream (little-endian, no gaps), one opcode byte and its payload:
//   0  font index int32                                      (5 bytes)
//   1  Left, Top, Right, Bottom int32; format uint16; text:
//      length int16 and that many Windows-1251 bytes          (21 + n bytes)
//   2  X1, Y1, X2, Y2 int32: a solid line                     (17 bytes)
//   3  colour int32 (0x00BBGGRR): the text colour             (5 bytes)
//   5  X1, Y1, X2, Y2 int32: a dotted line                    (17 bytes)
// Other opcodes carry nothing and draw nothing. Only 0, 1 and 2 are
// recorded.

#include "Streams.h"
#include "uPrDevice.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A command recorded before any page was started.
class EPrPageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Growth step of the page index.
inline constexpr int SizeOfPage = 200;
// The longest text one command holds, in bytes.
inline constexpr int MaxRecordedText = 32767;

// Rounds device coordinates: to the nearest integer, halves to even; values
// beyond the 32-bit range are held at its ends.
int32_t RoundPx(double value);

class TMyMetaPage {
public:
    enum TOpcode : uint8_t { opFont = 0, opText = 1, opLine = 2, opColor = 3, opDotLine = 5 };

    // One entry of the page index.
    struct TPageEntry {
        int32_t Count = 0;    // commands of the page
        int64_t Position = 0; // offset of its first command in the stream
    };

    TMyMetaPage();
    TMyMetaPage(const TMyMetaPage &) = delete;
    TMyMetaPage &operator=(const TMyMetaPage &) = delete;

    // Index of the last started page; -1 when the store holds no page.
    int32_t CountPages = -1;

    // Drops all pages; the index holds 200 entries again.
    void ClearMyPages();
    // Starts the next page (the index grows by 200 entries when full).
    void NewPage();

    // Records onto the current page, device pixels. Raises EPrPageError when
    // no page has been started.
    void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // A text that cannot be stored as it is is recorded as far as it can be
    // and the loss logged: characters without a Windows-1251 form become
    // "?", a text longer than 32767 bytes is cut there.
    void Text(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const QString &str, uint16_t format);
    void SelectObject(int32_t fontIndex);

    // Replays page NumPage (0-based) onto the context: every recorded x
    // becomes round(x × Sx) - OffsetX, every y round(y × Sy) - OffsetY.
    // A page outside 0 to CountPages draws nothing. Never raises: a damaged
    // command ends the page where it stands, is logged and gives false.
    bool Play(int32_t NumPage, IPrintDC &dc, double Sx, double Sy, int32_t OffsetX, int32_t OffsetY) const;

    // The page index: its length (entries allocated) and one entry.
    int IndexSize() const { return static_cast<int>(list.size()); }
    const TPageEntry &Entry(int page) const { return list.at(static_cast<size_t>(page)); }
    // The whole command stream.
    const QByteArray &Bytes() const { return memos.Bytes(); }

private:
    // Counts one more command on the current page and positions the stream
    // for it.
    void BeginCommand(TOpcode opcode);

    std::vector<TPageEntry> list;
    TMemoryStream memos;
};

// The layout state of one print run: the page store, the page geometry and
// the helpers that turn page units (0.1 mm, relative to the page origin)
// into device pixels and record them:
//   device x = round((x + StartCol) × Sxm), device y = round(y × Sym) + StartY.
class TPrLayout {
public:
    TMyMetaPage MyPages;

    // Horizontal origin of the current page, page units.
    int32_t StartCol = 0;
    // Vertical origin of the current page, device pixels.
    int32_t StartY = 0;
    // Device pixels per 0.1 mm of the layout device.
    double Sxm = 0;
    double Sym = 0;
    // Usable page width; usable height of the current page from StartY; the
    // usable page height as the printer received it (page units).
    int32_t Wd = 0;
    int32_t Ht = 0;
    int32_t PgHt = 0;
    // Number of the page being laid out, and of the pages before the
    // document (the first page is FStartPage + 1).
    int32_t PageNum = 0;
    int32_t FStartPage = 0;
    // The document's margins, page units.
    int32_t OtstupLeft = 150;
    int32_t OtstupTop = 0;
    // Mirrored margins: odd and even pages differ.
    bool Mirror = false;
    QPageLayout::Orientation prOrient = QPageLayout::Portrait;

    // Sxm and Sym of the device (LOGPIXELS / 254).
    void SetResolution(const IPrintDC &dc);

    int32_t DevX(int32_t x) const { return RoundPx((x + StartCol) * Sxm); }
    int32_t DevY(int32_t y, int32_t startY) const { return RoundPx(y * Sym) + startY; }
    // Device pixels to page units.
    int32_t UnitsX(double px) const { return RoundPx(px / Sxm); }
    int32_t UnitsY(double px) const { return RoundPx(px / Sym); }

    // Selects the font into the context (so measuring uses it) and records
    // the selection.
    void SelectObjectMQV(IPrintDC &dc, int fontIndex);
    // Records nothing: every page is drawn in the target's default text
    // colour. Returns 0.
    int SetTextColorMQV(IPrintDC &dc, uint32_t colorref);
    void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // Four lines: left, bottom, right and top edge.
    void GRec(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // The text in the rectangle, with word break and no clipping added to
    // the format; the second form takes its own vertical origin (device
    // pixels) in place of StartY.
    void Text(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const QString &str, uint16_t format);
    void Text(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const QString &str, uint16_t format, int32_t startY);

    // Word wrap: fills the list with the lines of the text that fit the
    // width Cx (page units) in the font selected into the context. "#", line
    // feed and carriage return break the line; runs of blanks collapse; a
    // full line breaks after its last blank or one of ( ) * + - / : ; and a
    // word wider than the column is cut where it overflows. Every line
    // begins with one blank.
    void HeightRws(QStringList &list, int32_t Cx, const QString &text, IPrintDC &dc) const;
};
