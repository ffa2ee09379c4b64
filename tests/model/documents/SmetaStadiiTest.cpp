// Design stages: the nine stages of the stage table, the four standard sets,
// spreading a sum with its remainder rule, and the stored forms.

#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "UClassSmetaStadii.h"

#include <gtest/gtest.h>

namespace {

// Checks how a sum is spread over design stages and how stages, sets and the collection of sets
// are stored. A collection passes its sum to the set at the active index; the set gives each
// included stage its percentage and places the small difference that binary arithmetic leaves. The
// helpers here build sets from bare percentages and fetch a set by index, while the storage tests
// compare saved bytes with blocks written by hand. The last test covers where the window for
// choosing stages is opened.
TCollSmetaStadii &Set(TNaborCollSmetaStadii &sets, int index)
{
    TCollSmetaStadii *set = sets.Item(index);
    EXPECT_NE(set, nullptr);
    return *set;
}

// A set of stages with these percentages, all included.
std::unique_ptr<TCollSmetaStadii> Stages(std::initializer_list<double> values)
{
    auto set = std::make_unique<TCollSmetaStadii>();
    for (double v : values) {
        // A new stage is included by default, so only the percentage has to be given.
        auto stage = std::make_unique<TSmetaStadii>();
        stage->Value = v;
        set->Add(std::move(stage));
    }
    return set;
}

} // namespace

TEST(SmetaStadiiTest, StagesOfTheStageTable)
{
    TCollSmetaStadii list;
    // This stage must be gone afterwards: the count of 9 below shows that the fill replaces the
    // content.
    list.Add(std::make_unique<TSmetaStadii>());
    TCollSmetaStadii::InitFromListStadiiView(list);
    ASSERT_EQ(list.Count(), 9);
    // The codes do not follow the index, and 0 is a real code, so a stage has to be looked up with
    // ItemByIdStadii. Code 7 is not in the table and gives null.
    const int codes[] = {4, 5, 6, 2, 1, 0, 3, 9, 10};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(list.Item(i)->idStadii, codes[i]);
        EXPECT_EQ(list.Item(i)->Value, 1.0);
        EXPECT_TRUE(list.Item(i)->IsCalc);
    }
    EXPECT_EQ(list.Item(0)->Name[0], QStringLiteral("Эскизный проект"));
    EXPECT_EQ(list.Item(0)->Name[1], QStringLiteral("Ескізний проєкт"));
    EXPECT_EQ(list.ItemByIdStadii(10), list.Item(8));
    EXPECT_EQ(list.ItemByIdStadii(7), nullptr);
    EXPECT_EQ(list.Item(9), nullptr);
    EXPECT_EQ(list.GetProcentSum(), 9.0);
}

TEST(SmetaStadiiTest, StandardSets)
{
    TNaborCollSmetaStadii sets;
    sets.Init();
    ASSERT_EQ(sets.Count(), 4);
    EXPECT_EQ(sets.GetNameActiveStad(0), QStringLiteral("3-х стадийное проектирование (ТЭО, П, Р)"));
    EXPECT_EQ(sets.GetNameActiveStad(1), QStringLiteral("3-х стадійне проєктування (ТЕО, П, Р)"));
    const int counts[] = {3, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Set(sets, i).Count(), counts[i]);
        EXPECT_DOUBLE_EQ(Set(sets, i).GetProcentSum(), 100.0) << i;
    }
    EXPECT_EQ(Set(sets, 2).Item(1)->Name[1], QStringLiteral("Робочий проєкт (РП)"));
    EXPECT_EQ(Set(sets, 0).Item(2)->ValSt, QStringLiteral("50-40%"));
    EXPECT_EQ(sets.GetIndexByItem(sets.Item(3)), 3);
    EXPECT_EQ(sets.GetIndexByItem(nullptr), -1);
    sets.Init(); // appends, never empties
    EXPECT_EQ(sets.Count(), 8);

    sets.SetDigCount(3);
    // The digit count reaches the sets inside the collection, including those added by the second
    // Init.
    EXPECT_EQ(Set(sets, 5).DigCount(), 3);

    // An active index outside the list gives nothing.
    sets.ActiveIndex = 8;
    sets.FSummaSmt = 1000;
    EXPECT_EQ(sets.Calculate(), 0.0);
    EXPECT_EQ(sets.GetNameActiveStad(0), QString());

}

TEST(SmetaStadiiTest, SpreadingASum)
{
    TNaborCollSmetaStadii sets;
    sets.Init();
    sets.FSummaSmt = 1000.00;
    // The active index is still 0, so the first set with 20, 30 and 50 % is used.
    EXPECT_DOUBLE_EQ(sets.Calculate(), 1000.0);
    EXPECT_DOUBLE_EQ(Set(sets, 0).Item(0)->Calc, 200);
    EXPECT_DOUBLE_EQ(Set(sets, 0).Item(1)->Calc, 300);
    EXPECT_DOUBLE_EQ(Set(sets, 0).Item(2)->Calc, 500);
    EXPECT_DOUBLE_EQ(sets.Summa(), 1000.0);

    // Shares are not rounded.
    auto pair = Stages({30, 70});
    EXPECT_DOUBLE_EQ(pair->Calculate(100.01), 100.01);
    EXPECT_DOUBLE_EQ(pair->Item(0)->Calc, 30.003);
    EXPECT_DOUBLE_EQ(pair->Item(1)->Calc, 70.007);

    // Excluded stages take no share and keep their last one; without 100 %
    // no remainder is placed.
    auto partial = Stages({20, 30, 50});
    // The 77 is a leftover share. It must neither be cleared nor counted: 30 % and 50 % of 1000
    // make 800.
    partial->Item(0)->Calc = 77;
    partial->Item(0)->IsCalc = false;
    EXPECT_DOUBLE_EQ(partial->Calculate(1000), 800);
    EXPECT_EQ(partial->Item(0)->Calc, 77);
    EXPECT_DOUBLE_EQ(partial->GetProcentSum(), 80);
}

TEST(SmetaStadiiTest, RemainderGoesToTheSmallestHalfShareElseTheFirst)
{
    // The binary sum of the shares misses the sum spread; the difference
    // goes to the smallest share whose kopecks round to 50, else to the
    // first stage.
    struct TCase {
        std::initializer_list<double> Values;
        double Sum;
        int Taker;
    };
    // For 61.68 the shares are 12.336, 18.504 and 30.84. Their kopecks round to 34, 50 and 84, so
    // the second stage takes the difference. For 28.01 two shares qualify and the smaller,
    // 3.50125, takes it.
    const TCase cases[] = {
        {{50, 37.5, 12.5}, 28.01, 2}, // 10.50375 and 3.50125 both end in 50 kopecks
        {{20, 30, 50}, 61.68, 1},     // only 18.504 does
        {{20, 80}, 100.01, 0},        // none does
        {{33.3, 33.3, 33.4}, 0.3, 0},
    };
    for (const TCase &c : cases) {
        auto set = Stages(c.Values);
        double plainTotal = 0;
        for (double v : c.Values)
            plainTotal += c.Sum * (v / 100);
        // If the plain shares happened to add up exactly, the case would pass without testing the
        // rule, so it is stopped here.
        ASSERT_NE(plainTotal, c.Sum) << "the case leaves no remainder";
        set->Calculate(c.Sum);
        int i = 0;
        for (double v : c.Values) {
            // Multiplied in the same order as in plainTotal, since another order could change the
            // last bit.
            const double plain = c.Sum * (v / 100);
            // The comparison is exact on purpose. The remainder is so small that EXPECT_DOUBLE_EQ,
            // which allows four units in the last place, could accept a share without it.
            EXPECT_EQ(set->Item(i)->Calc, i == c.Taker ? plain + (c.Sum - plainTotal) : plain) << c.Sum << " " << i;
            ++i;
        }
        EXPECT_NEAR(set->Summa(), c.Sum, 1e-12);
    }

    // The correction also lands on an excluded first stage.
    auto excludedFirst = Stages({0, 20, 80});
    excludedFirst->Item(0)->IsCalc = false;
    excludedFirst->Item(0)->Calc = 1;
    const double plainTotal = 100.01 * (20.0 / 100) + 100.01 * (80.0 / 100);
    excludedFirst->Calculate(100.01);
    EXPECT_EQ(excludedFirst->Item(0)->Calc, 1 + (100.01 - plainTotal));
    // Summa leaves the excluded stage out, so the correction placed there does not show in the
    // total.
    EXPECT_EQ(excludedFirst->Summa(), plainTotal);
}

TEST(SmetaStadiiTest, StoredFormsAndCopies)
{
    TNaborCollSmetaStadii sets;
    sets.Init();
    sets.ActiveIndex = 2;
    Set(sets, 2).Item(0)->IsCalc = false;
    Set(sets, 2).Item(0)->idStadii = 5;
    Set(sets, 2).Item(0)->Calc = 12; // not stored
    const QByteArray saved = Saved(sets);

    TNaborCollSmetaStadii copy;
    copy.Init(); // a load replaces the content
    // The returned length shows that loading used up the whole block.
    EXPECT_EQ(LoadBytes(copy, saved), saved.size());
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.ActiveIndex, 2);
    EXPECT_FALSE(Set(copy, 2).Item(0)->IsCalc);
    EXPECT_EQ(Set(copy, 2).Item(0)->idStadii, 5);
    EXPECT_EQ(Set(copy, 2).Item(0)->Calc, 0);
    // Saving the copy again compares all stored fields at once, also those not checked one by one
    // above.
    EXPECT_EQ(Saved(copy), saved);

    TNaborCollSmetaStadii assigned;
    assigned.AssignFrom(sets);
    EXPECT_EQ(Saved(assigned), saved);

    // The layout of one stage, written by hand.
    const QByteArray stage = Block({{1, Str(QStringLiteral("П")) + Str(QStringLiteral("П ua")) + Dbl(40) + Str(QStringLiteral("40%"))},
                                    {2, Byte(1)},
                                    {3, I32(2)}});
    TSmetaStadii one;
    LoadBytes(one, stage);
    EXPECT_EQ(Saved(one), stage);
    TCollSmetaStadii list;
    list.Name[0] = QStringLiteral("Н");
    list.Add(std::make_unique<TSmetaStadii>());
    LoadBytes(*list.Item(0), stage);
    // A set writes its two names first, then the count followed directly by the stages, each with
    // its own end.
    EXPECT_EQ(Saved(list), Block({{1, Str(QStringLiteral("Н")) + Str(QString())}, {2, I32(1) + stage}}));
}

TEST(SmetaStadiiTest, MissingSwitchesKeepTheirValuesAndShortFieldsFail)
{
    TSmetaStadii stage;
    stage.IsCalc = false;
    stage.idStadii = 6;
    // Tag 2 is empty and tag 3 has one byte where four are needed; both are passed over and the
    // earlier values stay. The unknown tag 9 is skipped as well.
    LoadBytes(stage, Block({{1, Str(QStringLiteral("А")) + Str(QString()) + Dbl(5) + Str(QString())},
                            {2, QByteArray()},
                            {3, Byte(1)},
                            {9, QByteArray("?")}}));
    EXPECT_EQ(stage.Name[0], QStringLiteral("А"));
    EXPECT_FALSE(stage.IsCalc);
    EXPECT_EQ(stage.idStadii, 6);

    TNaborCollSmetaStadii sets;
    sets.ActiveIndex = 3;
    LoadBytes(sets, Block({{2, I32(0)}}));
    EXPECT_EQ(sets.ActiveIndex, 3);

    // Unlike the switches, the fields of tag 1 are required: half of an eight-byte percentage has
    // to throw.
    const QByteArray damaged[] = {
        Block({{1, Str(QStringLiteral("А")) + Str(QString()) + Dbl(5).left(4)}}), // short tag 1 of a stage
    };
    for (const QByteArray &bytes : damaged) {
        TSmetaStadii s;
        EXPECT_THROW(LoadBytes(s, bytes), EReadError);
    }
    const QByteArray damagedLists[] = {
        Block({{1, Str(QStringLiteral("А"))}}),          // a set with one name
        Block({{2, QByteArray("\x01", 1)}}),             // a short count
        Block({{2, I32(0x40000000)}}),                    // a count the payload cannot hold
    };
    for (const QByteArray &bytes : damagedLists) {
        TCollSmetaStadii list;
        EXPECT_THROW(LoadBytes(list, bytes), EReadError);
    }
    TNaborCollSmetaStadii badSets;
    // A negative count has to be refused before it is used as a number of sets to read.
    EXPECT_THROW(LoadBytes(badSets, Block({{2, I32(-1)}})), EReadError);
}

TEST(SmetaStadiiTest, LoadWindowGoesToTheFormOrTheDialog)
{
    struct TView : ISmetaStadiiView {
        void LoadStadii(TNaborCollSmetaStadii &stadii, int lang) override
        {
            Shown = &stadii;
            Lang = lang;
        }
        TNaborCollSmetaStadii *Shown = nullptr;
        int Lang = -1;
    } view;
    TNaborCollSmetaStadii sets;
    // A form that is given takes the sets itself, and it receives the same object, so its changes
    // need no copying back.
    sets.LoadWindow(&view, 1);
    EXPECT_EQ(view.Shown, &sets);
    EXPECT_EQ(view.Lang, 1);

    TNaborCollSmetaStadii *dialogOn = nullptr;
    // The hook is global and this lambda refers to a local variable, so it has to be reset before
    // the test ends, or a later call would write through a dead reference.
    ShowSmetaStadiiDialog = [&](TNaborCollSmetaStadii &stadii, int) { dialogOn = &stadii; };
    sets.LoadWindow(nullptr, 0);
    EXPECT_EQ(dialogOn, &sets);
    ShowSmetaStadiiDialog = nullptr;
    sets.LoadWindow(nullptr, 0); // no window library: nothing happens
}
