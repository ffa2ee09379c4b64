// The main indicator typed into a line of an estimate by price collections.

#include "UClassRascenkaBase.h"
#include "UClassRascenkaRazdel.h"
#include "URatesContext.h"
#include "USmetaBaseObem.h"

#include <gtest/gtest.h>

namespace {

class SmetaBaseObemTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }
};

TEST_F(SmetaBaseObemTest, TypedTextsAndTheAnswersAfterThem)
{
    // The codes expected in after: 0 when nothing was stored, 1 for a value not above 1 (the empty
    // text counts as 0), 2 for one above 1, and 3 when A is 0 and the line needs no
    // typical-project coefficients.
    struct Case {
        const char *what;
        double a; // A > 0 with B = 0: the line needs typical-project coefficients
        const char *text;
        TObemChange change;
        int after;
        const char *stored;
    } cases[] = {
        {"comma", 10, "1,5", ocChanged, 2, "1,5"},
        {"point", 10, "1.5", ocChanged, 2, "1.5"},
        {"not above 1", 10, "1", ocChanged, 1, "1"},
        {"letter: the old text stays", 10, "1a", ocBadNumber, 0, "2"},
        {"unchanged text", 10, "2", ocNone, 0, "2"},
        {"empty is 0", 10, "", ocChanged, 1, ""},
        {"no typical-project coefficients", 0, "5", ocChanged, 3, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TRascenkaBase line(tpBase);
        line.Set_A(c.a);
        // Every case starts from 2, which is why typing 2 is no change and why a bad number leaves
        // 2 behind.
        line.SetObem(QStringLiteral("2"));
        const TObemResult r = ChangeObem(&line, QString::fromUtf8(c.text));
        EXPECT_EQ(r.Change, c.change);
        EXPECT_EQ(r.After, c.after);
        // The text is kept as typed: 1.5 with a point is not rewritten with a comma.
        EXPECT_EQ(line.GetObem(), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(AfterSetObem(nullptr), 0);
}

TEST_F(SmetaBaseObemTest, LinesThatRefuseTheEditStayAsTheyAre)
{
    TRascenkaRazdel section(nullptr);
    ASSERT_FALSE(section.CanEditObem());
    // A line that cannot be edited and a null line both answer ocNone, the same as unchanged text,
    // and not an error.
    EXPECT_EQ(ChangeObem(&section, QStringLiteral("3")).Change, ocNone);
    EXPECT_TRUE(section.GetObem().isEmpty());
    EXPECT_EQ(ChangeObem(nullptr, QStringLiteral("3")).Change, ocNone);
}

} // namespace
