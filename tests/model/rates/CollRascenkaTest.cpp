// The rate-line list: ownership and order, numbering across sections,
// calculation with one rounding after the lines, regional groups of survey
// works, inspection wages, survey headings and the stored form.

#include "Calculator.h"
#include "RatesTestSupport.h"
#include "UClassRascenkaRazdel.h"
#include "TestSupport.h"
#include "UClassLogFile.h"
#include "UClassPopravka.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Holds the helpers the tests share for building small rate lists by hand. Lists own their lines
// through unique_ptr, so the helpers hand back plain pointers that only observe, and a test may
// use such a pointer only while some list still holds the line. Most tests build a list, calculate
// or renumber it, then read results from both the list and those pointers.
class CollRascenkaTest : public RatesTest {
protected:
    // The plain pointer is taken before the move, because the unique_ptr is empty once Add has
    // received it.
    static TTestLine *Put(TCollRascenkaParent &list, std::unique_ptr<TTestLine> line)
    {
        TTestLine *raw = line.get();
        list.Add(std::move(line));
        return raw;
    }
    // The section gets the list as its parent at construction and is then added to that same list,
    // so parent and holder agree.
    static TRascenkaRazdel *Section(TCollRascenkaParent &list)
    {
        auto section = std::make_unique<TRascenkaRazdel>(&list);
        TRascenkaRazdel *raw = section.get();
        list.Add(std::move(section));
        return raw;
    }
    // Returns its argument so that it can wrap Put in a single expression.
    static TTestLine *Off(TTestLine *line)
    {
        line->SetIsCalculateToDown(false);
        return line;
    }
    // Default parameters, handed unchanged to the calculation calls; the tests vary the lines and
    // the list instead.
    Parametr cprm;
};

// The stage is set before any line is added, so the check on FStadSmet shows that adding a line
// passes the stage on. The second half follows positions: after the insertions the order is line,
// middle, second.
TEST_F(CollRascenkaTest, AddingSetsHolderOwnerAndStage)
{
    TTestOwner owner;
    TCollRascenkaParent list(&owner);
    list.SetStad(2);
    TTestLine *line = Put(list, MakeLine(1, 1));
    EXPECT_EQ(line->ptrCollection, &list);
    EXPECT_EQ(line->Parent, static_cast<IParent *>(&list));
    EXPECT_EQ(line->FStadSmet, 2);
    EXPECT_EQ(line->GetCollRaschet1(), static_cast<ICollCalculator *>(&list));

    auto other = MakeLine(2, 2);
    TTestLine stranger;
    TTestLine *second = other.get();
    list.InsertAfter(std::move(other), &stranger); // not in the list: appended
    TTestLine *middle = Put(list, MakeLine(3, 3));
    // Extract hands ownership back and release gives it up without destroying the line. Until the
    // next statement wraps middle in a new unique_ptr, nothing owns it.
    list.Extract(2).release();
    list.InsertAfter(std::unique_ptr<TRascenkaParent>(middle), line);
    EXPECT_EQ(list.GetItem(1), middle);
    EXPECT_EQ(list.GetItem(2), second);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_FALSE(list.SwapItems(line, &stranger));
    // The swap turns line, middle, second into second, middle, line, which is why line is then
    // found at index 2.
    EXPECT_TRUE(list.SwapItems(line, second));
    EXPECT_EQ(list.GetIndexByItem(line), 2);
    // An index past the end is ignored. Only the next call removes a line, taking the count from 3
    // to 2; it destroys second, so that pointer must not be used afterwards.
    list.Delete(7);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
}

// Capacity is separate from the number of lines: nothing is reserved for an empty list, then room
// is added 99 places at a time. The loop adds 98 lines to the first one and fills the 99 places
// exactly, so the next line forces the second step to 198.
TEST_F(CollRascenkaTest, ArrayGrowsByItsStep)
{
    TCollRascenkaParent list;
    EXPECT_EQ(list.ArrayLength(), 0);
    Put(list, MakeLine(1, 1));
    EXPECT_EQ(list.ArrayLength(), 99);
    for (int i = 1; i < 99; ++i)
        Put(list, MakeLine(1, 1));
    EXPECT_EQ(list.ArrayLength(), 99);
    Put(list, MakeLine(1, 1)); // the 100th line
    EXPECT_EQ(list.ArrayLength(), 198);
    EXPECT_EQ(list.Count(), 100);
}

// The estimate: 1 [A: 2 [B: off, 3] ] off, note, [C: 4]
struct Estimate {
    TCollRascenkaParent list;
    // These pointers are borrowed from the list above and from the lists inside its sections. They
    // stay valid only while the tree is left whole.
    TTestLine *first, *inA, *offInB, *inB, *offTop, *inC;
    TRascenkaRazdel *a, *b, *c;
    TRascenkaNote *note;
};

// Add returns the index of the new line, and GetItem turns it back into a pointer, so each line is
// owned by its list from the start. The order of the calls fixes the numbers and walk positions
// that the tests expect.
void BuildEstimate(Estimate &e)
{
    e.first = static_cast<TTestLine *>(e.list.GetItem(e.list.Add(MakeLine(1, 1))));
    e.a = new TRascenkaRazdel(&e.list);
    e.list.Add(std::unique_ptr<TRascenkaParent>(e.a));
    e.inA = static_cast<TTestLine *>(e.a->CollRasc->GetItem(e.a->CollRasc->Add(MakeLine(1, 1))));
    // The inner section takes the list inside section a as its parent, not the top list; this is
    // what makes it nested.
    e.b = new TRascenkaRazdel(e.a->CollRasc.get());
    e.a->CollRasc->Add(std::unique_ptr<TRascenkaParent>(e.b));
    e.offInB = static_cast<TTestLine *>(e.b->CollRasc->GetItem(e.b->CollRasc->Add(MakeLine(1, 1))));
    e.offInB->SetIsCalculateToDown(false);
    e.inB = static_cast<TTestLine *>(e.b->CollRasc->GetItem(e.b->CollRasc->Add(MakeLine(1, 1))));
    e.offTop = static_cast<TTestLine *>(e.list.GetItem(e.list.Add(MakeLine(1, 1))));
    e.offTop->SetIsCalculateToDown(false);
    e.note = new TRascenkaNote;
    e.list.Add(std::unique_ptr<TRascenkaParent>(e.note));
    e.c = new TRascenkaRazdel(&e.list);
    e.list.Add(std::unique_ptr<TRascenkaParent>(e.c));
    e.inC = static_cast<TTestLine *>(e.c->CollRasc->GetItem(e.c->CollRasc->Add(MakeLine(1, 1))));
}

// Both counters are passed by reference and run through the whole tree. The section counter does
// not restart inside a section: a is 1, b nested in it is the second section and reads 1.2, and c
// is 3. The line counter ends at 4 because the two switched-off lines and the note take no number.
TEST_F(CollRascenkaTest, NumbersContinueAcrossSectionsAndSkipSwitchedOffLines)
{
    Estimate e;
    BuildEstimate(e);
    // An old number is planted so that the test proves renumbering clears it, rather than finding
    // a field that was empty anyway.
    e.offTop->Num = QStringLiteral("stale");
    int sections = 0;
    int lines = 0;
    e.list.ReNumRascAll(QString(), sections, 0, lines);
    EXPECT_EQ(e.first->Num, QStringLiteral("1"));
    EXPECT_EQ(e.inA->Num, QStringLiteral("2"));
    EXPECT_EQ(e.offInB->Num, QString());
    EXPECT_EQ(e.inB->Num, QStringLiteral("3"));
    EXPECT_EQ(e.offTop->Num, QString());
    EXPECT_EQ(e.note->Num, QString());
    EXPECT_EQ(e.inC->Num, QStringLiteral("4"));
    EXPECT_EQ(e.a->FObosnov, QStringLiteral("Раздел №1"));
    EXPECT_EQ(e.b->FObosnov, QStringLiteral("Раздел №1.2"));
    EXPECT_EQ(e.c->FObosnov, QStringLiteral("Раздел №3"));
    EXPECT_EQ(sections, 3);
    EXPECT_EQ(lines, 4);

    // Every line switched off: no numbers, the sections keep their titles.
    e.list.SetIsCalculateToDown(false);
    // The counters still hold 3 and 4 from the first pass, so they are set back before numbering
    // begins again.
    sections = 0;
    lines = 0;
    // The third argument selects the language of the section titles: 0 gave the Russian word, 1
    // gives the Ukrainian one, with the same section numbers.
    e.list.ReNumRascAll(QString(), sections, 1, lines);
    for (TTestLine *line : {e.first, e.inA, e.inB, e.inC})
        EXPECT_EQ(line->Num, QString());
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(e.b->FObosnov, QStringLiteral("Розділ №1.2"));
    EXPECT_EQ(e.c->FObosnov, QStringLiteral("Розділ №3"));
}

// The full count and the absolute index go depth first and see lines and notes, but not the
// sections themselves: six lines and one note make 7, though the tree also has three sections.
// Indexes outside 0 to 6 give null.
TEST_F(CollRascenkaTest, TreeWalks)
{
    Estimate e;
    BuildEstimate(e);
    EXPECT_EQ(e.list.GetCountFull(), 7);
    const TRascenkaParent *order[] = {e.first, e.inA, e.offInB, e.inB, e.offTop, e.note, e.inC};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(e.list.GetAbsoluteItem(i), order[i]) << i;
    EXPECT_EQ(e.list.GetAbsoluteItem(7), nullptr);
    EXPECT_EQ(e.list.GetAbsoluteItem(-1), nullptr);

    e.c->IziskType = tpIzskKamer;
    // The result is the list inside the matching section, not the section, and null when no
    // section has that kind.
    EXPECT_EQ(e.list.GetRazdelByObosnov(tpIzskKamer), e.c->CollRasc.get());
    EXPECT_EQ(e.list.GetRazdelByObosnov(tpIzskLab), nullptr);

    // Only standard lines (kinds 1 and 10) count, at any depth.
    EXPECT_TRUE(e.list.IsVidZatrat({vzProj}));
    e.inB->SetVidZatrat(vzIzisk);
    EXPECT_FALSE(e.list.IsVidZatrat({vzProj}));
    EXPECT_TRUE(e.list.IsVidZatrat({vzProj, vzIzisk}));
    // Once it is a calculated line, inB no longer takes part in the check, so its survey costs
    // stop mattering and the set with vzProj alone is enough again.
    e.inB->ClassType = tpCalc;
    EXPECT_TRUE(e.list.IsVidZatrat({vzProj}));
    TCollRascenkaParent notesOnly;
    notesOnly.Add(std::make_unique<TRascenkaNote>());
    notesOnly.Add(std::make_unique<TRascenkaRazdel>(&notesOnly));
    // With only a note and an empty section there is no standard line to break the condition, so
    // even an empty set of kinds is accepted.
    EXPECT_TRUE(notesOnly.IsVidZatrat({}));
}

TEST_F(CollRascenkaTest, SumsAreRoundedOnceAfterTheLastLine)
{
    // Amounts in thousands with three decimals: 0.0004 three times is
    // 0.001 when rounded once, 0 when rounded after every addition.
    TCollRascenkaParent list;
    for (int i = 0; i < 3; ++i)
        Put(list, MakeLine(0.0004, 1, vzProj));
    list.SetDigCount(3);
    list.SetUnitCalc(1);
    // The digit count and the unit were set on the list after the lines were added, so this shows
    // that the setters reach lines already held.
    EXPECT_EQ(list.GetItem(2)->FUnitCalc, 1);
    EXPECT_EQ(list.GetItem(2)->GetDigCount(), 3);
    EXPECT_DOUBLE_EQ(list.CalcRascColl(cprm, nullptr, 0), 0.001);
    EXPECT_DOUBLE_EQ(list.GetSums(vzProj), 0.001);
    EXPECT_DOUBLE_EQ(list.FSummaBezNds, 0.001);
    EXPECT_DOUBLE_EQ(list.GetSumsIzsk(tpIzskNone), 0.001);
    // Base-price sums are rounded only when the estimate asks.
    EXPECT_DOUBLE_EQ(list.GetSumsRub(vzProj), 0.0006);
    EXPECT_DOUBLE_EQ(list.GetSumsRubIzsk(tpIzskNone), 0.0006);
    EXPECT_DOUBLE_EQ(list.getSummaRub(), 0.0006);
    list.IsRoundBasis = true;
    // The flag is a plain field on the list, so it takes effect only with a new calculation, which
    // also hands it to the lines.
    list.CalcRascColl(cprm, nullptr, 0);
    EXPECT_TRUE(list.GetItem(0)->FIsRoundBasis);
    EXPECT_DOUBLE_EQ(list.GetSumsRub(vzProj), 0.001);
    // Writing the unrounded value straight into the field shows that getSummaRub rounds for itself
    // when read and does not depend on the stored sum being rounded.
    list.FSumsRub[vzProj] = 0.0006;
    EXPECT_DOUBLE_EQ(list.getSummaRub(), 0.001);

    // Clearing empties the sums by kind of costs but leaves the total without tax as the last
    // calculation set it.
    list.ClearSums();
    EXPECT_EQ(list.GetSums(vzProj), 0);
    EXPECT_DOUBLE_EQ(list.FSummaBezNds, 0.001);
}

// The line is calculated as project work, then changed to survey work and calculated again. The
// amount of 10 * 2 = 20 must move to the new kind and leave zero under the old one, in the list's
// sums, in both sets of survey sums and in the line's own base-price sums.
TEST_F(CollRascenkaTest, ChangedKindOfCostsLeavesNoStaleAmount)
{
    TCollRascenkaParent list;
    list.SetDigCount(2);
    TTestLine *line = Put(list, MakeLine(10, 2, vzProj));
    line->IziskType = tpIzskPolev;
    list.CalcRascColl(cprm, nullptr, 0);
    EXPECT_EQ(list.GetSums(vzProj), 20);
    line->SetVidZatrat(vzIzisk);
    line->IziskType = tpIzskKamer;
    EXPECT_DOUBLE_EQ(list.CalcRascColl(cprm, nullptr, 0), 20);
    EXPECT_EQ(list.GetSums(vzProj), 0);
    EXPECT_EQ(list.GetSums(vzIzisk), 20);
    EXPECT_EQ(list.GetSumsIzsk(tpIzskPolev), 0);
    EXPECT_EQ(list.GetSumsIzsk_Avto(tpIzskPolev), 0);
    EXPECT_EQ(line->FSumsRub[vzProj], 0);
}

// The total is 100 + 50 + 20 = 170: the switched-off 30 is left out, while the line marked as a
// note adds its 20 to the total but brings no percentage entry. The line without a split gets an
// entry of its own, 50 / 170 = 29.412 percent, and the compensation brings the other entry up to
// 70.588.
TEST_F(CollRascenkaTest, SwitchedOffLinesAndNotesAddNoPercentages)
{
    TCollRascenkaParent list;
    EXPECT_EQ(list.CalcRascColl(cprm, nullptr, 0), 0);
    EXPECT_EQ(list.Proc->GetCount(), 0);

    list.SetDigCount(2);
    TTestLine *withKinds = Put(list, MakeLine(100, 1));
    auto kind = std::make_unique<TProcentRasc>();
    kind->ID = 5;
    // The whole line belongs to this one kind of work, so its full amount of 100 is expected in
    // the list's first entry.
    kind->Set_Value(0, 100);
    withKinds->Proc->Add(std::move(kind));
    Put(list, MakeLine(50, 1));                 // no split: other kinds
    Off(Put(list, MakeLine(30, 1)));            // switched off
    TTestLine *noteLike = Put(list, MakeLine(20, 1));
    noteLike->ClassType = tpNote;
    EXPECT_DOUBLE_EQ(list.CalcRascColl(cprm, nullptr, 0), 170);
    ASSERT_EQ(list.Proc->GetCount(), 2);
    EXPECT_DOUBLE_EQ(list.Proc->GetItem(0)->FSummaStatic, 100);
    EXPECT_DOUBLE_EQ(list.Proc->GetItem(1)->FSummaStatic, 50);
    // Percentages of the whole total, compensated to 100.
    EXPECT_NEAR(list.Proc->GetItem(0)->Get_Value(0) + list.Proc->GetItem(1)->Get_Value(0), 100, 1e-9);
    EXPECT_DOUBLE_EQ(list.Proc->GetItem(1)->Get_Value(0), 29.412);
    // Every line was calculated, switched on or not.
    EXPECT_EQ(static_cast<TTestLine *>(list.GetItem(2))->Calculations, 1);
}

// The second set of survey sums is gathered, rounded and copied by
// sections on its own, never taken from the first.
TEST_F(CollRascenkaTest, TheSecondSetOfSurveySumsIsKeptApart)
{
    // Both modes are run because only the base-price sums depend on the flag; the ordinary sums
    // are rounded either way.
    for (bool roundBasis : {true, false}) {
        SCOPED_TRACE(roundBasis);
        TCollRascenkaParent list;
        list.SetDigCount(2);
        list.IsRoundBasis = roundBasis;
        // Three decimals against a two-digit list make the rounding visible: 10.004 + 20 is stored
        // as 30.00.
        TTestLine *top = Put(list, MakeLine(10.004, 1, vzIzisk));
        top->IziskType = tpIzskKamer;
        top->SecondSurveySet = 3;
        TRascenkaRazdel *section = Section(list);
        auto inner = MakeLine(20, 1, vzIzisk);
        inner->IziskType = tpIzskKamer;
        inner->SecondSurveySet = 5;
        section->GetCollRasc()->Add(std::move(inner));
        list.CalcRascColl(cprm, nullptr, 0);
        EXPECT_DOUBLE_EQ(list.FSumsIzsk[2], RoundF(2, 10.004 + 20));
        // The second set weighs each line by its own factor: 10.004 * 3 + 20 * 5 = 130.012, stored
        // as 130.01. Copying the first set would give 30.00 instead.
        EXPECT_DOUBLE_EQ(list.FSumsIzsk_Avto[2], RoundF(2, 10.004 * 3 + 100));
        // Base prices are half the amounts, so this is 5.002 * 3 + 10 * 5 = 65.006. It is kept as
        // it is, or becomes 65.01 when the base is rounded.
        const double base = 10.004 / 2 * 3 + 10 * 5;
        EXPECT_DOUBLE_EQ(list.FSumsRubIzsk_Avto[2], roundBasis ? RoundF(2, base) : base);
        EXPECT_DOUBLE_EQ(section->FSumsIzsk_Avto[2], 100);
        EXPECT_DOUBLE_EQ(section->FSumsRubIzsk_Avto[2], 50);
    }
}

// The group follows from the rate code. For most chapters the first number decides, but in И7 and
// И8 the second number does: И7-403 falls in group 0, И7-404 in group 1 and И7-406 in none.
TEST_F(CollRascenkaTest, SurveyRatesGatherIntoRegionalGroups)
{
    struct Case {
        const char *code;
        // The value -1 means no group. It never equals a loop index, so every group is then
        // expected to be empty.
        int group;
    };
    const Case cases[] = {
        {"И1-10-1", 0}, {"И2-3-1", 0},   {"И3-1-1", 0},   {"И9-1-1", 0},   {"И4-211-4", 1}, {"И5-1-1", 2},
        {"И6-2-2", 2},  {"И7-403-1", 0}, {"И7-404-1", 1}, {"И7-405-1", 1}, {"И7-406-1", -1}, {"И8-409-1", 0},
        {"И8-420-1", 0}, {"И8-41-1", 0}, {"И8-406-1", 1}, {"И8-408-2", 1}, {"И8-421-1", -1}, {"П1-1-1", -1},
    };
    for (const Case &c : cases) {
        TCollRascenkaParent list;
        list.SetDigCount(2);
        Put(list, MakeLine(10, 1, vzIzisk, QString::fromUtf8(c.code)));
        int sections = 0, lines = 0;
        // Numbering comes before the calculation because the Positions text is made of the line
        // numbers.
        list.ReNumRascAll(QString(), sections, 0, lines);
        list.CalcRascColl(cprm, nullptr, 0);
        for (int g = 0; g < SumsRegionCount; ++g) {
            EXPECT_EQ(list.GetSumsIziskRegionProp(g).Sum, g == c.group ? 10 : 0) << c.code << " group " << g;
            EXPECT_EQ(list.GetSumsIziskRegionProp(g).Positions, g == c.group ? QStringLiteral("1;") : QString())
                << c.code;
        }
    }
}

// Group 0 gets 10 from the first line and 7 from the section, 17 in all. The lines of 20, 40 and
// 80 drop out for their kind of costs, their cleared CheckRegion and being switched off. The first
// two of these still take numbers 2 and 3, so the section's lines are 4 and 5.
TEST_F(CollRascenkaTest, RegionalGroupsSkipOtherCostsUncheckedRatesAndTakeSections)
{
    TCollRascenkaParent list;
    list.SetDigCount(2);
    Put(list, MakeLine(10, 1, vzIzisk, QStringLiteral("И1-1-1")));
    Put(list, MakeLine(20, 1, vzProj, QStringLiteral("И1-1-2")));          // not survey costs
    Put(list, MakeLine(40, 1, vzEngGeo, QStringLiteral("И1-1-3")))->CheckRegion = false;
    Off(Put(list, MakeLine(80, 1, vzIzisk, QStringLiteral("И1-1-4"))));     // not counted
    TRascenkaRazdel *section = Section(list);
    Put(*section->CollRasc, MakeLine(5, 1, vzIziskKamer, QStringLiteral("И4-1-1")));
    Put(*section->CollRasc, MakeLine(7, 1, vzEngGeoKamer, QStringLiteral("И2-1-1")));
    int sections = 0, lines = 0;
    list.ReNumRascAll(QString(), sections, 0, lines);
    list.CalcRascColl(cprm, nullptr, 0);
    EXPECT_EQ(list.GetSumsIziskRegionProp(0).Sum, 17);
    EXPECT_EQ(list.GetSumsIziskRegionProp(0).Positions, QStringLiteral("1;5;"));
    EXPECT_EQ(list.GetSumsIziskRegionProp(1).Sum, 5);
    EXPECT_EQ(list.GetSumsIziskRegionProp(1).Positions, QStringLiteral("4;"));
    EXPECT_EQ(list.GetSumsIziskRegionProp(3).Sum, 0);
    // The region sums start again at every calculation.
    list.CalcRascColl(cprm, nullptr, 0);
    EXPECT_EQ(list.GetSumsIziskRegionProp(0).Sum, 17);
}

// The setters are called on the top list, yet they must also reach the line inside the section.
// What a line stores depends on its Unit: the hourly line gets an eighth, 1999 / 8 = 249.875 and
// 2500 / 8 = 312.5, while the line with Unit 2 takes the minimum wage of 6700.
TEST_F(CollRascenkaTest, InspectionWagesReachLinesAtAnyDepth)
{
    TCollRascenkaParent list;
    // An empty list has no line to update and answers false; the same call at the end of the test
    // answers true.
    EXPECT_FALSE(list.UpdateSumZPOsnPokaz(1, 2, 3));
    auto make = [](int unit) {
        auto line = std::make_unique<TTestObserve>();
        line->Unit = unit;
        return line;
    };
    TTestObserve *days = static_cast<TTestObserve *>(list.GetItem(list.Add(make(0))));
    TRascenkaRazdel *section = Section(list);
    TTestObserve *hours = static_cast<TTestObserve *>(section->CollRasc->GetItem(section->CollRasc->Add(make(1))));
    TTestObserve *minimum = static_cast<TTestObserve *>(list.GetItem(list.Add(make(2))));
    auto formula = make(0);
    formula->ClassType = tpCalcObserveNew;
    TTestObserve *formulaLine = static_cast<TTestObserve *>(list.GetItem(list.Add(std::move(formula))));

    list.SetSumZPOsnPokazIzysk(2500);
    list.SetMinZP(6700);
    list.SetSumZPOsnPokaz(1999);
    EXPECT_EQ(days->ZPProj, 1999);
    // The survey wage of 2500 arrives here as 2080, although the hourly line is given an eighth of
    // the full 2500.
    EXPECT_EQ(days->ZPIzysk, 2080);
    EXPECT_EQ(hours->ZPProj, 249.875);
    EXPECT_EQ(hours->ZPIzysk, 312.5);
    EXPECT_EQ(minimum->ZPProj, 6700);
    EXPECT_EQ(formulaLine->ZPProj, 355); // kind 11 keeps its wages
    EXPECT_TRUE(list.UpdateSumZPOsnPokaz(1, 2, 3));
}

TEST_F(CollRascenkaTest, SurveyHeadingsRegroupTheLines)
{
    TCollRascenkaParent list;
    TTestLine *plain = Put(list, MakeLine(1, 1));
    TRascenkaRazdel *old = Section(list);
    TTestLine *nested = Put(*old->CollRasc, MakeLine(2, 1));
    TTestLine *last = Put(list, MakeLine(3, 1));
    // Existing sections are dissolved first and their lines move up in place, so nested lands
    // between plain and last. The old section leaves the list, and its pointer must not be used
    // after this call. None of the lines has a survey kind yet, so no heading appears.
    list.IziskChaptersCreate(false);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0), plain);
    EXPECT_EQ(list.GetItem(1), nested);
    EXPECT_EQ(list.GetItem(2), last);
    EXPECT_EQ(nested->ptrCollection, &list);

    // With true, all three headings are made even if nothing falls under them. The three lines
    // without a survey kind stay at the top level behind them, which gives 6 items.
    list.IziskChaptersCreate(true);
    ASSERT_EQ(list.Count(), 6);
    const TIziskType order[] = {tpIzskPolev, tpIzskLab, tpIzskKamer};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetItem(i)->IziskType, order[i]);
        EXPECT_EQ(list.GetItem(i)->GetCollRasc()->Count(), 0);
    }
    EXPECT_EQ(list.GetItem(0)->NameUser, QStringLiteral("Полевые работы"));
    EXPECT_EQ(list.GetItem(3), plain);

    plain->IziskType = tpIzskKamer;
    last->IziskType = tpIzskPolev;
    nested->IziskType = tpIzskKamer;
    // With false, only headings that have lines are made, so there is none for laboratory work.
    // Headings keep their fixed order although the field line stands last in the list; within a
    // heading the lines keep their earlier order.
    list.IziskChaptersCreate(false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->IziskType, tpIzskPolev);
    EXPECT_EQ(list.GetItem(0)->GetCollRasc()->GetItem(0), last);
    TCollRascenkaParent *office = list.GetItem(1)->GetCollRasc();
    ASSERT_EQ(office->Count(), 2);
    EXPECT_EQ(office->GetItem(0), plain);
    EXPECT_EQ(office->GetItem(1), nested);
    EXPECT_EQ(plain->Parent, static_cast<IParent *>(office));

    // Headings in the printing language; a heading the user changed stays.
    list.GetItem(1)->NameUser = QStringLiteral("Мои работы");
    list.IziskChaptersRenameLang(1);
    EXPECT_EQ(list.GetItem(0)->NameUser, QStringLiteral("Польові роботи"));
    EXPECT_EQ(list.GetItem(1)->NameUser, QStringLiteral("Мои работы"));
    int sections = 0, lines = 0;
    // Renumbering also sets the standard headings to its own language, so the Ukrainian name goes
    // back to Russian without a separate call.
    list.ReNumRascAll(QString(), sections, 0, lines);
    EXPECT_EQ(list.GetItem(0)->NameUser, QStringLiteral("Полевые работы"));
}

TEST_F(CollRascenkaTest, SurveyHeadingsNeedASectionKind)
{
    // A factory without a section class.
    RatesContext().CreateLine = [](uint8_t kind, IParent *parent) {
        // Only sections are denied; other kinds still come from the usual test factory, so the
        // exception can be traced to the missing section.
        return kind == tpRazdel ? nullptr : CreateTestLine(kind, parent);
    };
    TCollRascenkaParent list;
    list.Add(MakeLine(1, 1));
    EXPECT_THROW(list.IziskChaptersCreate(true), std::logic_error);
    // The line must still be in the list after the exception, so a failed regrouping loses
    // nothing.
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(CollRascenkaTest, OwnerQuestionsAndSwitches)
{
    TCollRascenkaParent orphan;
    EXPECT_TRUE(orphan.GetIsCalculate());
    EXPECT_EQ(orphan.get_Koef(), nullptr);
    // Without an owner there is nobody to pass the switch to, and the call must simply return.
    orphan.SetIsCalculate(false);

    TTestOwner owner;
    owner.IsCalculate = false;
    TCollRascenkaParent list(&owner);
    // The list has no answer of its own here: it gives the owner's state and the owner's
    // coefficients.
    EXPECT_FALSE(list.GetIsCalculate());
    EXPECT_EQ(list.get_Koef(), owner.Koef.get());
    TRascenkaRazdel *section = Section(list);
    TTestLine *inner = Put(*section->CollRasc, MakeLine(1, 1));
    TTestLine *outer = Put(list, MakeLine(1, 1));
    // A line switched on tells its section, which tells the list's owner.
    inner->SetIsCalculate(true);
    EXPECT_EQ(owner.SetCalls, QList<bool>{true});
    // The list switches every line below it without asking anyone.
    list.SetIsCalculateToDown(false);
    EXPECT_FALSE(outer->GetIsCalculate());
    EXPECT_FALSE(inner->GetIsCalculate());
    // The count is still 1, which proves that switching downwards sent no message back to the
    // owner.
    EXPECT_EQ(owner.SetCalls.size(), 1);
}

// Lines serve as variables through the ICollCalculator interface. Lookup ignores outer spaces and
// letter case but compares the whole name: СУМ_ПОЛЕВ finds the second line, although the first
// line's name begins with the same text. The calculation must come first, since the values read
// are its results.
TEST_F(CollRascenkaTest, LinesAreFormulaVariables)
{
    TCollRascenkaParent list;
    list.SetDigCount(2);
    TTestLine *a = Put(list, MakeLine(10, 1));
    TTestLine *b = Put(list, MakeLine(20, 1));
    a->AVars->AddVar(QStringLiteral("СУМ_ПОЛЕВ.Б"));
    b->AVars->AddVar(QStringLiteral("СУМ_ПОЛЕВ"));
    list.CalcRascColl(cprm, nullptr, 0);
    ICollCalculator &vars = list;
    EXPECT_EQ(vars.GetCount(), 2);
    EXPECT_EQ(vars.GetDigCount(), 2);
    EXPECT_EQ(vars.GetItemVar(1), static_cast<IVarItem *>(b));
    EXPECT_EQ(vars.GetItemVar(2), nullptr);
    EXPECT_EQ(vars.GetVarByName(QStringLiteral(" сум_полев.б ")), static_cast<IVarItem *>(a));
    EXPECT_EQ(vars.GetVarByName(QStringLiteral("СУМ_ПОЛЕВ"))->GetValue(), 20);
    EXPECT_EQ(vars.GetVarByName(QStringLiteral("НЕТ")), nullptr);
    EXPECT_EQ(vars.Add(std::unique_ptr<IVarItem>(MakeLine(1, 1).release())), 2);
    // The interface accepts any variable by type, but the list can hold only rate lines, so a
    // plain variable is refused and the count stays at 3.
    EXPECT_THROW(vars.Add(std::make_unique<TVarItem>()), std::invalid_argument);
    EXPECT_EQ(list.Count(), 3);
}

std::unique_ptr<TKoefficent> Koef(const QString &code)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->FValue = 1.5;
    k->FDefVal = 1.5;
    // The printed name contains the code, so the tests can find each coefficient in the combined
    // text.
    k->PrnName[0] = QStringLiteral("коэф ") + code;
    return k;
}

TEST_F(CollRascenkaTest, CoefficientsReachTheLinesOfTheirKinds)
{
    TCollRascenkaParent list;
    TTestLine *standard = Put(list, MakeLine(1, 1));
    TTestLine *note = Put(list, MakeLine(1, 1));
    note->ClassType = tpNote;
    TCollKoefficent owner(QStringLiteral("К"));
    owner.Add(Koef(QStringLiteral("K1")));
    owner.Add(Koef(QStringLiteral("K2")));
    // The list hands the owner's coefficients down to its lines, but a line marked as a note
    // receives none.
    list.AssignKoefFromParent(&owner, nullptr, -1);
    EXPECT_EQ(standard->Koeff->GetCount(), 2);
    EXPECT_EQ(note->Koeff->GetCount(), 0);

    const QString text = list.GetCommonKoef(0, &owner, nullptr);
    EXPECT_TRUE(text.contains(QStringLiteral("коэф K1")) && text.contains(QStringLiteral("коэф K2"))) << text.toStdString();
    TCollPopravka corrections;
    auto p = std::make_unique<TPopravka>();
    p->Name[0] = QStringLiteral("Поправка один");
    corrections.Add(std::move(p));
    // Corrections follow the coefficient text on a new line and leave that text itself unchanged.
    EXPECT_TRUE(list.GetCommonKoef(0, &owner, &corrections).startsWith(text + QChar('\n')));

    list.DeleteKoef(QStringLiteral("K1"));
    ASSERT_EQ(standard->Koeff->GetCount(), 1);
    EXPECT_EQ(standard->Koeff->GetItem(0)->Code, QStringLiteral("K2"));

    standard->FObosnov = QStringLiteral("П1-1-1");
    standard->Poprav->Add(std::make_unique<TPopravka>());
    EXPECT_EQ(list.GetRascWEmptyKoeffsNames(0), QStringLiteral("П1-1-1"));
}

// The list finds a kind by ID in its own percentages, which are gathered from the lines during
// calculation. Before the first calculation there is nothing to find, so the first call leaves the
// line's entry enabled; after it, the same call switches both the list's entry and the line's.
TEST_F(CollRascenkaTest, PercentageSwitchReachesEveryLine)
{
    TCollRascenkaParent list;
    TTestLine *line = Put(list, MakeLine(10, 1));
    auto kind = std::make_unique<TProcentRasc>();
    kind->ID = 4;
    kind->Set_Value(0, 100);
    line->Proc->Add(std::move(kind));
    list.SetProcentState(4, false); // the list has no such kind yet
    EXPECT_TRUE(line->Proc->GetItem(0)->FIsEnable);
    list.CalcRascColl(cprm, nullptr, 0);
    list.SetProcentState(4, false);
    EXPECT_FALSE(list.Proc->GetItem(0)->FIsEnable);
    EXPECT_FALSE(line->Proc->GetItem(0)->FIsEnable);
}

void ExpectSameTree(TCollRascenkaParent &a, TCollRascenkaParent &b)
{
    // This check is fatal because the loop reads both lists by the same index, and GetItem gives
    // null past the end. It leaves only the current level of the recursion.
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        TRascenkaParent *x = a.GetItem(i);
        TRascenkaParent *y = b.GetItem(i);
        EXPECT_EQ(x->ClassType, y->ClassType) << i;
        EXPECT_EQ(x->FObosnov, y->FObosnov) << i;
        EXPECT_EQ(x->NameUser, y->NameUser) << i;
        EXPECT_EQ(x->FA, y->FA) << i;
        EXPECT_EQ(x->FVidZatrat, y->FVidZatrat) << i;
        EXPECT_EQ(x->IziskType, y->IziskType) << i;
        EXPECT_EQ(x->GetIsCalculate(), y->GetIsCalculate()) << i;
        // Compared with b and not with a's holder: a loaded line must belong to the list that read
        // it.
        EXPECT_EQ(y->ptrCollection, &b) << i;
        if (x->GetCollRasc())
            ExpectSameTree(*x->GetCollRasc(), *y->GetCollRasc());
    }
}

TEST_F(CollRascenkaTest, EveryKindSurvivesTheListStream)
{
    TCollRascenkaParent list;
    for (TRascenkaClassType kind : {tpBase, tpTextPos, tpCalc, tpBaseAx}) {
        auto line = MakeLine(int(kind) * 1.5, 2, vzEngGeo, QStringLiteral("И%1-1-1").arg(kind));
        line->ClassType = kind;
        line->NameUser = QStringLiteral("Работа %1").arg(kind);
        list.Add(std::move(line));
    }
    auto note = std::make_unique<TRascenkaNote>();
    note->NameUser = QStringLiteral("Примечание");
    list.Add(std::move(note));
    TRascenkaRazdel *section = Section(list);
    section->NameUser = QStringLiteral("Раздел изысканий");
    section->IziskType = tpIzskLab;
    TRascenkaRazdel *inner = Section(*section->CollRasc);
    // A switched-off line two sections deep checks that both nesting and the switch survive the
    // round trip.
    Off(Put(*inner->CollRasc, MakeLine(4, 4)));
    auto observe = std::make_unique<TTestObserve>();
    observe->Unit = 2;
    list.Add(std::move(observe));

    TMemoryStream s;
    QStringList calls;
    auto progress = [&calls](const QString &text, int data, int count, QString &, int position) {
        calls << QStringLiteral("%1 %2 %3 %4").arg(text).arg(data).arg(count).arg(position);
    };
    list.SaveToStream(s, progress);
    EXPECT_EQ(calls.first(), QStringLiteral("@ 0 65535 -1"));
    // Reading starts at the current position, which stands at the end after saving.
    s.Rewind();
    calls.clear();
    TCollRascenkaParent copy;
    // The stage is set on the copy before loading, and the check on FStadSmet expects the lines
    // created by the load to receive it.
    copy.SetStad(1);
    copy.LoadFromStream(s, progress);
    EXPECT_EQ(s.Remaining(), 0);
    // While loading, the list reports its number of top-level lines with a minus sign: four rates,
    // a note, a section and an inspection line make 7.
    EXPECT_EQ(calls.first(), QStringLiteral("@ 0 -7 -1"));
    EXPECT_EQ(calls.size(), 5); // the list, each section and its list
    ExpectSameTree(list, copy);
    EXPECT_EQ(copy.GetItem(0)->FStadSmet, 1);
    EXPECT_EQ(static_cast<TTestObserve *>(copy.GetItem(6))->Unit, 2);
}

// A list stream of three lines: the kind bytes and the test line records.
QByteArray StoredList(std::initializer_list<uint8_t> kinds)
{
    TMemoryStream s;
    // The layout is a 32-bit count, then for each line a kind byte followed by the line's own
    // record.
    s.WriteInt32(static_cast<int32_t>(kinds.size()));
    // The running value gives the records FA of 1, 2, 3 and so on, so a test can tell which of
    // them were loaded.
    double a = 1;
    for (uint8_t kind : kinds) {
        // The kind byte is written apart from the record, so any kind can be put in front of a
        // well-formed record.
        s.WriteByte(kind);
        auto line = MakeLine(a++, 1);
        line->SaveToStream(s);
    }
    return s.Bytes();
}

TEST_F(CollRascenkaTest, StoredKindZeroIsAStandardRate)
{
    TMemoryStream s(StoredList({tpNone}));
    TCollRascenkaParent list;
    list.LoadFromStream(s);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->ClassType, tpBase);
    TMemoryStream out;
    list.SaveToStream(out);
    // The count takes bytes 0 to 3, so byte 4 is the kind of the first line. Saving writes the
    // kind the line was given on loading, not the zero that was read.
    EXPECT_EQ(static_cast<uint8_t>(out.Bytes().at(4)), tpBase);
}

// The unknown line stands between two known ones. To reach the third, the reader must consume
// exactly the unknown record, so FA of 1 and 3 together with an empty remainder prove that the
// skip ended at the right byte.
TEST_F(CollRascenkaTest, UnknownKindsAreSkippedByTheirRecordAndLogged)
{
    QTemporaryDir dir;
    OpenLogFile(dir.filePath(QStringLiteral("rates.log")));
    for (uint8_t unknown : {uint8_t(tpManual), uint8_t(tpRazdelCalc), uint8_t(12), uint8_t(200)}) {
        TMemoryStream s(StoredList({tpBase, unknown, tpBaseAx}));
        TCollRascenkaParent list;
        // This line must disappear: loading replaces the contents, so the count afterwards is 2
        // and not 3.
        list.Add(MakeLine(9, 9));
        const qsizetype logged = LogFile->Lines().size();
        list.LoadFromStream(s);
        EXPECT_EQ(s.Remaining(), 0);
        ASSERT_EQ(list.Count(), 2) << int(unknown);
        EXPECT_EQ(list.GetItem(0)->FA, 1);
        EXPECT_EQ(list.GetItem(1)->FA, 3);
        EXPECT_EQ(list.GetItem(1)->ClassType, tpBaseAx);
        EXPECT_GT(LogFile->Lines().size(), logged);
    }
    // The last kind tried was 200, and the log names it.
    EXPECT_TRUE(LogFile->Lines().last().contains(QStringLiteral("200")));
    OpenLogFile(QString());
}

TEST_F(CollRascenkaTest, DamagedStreamsAreRefusedBeforeAllocation)
{
    TCollRascenkaParent list;
    // A count far beyond what the stream holds.
    TMemoryStream huge(Hex("ff ff ff 7f 01 ff ff"));
    EXPECT_THROW(list.LoadFromStream(huge), EReadError);
    // A negative count is refused in the same way as one that is too large.
    TMemoryStream negative(Hex("ff ff ff ff"));
    EXPECT_THROW(list.LoadFromStream(negative), EReadError);
    // An unknown line whose property claims more bytes than remain.
    TMemoryStream longRecord(Hex("01 00 00 00 02 01 00 ff ff ff 7f 00"));
    EXPECT_THROW(list.LoadFromStream(longRecord), EReadError);
    // A record cut short.
    QByteArray cut = StoredList({tpBase});
    // The count and the kind byte stay intact, so the read fails only inside the line's own
    // record.
    cut.chop(3);
    TMemoryStream shortStream(cut);
    EXPECT_THROW(list.LoadFromStream(shortStream), EReadError);
    // None of the refused streams may leave a partly loaded line behind.
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
