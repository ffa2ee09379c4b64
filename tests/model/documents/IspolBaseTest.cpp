// Executor positions: wages, the list operations, the main indicators by
// estimating method, the stored form and its version steps.

#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "UClassIspolBase.h"

#include <gtest/gtest.h>

namespace {

// Checks how executor positions are paid, kept in a list, given main indicators for an estimating
// method, and stored. A stored list is its base rate and position count, the positions, then ten
// indicators and a version number. Loading reads these in turn and then brings older versions up
// to 2, using the defaults of the type the receiving list was built with. What the receiving list
// held before can therefore matter, and the tests set it on purpose. Bytes cut short or written by
// hand stand for old and damaged stores.
std::unique_ptr<TIspolBase> Position(const QString &code, double indx, double zp = 0)
{
    auto p = std::make_unique<TIspolBase>(kndispBase);
    p->Code = code;
    p->Dolgnost = QStringLiteral("Инженер ") + code;
    p->DolgnostUa = QStringLiteral("Інженер ") + code;
    p->indx = indx;
    p->ZP = zp;
    return p;
}

// The stored list up to its positions: no indicators, no version.
QByteArray WithoutTrailer(const TCollIspolBase &list)
{
    // The trailer is ten doubles and a 32-bit version, 10 * 8 + 4 = 84 bytes. Adding an indicator
    // to the stored form means changing this number and the cuts made in the tests below.
    const QByteArray saved = Saved(list);
    return saved.left(saved.size() - 10 * 8 - 4);
}

} // namespace

TEST(IspolBaseTest, WagesAndTheirSum)
{
    TIspolBase indexed;
    // With an index, the wage is index times base rate, 1.2 * 2080 = 2496; Calc both returns it
    // and stores it in ZP.
    indexed.indx = 1.2;
    EXPECT_EQ(indexed.Calc(2080), 2496);
    EXPECT_EQ(indexed.ZP, 2496);
    indexed.indx = 1.3333;
    EXPECT_EQ(indexed.Calc(1000.5), 1333.97); // 1333.96665 rounded to kopecks
    TIspolBase fixed;
    // Without an index the wage entered by hand is returned as it is: the base rate is ignored and
    // nothing is rounded.
    fixed.ZP = 5000.555;
    EXPECT_EQ(fixed.Calc(2080), 5000.555);

    TCollIspolBase list(0);
    EXPECT_EQ(list.CalcIspolColl(), 0);
    list.Stavka1 = 1000.5;
    list.Add(Position(QStringLiteral("1"), 1.3333));
    list.Add(Position(QStringLiteral("2"), 0, 100.001));
    // Stavka1 is the base rate for the indexed position, while the second position adds its fixed
    // 100.001, so the sum is 1433.971. The sum itself is not rounded.
    EXPECT_DOUBLE_EQ(list.CalcIspolColl(), 1333.97 + 100.001);
    EXPECT_EQ(list.Item(0)->ZP, 1333.97);
}

TEST(IspolBaseTest, ListOperations)
{
    TCollIspolBase list(0);
    TIspolBase *a = list.Item(list.Add(Position(QStringLiteral("A"), 1)));
    TIspolBase *c = list.Item(list.Add(Position(QStringLiteral("C"), 1)));
    TIspolBase outside;
    EXPECT_EQ(list.InsertAfter(Position(QStringLiteral("B"), 1), a), 1);
    // An anchor that is not in the list makes the new position go to the end, here index 3.
    EXPECT_EQ(list.InsertAfter(Position(QStringLiteral("D"), 1), &outside), 3);
    EXPECT_EQ(list.GetIndexByItem(c), 2);
    EXPECT_EQ(list.GetIndexByItem(&outside), -1);
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("D")), 3);
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("d")), -1);
    // Indexes outside the list are ignored, so the count stays at 4.
    list.Delete(7);
    list.Delete(-1);
    EXPECT_EQ(list.Count(), 4);
    list.Delete(0);
    EXPECT_EQ(list.Item(0)->Code, QStringLiteral("B"));
    EXPECT_EQ(list.Item(3), nullptr);
    list.SetOsnPokaz(vzProj, 999);
    list.Stavka1 = 5;
    // Clear drops the positions only; the indicators and the base rate survive.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.OsnPokaz(vzProj), 999);
    EXPECT_EQ(list.Stavka1, 5);
}

TEST(IspolBaseTest, MainIndicatorsByMethod)
{
    struct TRow {
        int Type;
        double Proj, Izisk, EngGeo, ProjPlan;
    };
    // Type 9 stands for an unknown type and gets the same values as type 0.
    const TRow rows[] = {{0, 355, 467, 434, 393}, {1, 355, 467, 434, 393}, {2, 515, 678, 634, 570},
                         {3, 513, 674, 616, 568}, {4, 1350, 1625, 1605, 1497}, {5, 1780, 2080, 2068, 1973},
                         {9, 355, 467, 434, 393}};
    for (const TRow &row : rows) {
        TCollIspolBase list(row.Type);
        EXPECT_EQ(list.Ver, 0);
        // Several kinds share one indicator: vzNone and vzIziskKamer read the one of vzProj, and
        // vzEngGeoKamer reads the one of vzEngGeo.
        EXPECT_EQ(list.OsnPokaz(vzNone), row.Proj) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzProj), row.Proj) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzIziskKamer), row.Proj) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzIzisk), row.Izisk) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzEngGeo), row.EngGeo) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzEngGeoKamer), row.EngGeo) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzProjPlan), row.ProjPlan) << row.Type;
        // This indicator has no default by type: it starts at 0, and OsnPokazDefault below leaves
        // a value set by hand alone.
        EXPECT_EQ(list.OsnPokaz(vzEngGeoDSTU), 0) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzinspVisual), 1996) << row.Type;
        EXPECT_EQ(list.OsnPokaz(vzinspTool), 2315) << row.Type;
    }
    TCollIspolBase list(4);
    list.SetOsnPokaz(vzEngGeoDSTU, 700);
    list.SetOsnPokaz(vzinspTool, 1);
    list.OsnPokazDefault();
    EXPECT_EQ(list.OsnPokaz(vzEngGeoDSTU), 700);
    // The inspection kind's own indicator wins over the list's.
    EXPECT_EQ(list.OsnPokaz(vzProj, 2), 2315);
    EXPECT_EQ(list.OsnPokaz(vzProj, 1), 1996);
    // Only 1 and 2 select an inspection indicator here; with 3 the list's own value for type 4 is
    // returned.
    EXPECT_EQ(list.OsnPokaz(vzProj, 3), 1350);
    EXPECT_EQ(list.OsnPokaz(12), 0);
}

TEST(IspolBaseTest, StoredFormRoundTrips)
{
    TCollIspolBase list(3);
    list.Stavka1 = 2080;
    list.Add(Position(QStringLiteral("ГИП"), 2.5));
    list.Item(0)->Kind = kndispErr;
    list.Add(Position(QStringLiteral("И1"), 0, 12000));
    list.Item(1)->Kind = kndispUser;
    list.SetOsnPokaz(vzProj, 600);
    list.Ver = 2;
    const QByteArray saved = Saved(list);
    // The first twelve bytes are the base rate (8) and the count (4); the last four are the
    // version.
    EXPECT_EQ(saved.left(12), Dbl(2080) + I32(2));
    EXPECT_EQ(saved.right(4), I32(2));

    // The receiver has another type and a position of its own, to show that loading replaces the
    // positions and takes the stored indicators, not the defaults of type 5.
    TCollIspolBase loaded(5);
    loaded.Add(Position(QStringLiteral("старый"), 1));
    EXPECT_EQ(LoadBytes(loaded, saved), saved.size());
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Item(0)->Code, QStringLiteral("ГИП"));
    EXPECT_EQ(loaded.Item(0)->Kind, kndispErr);
    EXPECT_EQ(loaded.Item(0)->DolgnostUa, QStringLiteral("Інженер ГИП"));
    EXPECT_EQ(loaded.Item(1)->ZP, 12000);
    EXPECT_EQ(loaded.OsnPokaz(vzProj), 600); // version 2: kept whatever the type
    // 674 is the default of type 3, which the saving list was built with.
    EXPECT_EQ(loaded.OsnPokaz(vzIzisk), 674);
    EXPECT_EQ(Saved(loaded), saved);

    // A position record written by hand: unknown tags are read past.
    TIspolBase one;
    LoadBytes(one, Block({{1, Str(QStringLiteral("К")) + Byte(0) + Str(QStringLiteral("Техник")) + Dbl(0.8) + Dbl(0)},
                          {5, QByteArray("?")},
                          {2, Str(QStringLiteral("Технік"))}}));
    EXPECT_EQ(one.Dolgnost, QStringLiteral("Техник"));
    EXPECT_EQ(one.DolgnostUa, QStringLiteral("Технік"));
    EXPECT_EQ(one.Kind, kndispBase);
    EXPECT_EQ(one.indx, 0.8);

    // An empty stream empties the list and ends there.
    LoadBytes(loaded, QByteArray());
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_EQ(loaded.Ver, 2);
}

TEST(IspolBaseTest, VersionStepsOfStoredLists)
{
    TCollIspolBase stored(0);
    stored.Add(Position(QStringLiteral("1"), 1));
    stored.SetOsnPokaz(vzProj, 400);

    // Without indicators and version: a new list takes its type's defaults.
    TCollIspolBase fresh(4);
    // A marker value: it has to give way to the default of type 4, 1625.
    fresh.SetOsnPokaz(vzIzisk, 1);
    LoadBytes(fresh, WithoutTrailer(stored));
    EXPECT_EQ(fresh.Count(), 1);
    EXPECT_EQ(fresh.Item(0)->Kind, kndispBase); // as stored
    EXPECT_EQ(fresh.OsnPokaz(vzProj), 1350);
    EXPECT_EQ(fresh.OsnPokaz(vzIzisk), 1625);
    EXPECT_EQ(fresh.Ver, 2);
    // ... a list loaded before keeps its own.
    fresh.SetOsnPokaz(vzProj, 1400);
    LoadBytes(fresh, WithoutTrailer(stored));
    EXPECT_EQ(fresh.OsnPokaz(vzProj), 1400);
    EXPECT_EQ(fresh.Ver, 2);

    // Version 1: the old flat default 355 is replaced, any other value kept.
    for (double proj : {355.0, 356.0}) {
        stored.SetOsnPokaz(vzProj, proj);
        stored.Ver = 1;
        TCollIspolBase typed(5);
        LoadBytes(typed, Saved(stored));
        EXPECT_EQ(typed.OsnPokaz(vzProj), proj == 355 ? 1780 : 356);
        EXPECT_EQ(typed.OsnPokaz(vzIzisk), proj == 355 ? 2080 : 467);
        EXPECT_EQ(typed.Ver, 2);
    }
    // Version 0 stored with indicators: replaced by the loader's type.
    stored.Ver = 0;
    stored.SetOsnPokaz(vzProj, 777);
    TCollIspolBase typed(2);
    LoadBytes(typed, Saved(stored));
    // The stored 777 is lost, because version 0 does not count as holding indicators of its own;
    // 515 is the default of type 2.
    EXPECT_EQ(typed.OsnPokaz(vzProj), 515);
    EXPECT_EQ(typed.Ver, 2);
    // A later version is kept and runs no step.
    stored.Ver = 5;
    LoadBytes(typed, Saved(stored));
    EXPECT_EQ(typed.OsnPokaz(vzProj), 777);
    EXPECT_EQ(typed.Ver, 5);

    // A cut-off indicator block keeps the values not reached.
    stored.Ver = 2;
    const QByteArray full = Saved(stored);
    TCollIspolBase cut(4);
    cut.SetOsnPokaz(vzinspTool, 42);
    // Set beforehand because the cut also removes the version; a list still at 0 would go through
    // the version steps and lose the values checked here.
    cut.Ver = 2;
    // Takes off the version (4) and the last indicator (8), which is the one of vzinspTool.
    LoadBytes(cut, full.left(full.size() - 4 - 8));
    EXPECT_EQ(cut.OsnPokaz(vzProj), 777);
    EXPECT_EQ(cut.OsnPokaz(vzinspTool), 42);
}

TEST(IspolBaseTest, DamagedStoresFailKeepingWhatWasRead)
{
    TCollIspolBase stored(0);
    stored.Add(Position(QStringLiteral("1"), 1));
    stored.Add(Position(QStringLiteral("2"), 1));
    // A valid beginning that announces two positions and holds one complete one.
    const QByteArray firstEnds = Dbl(0) + I32(2) + Saved(*stored.Item(0));
    const QByteArray damaged[] = {
        Dbl(0) + QByteArray("\x01\x00", 2),                           // ends before the count
        Dbl(0) + I32(-3),                                            // a negative count
        Dbl(0) + I32(0x7FFFFFFF) + EndMark(),                         // more than the stream holds
        firstEnds + Prop(1, Str(QStringLiteral("2")) + Byte(1)) + EndMark(), // a short position
    };
    // Each case gets a new list, and the bytes are printed in hex on failure to tell the cases
    // apart.
    for (const QByteArray &bytes : damaged) {
        TCollIspolBase list(0);
        EXPECT_THROW(LoadBytes(list, bytes), EReadError) << bytes.toHex().constData();
    }
    // What was read stays, of the broken position too.
    TCollIspolBase list(0);
    EXPECT_THROW(LoadBytes(list, damaged[3]), EReadError);
    // The second position is counted although its record broke off after the code and the kind, so
    // a caller that catches the error holds a partly filled list.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0)->Code, QStringLiteral("1"));
    EXPECT_EQ(list.Item(0)->Dolgnost, QStringLiteral("Инженер 1"));
    EXPECT_EQ(list.Item(1)->Code, QStringLiteral("2"));
    EXPECT_EQ(list.Item(1)->Kind, kndispUser);
}
