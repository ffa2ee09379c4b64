// Moving lines inside their list and excluding selected lines.

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"
#include "URascLineOps.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

namespace {

// Checks moving a line one place within its list, and taking selected lines in and out of the
// calculation. MoveLine gets only the line and a direction, so it depends on the line knowing the
// list it was added to. ToggleExcludeCalc gets the selected lines and the focused one, whose state
// decides for them all.
std::unique_ptr<TRascenkaParent> Line(const QString &name, TRascenkaClassType kind = tpBase)
{
    std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
    line->NameUser = name;
    return line;
}

QStringList Names(TCollRascenkaParent &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetItem(i)->NameUser;
    return out;
}

// The estimate: 1, S (s1, s2), 2.
TEST(RascLineOps, MovesStayInTheirSection)
{
    ResetRatesContext();
    // At the first or last place a move is refused and the order stays: s1 does not climb out of S
    // into the estimate. Moving 1 down passes S as a whole and does not enter it.
    struct Case {
        const char *line;
        bool up;
        bool moved;
        QStringList top;
        QStringList inSection;
    } cases[] = {
        {"s1", true, false, {"1", "S", "2"}, {"s1", "s2"}},
        {"s2", false, false, {"1", "S", "2"}, {"s1", "s2"}},
        {"s1", false, true, {"1", "S", "2"}, {"s2", "s1"}},
        {"1", false, true, {"S", "1", "2"}, {"s1", "s2"}},
        {"2", true, true, {"1", "2", "S"}, {"s1", "s2"}},
        {"1", true, false, {"1", "S", "2"}, {"s1", "s2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << (c.up ? " up" : " down"));
        TCollRascenkaParent estimate;
        estimate.Add(Line(QStringLiteral("1")));
        auto section = Line(QStringLiteral("S"), tpRazdel);
        section->GetCollRasc()->Add(Line(QStringLiteral("s1")));
        section->GetCollRasc()->Add(Line(QStringLiteral("s2")));
        // Taken before the move below, which leaves section empty; the list itself lives on inside
        // the estimate.
        TCollRascenkaParent *own = section->GetCollRasc();
        estimate.Add(std::move(section));
        estimate.Add(Line(QStringLiteral("2")));
        TRascenkaParent *line = nullptr;
        // Both lists are searched, since the lines of a section are not items of the estimate's
        // own list.
        for (TCollRascenkaParent *list : {&estimate, own})
            for (int i = 0; i < list->Count(); ++i)
                if (list->GetItem(i)->NameUser == QString::fromUtf8(c.line))
                    line = list->GetItem(i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(MoveLine(*line, c.up), c.moved);
        EXPECT_EQ(Names(estimate), c.top);
        EXPECT_EQ(Names(*own), c.inSection);
    }
}

TEST(RascLineOps, ExcludeFollowsTheFocusedLine)
{
    ResetRatesContext();
    TCollRascenkaParent list;
    for (const char *n : {"a", "b", "c"})
        list.Add(Line(QString::fromUtf8(n)));
    std::vector<TRascenkaParent *> all = {list.GetItem(0), list.GetItem(1), list.GetItem(2)};
    // Makes the selection mixed, to show that the lines are not flipped one by one.
    list.GetItem(1)->SetIsCalculate(false);

    // The focused line a is calculated, so all become excluded, b included, and the new state is
    // returned. Next, c is excluded, so all are calculated again.
    EXPECT_FALSE(ToggleExcludeCalc(all, *list.GetItem(0)));
    for (TRascenkaParent *line : all)
        EXPECT_FALSE(line->GetIsCalculate());
    EXPECT_TRUE(ToggleExcludeCalc(all, *list.GetItem(2)));
    for (TRascenkaParent *line : all)
        EXPECT_TRUE(line->GetIsCalculate());
}

} // namespace
