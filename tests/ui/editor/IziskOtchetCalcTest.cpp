// The report-compilation coefficients and the survey calculations chooser
// without their dialogs.

#include "UDopzatIzisk.h"
#include "UIziskOtchetCalc.h"

#include <gtest/gtest.h>

namespace {

// Takes the inputs whose names start with К in the order they stand in v1, so the comparisons also
// check the order in which coefficients are added.
QStringList KoefInputs(const TDopZatrati &line)
{
    QStringList out;
    for (int i = 0; i < line.v1.Count(); ++i)
        if (line.v1.Item(i)->VarName().startsWith(QStringLiteral("К")))
            out << line.v1.Item(i)->VarName();
    return out;
}

// The result is the v2 item that bears the line's own variable name.
QString Result(const TDopZatrati &line)
{
    return line.v2.Item(line.GetV2ItemIndex(line.NameVar()))->Formula();
}

TEST(IziskOtchetCalc, GroupsReplaceWithinTheirPrefix)
{
    TCollDopZatrati list;
    TDopZatrati &geodez = OtchetLine(list, otGeodez);
    ASSERT_EQ(list.GetCount(), 2);
    // The same address comes back, so a second call finds the line instead of building another.
    EXPECT_EQ(&OtchetLine(list, otGeodez), &geodez);

    // Steps on the geodesy line: group or box, prefix or variable, value,
    // then the coefficient inputs expected.
    struct Step {
        bool group;
        const char16_t *name;
        int item; // group item, or 1/0 for a box
        QStringList expected;
    };
    // All steps run on one line, so each expectation builds on the last. К1_2 replaces К1_1, later
    // changes to К1_ leave К3_3 and К2 alone, and a new coefficient goes to the end. Item 0 takes
    // the group's coefficient out, and a second 0 has no effect.
    const Step steps[] = {
        {true, u"К1_", 1, {QStringLiteral("К1_1")}},
        {true, u"К1_", 2, {QStringLiteral("К1_2")}},
        {true, u"К3_", 3, {QStringLiteral("К1_2"), QStringLiteral("К3_3")}},
        {false, u"К2", 1, {QStringLiteral("К1_2"), QStringLiteral("К3_3"), QStringLiteral("К2")}},
        {true, u"К1_", 0, {QStringLiteral("К3_3"), QStringLiteral("К2")}},
        {true, u"К1_", 0, {QStringLiteral("К3_3"), QStringLiteral("К2")}}, // nothing to remove
        {false, u"К2", 0, {QStringLiteral("К3_3")}},
    };
    for (const Step &s : steps) {
        const QString name = QString::fromUtf16(s.name);
        if (s.group)
            SetOtchetGroup(geodez, otGeodez, name, s.item);
        else
            SetOtchetBox(geodez, otGeodez, name, s.item != 0);
        EXPECT_EQ(KoefInputs(geodez), s.expected) << name.toStdString() << s.item;
    }
    // The chosen item is read back from the line itself: К3_3 gives 3, and a group with no
    // coefficient gives 0.
    EXPECT_EQ(OtchetGroupItem(geodez, QStringLiteral("К3_")), 3);
    EXPECT_EQ(OtchetGroupItem(geodez, QStringLiteral("К1_")), 0);
    EXPECT_TRUE(Result(geodez).endsWith(QStringLiteral(" * К3_3"))) << Result(geodez).toStdString();
    EXPECT_FALSE(Result(geodez).contains(QStringLiteral("К1_")));
}

TEST(IziskOtchetCalc, TheTwoSubmissionBoxesExcludeEachOther)
{
    TCollDopZatrati list;
    TDopZatrati &geolog = OtchetLine(list, otGeolog);
    EXPECT_EQ(geolog.NameVar(), QStringLiteral("ГЕОЛОТЧЕТ"));
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К1"), true);
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К2_1"), true);
    // Ticking К2_2 takes К2_1 out of both the inputs and the result formula; К1 is in no such pair
    // and stays.
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К2_2"), true);
    EXPECT_EQ(KoefInputs(geolog), (QStringList{QStringLiteral("К1"), QStringLiteral("К2_2")}));
    EXPECT_FALSE(Result(geolog).contains(QStringLiteral("К2_1")));
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К2_1"), true);
    EXPECT_EQ(KoefInputs(geolog), (QStringList{QStringLiteral("К1"), QStringLiteral("К2_1")}));
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К2_2"), false); // not there: nothing
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К2_1"), false);
    SetOtchetBox(geolog, otGeolog, QStringLiteral("К1"), false);
    EXPECT_TRUE(KoefInputs(geolog).isEmpty());
    // Such a broad check works because the formula without coefficients has no letter К in it.
    EXPECT_FALSE(Result(geolog).contains(QStringLiteral("К")));
}

TEST(IziskRaschetChoice, BothVersionsOfOneVariableLeaveTheLaterOne)
{
    TCollDopZatrati list;
    TIziskRaschetChoice choice(list);
    ASSERT_EQ(choice.RowCount(), dzIziskRaschCount);
    for (int r = 0; r < choice.RowCount(); ++r)
        EXPECT_FALSE(choice.Ticked(r));
    // Rows 0 and 1: INTERNAL_TRANSPORT1, versions 0 and 1.
    choice.SetTicked(0, true);
    // Row 1 is ticked after row 0 for the same variable, and the written list holds one line, with
    // DzVer 1.
    choice.SetTicked(1, true);
    choice.UpdateRaschetList(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("INTERNAL_TRANSPORT1"));
    EXPECT_EQ(list.GetItem(0)->DzVer, 1);

    // Reopened on that list: the version-1 row is ticked; unticking it
    // deletes the line, the variable listed once.
    TIziskRaschetChoice again(list);
    EXPECT_FALSE(again.Ticked(0));
    EXPECT_TRUE(again.Ticked(1));
    // Three changes to one row: a name added on each untick would appear twice in RaschetForDel,
    // which has to hold it once. The line itself is gone after UpdateRaschetList.
    again.SetTicked(1, false);
    again.SetTicked(1, true);
    again.SetTicked(1, false);
    EXPECT_EQ(again.RaschetForDel(), QStringList{QStringLiteral("INTERNAL_TRANSPORT1")});
    again.UpdateRaschetList(list);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
