// The lines of an inspection estimate with their factor sets, the
// inspection resources and the normative inspection records (no database).

#include "TestSupport.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaObserve.h"
#include "URatesContext.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// These tests exercise inspection estimates from the bottom up: resources first, then normative
// records, factor sets and finally lines with their list. A resource extends its norm to a volume,
// a resource list totals its items, a line turns those totals into labour and applies its factors,
// and the line list numbers the lines and sums them. Records are checked by writing them to a
// memory stream, rewinding it and reading into a second object that starts out with different
// content. The rates context is shared between tests, so it is reset before and after each one.
class ObserveTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // Builds a resource ready to be handed to a list, which takes over the pointer. The unit goes
    // into language 0 only, so tests that need language 1 set it themselves.
    static std::unique_ptr<TResObserve> Res(double value, int32_t sizeVal, double obemVal,
                                            const QString &unit = QString())
    {
        auto res = std::make_unique<TResObserve>();
        res->Value = value;
        res->SizeVal = sizeVal;
        res->ObemVal = obemVal;
        res->Size[0] = unit;
        return res;
    }

    // Fixes the point as decimal separator while a test runs, because formula texts such as "(12.5
    // - 10)" are compared character by character. As a member it takes effect before SetUp and is
    // undone after TearDown.
    ScopedRegionalSettings FRegional{QChar('.'), QChar(' ')};
};

// An owner that records how it was switched.
class TOwner : public IParent {
public:
    // The owner has no coefficients to offer, so a list hung under it works with its own lines
    // alone.
    TCollKoefficent *get_Koef() override { return nullptr; }
    TCollKoefficentDC *GetKoeffDC() override { return nullptr; }
    bool GetIsCalculate() override { return false; }
    void SetIsCalculate(bool value) override { Calls << value; }
    // Not recorded, so that Calls holds just the notifications that came up from the lines.
    void SetIsCalculateToDown(bool) override {}
    // Keeps the values in order of arrival, which lets a test check both how often the owner was
    // told and what it was told.
    QList<bool> Calls;
};

// --- Resources.

TEST_F(ObserveTest, ResourceLabourExtendsTheNormToTheVolume)
{
    TResObserve res;
    res.Value = 2;
    res.SizeVal = 100;
    res.ObemVal = 150;
    EXPECT_EQ(res.CalcTrud(), 3);
    EXPECT_EQ(res.stRaschet, QStringLiteral("(2 + (150 - 100) / 100 * 2)"));
    res.ObemVal = 100;
    // At a volume equal to the size value the extension is zero and the norm itself comes back.
    EXPECT_EQ(res.CalcTrud(), 2);
    res.ObemVal = 12.5;
    res.Value = 0.75;
    res.SizeVal = 10;
    // 0.75 + 2.5 / 10 * 0.75 = 0.75 + 0.1875. All of these are exact in binary, so plain equality
    // is enough here.
    EXPECT_EQ(res.CalcTrud(), 0.9375);
    EXPECT_EQ(res.stRaschet, QStringLiteral("(0.75 + (12.5 - 10) / 10 * 0.75)"));
    // A labour that cannot be computed is -1, never an error.
    res.SizeVal = 0;
    EXPECT_EQ(res.CalcTrud(), -1);
    // The formula of the previous successful call must not survive a failed one, or a printout
    // would show a text that belongs to no result.
    EXPECT_TRUE(res.stRaschet.isEmpty());
}

// Two totals are kept side by side: the sum of the norms and the sum of the labours. A resource
// without a size value adds its norm to the first and nothing to the second, and one that is
// switched off adds to neither.
TEST_F(ObserveTest, ResourceTotalsCountOnlyResourcesThatTakePart)
{
    TCollResObserve list;
    list.Add(Res(2, 100, 150));   // labour 3
    list.Add(Res(1.005, 0, 50));  // a norm without a size value
    list.Add(Res(4, 10, 20));     // labour 8, switched off
    list.GetItem(2)->IsCalc = false;
    // The return value is not a total. Callers read the totals from the two fields once the call
    // is done.
    EXPECT_EQ(list.Calculate(), 0);
    EXPECT_EQ(list.FSummaValue, 3.01); // 2 + 1.005, rounded to 2 decimals
    EXPECT_EQ(list.FSummaTrud, 3);
    // CalcTrud reports -1 for a size value of 0, but the list stores 0, so the marker never lowers
    // the labour total.
    EXPECT_EQ(list.GetItem(1)->Trud, 0);

    TCollResObserve single;
    single.Add(Res(7, 0, 5));
    single.Calculate();
    EXPECT_EQ(single.FSummaValue, 7);
    EXPECT_EQ(single.FSummaTrud, 0);
}

TEST_F(ObserveTest, ResourceTextsByLanguage)
{
    TResObserve res;
    res.Size[0] = QStringLiteral("люд.-год., 100 м2");
    res.Size[1] = QStringLiteral("люд.-год., шт");
    // The printed unit drops both the labour part before the comma and the number in front of the
    // unit, so "100 м2" becomes "м2". A unit without a number, as in the other language, passes
    // through unchanged.
    EXPECT_EQ(res.GetSizePrn(0), QStringLiteral("м2"));
    EXPECT_EQ(res.GetSizePrn(1), QStringLiteral("шт"));
    res.Name[1] = QStringLiteral("Обмір");
    // IsNameExist looks at the asked language alone and answers false for an index outside the
    // languages. GetNameByLang is the one that falls back to the other language when the asked one
    // is empty.
    EXPECT_FALSE(res.IsNameExist(0));
    EXPECT_FALSE(res.IsNameExist(2));
    EXPECT_EQ(res.GetNameByLang(0), QStringLiteral("Обмір"));
    res.Name[0] = QStringLiteral("Обмер");
    EXPECT_EQ(res.GetNameByLang(0), QStringLiteral("Обмер"));
    res.Clear();
    EXPECT_TRUE(res.Name[0].isEmpty());
    // A cleared resource takes part in the calculation again, as a new one does.
    EXPECT_TRUE(res.IsCalc);
}

TEST_F(ObserveTest, ResourceListRecordRoundTripAndShortCounts)
{
    TCollResObserve list;
    list.Add(Res(2, 100, 150, QStringLiteral("м2")));
    list.GetItem(0)->id = 7;
    list.GetItem(0)->Name[1] = QStringLiteral("Обмір");
    list.GetItem(0)->Obem = QStringLiteral("150");
    list.GetItem(0)->IsCalc = false;
    list.Add(Res(3, 0, 0));
    TCollResObserve copy;
    // The target starts with an item of its own, so the count of 2 below shows that Assign
    // replaces the content and does not append to it.
    copy.Add(Res(9, 9, 9));
    copy.Assign(list);
    ASSERT_EQ(copy.GetCount(), 2);
    const TResObserve &r = *copy.GetItem(0);
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.Name[1], QStringLiteral("Обмір"));
    EXPECT_EQ(r.Size[0], QStringLiteral("м2"));
    EXPECT_EQ(r.Value, 2);
    EXPECT_EQ(r.SizeVal, 100);
    EXPECT_EQ(r.Obem, QStringLiteral("150"));
    EXPECT_EQ(r.ObemVal, 150);
    EXPECT_FALSE(r.IsCalc);
    // An index past the end gives null, so callers can probe without checking the count first.
    EXPECT_EQ(copy.GetItem(2), nullptr);

    // A count the record cannot hold is a read error before anything is
    // made.
    TMemoryStream s;
    {
        // The writer lives in its own block and is gone before the stream is rewound and read. The
        // record announces a million items and then ends, so no item data follows the count.
        TPropertyWriter w(s);
        w.PutInt32(1, 1000000);
        w.End();
    }
    s.Rewind();
    EXPECT_THROW(copy.LoadFromStream(s), EReadError);
}

// --- Normative inspection records.

TEST_F(ObserveTest, RecordV7RoundTripIsEncipheredWithItsCode)
{
    TIBRascenkaObserve r;
    EXPECT_EQ(r.CT, ctRascObserve);
    // The code must be set before the blob is made, since the blob is enciphered with it. The same
    // code is passed to LoadIBRasc below to read the record back.
    r.setObosnov(QStringLiteral("ПБ1-2-3"));
    r.SetName(0, QStringLiteral("Обследование фундаментов"));
    r.SetName(1, QStringLiteral("Обстеження фундаментів"));
    r.Size[0] = QStringLiteral("100 м2");
    r.Size[1] = QStringLiteral("100 м2");
    r.SizeVal = 100;
    r.Summa = 12.5;
    r.Res->Add(Res(2, 100, 0, QStringLiteral("люд.-год., 100 м2")));
    r.Res->Add(Res(3, 50, 0, QStringLiteral("люд.-год., 100 м2")));
    const QByteArray blob = IBRascToBlob(r);
    TMemoryStream plain;
    r.SaveToStreamV7(plain, false);
    // Only as many bytes as the plain form has are compared, so extra bytes at the end of the blob
    // cannot alone make the two differ.
    EXPECT_NE(blob.left(plain.Size()), plain.Bytes());

    std::unique_ptr<TIBRascenkaParent> read = LoadIBRasc(5, 2, QStringLiteral("ПБ1"), blob,
                                                         QStringLiteral("ПБ1-2-3"), 5);
    auto *o = dynamic_cast<TIBRascenkaObserve *>(read.get());
    // The loader returns the base type. Stopping here keeps the checks below from going through a
    // null pointer when another kind was made.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->CT, ctRascObserve);
    EXPECT_EQ(o->GetName(0), QStringLiteral("Обследование фундаментов"));
    EXPECT_EQ(o->GetName(1), QStringLiteral("Обстеження фундаментів"));
    EXPECT_EQ(o->Size[1], QStringLiteral("100 м2"));
    EXPECT_EQ(o->SizeVal, 100);
    EXPECT_EQ(o->Summa, 12.5);
    ASSERT_EQ(o->Res->GetCount(), 2);
    EXPECT_EQ(o->Res->GetItem(1)->SizeVal, 50);
    // Both resources carry the same unit text, so it is returned whole, labour part and number
    // included, unlike the shortened text of a resource's GetSizePrn.
    EXPECT_EQ(o->GetEdIzmFromRes(0), QStringLiteral("люд.-год., 100 м2"));
    EXPECT_EQ(o->tpBook, 5);
    EXPECT_EQ(o->Shifr(), QStringLiteral("ПБ1"));

    // A record of another kind byte is made by its book: type 5 is
    // inspection.
    std::unique_ptr<TIBRascenkaParent> byBook = LoadIBRasc(0, 0, QString(), blob, QStringLiteral("ПБ1-2-3"), -1);
    ASSERT_TRUE(dynamic_cast<TIBRascenkaObserve *>(byBook.get()));
    EXPECT_EQ(byBook->CT, ctRascObserve);
    EXPECT_EQ(dynamic_cast<TIBRascenkaObserve &>(*byBook).Res->GetCount(), 2);
}

// The unit is common only if all resources agree in the asked language. No resources, or a single
// one that differs, gives an empty text.
TEST_F(ObserveTest, CommonUnitOfTheResources)
{
    TIBRascenkaObserve r;
    EXPECT_EQ(r.GetEdIzmFromRes(0), QString());
    r.Res->Add(Res(1, 1, 0, QStringLiteral("м2")));
    r.Res->Add(Res(1, 1, 0, QStringLiteral("м2")));
    // A difference in language 1, here a trailing blank, must not disturb the answer for language
    // 0.
    r.Res->GetItem(1)->Size[1] = QStringLiteral("м2 ");
    EXPECT_EQ(r.GetEdIzmFromRes(0), QStringLiteral("м2"));
    r.Res->Add(Res(1, 1, 0, QStringLiteral("м3")));
    EXPECT_EQ(r.GetEdIzmFromRes(0), QString());
}

TEST_F(ObserveTest, CopiedRecordTakesTheContentButKeepsItsState)
{
    TIBRascenkaObserve src;
    src.setObosnov(QStringLiteral("ПБ1-2-3"));
    src.SetName(0, QStringLiteral("Обмер"));
    src.Size[0] = QStringLiteral("м");
    src.SizeVal = 10;
    src.Summa = 4;
    src.State = ssDeleted;
    src.State_Comment = QStringLiteral("исключена");
    src.Res->Add(Res(2, 10, 0));
    TIBRascenkaObserve dst;
    dst.setObosnov(QStringLiteral("ПБ9-9-9"));
    dst.State = ssPartDeleted;
    dst.State_Comment = QStringLiteral("своя");
    // Two resources against one in the source: the count of 1 after Assign shows that the old ones
    // are dropped.
    dst.Res->Add(Res(5, 5, 0));
    dst.Res->Add(Res(6, 6, 0));
    dst.Assign(&src);
    // Assigning null leaves the record as it is, so the checks below still see the content of src.
    dst.Assign(nullptr);
    EXPECT_EQ(dst.getObosnov(), QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(dst.GetName(0), QStringLiteral("Обмер"));
    EXPECT_EQ(dst.Size[0], QStringLiteral("м"));
    EXPECT_EQ(dst.SizeVal, 10);
    EXPECT_EQ(dst.Summa, 4);
    ASSERT_EQ(dst.Res->GetCount(), 1);
    EXPECT_EQ(dst.Res->GetItem(0)->Value, 2);
    // State and its comment belong to the target record and stay, while the code, names, unit, sum
    // and resources come from the source.
    EXPECT_EQ(dst.State, ssPartDeleted);
    EXPECT_EQ(dst.State_Comment, QStringLiteral("своя"));
    EXPECT_EQ(dst.CT, ctRascObserve);
}

TEST_F(ObserveTest, ArchiveFormCarriesCodeStateAndKind)
{
    TIBRascenkaObserve src;
    src.setObosnov(QStringLiteral("ПБ1-2-3"));
    src.SetName(1, QStringLiteral("Обмір"));
    src.State = ssDeleted;
    src.Res->Add(Res(2, 10, 0));
    TMemoryStream s;
    src.SaveToArchive(s);
    s.Rewind();
    TIBRascenkaObserve read;
    // A value the archive has to overwrite. The source left SizeVal at 0, so reading 0 back proves
    // that the field was really set and not skipped.
    read.SizeVal = 99;
    read.LoadFromArchive(s);
    // The source was given the short code, and the record read back answers with the full form
    // that MakeFullObosnov builds from it.
    EXPECT_EQ(read.FullObosnov(), TObosnovVEZ::MakeFullObosnov(QStringLiteral("ПБ1-2-3")));
    EXPECT_EQ(read.GetName(1), QStringLiteral("Обмір"));
    EXPECT_EQ(read.SizeVal, 0);
    EXPECT_EQ(read.State, ssDeleted);
    EXPECT_EQ(read.CT, ctRascObserve);
    EXPECT_EQ(read.Res->GetCount(), 1);
    EXPECT_EQ(read.GetNameByLang(0), QStringLiteral("Обмір"));
}

// --- Factors.

TEST_F(ObserveTest, FactorSetsAndTheirRows)
{
    // Sets are numbered from 1 and differ in length. An unknown set number gives an empty list
    // rather than an error.
    EXPECT_EQ(FactorsObserveRows(1).size(), 3u);
    EXPECT_EQ(FactorsObserveRows(2).size(), 4u);
    EXPECT_EQ(FactorsObserveRows(3).size(), 4u);
    EXPECT_TRUE(FactorsObserveRows(0).empty());
    // The rows are indexed from 0 but factor numbers count from 1, so row 2 is factor 3. The text
    // is compared exactly, double blank included.
    EXPECT_EQ(FactorsObserveRows(2)[2].Name[1], QStringLiteral("Непридатний для нормальної  експлуатації"));

    // A new factor stands on the first row of its set, whose value is 1. Such a neutral value is
    // shown as "-" and not as a number.
    TFactorsObserve k(2);
    EXPECT_EQ(k.Fact, 1);
    EXPECT_EQ(k.Value, 1);
    EXPECT_EQ(k.Name[0], QStringLiteral("Нормальный"));
    EXPECT_EQ(k.GetValSt(), QStringLiteral("-"));
    k.SetFactValue(4);
    EXPECT_EQ(k.Value, 1.3);
    EXPECT_EQ(k.Name[1], QStringLiteral("Аварійний"));
    EXPECT_EQ(k.GetValSt(), QStringLiteral("1.3"));
    // A number that is no row of the set changes nothing.
    k.SetFactValue(5);
    EXPECT_EQ(k.Fact, 4);
    EXPECT_EQ(k.Value, 1.3);
    // The text follows Value and not the chosen row, so a value set by hand shows as it is.
    k.Value = 1.25;
    EXPECT_EQ(k.GetValSt(), QStringLiteral("1.25"));
    k.Clear();
    EXPECT_EQ(k.Fact, 1);
    EXPECT_EQ(k.Value, 1);

    // A set without rows behaves differently: the id becomes 0, the chosen number is kept as
    // given, and value and name stay blank.
    TFactorsObserve none(7);
    none.SetFactValue(2);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.Fact, 2);
    EXPECT_EQ(none.Value, 0);
    EXPECT_TRUE(none.Name[0].isEmpty());

    // The stored record is taken as it stands.
    TFactorsObserve stored(3);
    stored.SetFactValue(3);
    stored.Name[0] = QStringLiteral("своё");
    TMemoryStream s;
    stored.SaveToStream(s);
    s.Rewind();
    // The reader is made for set 1, where row 3 is worth 1.4. Getting id 3 and 1.2 back shows that
    // the values come from the record and are not looked up again.
    TFactorsObserve read(1);
    read.LoadFromStream(s);
    EXPECT_EQ(read.id, 3);
    EXPECT_EQ(read.Fact, 3);
    EXPECT_EQ(read.Value, 1.2);
    EXPECT_EQ(read.Name[0], QStringLiteral("своё"));
}

TEST_F(ObserveTest, FactorChoiceGoesThroughTheBoundDialog)
{
    TFactorsObserve k(1);
    EXPECT_FALSE(k.LoadWindow(nullptr, 0)); // no windows: nothing happens
    int calls = 0;
    // The handler gets the current number by reference, may change it, and returns true to accept.
    // It writes 3 on both calls but accepts only the first, so the second shows that a refused
    // choice is thrown away.
    RatesContext().ChooseFactorObserve = [&](QObject *, const TFactorsObserve &factor, int lang, int32_t &fact) {
        ++calls;
        EXPECT_EQ(factor.id, 1);
        EXPECT_EQ(fact, 1);
        EXPECT_EQ(lang, 1);
        fact = 3;
        return calls == 1;
    };
    EXPECT_TRUE(k.LoadWindow(nullptr, 1));
    EXPECT_EQ(k.Fact, 3);
    EXPECT_EQ(k.Value, 1.4);
    // Back to row 1, so that the handler's check of the incoming number holds for the second call
    // too.
    k.SetFactValue(1);
    EXPECT_FALSE(k.LoadWindow(nullptr, 1)); // cancelled
    EXPECT_EQ(k.Fact, 1);
}

// --- Lines.

TEST_F(ObserveTest, NewLineHasNeutralFactors)
{
    TRascenkaObserve line;
    EXPECT_TRUE(line.GetIsCalculate());
    EXPECT_EQ(line.k1->id, 1);
    EXPECT_EQ(line.k3->id, 3);
    EXPECT_EQ(line.k2->Value, 1);
    // With every factor at 1 the common factor is 1 and its formula is empty, so nothing is
    // appended to the text of a line.
    EXPECT_EQ(line.GetKoefFactors(), 1);
    EXPECT_EQ(line.GetKoefFactorsFormula(), QString());
    EXPECT_EQ(line.Koef->CollName, QStringLiteral("К"));

    line.k1->SetFactValue(2); // 1.2
    line.k2->SetFactValue(2); // 1.1
    // The factors add their excess over 1 instead of multiplying: 1 + 0.2 + 0.1 = 1.3, where a
    // product would give 1.32. The factor still at 1 is left out of the formula.
    EXPECT_DOUBLE_EQ(line.GetKoefFactors(), 1.3);
    EXPECT_EQ(line.GetKoefFactorsFormula(), QStringLiteral(" * (1 + (1.2 - 1)+ (1.1 - 1))"));
}

TEST_F(ObserveTest, LabourOfAWorkWithASizeValue)
{
    TRascenkaObserve line;
    line.SetShortObosnov(QStringLiteral("ПБ1-2-3"));
    line.SizeVal = 100;
    line.ObemVal = 150;
    // With a size value on the line the resources need none: their norms are summed to 4 + 6 = 10
    // and the line extends that sum, 10 + 50 / 100 * 10 = 15.
    line.Res->Add(Res(4, 0, 0));
    line.Res->Add(Res(6, 0, 0));
    EXPECT_EQ(line.Calculate(), 15);
    EXPECT_EQ(line.FTrud, 10);
    EXPECT_EQ(line.FStRaschet, QStringLiteral("(10 + ((150 - 100) / 100) * 10)"));

    // The volume at the size value: the norms themselves.
    line.ObemVal = 100;
    EXPECT_EQ(line.Calculate(), 10);

    // The factors multiply and show behind the bracket.
    line.ObemVal = 150;
    line.k3->SetFactValue(4); // 1.3
    // 15 * 1.3 = 19.5. The comparison allows for binary rounding, because 1.3 has no exact double.
    EXPECT_DOUBLE_EQ(line.Calculate(), 19.5);
    EXPECT_EQ(line.FStRaschet, QStringLiteral("(10 + ((150 - 100) / 100) * 10) * (1 + (1.3 - 1))"));
}

TEST_F(ObserveTest, LabourOfAWorkWithoutASizeValueSumsItsResources)
{
    TRascenkaObserve line;
    line.Res->Add(Res(2, 100, 150));    // 3
    line.Res->Add(Res(1.1111, 10, 10)); // 1.1111 -> 1.11 in the total
    line.Res->Add(Res(5, 0, 0));        // no size value: not counted
    line.k1->SetFactValue(3);           // 1.4
    // The labours 3 and 1.1111 make 4.11 after rounding to 2 decimals, and only then does the
    // factor apply: 4.11 * 1.4 = 5.754. This way of calculating leaves no formula text.
    EXPECT_DOUBLE_EQ(line.Calculate(), 5.754);
    EXPECT_DOUBLE_EQ(line.FTrud, 1.4 * 4.11);
    EXPECT_TRUE(line.FStRaschet.isEmpty());
}

TEST_F(ObserveTest, SwitchedOffLinesAndTheListTotal)
{
    TOwner owner;
    TCollRascenkaObserve list(&owner);
    for (double v : {1.0001, 2.0004, 7.0})
        list.GetRasc(list.Add(std::make_unique<TRascenkaObserve>()))->Res->Add(Res(v, 0, 0));
    // Each line's labour is its resource norm extended by nothing.
    for (int i = 0; i < list.Count(); ++i) {
        list.GetRasc(i)->SizeVal = 1;
        list.GetRasc(i)->ObemVal = 1;
    }
    // Switches the line off through the call that reports upwards. At this point two lines are
    // still on, and the owner has been told true once.
    list.GetRasc(2)->SetIsCalculate(false);
    EXPECT_EQ(owner.Calls, QList<bool>{true});
    EXPECT_EQ(list.GetRasc(0)->Parent, &list);
    EXPECT_EQ(list.Calculate(), 3.0);
    // Calculate hands out the numbers, counting only lines that are on. A line that is off gets 0
    // and takes no number from the others.
    EXPECT_EQ(list.GetRasc(0)->Num, 1);
    EXPECT_EQ(list.GetRasc(1)->Num, 2);
    EXPECT_EQ(list.GetRasc(2)->Num, 0);
    EXPECT_EQ(list.GetRasc(2)->Summa(), 0);

    // Switching a line on again switches the estimate on.
    list.GetRasc(2)->SetIsCalculate(true);
    EXPECT_EQ(owner.Calls, (QList<bool>{true, true}));
    EXPECT_EQ(list.Calculate(), 10.0);
    EXPECT_EQ(list.GetRasc(2)->Num, 3);
    // The downward call switches the lines off without telling the owner, which is why its record
    // stays at two entries.
    list.SetIsCalculateToDown(false);
    EXPECT_EQ(list.Calculate(), 0);
    EXPECT_EQ(owner.Calls.size(), 2);

    // Rounded to 3 decimals after every addition: 0.01333... three times
    // gives 0.039, not 0.04.
    TCollRascenkaObserve small;
    // Each line gives 0.01 + 1 / 3 * 0.01 = 0.01333..., and the running total goes 0.013, 0.026,
    // 0.039.
    for (int i = 0; i < 3; ++i) {
        TRascenkaObserve *line = small.GetRasc(small.Add(std::make_unique<TRascenkaObserve>()));
        line->Res->Add(Res(0.01, 0, 0));
        line->SizeVal = 3;
        line->ObemVal = 4;
    }
    EXPECT_DOUBLE_EQ(small.Calculate(), 0.039);
}

TEST_F(ObserveTest, ListOrderOperations)
{
    TCollRascenkaObserve list;
    TRascenkaObserve *a = list.GetRasc(list.Add(std::make_unique<TRascenkaObserve>()));
    TRascenkaObserve *b = list.GetRasc(list.Add(std::make_unique<TRascenkaObserve>()));
    TRascenkaObserve c;
    auto inserted = std::make_unique<TRascenkaObserve>();
    // The address is taken before the move, since the list owns the line afterwards and the local
    // pointer is empty.
    TRascenkaObserve *d = inserted.get();
    EXPECT_EQ(list.InsertAfter(std::move(inserted), a), 1);
    // The anchor is not in the list, so the new line goes to the end, after a, d and b, at index
    // 3.
    EXPECT_EQ(list.InsertAfter(std::make_unique<TRascenkaObserve>(), &c), 3);
    EXPECT_EQ(d->Parent, &list);
    // Swapping needs both lines in the list. With a stranger it returns false and the order stays
    // a, d, b and the last line.
    EXPECT_FALSE(list.SwapItems(a, &c));
    EXPECT_TRUE(list.SwapItems(a, b));
    EXPECT_EQ(list.GetIndexByItem(b), 0);
    list.Delete(9);
    // After the swap the order is b, d, a and the last line. Index 9 was ignored, and this call
    // removes b, so b must not be used from here on.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetRasc(0), d);
    EXPECT_EQ(list.GetRasc(3), nullptr);
    EXPECT_EQ(list.GetRasc(-1), nullptr);
}

TEST_F(ObserveTest, PastedRecordAndUnitOfTheResources)
{
    TIBRascenkaObserve record;
    record.setObosnov(QStringLiteral("ПБ1-2-3"));
    record.SetName(0, QStringLiteral("Обмер"));
    record.SetName(1, QStringLiteral("Обмір"));
    record.Size[0] = QStringLiteral("м2");
    record.SizeVal = 100;
    record.State = ssPartDeleted;
    record.Res->Add(Res(2, 100, 0, QStringLiteral("люд.-год. на 100 м2")));
    record.Res->Add(Res(3, 100, 0, QStringLiteral("люд.-год. на 100 м2")));
    TRascenkaObserve line;
    line.Obem = QStringLiteral("150");
    line.ObemVal = 150;
    // The line takes over code, names, unit, size value and resources, and unlike a record's own
    // Assign also the state. The volume entered on the line is not part of the record and stays.
    line.AssignFromBase(record);
    EXPECT_EQ(line.GetObosnov(), QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(line.GetBasisKey(), record.FullObosnov());
    EXPECT_EQ(line.GetNameByLang(1), QStringLiteral("Обмір"));
    EXPECT_EQ(line.GetSizeByLang(1), QStringLiteral("м2"));
    EXPECT_EQ(line.SizeVal, 100);
    EXPECT_EQ(line.Res->GetCount(), 2);
    EXPECT_EQ(line.State, ssPartDeleted);
    EXPECT_EQ(line.ObemVal, 150);
    // The printed unit is derived from the resources' common text, so once one of them differs it
    // turns empty, as the next check shows.
    EXPECT_EQ(line.GetSizePrn(0), QStringLiteral("100 м2"));
    line.Res->GetItem(1)->Size[0] = QStringLiteral("шт");
    EXPECT_EQ(line.GetSizePrn(0), QString());
}

TEST_F(ObserveTest, LineAndListRecordsRoundTrip)
{
    TCollRascenkaObserve list;
    TRascenkaObserve *line = list.GetRasc(list.Add(std::make_unique<TRascenkaObserve>()));
    line->SetShortObosnov(QStringLiteral("ПБ1-2-3"));
    line->Name[1] = QStringLiteral("Обмір");
    line->Size[0] = QStringLiteral("м2");
    line->SizeVal = 100;
    line->Obem = QStringLiteral("150");
    line->ObemVal = 150;
    line->k2->SetFactValue(3);
    line->Res->Add(Res(2, 10, 12));
    auto popr = std::make_unique<TPopravka>();
    popr->Code = QStringLiteral("ПБ1-1");
    popr->TypeCalc = 5;
    line->Popr->Add(std::move(popr));
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("K-1");
    line->Koef->Add(std::move(koef));
    line->SetIsCalculateToDown(false);
    line->State = ssDeleted;
    line->State_Comment = QStringLiteral("исключена");
    line->Calculate();
    // Set after Calculate, so that the amount read back must come from the stored record and not
    // from the calculation.
    line->FSumma = 12.5;
    list.Add(std::make_unique<TRascenkaObserve>());

    TMemoryStream s;
    list.SaveToStream(s);
    s.Rewind();
    TCollRascenkaObserve read;
    read.Add(std::make_unique<TRascenkaObserve>()); // the reader appends
    read.LoadFromStream(s);
    ASSERT_EQ(read.Count(), 3);
    // The line already in the list keeps index 0, so the stored ones arrive at 1 and 2 and get the
    // reading list as parent.
    const TRascenkaObserve &r = *read.GetRasc(1);
    EXPECT_EQ(r.Parent, &read);
    EXPECT_EQ(r.GetObosnov(), QStringLiteral("ПБ1-2-3"));
    EXPECT_EQ(r.Name[1], QStringLiteral("Обмір"));
    EXPECT_EQ(r.Size[0], QStringLiteral("м2"));
    EXPECT_EQ(r.SizeVal, 100);
    EXPECT_EQ(r.Obem, QStringLiteral("150"));
    EXPECT_EQ(r.ObemVal, 150);
    EXPECT_EQ(r.FSumma, 12.5);
    EXPECT_EQ(r.k2->Fact, 3);
    EXPECT_EQ(r.k2->Value, 1.2);
    EXPECT_EQ(r.Res->GetItem(0)->ObemVal, 12);
    EXPECT_EQ(r.Popr->GetIndexByCode(QStringLiteral("ПБ1-1")), 0);
    EXPECT_EQ(r.Koef->GetInedxByGuid(QStringLiteral("K-1")), 0);
    EXPECT_FALSE(r.GetIsCalculate());
    EXPECT_EQ(r.State, ssDeleted);
    EXPECT_EQ(r.State_Comment, QStringLiteral("исключена"));
    // The second stored line was left on, which shows that the flag is kept for each line
    // separately.
    EXPECT_TRUE(read.GetRasc(2)->GetIsCalculate());
}

} // namespace
