/*
 * Exercises the cost-structure tables: recalculation, totals, grouping by item number, lookups,
 * editing, streaming and row layout. Tests typically fill a set with built-in tables, pick a table
 * by kind of cost and look rows up by number. Grouping rests on two fields: KindGroup is the group
 * an item belongs to and KindGroupChild the group it heads, so a head's total comes from the items
 * whose KindGroup equals its KindGroupChild. Stream tests save objects or assemble bytes by hand
 * and load them back. Layout tests hand TRecordingView to LoadWindow() and compare the recorded
 * text.
 */
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassStructSmtCost.h"

#include <gtest/gtest.h>

namespace {

// The item numbered so in the table; fails the test when there is none.
TStructSmtCost *ByNum(const TCollStructSmtCost &t, const QString &numStr)
{
    for (int i = 0; i < t.Count(); ++i)
        if (t.Item(i)->NumStr == numStr)
            return t.Item(i);
    // ADD_FAILURE marks the test failed but lets it run on, so a usable item must still be
    // returned.
    ADD_FAILURE() << "no item numbered " << numStr.toStdString();
    // A static dummy lets callers dereference the result without a null check. It is shared by all
    // failed lookups, so changes made through it carry over to the next one.
    static TStructSmtCost none;
    return &none;
}

// Lists the numbers in storage order, so that one comparison checks both order and content.
QStringList Numbers(const TCollStructSmtCost &t)
{
    QStringList numbers;
    for (int i = 0; i < t.Count(); ++i)
        numbers << t.Item(i)->NumStr;
    return numbers;
}

// Builds a detached item whose Guid equals its number, which lets tests look it up by either. The
// unnumbered item gets "TOP", so its Guid is not empty. The default for heads makes a leaf;
// passing a group makes the item the head of that group.
std::unique_ptr<TStructSmtCost> Item(const QString &numStr, TKindGroupStructSmtCost group, double value,
                                     TKindGroupStructSmtCost heads = kgChildNone)
{
    auto item = std::make_unique<TStructSmtCost>();
    item->NumStr = numStr;
    item->Guid = numStr.isEmpty() ? QStringLiteral("TOP") : numStr;
    item->KindGroup = group;
    item->KindGroupChild = heads;
    item->SetValue(value);
    item->Name[0] = QStringLiteral("Статья ") + numStr;
    return item;
}

// A set of the built-in ДСТУ tables (view type 1).
std::unique_ptr<TNaborCollStructSmtCost> DstuSet()
{
    // The set owns its tables, so table and item pointers taken from it are good only while the
    // returned unique_ptr lives.
    auto set = std::make_unique<TNaborCollStructSmtCost>();
    set->Init(7, 1);
    return set;
}

// A view that records the rows a set lays out, one line per row:
// indentation by level, number, name and the four number cells.
struct TRecordingView : IStructSmtCostView {
    TNaborCollStructSmtCost *Set = nullptr;
    TVidZatrat Kind = vzNone;
    int Lang = -1;
    QStringList Rows;
    QList<int> Levels;
    QList<TStructSmtCost *> Items;
    // ClearRows() does not reset this flag, so it tells that ExpandAll() was called at some time,
    // not that it followed the latest layout.
    bool Expanded = false;
    void SetSource(TNaborCollStructSmtCost *set, TVidZatrat kind, int lang) override
    {
        Set = set;
        Kind = kind;
        Lang = lang;
    }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void ClearRows() override
    {
        Rows.clear();
        Levels.clear();
        Items.clear();
    }
    int AddRow(int parent, const TStructSmtCostRow &row) override
    {
        // An absent value prints as "-", which keeps an empty cell distinct from a real 0.
        // QString::number ignores the regional settings and drops trailing zeros, so 14.80 is
        // recorded as "14.8".
        const auto cell = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        // The parent is an index returned by an earlier AddRow() call, so a parent must be added
        // before its children; a negative one means the top level.
        const int level = parent < 0 ? 0 : Levels[parent] + 1;
        Levels << level;
        Items << row.Item;
        Rows << QString(level * 2, QChar(' ')) + row.NumStr + QChar('|') + row.Name + QChar('|') + cell(row.Value) +
                    QChar('|') + cell(row.Koef) + QChar('|') + cell(row.FSS) + QChar('|') + cell(row.Calculated);
        // The index of the new row doubles as its handle: the lists grow together, so it addresses
        // Rows, Levels and Items alike.
        return static_cast<int>(Rows.size()) - 1;
    }
    void ExpandAll() override { Expanded = true; }
};

} // namespace

TEST(StructSmtCostTest, RecalculatedDstuTable)
{
    auto set = DstuSet();
    // The arguments are the version, the contribution rate and the wage coefficient. Wage 1.1
    // becomes 36.08 x 1.2 = 43.296, rounded to 43.30. Contribution 1.2 is then taken from that
    // rounded wage: 43.30 x 0.22 = 9.526, giving 9.53. The wage has to be calculated before its
    // contribution.
    set->Calc(1, 0.22, 1.2);
    const TCollStructSmtCost &t = *set->ItemVidZatrat(vzProj);
    struct Row {
        const char *Num;
        double Koef;
        double Calculated;
    };
    const Row rows[] = {
        {"1.1", 1.2, 43.30},  {"1.2", 0.22, 9.53}, {"1.3", 1, 10.87}, {"2.1", 1.2, 8.32}, {"2.2", 0.22, 1.83},
        {"2.3", 1, 0.78},     {"2.9", 1, 2.39},    {"4.1", 1.2, 9.17}, {"4.2", 0.22, 2.02}, {"4.3", 1, 3.61},
    };
    for (const Row &r : rows) {
        const TStructSmtCost *item = ByNum(t, QString::fromLatin1(r.Num));
        EXPECT_DOUBLE_EQ(item->Koef, r.Koef) << r.Num;
        EXPECT_DOUBLE_EQ(item->GetCalculated(), r.Calculated) << r.Num;
    }
    // Profit follows the cost price, which grows from 79.53 to 83.38: 6.36 x 83.38 / 79.53 =
    // 6.668, rounded to 6.67.
    const TStructSmtCost *profit = ByNum(t, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(profit->GetValue(), 6.36);
    EXPECT_DOUBLE_EQ(profit->GetCalculated(), 6.67);
    // The calculated total is cost price 83.38 + profit 6.67 + administrative costs 14.80 =
    // 104.85. Over the normative 100.00 this gives the coefficient 1.0485. Sums are compared with
    // a tolerance because adding rounded doubles leaves tiny errors.
    EXPECT_NEAR(set->GetValByVidzat(vzProj), 100.00, 1e-9);
    EXPECT_NEAR(set->GetCalcByVidzat(vzProj), 104.85, 1e-9);
    EXPECT_DOUBLE_EQ(set->GetKoeffByVidzat(vzProj), 1.0485);
    // Every table of the set was recalculated.
    EXPECT_DOUBLE_EQ(set->GetKoeffByVidzat(vzEngGeoKamer), 1.0485);

    // Heads copy their groups as they stood before: 0 after a first run.
    EXPECT_DOUBLE_EQ(ByNum(t, QStringLiteral("1"))->GetCalculated(), 0);
    EXPECT_DOUBLE_EQ(ByNum(t, QString())->GetCalculated(), 0);
    // Group totals are summed from the leaves at call time, so they are right even while the heads
    // still store 0. Direct costs are 43.30 + 9.53 + 10.87 = 63.70; adding the 19.68 of general
    // production costs gives 83.38.
    EXPECT_NEAR(t.CalcGroupCalc(kgDirect), 63.70, 1e-9);
    EXPECT_NEAR(t.CalcGroupCalc(kgSebest), 83.38, 1e-9);
    EXPECT_NEAR(t.CalcGroupVal(kgSebest), 79.53, 1e-9);
    // The profit heads an empty group: the top level adds nothing for it.
    EXPECT_NEAR(t.CalcGroupVal(kgChildNone), 93.64, 1e-9);
}

TEST(StructSmtCostTest, ProfitFollowsTheCostPriceOnlyForVersionsAboveZero)
{
    auto set = DstuSet();
    // Same rates as in the previous test but version 0: the wages still change, yet the profit's
    // calculated value stays equal to its normative 6.36.
    set->Calc(0, 0.22, 1.2);
    const TStructSmtCost *profit = ByNum(*set->ItemVidZatrat(vzProj), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(profit->GetValue(), 6.36);
    EXPECT_DOUBLE_EQ(profit->GetCalculated(), 6.36);

    // A cost price of 0 leaves no ratio: no profit.
    TCollStructSmtCost t(vzProektGroup);
    t.Add(Item(QStringLiteral("1"), kgSebest, 0));
    auto p = Item(QStringLiteral("2"), kgPribil, 5);
    // The profit line is recognised by its Guid, so the number given by the helper has to be
    // replaced before CalcItems() runs.
    p->Guid = StructGuidProfit;
    t.Add(std::move(p));
    t.CalcItems(1, 0.22, 1);
    // The normative value is overwritten too: the 5 set above becomes 0.
    EXPECT_DOUBLE_EQ(t.Item(1)->GetValue(), 0);
    EXPECT_DOUBLE_EQ(t.Item(1)->GetCalculated(), 0);
}

// A contribution is normally rate x calculated wage. With no wage item in the table there is
// nothing to multiply: the new rate 0.3 is stored in Koef, but the earlier 7.5 stays and is not
// replaced by 10 x 0.3 = 3.
TEST(StructSmtCostTest, ContributionWithoutItsWageKeepsItsShare)
{
    TCollStructSmtCost t(vzProektGroup);
    auto fss = Item(QStringLiteral("2"), kgSebest, 10);
    fss->Guid = StructGuidFSSAdmin;
    fss->SetCalculated(7.5);
    t.Add(std::move(fss));
    t.CalcItems(1, 0.3, 2);
    EXPECT_DOUBLE_EQ(t.Item(0)->Koef, 0.3);
    EXPECT_DOUBLE_EQ(t.Item(0)->GetCalculated(), 7.5);
}

TEST(StructSmtCostTest, StructureCoefficientRules)
{
    auto set = DstuSet();
    // No table for the kind: totals 0, coefficient 1.
    EXPECT_EQ(set->GetValByVidzat(vzEngGeoDSTU), 0);
    EXPECT_EQ(set->GetCalcByVidzat(vzEngGeoDSTU), 0);
    EXPECT_DOUBLE_EQ(set->GetKoeffByVidzat(vzEngGeoDSTU), 1);

    TNaborCollStructSmtCost own;
    own.SetTypeDSTUView(0);
    auto table = std::make_unique<TCollStructSmtCost>(vzProektGroup);
    // The raw pointer stays usable after the move below, because ownership passes to the set while
    // the table itself stays where it is.
    TCollStructSmtCost *t = table.get();
    t->Add(Item(QStringLiteral("1"), kgSebest, 0));
    own.Add(std::move(table));
    // The coefficient is calculated total over normative total, with special cases for zeros: 0
    // over 0 counts as "no change", which is 1.
    EXPECT_DOUBLE_EQ(own.GetKoeffByVidzat(vzProj), 1) << "both totals 0";
    t->Item(0)->SetCalculated(50);
    // With nothing to divide by, the calculated total is taken as a percentage: 50 gives 0.5.
    EXPECT_DOUBLE_EQ(own.GetKoeffByVidzat(vzProj), 0.5) << "normative total 0";
    t->Item(0)->SetValue(30);
    // 50 / 30 = 1.66667 is rounded to four decimals. The planned design kind finds the same table
    // as vzProj.
    EXPECT_DOUBLE_EQ(own.GetKoeffByVidzat(vzProjPlan), 1.6667);
    // Once this flag is set, the user's coefficient replaces the ratio as it stands: 0 is not
    // treated as unset, and 1.23456 is not rounded to four decimals.
    t->CheckKoefByUser = true;
    t->KoefByUser = 0;
    EXPECT_DOUBLE_EQ(own.GetKoeffByVidzat(vzProj), 0) << "the user's 0 stays";
    t->KoefByUser = 1.23456;
    EXPECT_DOUBLE_EQ(own.KoeffByVidzat(vzProj), 1.23456);
}

TEST(StructSmtCostTest, TotalsByViewType)
{
    auto set = DstuSet();
    set->Calc(1, 0.22, 1.2);
    // Under the ДСТУ rule only leaves and the profit count; otherwise every
    // item, heads (with their stored shares) included.
    EXPECT_NEAR(set->GetValByVidzatDSTU(vzProj), 100, 1e-9);
    set->SetTypeDSTUView(0);
    // Counting heads along with their leaves adds the cost price 79.53, direct costs 60.47,
    // general production costs 19.06 and administrative costs 14.11 on top of the real total of
    // 100.
    EXPECT_NEAR(set->GetValByVidzat(vzProj), 100 + 79.53 + 60.47 + 19.06 + 14.11, 1e-9);
    // The variants ending in DSTU apply the leaf rule whatever the view type, so this still gives
    // 104.85 while the view type is 0.
    EXPECT_NEAR(set->GetCalcByVidzatDSTU(vzProj), 104.85, 1e-9);
    // View type 4 falls under the leaf rule as well, not just type 1.
    set->SetTypeDSTUView(4);
    EXPECT_NEAR(set->GetValByVidzat(vzProj), 100, 1e-9);
}

// The expected parents follow the last non-empty part but one: "1.2.3" belongs to "2", not to
// "1.2", and "4..1" skips its empty part and belongs to "4". A number with a single part, or an
// empty one, belongs to the unnumbered cost price item. When no item carries the parent's number,
// as with "9.1", the result is null.
TEST(StructSmtCostTest, GroupOfANumber)
{
    auto set = DstuSet();
    const TCollStructSmtCost &t = *set->ItemVidZatrat(vzProj);
    struct Case {
        QString Num;
        QString Parent; // "none" for no parent
    };
    const QList<Case> cases = {
        {QStringLiteral("2.10"), QStringLiteral("2")},   {QStringLiteral("1.2.3"), QStringLiteral("2")},
        {QStringLiteral("5"), QString()},                {QStringLiteral("9.1"), QStringLiteral("none")},
        {QStringLiteral("4..1"), QStringLiteral("4")},   {QString(), QString()},
        {QStringLiteral("3.1"), QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        const TStructSmtCost *parent = t.GetGroupByNum(c.Num);
        const QString found = parent ? parent->NumStr : QStringLiteral("none");
        EXPECT_EQ(found, c.Parent) << c.Num.toStdString();
    }
}

TEST(StructSmtCostTest, SortingRegroupsLeaves)
{
    auto set = DstuSet();
    TCollStructSmtCost &t = *set->ItemVidZatrat(vzProj);
    // Both new items start in a group that does not fit their number, so the checks after sorting
    // show that the group was derived from the number.
    auto late = Item(QStringLiteral("2.10"), kgSebest, 1);
    auto direct = Item(QStringLiteral("1.4"), kgAdminRash, 1);
    t.InsertAfter(std::move(late), t.Item(0));
    t.InsertAfter(std::move(direct), nullptr);
    t.SortByNumStr();
    // Parts compare as numbers, not as text: "2.10" comes after "2.9", and the unnumbered item
    // comes first.
    EXPECT_EQ(Numbers(t), QStringList({"", "1", "1.1", "1.2", "1.3", "1.4", "2", "2.1", "2.2", "2.3", "2.4", "2.5",
                                       "2.6", "2.7", "2.8", "2.9", "2.10", "3", "4", "4.1", "4.2", "4.3"}));
    EXPECT_EQ(ByNum(t, QStringLiteral("2.10"))->KindGroup, kgProduce);
    EXPECT_EQ(ByNum(t, QStringLiteral("1.4"))->KindGroup, kgDirect);
    // Heads keep their own groups.
    EXPECT_EQ(ByNum(t, QStringLiteral("2"))->KindGroup, kgSebest);
    EXPECT_EQ(ByNum(t, QStringLiteral("3"))->KindGroup, kgChildNone);

    // Without heads every item keeps its group.
    TNaborCollStructSmtCost dbn;
    dbn.Init(3, 0);
    TCollStructSmtCost &d = *dbn.ItemVidZatrat(vzIzisk);
    std::vector<TKindGroupStructSmtCost> before;
    for (int i = 0; i < d.Count(); ++i)
        before.push_back(d.Item(i)->KindGroup);
    d.SortByNumStr();
    EXPECT_EQ(Numbers(d).first(11), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    // Groups are compared by position, so this also relies on sorting leaving the sequence of
    // groups unchanged.
    for (int i = 0; i < d.Count(); ++i)
        EXPECT_EQ(d.Item(i)->KindGroup, before[static_cast<size_t>(i)]);
}

TEST(StructSmtCostTest, InsertingAndDeleting)
{
    TCollStructSmtCost t(vzProektGroup);
    for (const char *n : {"1", "2", "3"})
        t.Add(Item(QString::fromLatin1(n), kgSebest, 1));
    TStructSmtCost stranger;
    // An anchor that is not in the table means "append", and the return value is the index of the
    // new item: 3 here. After a known anchor it is the anchor's index plus one.
    EXPECT_EQ(t.InsertAfter(Item(QStringLiteral("x"), kgSebest, 1), &stranger), 3);
    EXPECT_EQ(t.InsertAfter(Item(QStringLiteral("y"), kgSebest, 1), t.Item(0)), 1);
    EXPECT_EQ(Numbers(t), QStringList({"1", "y", "2", "3", "x"}));
    // Indexes outside 0..Count()-1 are ignored, so both calls leave the five items alone.
    t.Delete(-1);
    t.Delete(t.Count());
    EXPECT_EQ(t.Count(), 5);
    t.Delete(t.Count() - 1);
    EXPECT_EQ(Numbers(t), QStringList({"1", "y", "2", "3"}));
    t.Delete(1);
    EXPECT_EQ(Numbers(t), QStringList({"1", "2", "3"}));
    EXPECT_EQ(t.GetItem(3), nullptr);
    EXPECT_EQ(t.GetIndexByGuid(QStringLiteral("2")), 1);
    EXPECT_EQ(t.GetIndexByGuid(QStringLiteral("y")), -1);
}

// The undeletable rows are the heads, the wages, the contributions on them and the profit; other
// calculations rely on finding these. Ordinary leaves such as 2.3 may go.
TEST(StructSmtCostTest, ItemsThatMayBeDeleted)
{
    auto set = DstuSet();
    const TCollStructSmtCost &t = *set->ItemVidZatrat(vzProj);
    EXPECT_TRUE(ByNum(t, QStringLiteral("2.3"))->CanDelKoef());
    EXPECT_TRUE(ByNum(t, QStringLiteral("4.3"))->CanDelKoef());
    for (const char *n : {"", "1", "1.1", "1.2", "2.1", "2.2", "3", "4", "4.1", "4.2"})
        EXPECT_FALSE(ByNum(t, QString::fromLatin1(n))->CanDelKoef()) << n;
    TStructSmtCost profitGroup;
    // Membership in the profit group is enough to block deletion, even for an item without the
    // profit's Guid.
    profitGroup.KindGroup = kgPribil;
    EXPECT_FALSE(profitGroup.CanDelKoef());
}

TEST(StructSmtCostTest, AGroupCannotHeadItself)
{
    auto set = DstuSet();
    TCollStructSmtCost &t = *set->ItemVidZatrat(vzProj);
    TStructSmtCost &top = *ByNum(t, QString());
    // The cost price under the direct costs, which it heads through "1".
    EXPECT_FALSE(t.CanSetItemNumStr(top, QStringLiteral("1.5")));
    EXPECT_FALSE(t.SetItemNumStr(top, QStringLiteral("1.5")));
    EXPECT_FALSE(t.SetItemNumStr(top, QStringLiteral("2.5")));
    EXPECT_EQ(top.NumStr, QString());
    EXPECT_EQ(top.KindGroup, kgChildNone);
    TStructSmtCost &direct = *ByNum(t, QStringLiteral("1"));
    // Allowed moves regroup; a number without a parent keeps the group.
    EXPECT_TRUE(t.SetItemNumStr(direct, QStringLiteral("2.11")));
    EXPECT_EQ(direct.KindGroup, kgProduce);
    TStructSmtCost &leaf = *ByNum(t, QStringLiteral("1.3"));
    // No item is numbered "7", so the number changes while the leaf keeps its group; "4.7" then
    // finds head "4" and moves it.
    EXPECT_TRUE(t.SetItemNumStr(leaf, QStringLiteral("7.1")));
    EXPECT_EQ(leaf.KindGroup, kgDirect);
    EXPECT_TRUE(t.SetItemNumStr(leaf, QStringLiteral("4.7")));
    EXPECT_EQ(leaf.KindGroup, kgAdminRash);

    // A grouping damaged elsewhere (a stored file) still gives finite totals.
    TCollStructSmtCost loop(vzProektGroup);
    // Two kinds of loop: "1" heads the very group it sits in, while "2" and "2.1" head each
    // other's groups.
    loop.Add(Item(QStringLiteral("1"), kgDirect, 5, kgDirect));
    loop.Add(Item(QStringLiteral("1.1"), kgDirect, 7));
    loop.Add(Item(QStringLiteral("2"), kgSebest, 1, kgProduce));
    loop.Add(Item(QStringLiteral("2.1"), kgProduce, 2, kgSebest));
    // A head contributes its group's total instead of its own value, and a group already being
    // summed adds nothing. So the direct costs give just the 7 of leaf 1.1, and the mutual loop,
    // which has no leaves, gives 0.
    EXPECT_DOUBLE_EQ(loop.CalcGroupVal(kgDirect), 7);
    EXPECT_DOUBLE_EQ(loop.CalcGroupVal(kgSebest), 0);
    // Nothing to compare here: the call has to return instead of recursing without end.
    loop.CalcItems(1, 0.2, 1);
}

TEST(StructSmtCostTest, LookupsByNumber)
{
    TNaborCollStructSmtCost set;
    set.Init(1, 0);
    // The item number Num used here is an integer separate from the displayed NumStr. Unknown
    // kinds or groups yield -1 as the highest number.
    EXPECT_EQ(set.GetMaxNumByGroup(kgSebest, vzProj), 13);
    EXPECT_EQ(set.GetMaxNumByGroup(kgPribil, vzProj), 14);
    EXPECT_EQ(set.GetMaxNumByGroup(kgAdminRash, vzIziskKamer), 17);
    EXPECT_EQ(set.GetMaxNumByGroup(kgDirect, vzNone), -1);
    EXPECT_EQ(set.GetMaxNumByGroup(kgSebest, vzinspTool), -1);
    EXPECT_EQ(set.GetNameByNum(6, vzProj, 1), QStringLiteral("Придбання типових проєктів"));
    EXPECT_EQ(set.GetNameByNum(7, vzProj, 0), QString()) << "not in the design table";
    // vzNone does not limit the search to one table, so an item missing from the design table is
    // found in another.
    EXPECT_EQ(set.GetNameByNum(7, vzNone, 0), QStringLiteral("Услуги сторонних организаций"));
    // The same item number 10 is shown as "7", "9" or "10", depending on the table, since tables
    // leave out different items.
    EXPECT_EQ(set.GetNumStrByNum(10, vzProj), QStringLiteral("7"));
    EXPECT_EQ(set.GetNumStrByNum(10, vzIzisk), QStringLiteral("9"));
    EXPECT_EQ(set.GetNumStrByNum(10, vzEngGeo), QStringLiteral("10"));
    // The group is an output argument. An unknown number such as 99 returns 0 and sets it to
    // kgSebest, overwriting what the previous call left there.
    TKindGroupStructSmtCost group = kgProduce;
    EXPECT_DOUBLE_EQ(set.GetValByParam(vzProj, 14, group), 6.19);
    EXPECT_EQ(group, kgPribil);
    EXPECT_DOUBLE_EQ(set.GetKoefByParam(vzProj, 16, group), 1);
    EXPECT_EQ(group, kgAdminRash);
    EXPECT_DOUBLE_EQ(set.GetCalcByParam(vzProj, 99, group), 0);
    EXPECT_EQ(group, kgSebest);
    EXPECT_EQ(set.GetIndexByVidzatNum(vzEngGeoKamer, 9), 7);
    EXPECT_EQ(set.GetIndexByVidzatNum(vzEngGeoDSTU, 9), -1);
    EXPECT_EQ(set.GetGuidByNum(15), StructGuidWageAdmin);
    set.ItemVidZatrat(vzEngGeo)->Item(0)->Guid = QStringLiteral("LAST");
    EXPECT_EQ(set.GetGuidByNum(1), QStringLiteral("LAST")) << "the last table's";
    EXPECT_EQ(set.GetGuidByNum(0), QString());
}

TEST(StructSmtCostTest, StreamRoundTrip)
{
    auto set = DstuSet();
    // Init() appends to the tables already present, so the set now holds 3 + 3 = 6.
    set->Init(13, 1); // three more tables: any count round-trips
    set->Discr[0] = QStringLiteral("описание");
    set->Discr[1] = QStringLiteral("опис");
    set->SetTypeDSTU(3);
    TCollStructSmtCost &t = *set->Item(1);
    t.CheckKoefByUser = true;
    t.KoefByUser = 1.07;
    TStructSmtCost &item = *t.Item(4);
    item.FormulaVal = QStringLiteral("ЗП");
    item.FormulaKoef = QStringLiteral("ЗП*2");
    item.Proc = 0.11;
    item.Koef = 1.5;
    item.SetCalculated(99); // never stored
    // Loading upgrades tables of version 0, which would make the saved copy differ from the
    // original bytes.
    for (int i = 0; i < set->Count(); ++i)
        set->Item(i)->Ver = 1; // no migration on loading

    const QByteArray bytes = Saved(*set);
    EXPECT_EQ(PropertyCodes(bytes), QList<uint16_t>({1, 2, 3, 4}));
    EXPECT_EQ(PropertyCodes(Saved(t)), QList<uint16_t>({1, 2, 3, 4}));
    EXPECT_EQ(PropertyCodes(Saved(item)), QList<uint16_t>({1, 2, 3, 4}));

    TNaborCollStructSmtCost copy;
    // The extra property must be skipped by the loader and must not reappear when the copy is
    // saved.
    TMemoryStream s(WithUnknownProperty(bytes));
    copy.LoadFromStream(s);
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.Count(), 6);
    EXPECT_EQ(copy.TypeDSTU(), 3);
    EXPECT_EQ(copy.TypeDSTUView(), 1);
    EXPECT_EQ(copy.Item(1)->VidZat, vzIziskOnlyGroup);
    EXPECT_EQ(copy.Item(1)->Item(4)->FormulaKoef, QStringLiteral("ЗП*2"));
    EXPECT_EQ(copy.Item(1)->Item(4)->GetCalculated(), 0);
}

TEST(StructSmtCostTest, StoredKindsOfCosts)
{
    const std::pair<uint8_t, TVidZatratSet> cases[] = {
        {0x22, vzProektGroup}, {0x0C, vzIziskOnlyGroup}, {0x50, vzGeodezGroup}};
    for (const auto &[bits, kinds] : cases) {
        TCollStructSmtCost t(vzEmpty);
        TMemoryStream s;
        TPropertyWriter w(s);
        w.PutByte(1, bits);
        w.End();
        s.Rewind();
        t.LoadFromStream(s);
        EXPECT_EQ(t.VidZat, kinds) << int(bits);
        // Index 6 is the first payload byte of property 1, after its six-byte header, so the
        // mapping is checked in the writing direction too.
        EXPECT_EQ(static_cast<uint8_t>(Saved(TCollStructSmtCost(kinds))[6]), bits);
    }
}

TEST(StructSmtCostTest, ItemStreamWithoutLaterTagsKeepsDefaults)
{
    TStructSmtCost full;
    full.NumStr = QStringLiteral("7");
    full.KindGroupChild = kgDirect;
    full.Proc = 0.5;
    const auto props = Properties(Saved(full));
    TMemoryStream s;
    // The stream carries just the first property. The non-default values set on the full item
    // belong to later ones, so the loaded item must show its constructor defaults, including the
    // profit share 0.08.
    TMemoryStream first(props[0].second);
    SetPropertyS(first, s, 1);
    SetPropertyEnd(s);
    s.Rewind();
    TStructSmtCost item;
    item.LoadFromStream(s);
    EXPECT_EQ(item.KindGroupChild, kgChildNone);
    EXPECT_EQ(item.NumStr, QString());
    EXPECT_DOUBLE_EQ(item.Proc, 0.08);
}

TEST(StructSmtCostTest, EmptyTableListEndsTheStoredSet)
{
    auto set = DstuSet();
    set->Name[0] = QStringLiteral("прежнее");
    TMemoryStream s;
    TPropertyWriter w(s);
    // A table list without even a count stops loading quietly: the existing three tables and the
    // name survive, and the method type 4 that follows is not applied.
    w.Put(2); // no payload
    w.PutInt32(3, 4);
    w.End();
    s.Rewind();
    set->LoadFromStream(s);
    EXPECT_EQ(set->Count(), 3);
    EXPECT_EQ(set->TypeDSTU(), 0) << "tags behind it are not read";
    EXPECT_EQ(set->Name[0], QStringLiteral("прежнее"));
}

TEST(StructSmtCostTest, OlderSetsAreBroughtToTheCurrentGrouping)
{
    for (int view : {1, 0}) {
        auto set = DstuSet();
        set->SetTypeDSTUView(view);
        for (int i = 0; i < set->Count(); ++i) {
            // Recreates the old form: version 0, with the profit as a plain member of its own
            // group. Loading with view type 1 turns it into a top-level item that heads that
            // group; with view type 0 just the version is raised.
            set->Item(i)->Ver = 0;
            TStructSmtCost &profit = *set->Item(i)->Item(set->Item(i)->GetIndexByGuid(StructGuidProfit));
            profit.KindGroup = kgPribil;
            profit.KindGroupChild = kgChildNone;
        }
        TNaborCollStructSmtCost copy;
        TMemoryStream s(Saved(*set));
        copy.LoadFromStream(s);
        for (int i = 0; i < copy.Count(); ++i) {
            const TCollStructSmtCost &t = *copy.Item(i);
            EXPECT_EQ(t.Ver, 1);
            const TStructSmtCost &profit = *t.Item(t.GetIndexByGuid(StructGuidProfit));
            EXPECT_EQ(profit.KindGroup, view == 1 ? kgChildNone : kgPribil) << view;
            EXPECT_EQ(profit.KindGroupChild, view == 1 ? kgPribil : kgChildNone) << view;
        }
    }
    // An unknown view takes the method type.
    TNaborCollStructSmtCost set;
    set.SetTypeDSTU(2);
    const QByteArray bytes = Saved(set);
    TNaborCollStructSmtCost copy;
    TMemoryStream s(bytes);
    copy.LoadFromStream(s);
    EXPECT_EQ(copy.TypeDSTUView(), 2);
}

TEST(StructSmtCostTest, DamagedStreamsFailAfterKeepingWhatWasRead)
{
    auto set = DstuSet();
    // Method type first, then three tables of which the third is cut short.
    TMemoryStream stream;
    TPropertyWriter w(stream);
    // The method type comes first because it supplies the view type when none is stored, and the
    // view type decides whether the tables read before the error are regrouped.
    w.PutInt32(3, 1);
    TMemoryStream &p = w.Payload();
    // The list announces three tables. Payload() collects its body, and Put(2) below writes it out
    // as property 2.
    p.WriteInt32(3);
    for (int i = 0; i < 2; ++i) {
        TCollStructSmtCost &t = *set->Item(i);
        t.Ver = 0;
        TStructSmtCost &profit = *t.Item(t.GetIndexByGuid(StructGuidProfit));
        profit.KindGroup = kgPribil;
        profit.KindGroupChild = kgChildNone;
        t.SaveToStream(p);
    }
    // Three bytes are too few for a property header, so reading the third table runs out of data.
    p.WriteBytes(QByteArray("\x01\x00\x09", 3));
    w.Put(2);
    w.End();
    stream.Rewind();
    TNaborCollStructSmtCost cut;
    EXPECT_THROW(cut.LoadFromStream(stream), EReadError);
    // What was read stays, brought to the current grouping.
    ASSERT_EQ(cut.Count(), 2);
    EXPECT_EQ(cut.TypeDSTUView(), 1);
    for (int i = 0; i < cut.Count(); ++i) {
        const TCollStructSmtCost &t = *cut.Item(i);
        EXPECT_EQ(t.Ver, 1);
        EXPECT_EQ(t.Item(t.GetIndexByGuid(StructGuidProfit))->KindGroupChild, kgPribil);
    }

    // Counts beyond the payload, or negative, of tables and of items.
    for (int32_t count : {-1, 100000}) {
        for (bool items : {false, true}) {
            TMemoryStream counted;
            counted.WriteInt32(count);
            TMemoryStream whole;
            SetPropertyS(counted, whole, 2);
            SetPropertyEnd(whole);
            whole.Rewind();
            if (items) {
                TCollStructSmtCost t(vzEmpty);
                EXPECT_THROW(t.LoadFromStream(whole), EReadError);
            } else {
                TNaborCollStructSmtCost n;
                EXPECT_THROW(n.LoadFromStream(whole), EReadError);
            }
        }
    }
}

TEST(StructSmtCostTest, DigitCountReachesEveryItem)
{
    auto set = DstuSet();
    // 258 is 256 + 2: the set and its tables keep the full number, while an item keeps a single
    // byte and so reports 2.
    set->Set_digcount(258);
    EXPECT_EQ(set->DigCount(), 258);
    EXPECT_EQ(set->Item(2)->DigCount(), 258);
    EXPECT_EQ(set->Item(2)->Item(5)->GetDigCount(), 2) << "the low 8 bits";
}

// Through IVarItem the variable's name lands in FormulaVal and its script in FormulaKoef, so both
// are checked on the concrete item.
TEST(StructSmtCostTest, ItemIsAFormulaVariable)
{
    TStructSmtCost item;
    IVarItem &var = item;
    var.SetVarName(QStringLiteral("СТ"));
    var.SetScript(QStringLiteral("1+1"));
    var.SetValue(3.5);
    EXPECT_EQ(item.FormulaVal, QStringLiteral("СТ"));
    EXPECT_EQ(item.FormulaKoef, QStringLiteral("1+1"));
    EXPECT_DOUBLE_EQ(item.GetValue(), 3.5);
    EXPECT_EQ(var.GetVarType(), QString());
    EXPECT_EQ(item.GetObject(), &item);
}

TEST(StructSmtCostTest, DstuLayout)
{
    // The decimal comma shows up in the profit's name, "8,00 %", which is formatted by the
    // regional settings; the number cells come from the view and keep a point.
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    auto set = DstuSet();
    set->Calc(1, 0.22, 1.2);
    TRecordingView view;
    // LoadWindow() also writes to the tables: Calc() left the heads' stored totals at 0, and the
    // layout fills them in, as the check on item "1" below shows.
    set->LoadWindow(view, vzProj, 0);
    EXPECT_EQ(view.Set, set.get());
    EXPECT_EQ(view.Kind, vzProj);
    EXPECT_TRUE(view.Expanded);
    QStringList top;
    for (int i = 0; i < view.Rows.size(); ++i)
        if (view.Levels[i] == 0)
            top << view.Rows[i];
    EXPECT_EQ(top, QStringList({"|Всего себестоимость|79.53|-|-|83.38",
                                "3|Прибыль ( 8,00 %) |6.36|1|-|6.67",
                                "4|Административные затраты|14.11|-|-|14.8"}));
    // The cost price holds the direct and general production costs, which
    // hold their leaves; contribution rates in their own column.
    EXPECT_EQ(view.Rows[1], QStringLiteral("  1|Прямые затраты|60.47|-|-|63.7"));
    EXPECT_EQ(view.Rows[2], QStringLiteral("    1.1|Заработная плата производственного персонала|36.08|1.2|-|43.3"));
    EXPECT_EQ(view.Rows[3].section(QChar('|'), 2), QStringLiteral("13.52|-|0.22|9.53"));
    EXPECT_EQ(view.Rows[5], QStringLiteral("  2|Общепроизводственные затраты|19.06|-|-|19.68"));
    EXPECT_EQ(view.Rows.size(), 20);
    // The sub-heads carry their groups' totals from now on.
    EXPECT_DOUBLE_EQ(ByNum(*set->ItemVidZatrat(vzProj), QStringLiteral("1"))->GetCalculated(), 63.7);

    // The view is reused, so the row checks also show that the previous rows were cleared.
    set->LoadWindow(view, vzProj, 1);
    EXPECT_TRUE(view.Rows[0].startsWith(QStringLiteral("|Всього собівартість|")));
    set->LoadWindow(view, vzEngGeoDSTU, 0);
    EXPECT_TRUE(view.Rows.isEmpty());
}

TEST(StructSmtCostTest, DbnLayout)
{
    // The language is a global setting, so the current one is kept and put back at the end for the
    // tests that follow.
    const QString language = CurrentLanguage();
    UseLanguage(QStringLiteral("ru"));
    TNaborCollStructSmtCost set;
    set.Init(3, 0);
    TRecordingView view;
    set.LoadWindow(view, vzIzisk, 1);
    // Sixteen items plus two header rows that stand for no item, which is why their recorded Item
    // is null. Calc() was not called, so the calculated column shows 0.
    ASSERT_EQ(view.Rows.size(), 18);
    EXPECT_EQ(view.Rows[0], QStringLiteral("|Всего себестоимость|79.56|-|-|0"));
    EXPECT_EQ(view.Items[0], nullptr);
    // Russian names whatever the language, in item-number order.
    EXPECT_EQ(view.Rows[1], QStringLiteral("  1|Фонд оплаты труда (ФОТ)|38.22|1|-|0"));
    EXPECT_EQ(view.Rows[2], QStringLiteral("  2|Начисления на ФОТ|14.63|-|1|0"));
    EXPECT_EQ(view.Rows[13], QStringLiteral("13|Сметная прибыль|6.36|1|-|0"));
    EXPECT_EQ(view.Rows[14], QStringLiteral("|Административные расходы|14.08|-|-|0"));
    EXPECT_EQ(view.Rows[16], QStringLiteral("  15|начисления на ФОТ|2.84|-|1|0"));
    // Row 16 shows the item at index 14, because both header rows precede it.
    EXPECT_EQ(view.Items[16], set.ItemVidZatrat(vzIzisk)->Item(14));

    // A kind without a table: only the two header rows, with empty totals.
    set.LoadWindow(view, vzEngGeoDSTU, 0);
    EXPECT_EQ(view.Rows, QStringList({"|Всего себестоимость|0|-|-|0", "|Административные расходы|0|-|-|0"}));
    UseLanguage(language);
}
