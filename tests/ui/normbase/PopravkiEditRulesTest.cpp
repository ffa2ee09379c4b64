// The next correction code of a book and the check of the range lists.

#include "UPopravkiEditRules.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The next correction code and the range check are plain rules on strings, tested without a
// database or a window.
TEST(PopravkiEditRules, NextCodeIncreasesTheLastPart)
{
    // The last part is raised as a number, so 9 becomes 10, not a longer text.
    const struct {
        const char16_t *last;
        const char16_t *next;
    } cases[] = {{u"П1-9", u"П1-10"}, {u"П1-12", u"П1-13"}, {u"ТК3-2-99", u"ТК3-2-100"}, {u"7", u"8"}};
    for (const auto &c : cases)
        EXPECT_EQ(NextPoprCode(QString::fromUtf16(c.last)), QString::fromUtf16(c.next));
    for (const char16_t *bad : {u"", u"П1-", u"П1-1а"})
        EXPECT_THROW(NextPoprCode(QString::fromUtf16(bad)), std::runtime_error);
}

TEST(PopravkiEditRules, RangesMustBePresentAndPaired)
{
    EXPECT_TRUE(PoprRangesValid({QStringLiteral("П1-1")}, {QStringLiteral("П1-9")}));
    EXPECT_FALSE(PoprRangesValid({}, {}));
    // Two starts against one end leave a range without its pair.
    EXPECT_FALSE(PoprRangesValid({QStringLiteral("П1-1"), QStringLiteral("П1-5")}, {QStringLiteral("П1-9")}));
}
