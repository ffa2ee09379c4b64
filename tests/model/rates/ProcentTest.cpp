// Percentages by kinds of design works: stage slots, totals, the money
// shares and their remainder, percentages from sums, merging, coefficients
// of kinds, names and the stored form.

#include "Calculator.h"
#include "IBSQL.h"
#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefProc.h"
#include "UClassProcent.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Checks the percentages and money shares of design work kinds, which form a tree: a
// TCollProcentRasc list owns TProcentRasc kinds, and a kind has a list of sub-kinds in items.
// CalcItemsSums turns the percentages of a stage into sums and CalcItemsProc goes the other way;
// both can put a rounding remainder on one kind. Around this core the tests cover coefficients,
// merging, searching and sorting by names held in the rates context, and streams. AddItem returns
// a borrowed pointer that lives only as long as its list keeps the kind.
class ProcentTest : public RatesTest {
protected:
    static TProcentRasc *AddItem(TCollProcentRasc &list, int id, double value, int stage = 0, bool enabled = true)
    {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        item->Set_Value(stage, value);
        item->FIsEnable = enabled;
        TProcentRasc *raw = item.get();
        list.Add(std::move(item));
        return raw;
    }
    static void Name(int id, const QString &ru, const QString &ua = QString())
    {
        auto name = std::make_unique<TProcentName>();
        name->NameRU = ru;
        name->NameUa = ua;
        RatesContext().VidRabName.Add(QString::number(id), std::move(name));
    }
};

TEST_F(ProcentTest, StagesMapToThreeStoredSlots)
{
    TProcentRasc item;
    // Stages 2 to 6 and 10 share slot 2. Stages 7 to 9 and numbers outside the range, such as -1
    // and 42, fall back to slot 0.
    const std::pair<int, int> mapping[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2},
                                         {7, 0}, {8, 0}, {9, 0}, {10, 2}, {-1, 0}, {42, 0}};
    for (const auto &[stage, slot] : mapping) {
        EXPECT_EQ(item.ConvertIndexToStad(stage), slot) << stage;
        // Converting twice must change nothing, so a slot number can be passed where a stage is
        // expected: 10 gives 2, and 2 gives 2 again.
        EXPECT_EQ(item.ConvertIndexToStad(item.ConvertIndexToStad(stage)), slot) << stage;
    }
    // Writing at stage 10 also changes what stage 4 reads, since both use slot 2.
    item.Set_Value(10, 55);
    EXPECT_EQ(item.FValue[2], 55);
    EXPECT_EQ(item.Get_Value(4), 55);
    // The count is 4 although the stages above reach only slots 0 to 2.
    EXPECT_EQ(item.GetStadRealCount(), 4);
}

TEST_F(ProcentTest, SharesAddUpToTheExpectedTotalWithTheLargestKindTakingTheRemainder)
{
    TCollProcentRasc list;
    TProcentRasc *a = AddItem(list, 1, 33.333);
    TProcentRasc *b = AddItem(list, 2, 33.333);
    TProcentRasc *c = AddItem(list, 3, 33.333);
    // The second argument is the expected total and the third the base of the percentages. With an
    // expected total of 0 nothing is compensated: three shares of 33.333 add up to 99.999.
    list.CalcItemsSums(0, 0, 100.00);
    EXPECT_DOUBLE_EQ(a->FSummaStatic, 33.333);
    EXPECT_DOUBLE_EQ(c->FSummaStatic, 33.333);

    // Now the total has to be 100, so the remaining 0.001 goes to one kind and makes it 33.334.
    list.CalcItemsSums(0, 100.00, 100.00);
    EXPECT_NEAR(a->FSummaStatic, 33.334, 1e-9); // first on ties
    EXPECT_DOUBLE_EQ(b->FSummaStatic, 33.333);
    EXPECT_NEAR(a->FSummaStatic + b->FSummaStatic + c->FSummaStatic, 100.0, 1e-9);

    // The largest share absorbs the difference; disabled kinds take none.
    TCollProcentRasc mixed;
    TProcentRasc *small = AddItem(mixed, 1, 20);
    TProcentRasc *large = AddItem(mixed, 2, 70);
    TProcentRasc *off = AddItem(mixed, 3, 10, 0, false);
    // The enabled kinds get 200 and 700, which leaves 100 of the 1000. It goes to the larger one,
    // giving 800, and not to the disabled kind, although its 10 percent would be exactly that
    // amount.
    mixed.CalcItemsSums(0, 1000.0, 1000.0);
    EXPECT_DOUBLE_EQ(small->FSummaStatic, 200);
    EXPECT_DOUBLE_EQ(large->FSummaStatic, 800);
    EXPECT_DOUBLE_EQ(off->FSummaStatic, 0);
}

TEST_F(ProcentTest, InverseCalculationTakesThePercentageFromTheShare)
{
    TCollProcentRasc list;
    TProcentRasc *item = AddItem(list, 1, 100, 1);
    item->FInversProcCalc = true;
    item->FKoefVal = 0.5;
    // The share comes first: 100 percent of 200 times the coefficient 0.5 is 100. The percentage
    // is then taken back from the share, 100 of 200, so the stored 100 is overwritten with 50 and
    // the coefficient is already inside it.
    list.CalcItemsSums(1, 0, 200);
    EXPECT_DOUBLE_EQ(item->FSummaStatic, 100);
    EXPECT_DOUBLE_EQ(item->Get_Value(1), 50);
    // A base of 0 gives a percentage of 0 instead of a division by zero.
    item->CalcVid(1, 0);
    EXPECT_DOUBLE_EQ(item->Get_Value(1), 0);
}

TEST_F(ProcentTest, ChangedSplitAndTotalPercentage)
{
    TCollProcentRasc whole;
    AddItem(whole, 1, 100);
    EXPECT_FALSE(whole.get_ClassChange());
    EXPECT_DOUBLE_EQ(whole.get_SumProcent(), 100);

    // The stored values add up to 100, but disabled kinds do not count towards the total, so the
    // split is reported as changed.
    TCollProcentRasc off;
    AddItem(off, 1, 60, 0, false);
    AddItem(off, 2, 40, 0, false);
    EXPECT_TRUE(off.get_ClassChange());
    EXPECT_EQ(off.get_SumProcent(), 0);

    TCollProcentRasc partial;
    AddItem(partial, 1, 60);
    AddItem(partial, 2, 30);
    EXPECT_TRUE(partial.get_ClassChange());

    // The total is 0 here too, yet an enabled kind at 0 percent does not count as a change, and
    // neither does an empty list.
    TCollProcentRasc zero;
    AddItem(zero, 1, 0);
    EXPECT_FALSE(zero.get_ClassChange());
    EXPECT_FALSE(TCollProcentRasc().get_ClassChange());
}

TEST_F(ProcentTest, TotalPercentageDependsOnTheListStage)
{
    TCollProcentRasc list;
    TProcentRasc *item = AddItem(list, 1, 40, 0);
    item->Set_Value(2, 70);
    item->FKoefVal = 1.5;
    // The total includes the coefficient: 40 times 1.5 is 60 and 70 times 1.5 is 105. Stages 8, 9
    // and -1 give 0 here, although ConvertIndexToStad sends them to slot 0, so the total does not
    // follow from the slot mapping alone.
    const std::pair<int, double> totals[] = {{0, 60}, {7, 60}, {2, 105}, {10, 105}, {8, 0}, {9, 0}, {-1, 0}};
    for (const auto &[stage, total] : totals) {
        // The stage is a setting of the list, not an argument of get_SumProcent, so it has to be
        // set before the total is read.
        list.set_StadProekt(stage);
        EXPECT_DOUBLE_EQ(list.get_SumProcent(), total) << stage;
    }
}

TEST_F(ProcentTest, KindWithSubKindsAnswersTheirTotal)
{
    TCollProcentRasc list;
    TProcentRasc *kind = AddItem(list, 1, 7);
    TProcentRasc *a = AddItem(*kind->items, 11, 40);
    TProcentRasc *b = AddItem(*kind->items, 12, 60);
    // Set to differ from the percentage: the parent's Get_ValueSum is still expected to be 100,
    // the sum of 40 and 60, so this 1 does not enter it.
    a->FValueSum[0] = 1;
    EXPECT_DOUBLE_EQ(kind->Get_Value(0), 100);
    EXPECT_DOUBLE_EQ(kind->Get_ValueSum(0), 100);
    EXPECT_DOUBLE_EQ(kind->get_ResultP(0), 7); // its own value
    EXPECT_DOUBLE_EQ(list.CalcItems(0), 100);
    // With both sub-kinds disabled there is nothing to total, and the kind answers its own 7
    // again.
    a->FIsEnable = false;
    b->FIsEnable = false;
    EXPECT_DOUBLE_EQ(kind->Get_Value(0), 7);

    // Enabling a kind and setting its stage both pass down to the sub-kinds, so a, disabled above,
    // is enabled again.
    kind->set_IsEnable(true);
    EXPECT_TRUE(a->FIsEnable);
    kind->set_StadProekt(2);
    EXPECT_EQ(b->FStadProekt, 2);
    EXPECT_EQ(kind->GetItemCount(), 2);

    // A list takes a level of its own tree, which goes as the list is
    // replaced.
    kind->items->set_StadProekt(1);
    // The source belongs to a kind inside the list being replaced, so its contents must be taken
    // before the old kinds are destroyed. After the call kind, a and b are dangling pointers,
    // which is why the checks go through list.
    list.AssignFrom(*kind->items);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->ID, 11);
    EXPECT_EQ(list.StadProekt(), 1);
}

TEST_F(ProcentTest, PercentagesFromSharesAreCompensatedToHundred)
{
    TCollProcentRasc list;
    TProcentRasc *a = AddItem(list, 1, 0);
    TProcentRasc *b = AddItem(list, 2, 0);
    TProcentRasc *c = AddItem(list, 3, 0);
    a->FSummaStatic = 10;
    b->FSummaStatic = 10;
    c->FSummaStatic = 10;
    // Here 10 of 30 is rounded to three decimals, and without compensation the three kinds total
    // 99.999.
    list.CalcItemsProc(0, false, 30);
    EXPECT_DOUBLE_EQ(a->Get_Value(0), 33.333);
    // Compensation adds the remaining 0.001 to the first of the equal kinds. The check is a near
    // one because this path does not round the result again.
    list.CalcItemsProc(0, true, 30);
    EXPECT_NEAR(a->Get_Value(0), 33.334, 1e-9);
    EXPECT_DOUBLE_EQ(b->Get_Value(0), 33.333);

    // A base of 0 sets the percentage to 0, and compensation does not lift it back towards 100.
    list.CalcItemsProc(0, true, 0);
    EXPECT_EQ(a->Get_Value(0), 0);

    // From entered sums, the compensated value is rounded too.
    a->FEnterSum = 1;
    b->FEnterSum = 1;
    c->FEnterSum = 1;
    // This path reads FEnterSum, not FSummaStatic: each 1 of 3 gives 33.333, and the first kind
    // takes the remainder.
    list.CalcItemsProcByEnterSum(0, true, 3);
    EXPECT_DOUBLE_EQ(a->Get_Value(0), 33.334);
    EXPECT_DOUBLE_EQ(list.get_SumEnter(), 3);
}

TEST_F(ProcentTest, OtherKindsAndMerging)
{
    TCollProcentRasc list;
    list.set_StadProekt(1);
    // The first call creates a kind with ID -1 and the second adds to it, so there is one kind
    // with 10 + 15 = 25 and not two.
    list.AddVidElse(10);
    list.AddVidElse(15);
    ASSERT_EQ(list.GetCount(), 1);
    const TProcentRasc *other = list.GetItem(0);
    EXPECT_EQ(other->ID, -1);
    EXPECT_DOUBLE_EQ(other->FSummaStatic, 25);
    EXPECT_DOUBLE_EQ(other->Get_Value(1), 100);
    EXPECT_TRUE(other->FInversProcCalc);
    // The list is not empty, but the kind with ID -1 does not count as an enabled item.
    EXPECT_FALSE(list.HaveEnableItems());

    TCollProcentRasc line;
    TProcentRasc *p = AddItem(line, 5, 60);
    p->FSummaStatic = 60;
    p->FKoefVal = 2;
    AddItem(line, 6, 40, 0, false)->FSummaStatic = 40;
    TCollProcentRasc merged;
    // The amount 999 is not used while the line has an enabled kind. Kind 6 is disabled and is
    // left out, and the second call adds to the kind already there, 60 + 60 = 120.
    merged.AddColl(line, 999);
    merged.AddColl(line, 999);
    ASSERT_EQ(merged.GetCount(), 1);
    const TProcentRasc *copy = merged.GetItem(0);
    EXPECT_EQ(copy->ID, 5);
    EXPECT_DOUBLE_EQ(copy->FSummaStatic, 120);
    // A merged kind takes its percentage from the summed shares, so the source's coefficient 2 is
    // not carried over and the copy answers 1.
    EXPECT_TRUE(copy->FInversProcCalc);
    EXPECT_DOUBLE_EQ(copy->GetKoefVal(), 1);
    EXPECT_TRUE(merged.HaveEnableItems());
    // A list without kinds has nothing to merge, so its amount goes to the kind with ID -1.
    merged.AddColl(TCollProcentRasc(), 7);
    EXPECT_DOUBLE_EQ(merged.GetItem(merged.IndexOfID(-1))->FSummaStatic, 7);
}

TEST_F(ProcentTest, CoefficientsOfKindsSeeTheShareOfTheOtherKinds)
{
    TCollProcentRasc list;
    // Makes kind 2 the estimate kind, whose percentage is taken off 100 to give ВР_ПРОЦ_100.
    list.IdSmeta = 2;
    AddItem(list, 1, 30);
    AddItem(list, 2, 20);
    AddItem(list, 3, 50);
    TCollKoefProc lists;
    auto forKind = [&](int id, const QString &formula, const QString &var) {
        auto entry = std::make_unique<TKoefProc>();
        entry->ProcID = id;
        auto k = std::make_unique<TKoefficent>();
        k->Code = QStringLiteral("K%1").arg(id);
        k->Formula = formula;
        // The variable starts at 1, and this is the value a formula sees until the estimate kind
        // is reached. Kind 1 stands before it and gets 1 / 10 = 0.1, so the order of the kinds in
        // the list matters.
        k->VarList = QStringList{var + QStringLiteral("=1")};
        entry->Koef.Add(std::move(k));
        lists.Add(std::move(entry));
    };
    forKind(1, QStringLiteral("ВР_ПРОЦ_100/10"), QStringLiteral("ВР_ПРОЦ_100"));
    forKind(2, QStringLiteral("ВР_ПРОЦ_100/40"), QStringLiteral("ВР_ПРОЦ_100"));
    // A leftover value, set to show that KoefToProc puts a kind without coefficients of its own
    // back to 1.
    list.GetItem(2)->FKoefVal = 3;
    list.KoefToProc(&lists);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->GetKoefVal(), 0.1); // before the estimate kind: 1
    EXPECT_DOUBLE_EQ(list.GetItem(1)->GetKoefVal(), 2);   // (100 - 20) / 40
    EXPECT_DOUBLE_EQ(list.GetItem(2)->GetKoefVal(), 1);   // no coefficients of its own
    list.GetItem(2)->FKoefVal = 3;
    // Without coefficient lists nothing is recalculated, and the 3 stays.
    list.KoefToProc(nullptr);
    EXPECT_DOUBLE_EQ(list.GetItem(2)->GetKoefVal(), 3);
}

TEST_F(ProcentTest, NamesPathsAndOrder)
{
    Name(1, QStringLiteral("Рабочая документация"), QStringLiteral("Робоча документація"));
    Name(2, QStringLiteral("ядро"), QStringLiteral("ядро"));
    Name(3, QStringLiteral("єдність"), QStringLiteral("єдність"));
    Name(4, QStringLiteral("Сметная документация"));
    Name(5, QStringLiteral("Design Works"));

    TCollProcentRasc list;
    TProcentRasc *top = AddItem(list, 1, 10);
    TProcentRasc *sub = AddItem(*top->items, 2, 10);
    TProcentRasc *subsub = AddItem(*sub->items, 3, 10);
    AddItem(list, 4, 10);
    EXPECT_EQ(top->GetNameValue(1), QStringLiteral("Робоча документація"));
    // A language index without a name gives an empty string.
    EXPECT_EQ(top->GetNameValue(2), QString());

    QString path;
    // The path lists the ancestors from the top, each followed by a backslash, and leaves out the
    // item itself. A top-level item therefore has an empty path but is still found.
    EXPECT_TRUE(list.GetPathToItem(subsub, path));
    EXPECT_EQ(path, QStringLiteral("Рабочая документация\\ядро\\"));
    path.clear();
    EXPECT_TRUE(list.GetPathToItem(top, path));
    EXPECT_EQ(path, QString());
    TProcentRasc stranger;
    EXPECT_FALSE(list.GetPathToItem(&stranger, path));

    TCollProcentRasc *grand = nullptr;
    // The list returned is the one that holds the item's parent, not the item's own list: subsub
    // lies in sub's list, and sub lies in top's. A top-level item has no parent, so the call
    // answers false.
    EXPECT_TRUE(list.GetParentCollOfObject(subsub, grand));
    EXPECT_EQ(grand, top->items.get());
    EXPECT_FALSE(list.GetParentCollOfObject(top, grand));

    // IdSmeta is not set in this test; the answer is the ID of the kind named Сметная
    // документация.
    EXPECT_EQ(list.GetIdsmeta(), 4);
    // Outer spaces and the case of Latin letters are ignored in the search, and a name that is not
    // found gives -1.
    EXPECT_EQ(TCollProcentRasc::FindProcent(QStringLiteral("  design works ")), 5);
    EXPECT_EQ(TCollProcentRasc::FindProcent(QStringLiteral("ЯДРО")), -1); // Cyrillic letters exactly
    EXPECT_EQ(TCollProcentRasc::FindProcent(QStringLiteral("ядро")), 2);

    // Ordered by the Windows-1251 forms: "є" (0xBA) before "я" (0xFF).
    TCollProcentRasc sorted;
    AddItem(sorted, 2, 1);
    AddItem(sorted, 3, 2);
    sorted.SortByName(0);
    EXPECT_EQ(sorted.GetItem(0)->ID, 3);
    // Larger values come first: kind 3 has 2 against 1. Once kind 2 is raised to 9 the order turns
    // round.
    sorted.SortByVal();
    EXPECT_EQ(sorted.GetItem(0)->ID, 3);
    sorted.GetItem(1)->Set_Value(0, 9);
    sorted.SortByVal();
    EXPECT_EQ(sorted.GetItem(0)->ID, 2);

    // The search goes down the whole tree, as subsub lies two levels below the list. The kind is
    // destroyed, so the pointer must not be used afterwards.
    EXPECT_TRUE(list.DeleteObject(subsub));
    EXPECT_EQ(sub->GetItemCount(), 0);
    EXPECT_FALSE(list.DeleteObject(&stranger));
}

TEST_F(ProcentTest, ListsSurviveTheirStream)
{
    TCollProcentRasc list;
    list.Name = QStringLiteral("Часть 1");
    list.Obosnov = QStringLiteral("П1-2-3");
    list.IdSmeta = 4;
    TProcentRasc *item = AddItem(list, 7, 12.5, 0);
    item->Set_Value(1, 22.5);
    item->Set_Value(2, 32.5);
    item->FValue[3] = 99; // no stage maps here; it is not stored
    item->Set_ValueSt(1, QStringLiteral("22,5"));
    item->Ispol = QStringLiteral("Отдел");
    item->Prim = QStringLiteral("прим.");
    item->FKoefVal = 1.1;
    item->KoefFormula = QStringLiteral("К1");
    item->FSummaStatic = 5;
    item->FEnterSum = 6;
    item->ParentID = 3;
    item->FIsEnable = false;
    item->set_StadProekt(2);
    AddItem(*item->items, 8, 100);

    TMemoryStream s;
    list.SaveToStream(s);
    s.Rewind();
    TCollProcentRasc copy;
    copy.LoadFromStream(s);
    // Nothing may be left over, because a nested list is read from the same stream as the data
    // that follows it.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(copy.Name, list.Name);
    EXPECT_EQ(copy.Obosnov, list.Obosnov);
    EXPECT_EQ(copy.IdSmeta, 4);
    ASSERT_EQ(copy.GetCount(), 1);
    const TProcentRasc *read = copy.GetItem(0);
    // A pointer cannot come from the stream, so loading has to link each kind to the list that now
    // holds it.
    EXPECT_EQ(read->Parent, &copy);
    EXPECT_EQ(read->ID, 7);
    EXPECT_FALSE(read->FIsEnable);
    EXPECT_EQ(read->FStadProekt, 2);
    EXPECT_EQ(read->FValue[0], 12.5);
    EXPECT_EQ(read->FValue[1], 22.5);
    EXPECT_EQ(read->FValue[2], 32.5);
    EXPECT_EQ(read->FValue[3], 0);
    EXPECT_EQ(read->Get_ValueSt(1), QStringLiteral("22,5"));
    EXPECT_EQ(read->Ispol, QStringLiteral("Отдел"));
    EXPECT_EQ(read->Prim, QStringLiteral("прим."));
    EXPECT_DOUBLE_EQ(read->FKoefVal, 1.1);
    EXPECT_EQ(read->KoefFormula, QStringLiteral("К1"));
    EXPECT_EQ(read->FSummaStatic, 5);
    EXPECT_EQ(read->FEnterSum, 6);
    EXPECT_EQ(read->ParentID, 3);
    ASSERT_EQ(read->GetItemCount(), 1);
    EXPECT_EQ(read->items->GetItem(0)->ID, 8);

    TCollProcents sets;
    // Add stores a copy and returns a pointer to it, so list stays with the caller.
    TCollProcentRasc *added = sets.Add(list);
    EXPECT_NE(added, &list);
    sets.Add(copy);
    TMemoryStream ss;
    sets.SaveToStream(ss);
    ss.Rewind();
    TCollProcents setsCopy;
    setsCopy.LoadFromStream(ss);
    ASSERT_EQ(setsCopy.GetCount(), 2);
    EXPECT_EQ(setsCopy.GetItem(1)->GetItem(0)->ID, 7);
}

TEST_F(ProcentTest, ReadersSkipUnknownPropertiesAndRefuseDamagedCounts)
{
    // An item record with an unknown property 40 and a longer property 9.
    TMemoryStream s(Hex("28 00 02 00 00 00 aa bb"
                        "09 00 08 00 00 00 05 00 00 00 ee ee ee ee"
                        "ff ff"));
    TProcentRasc item;
    // Preset to 1 so that the 5 can only come from the stream. To reach it the reader must step
    // over the unknown property by its stored length, and ID keeps its default of -1.
    item.ParentID = 1;
    item.LoadFromStream(s);
    EXPECT_EQ(item.ParentID, 5);
    EXPECT_EQ(item.ID, -1);

    TCollProcentRasc list;
    AddItem(list, 1, 1);
    TMemoryStream empty;
    // An empty stream is no error: it leaves the list empty and drops the kind added above.
    list.LoadFromStream(empty);
    EXPECT_EQ(list.GetCount(), 0);

    // Property 2 claims a count of items the payload cannot hold.
    TMemoryStream damaged(Hex("02 00 04 00 00 00 ff ff ff 7f ff ff"));
    EXPECT_THROW(list.LoadFromStream(damaged), EReadError);
    TCollProcents sets;
    TMemoryStream damagedSets(Hex("00 00 00 10 ff ff"));
    EXPECT_THROW(sets.LoadFromStream(damagedSets), EReadError);
}

} // namespace
