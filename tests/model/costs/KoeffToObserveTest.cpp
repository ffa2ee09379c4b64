/*
 * Checks the correction that depends on the number of structures observed. SetKoeffToObserveNew
 * takes a rate code, a list and a volume; it scales the volume to a count N, spreads N over bands
 * and stores their weighted mean as one correction in the list. Repeated calls on one list share
 * that correction, which is added, refilled or removed as the volume changes. Formula texts depend
 * on the regional separators, so these are fixed before the texts are compared.
 */
#include "TestSupport.h"
#include "UClassPopravka.h"
#include "Util.h"
#include "UKoeffToObserve.h"

#include <gtest/gtest.h>

namespace {

// Full basis code of a rate of the book "СОУ1".
QString Sou1(const char *table, const char *number)
{
    // A code is 20 characters long: four for the book, four for the table, four for the number and
    // eight zeros.
    return QStringLiteral("СОУ1") + QString::fromUtf8(table) + QString::fromUtf8(number) + QStringLiteral("00000000");
}

const QString Table0 = QStringLiteral("301BDF16-C957-486E-82AF-8AAF20E3CB60");
const QString Table3 = QStringLiteral("C0E44B9B-83CE-4472-8850-66E9266A7F1D");

} // namespace

TEST(KoeffToObserve, RatesThatAreNotServed)
{
    TCollPopravka list;
    // Another book, an unserved number, an unserved table and an empty code all leave the list
    // untouched.
    SetKoeffToObserveNew(QStringLiteral("СОУ20009000100000000"), list, 12);
    SetKoeffToObserveNew(Sou1("0014", "0003"), list, 12);
    SetKoeffToObserveNew(Sou1("0020", "0001"), list, 12);
    SetKoeffToObserveNew(QString(), list, 12);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(KoeffToObserve, WeightedMeanOverTheBands)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    struct Case {
        const char *Table, *Number;
        double Volume;
        const QString &Code;
        double Value;
        const char *Formula;
    };
    const Case cases[] = {
        // N = 120: 50 x 1.0 + 25 x 0.95 + 25 x 0.9 + 20 x 0.8 = 112.25.
        {"0009", "0001", 12, Table0, 0.9354,
         "=(50,00 * 1,00 + 25,00 * 0,95 + 25,00 * 0,90 + 20,00 * 0,80)/120,00"},
        // Multiplier 1, N = 51.
        {"0009", "0016", 51, Table0, 0.999, "=(50,00 * 1,00 + 1,00 * 0,95)/51,00"},
        // Beyond the last finite boundary, N = 200: the open band takes 190.
        {"0019", "0001", 100, Table3, 0.7555,
         "=(2,00 * 1,00 + 2,00 * 0,90 + 2,00 * 0,85 + 2,00 * 0,80 + 2,00 * 0,75 + 190,00 * 0,75)/200,00"},
    };
    for (const Case &c : cases) {
        TCollPopravka list;
        SetKoeffToObserveNew(Sou1(c.Table, c.Number), list, c.Volume);
        ASSERT_EQ(list.GetCount(), 1) << c.Table << c.Number;
        const TPopravka &p = *list.GetItem(0);
        EXPECT_EQ(p.Code, c.Code);
        // Doubles can be compared exactly because the result is rounded to four places: 112.25 /
        // 120 = 0.93541... gives 0.9354.
        EXPECT_EQ(p.get_Value(), c.Value);
        EXPECT_EQ(p.get_DefVal(), c.Value);
        EXPECT_EQ(p.TypeCalc, 9);
        EXPECT_EQ(p.GetGlobalTypeCalc(), 9);
        EXPECT_EQ(p.Formula, QString::fromUtf8(c.Formula));
        EXPECT_TRUE(p.IsCalculate);
        EXPECT_EQ(p.Name[0], QStringLiteral("Коефіціент, що враховує кількість конструкцій"));
        EXPECT_EQ(p.Name[1], p.Name[0]);
        EXPECT_EQ(p.PrnName[1], QString());
        EXPECT_EQ(list.CalcPopr(false), c.Value);
    }
    TCollPopravka list;
    SetKoeffToObserveNew(Sou1("0019", "0001"), list, 100);
    EXPECT_EQ(list.GetItem(0)->PrnName[0], QStringLiteral("СОУ Д.1.2-0249543-001:2008. Табл 20 п.1"));
    EXPECT_EQ(list.GetItem(0)->get_NamePrnLangI(1), list.GetItem(0)->PrnName[0]);

    // Thousands are grouped in the formula.
    TCollPopravka big;
    SetKoeffToObserveNew(Sou1("0014", "0002"), big, 150); // N = 1500
    EXPECT_EQ(big.GetItem(0)->Formula,
              QStringLiteral("=(500,00 * 1,00 + 500,00 * 0,90 + 500,00 * 0,80)/1 500,00"));
}

TEST(KoeffToObserve, KeepsOneCorrectionUpToDate)
{
    TCollPopravka list;
    auto other = std::make_unique<TPopravka>();
    other->Code = QStringLiteral("other");
    list.Add(std::move(other));

    const QString code = Sou1("0009", "0001");
    SetKoeffToObserveNew(code, list, 12);
    ASSERT_EQ(list.GetCount(), 2);
    TPopravka *p = list.GetItem(1);
    // The refill below must switch the correction on again.
    p->IsCalculate = false; // switched off by the user
    SetKoeffToObserveNew(code, list, 8);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(1), p); // refilled, not duplicated
    EXPECT_TRUE(p->IsCalculate);
    // Volume 8 gives N = 80, split 50 + 25 + 5: 78.25 / 80 = 0.978125, stored as 0.9781.
    EXPECT_EQ(p->get_Value(), RoundF(4, (50 + 25 * 0.95 + 5 * 0.9) / 80));

    // The whole count in the first band: the correction goes.
    SetKoeffToObserveNew(code, list, 5);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->Code, QStringLiteral("other"));
    // With no correction left to remove, a zero volume adds nothing and leaves the foreign entry
    // alone.
    SetKoeffToObserveNew(code, list, 0);
    EXPECT_EQ(list.GetCount(), 1);
}
