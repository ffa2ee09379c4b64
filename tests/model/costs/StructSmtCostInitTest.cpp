/*
 * Checks the built-in tables that split an estimated cost into percentage shares, as Init fills
 * them for a given version and type. A set holds three tables, and the type decides whether they
 * are flat, nested under group heads or empty, while the version chooses the source document and,
 * for the flat ones, the shares. The tests compare sums, numbering, names and selected shares. In
 * the nested tables heads repeat what their leaves hold, so totals there are taken by group and
 * not over the items.
 */
#include "UClassStructSmtCost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Adds up every item, heads included, so the total is meaningful only for a table without heads.
// In a nested one the shares would count twice.
double Shares(const TCollStructSmtCost &t)
{
    double total = 0;
    for (int i = 0; i < t.Count(); ++i)
        total += t.Item(i)->GetValue();
    return total;
}

int Leaves(const TCollStructSmtCost &t)
{
    int leaves = 0;
    for (int i = 0; i < t.Count(); ++i)
        leaves += t.Item(i)->IsHead() ? 0 : 1;
    return leaves;
}

// Gives one line per item, so two tables can be compared as text and a failure shows the item that
// differs. Koef and Proc are not part of it, so equal texts say nothing about those two.
QString Describe(const TCollStructSmtCost &t)
{
    QStringList items;
    for (int i = 0; i < t.Count(); ++i) {
        const TStructSmtCost *s = t.Item(i);
        items << QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8")
                     .arg(s->Num)
                     .arg(s->NumStr, s->Guid)
                     .arg(int(s->KindGroup))
                     .arg(int(s->KindGroupChild))
                     .arg(s->Name[0], s->Name[1])
                     .arg(s->GetValue());
    }
    return items.join(QChar('\n'));
}

const QString Letter2008 =
    QStringLiteral("Письмо Министерства регионального развития и строительства Украины от 31.03.2008 №7/8-295");
const QString Dstu2013 = QStringLiteral("ДСТУ Б Д.1.1-7:2013, приложение Л, таблица Л.1");

} // namespace

TEST(StructSmtCostInitTest, DbnTablesAddUpTo100)
{
    for (int version = 1; version <= 7; ++version) {
        TNaborCollStructSmtCost set;
        set.Init(version, 0);
        ASSERT_EQ(set.Count(), 3);
        EXPECT_EQ(set.TypeDSTUView(), 0);
        // The leaf count has to equal the item count, which proves that these tables have no heads
        // and that Shares may be used on them.
        const int sizes[] = {14, 16, 16};
        for (int i = 0; i < 3; ++i) {
            const TCollStructSmtCost &t = *set.Item(i);
            EXPECT_EQ(t.Count(), sizes[i]) << version;
            EXPECT_EQ(Leaves(t), sizes[i]);
            EXPECT_NEAR(Shares(t), 100, 1e-9) << "version " << version << " table " << i;
        }
        EXPECT_EQ(set.Item(0)->VidZat, vzProektGroup);
        EXPECT_EQ(set.Item(1)->VidZat, vzIziskOnlyGroup);
        EXPECT_EQ(set.Item(2)->VidZat, vzGeodezGroup);
    }
}

TEST(StructSmtCostInitTest, SourceDocumentAndSharesByVersion)
{
    TNaborCollStructSmtCost v3, v7;
    v3.Init(3, 0);
    v7.Init(7, 0);
    EXPECT_EQ(v3.Name[0], Letter2008);
    EXPECT_EQ(v3.DocNum, QStringLiteral("31.03.2008  №7/8-295"));
    EXPECT_EQ(v7.Name[0], Dstu2013);
    EXPECT_EQ(v7.Name[1], QStringLiteral("ДСТУ Б Д.1.1-7:2013, додаток Л, таблиця Л.1"));
    EXPECT_TRUE(v7.Discr[0].isEmpty());
    // Versions 3 and 7 name different source documents but hold the same items and shares.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Describe(*v3.Item(i)), Describe(*v7.Item(i)));

    const TCollStructSmtCost &design = *v3.Item(0);
    // Num and NumStr are independent: the item at index 6 has the item number 10 but is printed as
    // "7", its place in the table. Code that looks an item up must not mix the two.
    EXPECT_EQ(design.Item(6)->Num, 10);
    EXPECT_EQ(design.Item(6)->NumStr, QStringLiteral("7"));
    EXPECT_EQ(design.Item(10)->Guid, StructGuidProfit);
    EXPECT_EQ(design.Item(10)->KindGroup, kgPribil);
    EXPECT_DOUBLE_EQ(design.Item(0)->GetValue(), 49.46);
    EXPECT_DOUBLE_EQ(design.Item(0)->Koef, 1);
    EXPECT_DOUBLE_EQ(design.Item(0)->Proc, 0.08);

    TNaborCollStructSmtCost v1;
    v1.Init(1, 0);
    EXPECT_EQ(v1.Name[1], QStringLiteral("Лист Держбуду України від 28.12.2005 № 10/8-170"));
    EXPECT_DOUBLE_EQ(v1.Item(0)->Item(0)->GetValue(), 41);
    // The survey table numbers its items in order; the geodesy table of
    // version 1 by their item numbers.
    EXPECT_EQ(v1.Item(1)->Item(5)->NumStr, QStringLiteral("6"));
    EXPECT_EQ(v1.Item(2)->Item(5)->NumStr, QStringLiteral("7"));
    EXPECT_EQ(v1.Item(2)->Item(15)->NumStr, QStringLiteral("17"));
    TNaborCollStructSmtCost v2;
    v2.Init(2, 0);
    EXPECT_EQ(v2.DocNum, QStringLiteral("30.08.2007 № 7/8-444"));
    // In version 2 the geodesy table counts in order: index 15 is printed as "16", where version 1
    // has "17".
    EXPECT_EQ(v2.Item(2)->Item(15)->NumStr, QStringLiteral("16"));
    EXPECT_DOUBLE_EQ(v2.Item(2)->Item(8)->GetValue(), 0.45);
}

TEST(StructSmtCostInitTest, VersionsAndTypesWithoutTables)
{
    // Items depends on the type and SourceRu on the version. Types 5 and 6 give no items and still
    // set the source, while version 14 with type 1 fills the tables and leaves the source empty.
    struct Case {
        int Version, Type;
        int Items;         // per table
        QString SourceRu;  // empty: left as it was
    };
    const QList<Case> cases = {
        {8, 0, 0, Dstu2013},
        {13, 0, 0, QStringLiteral("Усредненная структура сметной стоимости проектних работ за первый квартал 2021 г.")},
        {5, 5, 0, Letter2008},
        {0, 0, 0, QString()},
        {14, 1, 20, QString()},
        {12, 2, 20, QStringLiteral("ДСТУ Б Д.1.1-7:2013, приложение Л, таблица Л.1 (справочно, пример структуры стоимости)")},
        {11, 4, 20, Dstu2013},
        {3, 6, 0, Letter2008},
    };
    for (const Case &c : cases) {
        TNaborCollStructSmtCost set;
        set.Init(c.Version, c.Type);
        // The three tables exist even when nothing is filled in, so callers can index them before
        // asking for the count.
        ASSERT_EQ(set.Count(), 3);
        EXPECT_EQ(set.TypeDSTUView(), c.Type);
        EXPECT_EQ(set.Name[0], c.SourceRu) << c.Version << "/" << c.Type;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(set.Item(i)->Count(), c.Items) << c.Version << "/" << c.Type;
    }
}

TEST(StructSmtCostInitTest, DstuTable)
{
    TNaborCollStructSmtCost set;
    set.Init(12, 2);
    EXPECT_EQ(set.DocNum, QStringLiteral("ДСТУ Б Д.1.1-7:2013"));
    // The three tables are alike for this type, so the checks below on the first one hold for the
    // others.
    EXPECT_EQ(Describe(*set.Item(0)), Describe(*set.Item(1)));
    EXPECT_EQ(Describe(*set.Item(0)), Describe(*set.Item(2)));
    const TCollStructSmtCost &t = *set.Item(0);
    ASSERT_EQ(t.Count(), 20);
    // Heads: the cost price (top level), direct and general production costs
    // in it, profit and administrative costs at the top level.
    QStringList heads;
    // Each head is written as number:group>opened group. "1:0>3" is the head numbered 1, which
    // lies in group 0 and opens group 3; the cost price has an empty number.
    for (int i = 0; i < t.Count(); ++i)
        if (t.Item(i)->IsHead())
            heads << QStringLiteral("%1:%2>%3").arg(t.Item(i)->NumStr).arg(int(t.Item(i)->KindGroup)).arg(int(t.Item(i)->KindGroupChild));
    EXPECT_EQ(heads, QStringList({":5>0", "1:0>3", "2:0>4", "3:5>1", "4:5>2"}));
    // The three top-level parts make up the whole: 79.53 for the cost price plus 20.47 for profit
    // and administrative costs together give 100.
    EXPECT_NEAR(t.CalcGroupVal(kgSebest), 79.53, 1e-9);
    EXPECT_DOUBLE_EQ(t.Item(0)->GetValue(), 79.53);
    EXPECT_EQ(t.Item(15)->Guid, StructGuidProfit);
    EXPECT_NEAR(t.Item(15)->GetValue() + t.CalcGroupVal(kgAdminRash), 20.47, 1e-9);
    EXPECT_NEAR(t.CalcGroupVal(kgSebest) + t.Item(15)->GetValue() + t.CalcGroupVal(kgAdminRash), 100, 1e-9);
    EXPECT_EQ(t.Item(4)->Name[1], QStringLiteral("Віробничі витрати"));
    EXPECT_EQ(t.Item(3)->Name[0],
              QStringLiteral("Начисления на общеобязательное государственное пенсионное и социальное страхование"));
    EXPECT_DOUBLE_EQ(t.Item(15)->Proc, 0.08);
}

TEST(StructSmtCostInitTest, AveragedTable)
{
    TNaborCollStructSmtCost set;
    // Version 13 has tables for this type, while the same version with type 0 leaves them empty.
    set.Init(13, 1);
    EXPECT_EQ(set.DocNum, QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)"));
    EXPECT_EQ(set.Name[1],
              QStringLiteral("Усереднена структура кошторисної вартості проєктних робіт за перший квартал 2021 р."));
    const TCollStructSmtCost &t = *set.Item(2);
    ASSERT_EQ(t.Count(), 20);
    // Names and rates belong to the table: the same indexes carry other wording in DstuTable, and
    // the rate at index 15 is 0.1 here against 0.08 there.
    EXPECT_EQ(t.Item(4)->Name[1], QStringLiteral("Виробничі витрати"));
    EXPECT_EQ(t.Item(3)->Name[0], QStringLiteral("Начисления на социальное страхование"));
    EXPECT_EQ(t.Item(7)->Name[1], QStringLiteral("Відрахування на соціальні заходи"));
    EXPECT_EQ(t.Item(18)->Name[0], QStringLiteral("Начисления на социальное страхование"));
    EXPECT_DOUBLE_EQ(t.Item(15)->Proc, 0.1);
    EXPECT_DOUBLE_EQ(t.Item(15)->GetValue(), 7.68);
    // The stored head and its leaves may differ; the leaves are what counts.
    EXPECT_DOUBLE_EQ(t.Item(16)->GetValue(), 15.58);
    // The head says 15.58 and its leaves add up to 15.57. The tolerance is far smaller than that
    // gap of 0.01, so a sum taken from the head would fail.
    EXPECT_NEAR(t.CalcGroupVal(kgAdminRash), 15.57, 1e-9);
}
