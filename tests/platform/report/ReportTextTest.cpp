// Texts: line breaking, the expression language, the device measurer, and
// editing texts and moving pages after a run.
#include "RepInternal.h"
#include "ReportTestSupport.h"

#include "RepPaint.h"

#include <QImage>
#include <QPainter>

namespace {

// An expression scope with a few names and one dataset field.
class TTestScope : public rep_detail::IExprScope {
public:
    // Folded is compared with lower-case words, so "Star" in the table below finds the same value
    // as "star". The results are a bool, a string and an int, which lets one scope feed operands
    // of different types. A name it does not know gives an empty string, not an error, and that
    // counts as false.
    QVariant NameValue(const rep_detail::TExprNode &node) override
    {
        if (node.Folded == QLatin1String("yes"))
            return true;
        if (node.Folded == QLatin1String("star"))
            return QStringLiteral("*");
        if (node.Folded == QLatin1String("zero"))
            return 0;
        return QString();
    }
    // Echoing both parts shows how the parser split the reference: ds."Field Name" must come back
    // as ds.Field Name, with the quotes gone and the case kept.
    QVariant FieldValue(const rep_detail::TExprNode &node) override
    {
        return node.Name + QLatin1Char('.') + node.Field;
    }
};

} // namespace

TEST(ReportText, WrapBreaksAtBlanksAndLineEnds)
{
    // A line may fill the width exactly: "one two" takes 7 * 2 = 14 mm, so it holds at 14 and
    // breaks at 13. A word too long for a line is cut by characters, and at least one character
    // goes on each line even when the width is only 0.5. An empty text gives no lines, an empty
    // line in the middle is kept, and a line end at the very end adds none.
    struct TCase {
        const char *Text;
        double Width;
        bool Wrap;
        QStringList Lines;
    };
    // 2 mm per character at 10 pt.
    const TCase cases[] = {
        {"", 20, true, {}},
        {"abc", 6, true, {"abc"}},
        {"one two three", 14, true, {"one two", "three"}},
        {"one two three", 13, true, {"one", "two", "three"}},
        {"one  two", 6, true, {"one", "two"}},
        {"abcdefghij", 8, true, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij", 8, true, {"ab", "abcd", "efgh", "ij"}},
        {"a\r\nb\rc\nd", 20, true, {"a", "b", "c", "d"}},
        {"a\n\nb\n", 20, true, {"a", "", "b"}},
        {"one two three", 6, false, {"one two three"}},
        {"x y", 0.5, true, {"x", "y"}},
        {"  indented", 40, true, {"  indented"}},
    };
    TFixedMeasurer m;
    for (const TCase &c : cases)
        EXPECT_EQ(WrapText(m, TReportFont(), QString::fromUtf8(c.Text), c.Width, c.Wrap), c.Lines)
            << c.Text << " in " << c.Width;
    // A text that fits is measured once.
    m.Calls = 0;
    // The nine characters need 18 mm of the 100, so the whole line has to be tried before any
    // single word; measuring word by word would raise the count.
    WrapText(m, TReportFont(), QStringLiteral("fits well"), 100, true);
    EXPECT_EQ(m.Calls, 1);
}

TEST(ReportText, ExpressionsTable)
{
    // Truth and Value are checked apart because one result is converted in two ways: zero is false
    // but prints as "0", while an unknown name is false and prints as nothing.
    struct TCase {
        const char *Text;
        bool Truth;
        const char *Value;
    };
    const TCase cases[] = {
        {"yes", true, "True"},
        {"not yes", false, "False"},
        {"Star = '*'", true, "True"},
        {"star <> '*'", false, "False"},
        {"zero", false, "0"},
        {"zero = 0", true, "True"},
        {"zero = '0'", true, "True"},
        {"unknown", false, ""},
        {"unknown or star", true, "True"},
        {"yes and not (star = '' or zero)", true, "True"},
        {"NOT yes OR yes AND zero", false, "False"},
        {"ds.\"Field Name\"", true, "ds.Field Name"},
        {"udX.f = 'udX.f'", true, "True"},
        {"'it''s'", true, "it's"},
        {"2.5", true, "2.5"},
        {"false", false, "False"},
    };
    TTestScope scope;
    for (const TCase &c : cases) {
        const rep_detail::TExpr expr = rep_detail::TExpr::Compile(QString::fromUtf8(c.Text));
        const QVariant v = expr.Evaluate(scope);
        EXPECT_EQ(rep_detail::ExprTruth(v), c.Truth) << c.Text;
        EXPECT_EQ(rep_detail::ExprText(v), QString::fromUtf8(c.Value)) << c.Text;
    }
    // These must fail in Compile, before any scope exists. They cover a missing operand, an open
    // bracket or quote, two operands with no operator between them, a dot without a field, and
    // "<", which the language does not have.
    for (const char *bad : {"", "a =", "(a", "a b", "'open", "a.", "a < b", "and"})
        EXPECT_THROW(rep_detail::TExpr::Compile(QString::fromUtf8(bad)), TReportError) << bad;
}

// The device measurer measures in millimetres at the device's resolution:
// the same text has the same width on devices of different resolutions.
TEST(ReportText, DeviceMeasurerWorksInMillimetres)
{
    // Nothing is drawn on the images; they only supply a resolution, so their size does not
    // matter.
    QImage low(10, 10, QImage::Format_RGB32);
    low.setDotsPerMeterX(3780); // 96 dpi
    low.setDotsPerMeterY(3780);
    QImage high(10, 10, QImage::Format_RGB32);
    high.setDotsPerMeterX(23622); // 600 dpi
    high.setDotsPerMeterY(23622);
    TFontMetricsMeasurer lowM(&low);
    TFontMetricsMeasurer highM(&high);
    TReportFont font;
    font.Name = QStringLiteral("Liberation Sans");
    const double w96 = lowM.TextWidth(font, QStringLiteral("Кошторис 12345"));
    const double w600 = highM.TextWidth(font, QStringLiteral("Кошторис 12345"));
    // For 14 characters this allows about 1.4 to 2.5 mm each. A width left in pixels would fail,
    // since 20 mm at 600 dpi is already some 472 pixels.
    EXPECT_GT(w600, 20);
    EXPECT_LT(w600, 35);
    // A pixel at 96 dpi is about 0.26 mm, so rounding to whole pixels can shift the width
    // slightly; 5 percent leaves room for that.
    EXPECT_NEAR(w96, w600, w600 * 0.05);
    // 10 pt is 3.53 mm, and with the factor 1.15 about 4.06 mm, so anything from 3.06 to 5.06
    // passes.
    EXPECT_NEAR(highM.LineHeight(font), 10 * 25.4 / 72 * 1.15, 1.0);
    font.Size = 20;
    // The same measurer must follow the font of each call; a width remembered from the 10 pt call
    // would fail here.
    EXPECT_NEAR(highM.TextWidth(font, QStringLiteral("Кошторис 12345")), 2 * w600, 0.5);
}

// After a run: memo texts edited are broken anew for their box, pages of
// another report appended, pages moved to the front.
TEST(ReportText, PreparedPagesAreEdited)
{
    TReport first;
    LoadTestReport(first, QStringLiteral(R"(<report>
      <page><reportTitle height="5"><memo name="mPageN" width="20" height="5" gapX="0">one</memo></reportTitle></page>
      <page><reportTitle height="5"><memo name="x" width="20" height="5">two</memo></reportTitle></page>
    </report>)"));
    ASSERT_TRUE(first.PrepareReport());
    TReport second;
    LoadTestReport(second, QStringLiteral(R"(<report>
      <page><reportTitle height="5"><memo name="c" width="20" height="5">contents</memo></reportTitle></page>
    </report>)"));
    ASSERT_TRUE(second.PrepareReport());

    TPreparedPages &pages = first.PreparedPages();
    // The search ignores case, and the pointer leads into the prepared page itself, so the edit
    // below shows up when the page texts are read. A name that is not found gives null.
    TReportObject *memo = pages.Page(0).FindObject(QStringLiteral("MPAGEN"));
    ASSERT_NE(memo, nullptr);
    pages.SetMemoText(*memo, QStringLiteral("- 1234 567 -"));
    EXPECT_EQ(memo->Lines, QStringList({"- 1234 567", "-"}));
    // Only the lines change; the box keeps its size even though the text now takes two lines.
    EXPECT_EQ(memo->Width, 20);
    EXPECT_EQ(memo->Height, 5);
    EXPECT_EQ(pages.Page(0).FindObject(QStringLiteral("none")), nullptr);

    pages.AppendFrom(second.PreparedPages());
    ASSERT_EQ(pages.Count(), 3);
    // The arguments are the first page and the number of pages. Page 2, the appended one, goes to
    // the front and the other two keep their order.
    pages.MoveToFront(2, 1);
    QStringList order;
    for (const TPreparedPage &page : pages.Pages())
        order << PageTexts(page).join(QLatin1Char(','));
    EXPECT_EQ(order, QStringList({"contents", "- 1234 567|-", "two"}));
    // With three pages, index 5 is past the end, and the call must leave the page count alone.
    pages.MoveToFront(5, 3);
    EXPECT_EQ(pages.Count(), 3);
    EXPECT_EQ(PageTexts(second.PreparedPages().Page(0)), QStringList({"contents"})) << "the source keeps its pages";
}

// Text never shows outside its memo: an unwrapped line wider than the memo
// and lines below a memo too low for them are cut at its edges, while a
// wrapped text that fits is drawn whole.
TEST(ReportText, PaintedTextStaysInsideItsMemo)
{
    struct TCase {
        const char *Name;
        bool Wrap;
        QStringList Lines;
        double Height;
    };
    // The forty letters need far more than 20 mm. Six lines at a pitch of 4 mm need 24 mm of a 5
    // mm box, while two lines need 8 of 10.
    const TCase cases[] = {
        {"unwrapped line wider than the memo", false, {QString(40, QLatin1Char('W'))}, 10},
        {"more lines than the memo's height", true, {"W", "W", "W", "W", "W", "W"}, 5},
        {"wrapped text that fits", true, {"WW", "WW"}, 10},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // 10 pixels per millimetre.
        QImage image(600, 600, QImage::Format_RGB32);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        image.fill(Qt::white);
        TPreparedPage page;
        // The page is much larger than the memo, so text that runs over the memo's edge lands on
        // white paper where it can be counted, not beyond the image.
        page.Format.Width = 60;
        page.Format.Height = 60;
        TPreparedBand band;
        // No report is run here, so the lines are given already broken and the line pitch is set
        // by hand.
        TReportObject memo;
        memo.Left = 10;
        memo.Top = 10;
        memo.Width = 20;
        memo.Height = c.Height;
        memo.WordWrap = c.Wrap;
        memo.Lines = c.Lines;
        memo.Font.Size = 10;
        memo.LinePitch = 4;
        band.Objects.push_back(memo);
        page.Bands.push_back(band);
        {
            // The inner block destroys the painter, which finishes the drawing before the pixels
            // are read.
            QPainter painter(&image);
            PaintPreparedPage(painter, page, TPaintOptions());
        }
        const QRect box(100, 100, 200, int(c.Height * 10));
        // Pixels darker than middle grey count as ink, and the box is widened by 2 pixels, or 0.2
        // mm, to forgive rounding at its edges.
        int inside = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++(box.adjusted(-2, -2, 2, 2).contains(x, y) ? inside : outside);
        // Without this check a page on which nothing was drawn would pass the next one.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}
