// The coefficients window's tab sets, its opening tab and the rows each
// coefficient tab reads.

#include "TestSupport.h"
#include "UKoefficentTabs.h"

#include <gtest/gtest.h>

namespace {

using Tabs = std::vector<int>;

// One row of the tab-set table. Context lists mode, owner, method, estimate kind and estimate type
// in that order: "estimate type 0 kind 1" is {1, 10, 1, 1, 0}. Name is printed when the row fails.
struct TabCase {
    const char *Name;
    TKoefWindowContext Context;
    Tabs Expected;
};

// Vectors are compared element by element, so a missing, extra or reordered tab fails. EXPECT lets
// the remaining rows run after a failure.
TEST(KoefficentTabsTest, TabSetsFollowModeOwnerMethodAndEstimate)
{
    // Methods 0, 1 and 2 give the ДБН, ДСТУ and amended ДСТУ tabs, and 4 gives the amended one
    // too. The owner can override that: the inspection line with method 0 gets the technical part
    // instead, and method 9 adds no method tab.
    const TabCase cases[] = {
        // Main menu: index, normative, every method's tab, user; nothing to select.
        {"main menu", {0, -1, -1, 0, -1}, {ktIndex, ktNormative, ktDbn2000, ktDstu2013, ktDstu2013Amended, ktGuidance, ktUser}},
        {"index set", {2, 0, 1, 0, 0}, {ktIndex}},
        {"project, method 0", {1, 0, 0, 0, -1}, {ktNormative, ktDbn2000, ktUser, ktSelected}},
        {"no owner chooses", {1, -1, 5, 0, -1}, {ktIndex, ktNormative, ktGuidance, ktUser, ktSelected}},
        // An estimate of type 0 and kind above 0: no normative, no ДСТУ tab, general instructions.
        {"estimate type 0 kind 1", {1, 10, 1, 1, 0}, {ktGeneralInstructions, ktUser, ktSelected}},
        {"estimate type 0 kind 0", {1, 10, 2, 0, 0}, {ktNormative, ktDstu2013Amended, ktUser, ktSelected}},
        {"estimate type 2", {1, 10, 1, 0, 2}, {ktDstu2013, ktUser, ktSelected}},
        {"rate line", {1, 30, 0, 1, 0}, {ktDbn2000, ktTechPart, ktGeneralInstructions, ktUser, ktSelected}},
        {"kind of work", {3, 20, 4, 0, 1}, {ktNormative, ktDstu2013Amended, ktUser, ktSelected}},
        {"inspection line", {1, 50, 0, 0, 0}, {ktTechPart, ktUser, ktSelected}},
        {"automation section", {1, 61, 1, 0, 1}, {ktAsuTechPart, ktUser, ktSelected}},
        {"unknown method", {1, 70, 9, 0, 5}, {ktUser, ktSelected}},
    };
    for (const TabCase &c : cases)
        EXPECT_EQ(MakeKoefTabs(c.Context), c.Expected) << c.Name;
}

TEST(KoefficentTabsTest, OpeningTabAndItsFallbacks)
{
    struct Case {
        const char *Name;
        TKoefWindowContext Context;
        bool HasItems;
        int ExpectedKind;
    };
    // The two rate line rows differ in HasItems alone, so a selection outranks the technical part.
    // The estimate without a normative tab builds general instructions, user, selected, and so
    // falls to ktSelected.
    const Case cases[] = {
        {"main menu opens the index sets", {0, -1, -1, 0, -1}, false, ktIndex},
        {"index set opens the last tab", {2, -1, -1, 0, -1}, false, ktIndex},
        {"rate line with empty selection", {1, 30, 0, 0, 0}, false, ktTechPart},
        {"rate line with a selection", {1, 30, 0, 0, 0}, true, ktSelected},
        {"project", {1, 0, 0, 0, -1}, false, ktNormative},
        // Without the normative tab the wanted tab is not built: the last tab.
        {"estimate without normative tab", {1, 10, 1, 1, 0}, false, ktSelected},
        {"automation", {3, 62, 0, 0, 0}, false, ktAsuTechPart},
        {"no owner keeps the first tab", {1, -1, -1, 0, -1}, false, ktIndex},
    };
    // The opening index is turned back into a kind, because the same kind stands at different
    // positions in different sets.
    for (const Case &c : cases) {
        const Tabs tabs = MakeKoefTabs(c.Context);
        EXPECT_EQ(KoefTabKindAt(tabs, KoefOpeningTab(c.Context, tabs, c.HasItems)), c.ExpectedKind) << c.Name;
    }
}

TEST(KoefficentTabsTest, TabKindOutOfRangeThrows)
{
    ScopedLanguage language{QStringLiteral("ru")};
    // With a single tab, -1 and 1 are the nearest indexes outside the range on either side.
    const Tabs tabs{ktUser};
    EXPECT_EQ(KoefTabKindAt(tabs, 0), ktUser);
    for (int index : {-1, 1}) {
        try {
            KoefTabKindAt(tabs, index);
            ADD_FAILURE() << index;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Ошибка. Номер не допустимый номер закладки!"));
        }
    }
}

TEST(KoefficentTabsTest, RowsReadByEachTab)
{
    const auto user = KoefTabRows(ktUser, QStringLiteral("SET"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->TopParent, KoeffRootCode);
    EXPECT_EQ(user->KindTo, 99);
    // Just the sign of the lower bound is fixed; the range must take in kinds 0 and 1.
    EXPECT_LT(user->KindFrom, 0);

    EXPECT_EQ(KoefTabRows(ktIndex, QStringLiteral("SET"))->TopParent, QStringLiteral("SET"));
    // An empty set code falls back to the root, which the user tab reads too; the lower bound of
    // 200 then keeps user rows out.
    EXPECT_EQ(KoefTabRows(ktIndex, QString())->TopParent, KoeffRootCode);
    EXPECT_EQ(KoefTabRows(ktIndex, QString())->KindFrom, 200);

    const auto dstu = KoefTabRows(ktDstu2013Amended, QString());
    EXPECT_EQ(dstu->TopParent, KoefDstuAmendedRoot);
    EXPECT_EQ(dstu->TopKindFrom, 330);
    EXPECT_EQ(dstu->TopKindTo, 331);
    EXPECT_EQ(dstu->KindFrom, 300);
    EXPECT_EQ(dstu->KindTo, 399);
    EXPECT_EQ(KoefTabRows(ktGuidance, QString())->TopKindFrom, 340);

    // These tabs are not filled from a row range, so the result is empty and must not be
    // dereferenced.
    for (int kind : {ktTechPart, ktGeneralInstructions, ktAsuTechPart, ktSelected})
        EXPECT_FALSE(KoefTabRows(kind, QString())) << kind;
}

TEST(KoefficentTabsTest, EveryTabHasACaption)
{
    for (int kind : MakeKoefTabs({0, -1, -1, 0, -1}))
        EXPECT_FALSE(KoefTabCaption(kind).isEmpty()) << kind;
    // The main menu set has no ktSelected, so its caption is checked apart. An unknown kind gives
    // an empty caption and no exception.
    EXPECT_EQ(KoefTabCaption(ktSelected), QStringLiteral("Выбранные"));
    EXPECT_TRUE(KoefTabCaption(7).isEmpty());
}

} // namespace
