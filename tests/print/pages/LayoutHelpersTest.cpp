// The layout helpers: page units to device pixels, the recorded shapes and
// word wrap.
#include "FakeDC.h"
#include "uPrPage.h"

#include <gtest/gtest.h>

namespace {

// Plays one page at scale 1 with no offsets into a fresh fake device, so the recorded device
// pixels come back unchanged. A failed replay is reported, but the calls made up to then are still
// returned for comparison.
QStringList Replay(const TMyMetaPage &store, int page = 0)
{
    TFakeDC dc;
    EXPECT_TRUE(store.Play(page, dc, 1, 1, 0, 0));
    return dc.Calls;
}

} // namespace

TEST(LayoutHelpers, ConvertPageUnitsToDevicePixels)
{
    TPrLayout layout;
    TFakeDC printer(600); // 600 dpi: 600/254 pixels per 0.1 mm
    layout.SetResolution(printer);
    EXPECT_DOUBLE_EQ(layout.Sxm, 600 / 254.0);
    // The two starts differ in unit: StartCol is added in page units before scaling, StartY in
    // device pixels after it. So y 70 becomes 165.4, rounds to 165, and lands on 165 + 100 = 265.
    layout.StartCol = 150;
    layout.StartY = 100;
    layout.MyPages.NewPage();

    layout.Line(0, 0, 100, 70);
    layout.Text(0, 0, 100, 70, QStringLiteral("a"), 37);
    // The last argument takes the place of StartY for this one text, giving y 0 + 7 = 7 and 165 +
    // 7 = 172. With format 0 only the added flags remain, 272; for the text before it 37 + 272
    // gives 309.
    layout.Text(0, 0, 100, 70, QStringLiteral("b"), 0, 7);
    // x: (0 + 150) × 2.362… = 354.3, (100 + 150) × 2.362… = 590.6; y: 0, 165.4.
    EXPECT_EQ(Replay(layout.MyPages),
              (QStringList{QStringLiteral("line 354,100,591,265"),
                           QStringLiteral("text 354,100,591,265 309 a"), // 37 | word break | no clip
                           QStringLiteral("text 354,7,591,172 272 b")}));
}

TEST(LayoutHelpers, CoordinatesRoundHalvesToEven)
{
    TPrLayout layout;
    TFakeDC dc(127); // half a pixel per page unit
    layout.SetResolution(dc);
    layout.MyPages.NewPage();
    // The odd inputs fall exactly on halves, where rounding up would give 1,2,3,4 instead of
    // 0,2,2,4.
    layout.Line(1, 3, 5, 7); // 0.5, 1.5, 2.5, 3.5
    EXPECT_EQ(Replay(layout.MyPages), QStringList{QStringLiteral("line 0,2,2,4")});
}

TEST(LayoutHelpers, ARectangleIsFourLinesLeftBottomRightTop)
{
    TPrLayout layout;
    TFakeDC dc;
    layout.SetResolution(dc);
    layout.StartY = 5;
    layout.MyPages.NewPage();
    // StartY moves only the y values, 20 to 25 and 40 to 45. The fake device writes both ends of a
    // line in call order, so the direction of each side counts in the comparison, not just its
    // place.
    layout.GRec(10, 20, 30, 40);
    EXPECT_EQ(Replay(layout.MyPages), (QStringList{QStringLiteral("line 10,25,10,45"), QStringLiteral("line 10,45,30,45"),
                                                   QStringLiteral("line 30,45,30,25"), QStringLiteral("line 10,25,30,25")}));
}

TEST(LayoutHelpers, FontSelectionMeasuresWithTheFontAndIsRecorded)
{
    TPrLayout layout;
    TFakeDC dc;
    layout.SetResolution(dc);
    layout.MyPages.NewPage();
    // The call has two effects: it selects the font on the device passed in, so later measuring
    // uses it, and it records the selection for replay.
    layout.SelectObjectMQV(dc, 6);
    EXPECT_EQ(dc.Selected, 6);
    EXPECT_EQ(layout.SetTextColorMQV(dc, 0x800000), 0);
    // Five bytes are all there is: command 0 and the index 6 as a little-endian 32-bit number. The
    // colour call therefore left nothing in the recording.
    EXPECT_EQ(layout.MyPages.Bytes(), QByteArray::fromHex("0006000000"));
}

TEST(LayoutHelpers, HeightRwsWrapsToTheColumn)
{
    // Every character is 10 page units wide; a line holds what stays under
    // the width less 4.
    struct Case {
        // Names the case in the failure message, as all cases run in one loop.
        const char *what;
        QString text;
        int cx;
        // The expected lines, each starting with a blank that counts towards the width. At width
        // 100 the limit is 96, so " abcdefgh" with 9 characters (90) fits and a tenth letter (100)
        // goes to the next line. A blank that ends a full line may still hang past the limit.
        QStringList lines;
    } cases[] = {
        {"three letters", QStringLiteral("abc"), 100, {QStringLiteral(" abc")}},
        {"number sign", QStringLiteral("a#b"), 100, {QStringLiteral(" a"), QStringLiteral(" b")}},
        {"two number signs", QStringLiteral("##"), 100, {}},
        {"line breaks", QStringLiteral("a\r\n\r\nb\n"), 100, {QStringLiteral(" a"), QStringLiteral(" b")}},
        {"empty", QString(), 100, {}},
        {"blanks only", QStringLiteral("   "), 100, {}},
        {"runs of blanks", QStringLiteral("  a   b  "), 100, {QStringLiteral(" a b ")}},
        {"over-long word", QStringLiteral("abcdefghijklmnopq"), 100,
         {QStringLiteral(" abcdefgh"), QStringLiteral(" ijklmnop"), QStringLiteral(" q")}},
        {"amount and currency", QStringLiteral("1 234,56 грн"), 110,
         {QStringLiteral(" 1 234,56 "), QStringLiteral(" грн")}},
        {"full line ending in a blank", QStringLiteral("abcdefgh ij"), 100,
         {QStringLiteral(" abcdefgh "), QStringLiteral(" ij")}},
        {"after a hyphen", QStringLiteral("ab-cdefghij"), 100, {QStringLiteral(" ab-"), QStringLiteral(" cdefghij")}},
        {"after a bracket", QStringLiteral("f(xyzuvwst)"), 100, {QStringLiteral(" f("), QStringLiteral(" xyzuvwst)")}},
        {"never at a comma", QStringLiteral("ab,cdefghij"), 100,
         {QStringLiteral(" ab,cdefg"), QStringLiteral(" hij")}},
        {"never at a full stop", QStringLiteral("ab.cdefghij"), 100,
         {QStringLiteral(" ab.cdefg"), QStringLiteral(" hij")}},
    };
    TPrLayout layout;
    TFakeDC dc;
    layout.SetResolution(dc);
    for (const Case &c : cases) {
        // The list starts with an entry in it, so a HeightRws that appended instead of replacing
        // would fail every case.
        QStringList lines{QStringLiteral("left over")};
        layout.HeightRws(lines, c.cx, c.text, dc);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(LayoutHelpers, HeightRwsMeasuresInPageUnitsOfTheDevice)
{
    // At 508 dpi a character of 10 pixels is 5 page units: twice as many fit.
    TPrLayout layout;
    TFakeDC dc(508);
    layout.SetResolution(dc);
    QStringList lines;
    // The limit of 96 units holds 19 characters (95): the leading blank and the 18 letters up to
    // r.
    layout.HeightRws(lines, 100, QStringLiteral("abcdefghijklmnopqrstuvwxyz"), dc);
    EXPECT_EQ(lines, (QStringList{QStringLiteral(" abcdefghijklmnopqr"), QStringLiteral(" stuvwxyz")}));
    // A line of 20 characters is 100 units: it stays while that is less
    // than the width less 4, and one unit less of width breaks it.
    layout.HeightRws(lines, 105, QStringLiteral("abcdefghijklmnopqrs"), dc);
    EXPECT_EQ(lines, QStringList{QStringLiteral(" abcdefghijklmnopqrs")});
    layout.HeightRws(lines, 104, QStringLiteral("abcdefghijklmnopqrs"), dc);
    EXPECT_EQ(lines, (QStringList{QStringLiteral(" abcdefghijklmnopqr"), QStringLiteral(" s")}));
}
