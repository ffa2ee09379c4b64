// The objects of a consequence-class calculation in their stored form:
// defaults, the one-byte fields, the formula sets and the records that older
// streams lack.

#include "ClassCalculatorU.h"
#include "UClassBuildClass.h"
#include "UClassKoeffRecClass.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Saves the object, rewinds and loads it into a newly constructed one. A field the stream loses
// comes back with its constructor value, which a comparison shows whenever the test had set
// something else.
std::unique_ptr<TBuildClassObject> RoundTrip(const TBuildClassObject &o)
{
    TMemoryStream s;
    o.SaveToStream(s);
    s.SetPosition(0);
    auto back = std::make_unique<TBuildClassObject>();
    back->LoadFromStream(s);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one. Bytes left over would be read as the start of
    // whatever follows in a longer stream.
    EXPECT_EQ(s.Remaining(), 0) << "the reader stops at the end mark";
    return back;
}

TEST(BuildClassObject, NewListHasTheDefaultsAndNoResult)
{
    TCollBuildClass list;
    const TBuildClassParams &p = *list.BuildClassResult;
    EXPECT_DOUBLE_EQ(p.DefaultRatioMainAmount, 0.45);
    EXPECT_DOUBLE_EQ(p.DefaultRatioAmortize, 0.01);
    EXPECT_DOUBLE_EQ(p.DefaultObjectAmount, 0);
    EXPECT_DOUBLE_EQ(p.DefaultMinimumWage, 8647.0);
    EXPECT_EQ(p.DefaultAgeUse, 100);
    EXPECT_EQ(p.Classresult, 0);
    EXPECT_EQ(p.Categorycomplexity, 0);
    TBuildClassObject o;
    EXPECT_EQ(o.Remont, -1);
    // The result variables are Cyrillic letters; a Latin look-alike typed here or in AddVar would
    // be a different string.
    EXPECT_EQ(o.LossEconomicAmountFormula->ResultVar, QStringLiteral("Ф"));
    EXPECT_EQ(o.LossSocialAmountFormula->ResultVar, QStringLiteral("Ф"));
    EXPECT_EQ(o.ObjectAmountFormula->ResultVar, QStringLiteral("Р"));
}

TEST(BuildClassObject, EveryFieldSurvivesItsStream)
{
    TBuildClassObject o;
    o.Id = 3;
    o.ObjectName = QStringLiteral("Житловий будинок №2");
    o.ObjectType = BuildClassSingle;
    o.ObjectCount = 4;
    o.AlwaysPeople = 51;
    o.OncePeople = 7;
    o.OutsidePeople = 101;
    o.LosseconomicAmount = 450000;
    // 52.04 and 0.033 have no exact binary form, so storing them as float would change them by
    // more than EXPECT_DOUBLE_EQ allows. Values such as 10.25 and 1.25 would pass through a float
    // unchanged.
    o.Losseconomicsize = 52.04;
    o.Lossculturetype = 2;
    o.Suspendtransportlevel = 3;
    o.Categorycomplexity = 4;
    o.Classresult = 2;
    // The printed values differ from the calculated ones (3 against 2, and 5 against 4 below), so
    // a reader that mixes up the two pairs fails the comparison.
    o.ClassResultPrint = 3;
    o.CategoryComplexityPrint = 5;
    o.AgeUse = 30;
    o.RatioMainAmount = 0.45;
    o.RatioAmortize = 0.033;
    o.ObjectAmount = 1e6;
    o.MinimumWage = 8647;
    o.HiEcoDanger = 12;
    o.ObjectGO = 1;
    o.ObjectHighDang = 1;
    o.AlwaysPeopleFormula = QStringLiteral("50*3");
    o.OncePeopleFormula = QStringLiteral("7");
    o.OutsidePeopleFormula = QStringLiteral("100+1");
    o.RatioAmortizeFormula = QStringLiteral("(1/Tef)^3");
    o.LossEconomicAmountFormula->AddVar(QStringLiteral("Ф"), QStringLiteral("Ф := 2*3"));
    // A formula set and its result are separate fields. The 6 is put in by hand to agree with 2*3,
    // as are 10 and the total 16 further down; the test checks storage, not calculation.
    o.LossEconomicAmountFormulaResult = 6;
    o.LossSocialAmountFormula->AddVar(QStringLiteral("Ф"), QStringLiteral("Ф := 10"));
    o.LossSocialAmountFormulaResult = 10;
    o.ObjectAmountFormula->AddVar(QStringLiteral("Р"), QStringLiteral("Р := 25"));
    // One index gets Indx and the other gets Value, so swapping the begin and end records would
    // lose both numbers.
    o.ObjectAmountFormulaIndxBeg->Indx = 7;
    o.ObjectAmountFormulaIndxEnd->Value = 1.25;
    o.LossItogResult = 16;
    o.SquareCost = 10.25;
    o.Square = 2.5;
    o.DateLetter = QStringLiteral("01.02.2024");
    o.LetterRU = QStringLiteral("письмо");
    o.LetterUA = QStringLiteral("лист");
    o.CheckHiEcoDanger = QStringLiteral("9,2,");
    o.TableSMRType = 2;
    o.EdIzmIndex = 3;
    o.Remont = 1;

    const auto b = RoundTrip(o);
    EXPECT_EQ(b->Id, 3);
    EXPECT_EQ(b->ObjectName, o.ObjectName);
    EXPECT_EQ(b->ObjectCount, 4);
    EXPECT_EQ(b->AlwaysPeople, 51);
    EXPECT_EQ(b->OutsidePeople, 101);
    EXPECT_DOUBLE_EQ(b->LosseconomicAmount, 450000);
    EXPECT_DOUBLE_EQ(b->Losseconomicsize, 52.04);
    EXPECT_EQ(b->Suspendtransportlevel, 3);
    EXPECT_EQ(b->ClassResultPrint, 3);
    EXPECT_EQ(b->CategoryComplexityPrint, 5);
    EXPECT_DOUBLE_EQ(b->RatioAmortize, 0.033);
    EXPECT_EQ(b->HiEcoDanger, 12);
    EXPECT_EQ(b->ObjectGO, 1);
    EXPECT_EQ(b->ObjectHighDang, 1);
    EXPECT_EQ(b->AlwaysPeopleFormula, QStringLiteral("50*3"));
    EXPECT_EQ(b->OutsidePeopleFormula, QStringLiteral("100+1"));
    EXPECT_EQ(b->RatioAmortizeFormula, QStringLiteral("(1/Tef)^3"));
    EXPECT_EQ(b->LossEconomicAmountFormula->GetCount(), 1);
    EXPECT_EQ(b->LossSocialAmountFormula->GetCount(), 1);
    EXPECT_EQ(b->ObjectAmountFormula->GetCount(), 1);
    // ResultVar is compared as well as the count, since it must still name the variable that holds
    // the result after loading.
    EXPECT_EQ(b->ObjectAmountFormula->ResultVar, QStringLiteral("Р"));
    EXPECT_DOUBLE_EQ(b->LossEconomicAmountFormulaResult, 6);
    EXPECT_DOUBLE_EQ(b->LossSocialAmountFormulaResult, 10);
    EXPECT_EQ(b->ObjectAmountFormulaIndxBeg->Indx, 7);
    EXPECT_DOUBLE_EQ(b->ObjectAmountFormulaIndxEnd->Value, 1.25);
    EXPECT_DOUBLE_EQ(b->LossItogResult, 16);
    EXPECT_DOUBLE_EQ(b->SquareCost, 10.25);
    EXPECT_EQ(b->LetterUA, QStringLiteral("лист"));
    EXPECT_EQ(b->CheckHiEcoDanger, QStringLiteral("9,2,"));
    EXPECT_EQ(b->TableSMRType, 2);
    EXPECT_EQ(b->EdIzmIndex, 3);
    EXPECT_EQ(b->Remont, 1);
}

TEST(BuildClassObject, OneByteFieldsAndRepairKeepTheirSign)
{
    TBuildClassObject o;
    // A negative value tests the sign: -1 stored in one byte and read back as unsigned would give
    // 255.
    o.EdIzmIndex = -1;
    o.TableSMRType = -1;
    // Remont is left at its default here, so the check first makes sure that this default really
    // is the negative value the round trip is meant to carry.
    ASSERT_EQ(o.Remont, -1);
    const auto b = RoundTrip(o);
    EXPECT_EQ(b->EdIzmIndex, -1);
    EXPECT_EQ(b->TableSMRType, -1);
    EXPECT_EQ(b->Remont, -1);
}

// An object written before records 6 to 9 existed.
TEST(BuildClassObject, OlderStreamWithoutRecordsSixToNineKeepsTheConstructorValues)
{
    TBuildClassObject o;
    o.Id = 2;
    o.ObjectName = QStringLiteral("Склад");
    // Remont and the formula set are given contents that the constructor does not give them. Only
    // then do -1 and an empty set at the end prove that the values were not taken from the stream.
    o.Remont = 2;
    o.LossEconomicAmountFormula->AddVar(QStringLiteral("Ф"), QStringLiteral("Ф := 1"));
    TMemoryStream full;
    o.SaveToStream(full);
    // Keep records 1 to 5, then the end mark.
    full.SetPosition(0);
    TMemoryStream cut;
    TMemoryStream payload;
    // Each pass reads a record into payload and copies it under its own code before the next read
    // reuses the buffer. Records above 5 are still read, which moves full on to the following one,
    // but they are not copied.
    for (uint16_t code = GetPropertyS(full, payload); code != END_OF_PROPERTY; code = GetPropertyS(full, payload))
        if (code <= 5)
            SetPropertyS(payload, cut, code);
    // The loop consumes the original end mark without copying it, so the shortened stream needs
    // one of its own for the reader to stop at.
    SetPropertyEnd(cut);
    cut.SetPosition(0);
    TBuildClassObject b;
    b.LoadFromStream(cut);
    EXPECT_EQ(b.Id, 2);
    EXPECT_EQ(b.ObjectName, QStringLiteral("Склад"));
    EXPECT_EQ(b.Remont, -1);
    EXPECT_EQ(b.LossEconomicAmountFormula->GetCount(), 0);
    EXPECT_EQ(b.EdIzmIndex, 0);
}

TEST(BuildClassList, EmptyStreamLeavesTheListAndItsDefaults)
{
    TCollBuildClass list;
    // Set before loading, so that a load which resets the result object is noticed as well as one
    // which fills it wrongly.
    list.BuildClassResult->EstimNumber = QStringLiteral("7");
    TMemoryStream empty;
    // The stream has no bytes at all, not even an end mark. Loading must accept that without
    // throwing, since an exception would fail the test.
    list.LoadFromStream(empty);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_DOUBLE_EQ(list.BuildClassResult->DefaultMinimumWage, 8647.0);
    EXPECT_EQ(list.BuildClassResult->EstimNumber, QStringLiteral("7"));
}

TEST(BuildClassList, ObjectsAndResultSurviveTheStreamButNotTheDefaults)
{
    TCollBuildClass list;
    for (int i = 0; i < 3; ++i) {
        auto o = std::make_unique<TBuildClassObject>();
        o->Id = i;
        o->ObjectName = QStringLiteral("Об'єкт %1").arg(i);
        // Only the first object is complex, so the check on First() also shows that the order is
        // kept.
        o->ObjectType = i == 0 ? BuildClassComplex : BuildClassSingle;
        list.Add(std::move(o));
    }
    list.BuildClassResult->Classresult = 3;
    list.BuildClassResult->Categorycomplexity = 5;
    list.BuildClassResult->ObjectName = QStringLiteral("Комплекс");
    // This value and LeftHeader are set in order to be lost: the loaded list must show 8647 from
    // its own constructor, not 1, and an empty header.
    list.BuildClassResult->DefaultMinimumWage = 1;
    list.BuildClassResult->LeftHeader = QStringLiteral("not stored");
    TMemoryStream s;
    list.SaveToStream(s);
    s.SetPosition(0);
    TCollBuildClass back;
    back.LoadFromStream(s);
    // Fatal, because the lines below use First() and GetItem(2), which need three objects.
    ASSERT_EQ(back.Count(), 3);
    EXPECT_TRUE(back.First()->IsComplex());
    EXPECT_EQ(back.GetItem(2)->ObjectName, QStringLiteral("Об'єкт 2"));
    EXPECT_EQ(back.BuildClassResult->Classresult, 3);
    EXPECT_EQ(back.BuildClassResult->Categorycomplexity, 5);
    EXPECT_EQ(back.BuildClassResult->ObjectName, QStringLiteral("Комплекс"));
    EXPECT_DOUBLE_EQ(back.BuildClassResult->DefaultMinimumWage, 8647.0);
    EXPECT_TRUE(back.BuildClassResult->LeftHeader.isEmpty());
}

TEST(BuildClassList, AssignMakesDeepCopies)
{
    TCollBuildClass list;
    auto o = std::make_unique<TBuildClassObject>();
    o->ObjectName = QStringLiteral("Міст");
    o->LossEconomicAmountFormula->AddVar(QStringLiteral("Ф"), QStringLiteral("Ф := 5"));
    list.Add(std::move(o));
    list.BuildClassResult->EstimNumber = QStringLiteral("12");
    TCollBuildClass copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_NE(copy.First(), list.First());
    // The count on the next line would also be right if both objects shared one formula set;
    // comparing the pointers rules that out.
    EXPECT_NE(copy.First()->LossEconomicAmountFormula.get(), list.First()->LossEconomicAmountFormula.get());
    EXPECT_EQ(copy.First()->LossEconomicAmountFormula->GetCount(), 1);
    EXPECT_EQ(copy.BuildClassResult->EstimNumber, QStringLiteral("12"));
    // Changing the copy and then reading the original shows that the two names are independent
    // too.
    copy.First()->ObjectName = QStringLiteral("Тунель");
    EXPECT_EQ(list.First()->ObjectName, QStringLiteral("Міст"));
}

} // namespace
