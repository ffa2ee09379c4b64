// Manual lines of a labour estimate and their executors: the executors'
// wage by variant and by the estimate's coefficients, the totals by kind of
// contract, the lines' numbering, calculation and sums, the change of the
// calculation type, the calculate flag through the owners, and the stored
// lists with their read errors.

#include "RascenkaBaseTestSupport.h"
#include "RatesTestSupport.h"

#include "TestSupport.h"
#include "Translation.h"
#include "UClassIspol.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassRascenkaManual.h"
#include "UDogovorCenaDocument.h"
#include "UPIRExceptions.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Drives the manual part of a labour estimate from the bottom up: one executor, a list of
// executors, a line holding such a list, and a list of lines. Wages flow upwards: CalcIspol rounds
// an executor's wage, CalcIspolColl adds the wages, and CalcRascColl adds the lines and files
// their sums by kind of costs. Coefficients are looked up the other way, through parent pointers
// that lead from the executors to the estimate. The calculation type given to a list decides which
// executor class it creates, so stored or copied executors take the variant of the list that
// receives them. Tests set the number of decimals before they calculate, because the rounding
// depends on it.
class RascenkaManualTest : public ::testing::Test {
protected:
    // Decimal comma and space between thousands: expected texts such as "3 001,50" hold under
    // these settings. As a fixture member the object lives for the whole of one test body.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};

// An executor of that variant: wage per day, days, count, contract kind.
std::unique_ptr<TIspol> MakeIspol(bool andDays, double zp, double days, double kol = 1, int dogovor = 0,
                                  const QString &code = QStringLiteral("ГИ"))
{
    // The variant lies in the object's class, not in a field, so callers get it through a base
    // pointer and CalcIspol picks the formula by the real type.
    std::unique_ptr<TIspol> ispol = andDays ? std::make_unique<TIspolAndDays>() : std::make_unique<TIspol>();
    ispol->Code = code;
    // The spaces around both names are there for the tests: get_Name and the exchange with a
    // position trim them, while storing a list and changing its type must keep them.
    ispol->Dolgnost = QStringLiteral(" Главный инженер ");
    ispol->DolgnostUa = QStringLiteral(" Головний інженер ");
    ispol->ZP1 = zp;
    ispol->KolDays = days;
    ispol->Kol = kol;
    ispol->DogovorType = dogovor;
    return ispol;
}

// A manual line of the kind of costs with executors paying these wages for
// one day each (contract kind of each given in `civil`).
std::unique_ptr<TRascenkaManual> MakeLine(TVidZatrat vz, std::initializer_list<double> wages,
                                          std::initializer_list<int> dogovor = {}, int32_t type = 0)
{
    // The type has to be known at construction, because CollIsp->CreateIspol below picks the
    // executor class by it.
    auto line = std::make_unique<TRascenkaManual>(type);
    line->Name = QStringLiteral("Работа");
    line->SetVidZatrat(vz);
    // Walks the contract kinds in step with the wages. When the kinds run out first the rest get
    // 0, so wages {10} with no kinds make one executor of kind 0.
    auto d = dogovor.begin();
    for (double wage : wages) {
        // CreateIspol hands over a free object; the executor belongs to the line from the Add
        // below, after the fields are filled.
        auto ispol = line->CollIsp->CreateIspol();
        ispol->ZP1 = wage;
        ispol->KolDays = 1;
        ispol->DogovorType = d != dogovor.end() ? *d++ : 0;
        line->CollIsp->Add(std::move(ispol));
    }
    // The decimals reach the executors through the line: a wage of 100.004 then counts as 100.00
    // in the line's sum.
    line->SetDigCount(2);
    return line;
}

// ---------------------------------------------------------------------------
// Executors

TEST_F(RascenkaManualTest, ExecutorWageByVariant)
{
    TIspol fresh;
    EXPECT_EQ(fresh.Kol, 1.0);
    EXPECT_EQ(fresh.GetKoefVal(), 1); // in no list

    // The plain variant is wage by days and leaves the count out: 1000.5 x 3 = 3001.5, although
    // the count is 2. The other variant multiplies by the count too, giving 6003. The product is
    // rounded once at the end: 333.335 x 3 = 1000.005 becomes 1000.01, while rounding the wage
    // first would give 1000.02.
    const struct {
        bool andDays;
        double zp, days, kol;
        uint8_t digits;
        double wage;
        const char *shown;
    } cases[] = {
        {false, 1000.5, 3, 2, 2, 3001.5, "3 001,50"},
        {true, 1000.5, 3, 2, 2, 6003, "6 003,00"},
        {false, 0.125, 1, 7, 2, 0.13, "0,13"}, // rounded once, half away from zero
        {true, 333.335, 1, 3, 2, 1000.01, "1 000,01"},
        {false, 1000.5, 3, 2, 0, 3002, "3 002"},
    };
    for (const auto &c : cases) {
        auto ispol = MakeIspol(c.andDays, c.zp, c.days, c.kol);
        ispol->SetDigCount(c.digits);
        EXPECT_DOUBLE_EQ(ispol->CalcIspol(), c.wage) << c.zp << " " << c.andDays;
        // The calculation also keeps its result in FZPVsego, and get_ZPVsego shows it with as many
        // decimals as were set, so 0 digits print "3 002" without a comma.
        EXPECT_DOUBLE_EQ(ispol->FZPVsego, c.wage);
        EXPECT_EQ(ispol->get_ZPVsego(), QString::fromUtf8(c.shown)) << c.zp << " " << c.andDays;
    }
}

TEST_F(RascenkaManualTest, ExecutorTypedValuesAndNames)
{
    TIspol ispol;
    // Typed numbers may use a comma or a point, whatever the regional decimal sign is; the texts
    // given back use the comma. The wage 1000.456 is shown with two decimals and without a space
    // between the thousands.
    ispol.set_Kol(QStringLiteral("2,5"));
    ispol.set_ZP1(QStringLiteral("1000.456"));
    ispol.set_KolDays(QStringLiteral("3"));
    EXPECT_EQ(ispol.Kol, 2.5);
    EXPECT_EQ(ispol.get_Kol(), QStringLiteral("2,5"));
    EXPECT_EQ(ispol.get_ZP1(), QStringLiteral("1000,46"));
    EXPECT_EQ(ispol.get_KolDays(), QStringLiteral("3"));
    // Not a number: kept; empty: 0.
    ispol.set_Kol(QStringLiteral("два"));
    EXPECT_EQ(ispol.Kol, 2.5);
    ispol.set_KolDays(QString());
    EXPECT_EQ(ispol.KolDays, 0);

    // Index 1 gives the Ukrainian name; 0 and the unknown index 2 both give the Russian one.
    auto named = MakeIspol(false, 1, 1);
    EXPECT_EQ(named->get_Name(0), QStringLiteral("Главный инженер"));
    EXPECT_EQ(named->get_Name(1), QStringLiteral("Головний інженер"));
    EXPECT_EQ(named->get_Name(2), QStringLiteral("Главный инженер"));

    // From and to an executor position, names trimmed.
    struct Position {
        // A type local to this test can be passed because both assign functions are templates:
        // they need fields with these names, and ZP corresponds to the executor's ZP1.
        QString Code, Dolgnost, DolgnostUa;
        double ZP = 0;
    } position{QStringLiteral("ВИ"), QStringLiteral(" Ведущий инженер"), QStringLiteral("Провідний інженер "), 950};
    TIspol fromBase;
    fromBase.AssignFromBase(position);
    EXPECT_EQ(fromBase.Code, QStringLiteral("ВИ"));
    EXPECT_EQ(fromBase.Dolgnost, QStringLiteral("Ведущий инженер"));
    EXPECT_EQ(fromBase.DolgnostUa, QStringLiteral("Провідний інженер"));
    EXPECT_EQ(fromBase.ZP1, 950);
    Position back;
    AssignFromIspol(*named, back);
    EXPECT_EQ(back.Code, QStringLiteral("ГИ"));
    EXPECT_EQ(back.Dolgnost, QStringLiteral("Главный инженер"));
    EXPECT_EQ(back.DolgnostUa, QStringLiteral("Головний інженер"));
    EXPECT_EQ(back.ZP, 1);
}

// The factor from the estimate by the calculation type, the kind of costs
// of the estimate's coefficients, its man-day coefficient and its
// contract-price coefficients.
TEST_F(RascenkaManualTest, ExecutorFactorFromTheEstimate)
{
    // Both projects are made before the loop and outlive the coefficient lists, which are given
    // plain pointers to them.
    auto project = CreateEmptyDogovorCenaProject();
    project->SetTypeDC(1); // its coefficients act inside the lines
    auto plainProject = CreateEmptyDogovorCenaProject();

    // Types 1 and 3 take the contract price into account, types 0 and 2 leave it out. The man-day
    // coefficient counts for the two inspection kinds and not for design works, where the factor
    // stays 1. With both in force the factor is their product, 1.2 x 0.9 = 1.08, and the text
    // lists them as "1,20 * 0,90"; a factor of 1 with nothing in force has an empty text.
    const struct {
        const char *name;
        int32_t type;
        TVidZatrat vz;
        bool manDay;
        int dc; // 0 none, 1 acting inside the lines, 2 not acting
        double factor;
        const char *text;
    } cases[] = {
        {"design estimate", 0, vzProj, true, 0, 1, ""},
        {"visual inspection", 0, vzinspVisual, true, 0, 1.2, "1,20"},
        {"instrumental inspection", 0, vzinspTool, true, 0, 1.2, "1,20"},
        {"type 0 ignores the contract price", 0, vzinspVisual, true, 1, 1.2, "1,20"},
        {"type 2 ignores the contract price", 2, vzinspVisual, false, 1, 1, ""},
        {"type 1: both", 1, vzinspVisual, true, 1, 1.08, "1,20 * 0,90"},
        {"type 3: the contract price alone", 3, vzinspVisual, false, 1, 0.9, "0,90"},
        {"contract price not acting inside", 1, vzinspVisual, true, 2, 1.2, "1,20"},
    };
    for (const auto &c : cases) {
        TTestOwner estimate;
        estimate.Koef->vzColl = c.vz;
        if (c.manDay) {
            auto k = std::make_unique<TKoefficent>();
            // The man-day coefficient is told from others by this code.
            k->Code = KoeffManDayObserveCode;
            k->FValue = k->FDefVal = 1.2;
            estimate.Koef->Add(std::move(k));
        }
        // Case 2 binds the list to the project left without SetTypeDC(1); its 0.9 is then present
        // but must not act.
        TCollKoefficentDC dc(c.dc == 2 ? plainProject.get() : project.get());
        dc.vzColl = c.vz;
        auto k = std::make_unique<TKoefficent>();
        k->vzK = c.vz;
        k->FValue = k->FDefVal = 0.9;
        dc.Add(std::move(k));
        // The estimate is given the address of a local object, so the link is good for this round
        // of the loop alone.
        if (c.dc)
            estimate.KoefDC = &dc;

        TCollIspol list(c.type);
        // The factor is found through this back pointer; without it the executor would answer 1,
        // as the list without an estimate does below.
        list.Parent = &estimate;
        list.SetDigCount(2);
        list.Add(list.CreateIspol());
        TIspol &ispol = *list.GetItem(0);
        ispol.ZP1 = 100;
        ispol.KolDays = 2;
        EXPECT_DOUBLE_EQ(ispol.GetKoefVal(), c.factor) << c.name;
        EXPECT_EQ(ispol.GetKoefValStr(), QString::fromUtf8(c.text)) << c.name;
        // The factor multiplies the wage before the one rounding: 100 x 2 days = 200, and 200 x
        // 1.08 = 216. The executor's count stays at its default of 1, so the same expectation fits
        // both variants.
        EXPECT_DOUBLE_EQ(ispol.CalcIspol(), RoundF(2, 200 * c.factor)) << c.name;
    }

    // An estimate without coefficients, and a list without an estimate.
    TTestOwner bare;
    // Leaves the owner present but its coefficient list null, which is a different path from a
    // list with no owner.
    bare.Koef.reset();
    // Type 1 asks for both coefficients, so the lookup is really made and still has to end in the
    // neutral factor 1.
    TCollIspol list(1);
    list.Add(list.CreateIspol());
    EXPECT_EQ(list.GetItem(0)->GetKoefVal(), 1);
    list.Parent = &bare;
    EXPECT_EQ(list.GetItem(0)->GetKoefVal(), 1);
    EXPECT_EQ(list.GetItem(0)->GetKoefValStr(), QString());
}

TEST_F(RascenkaManualTest, ExecutorListTotalsByKindOfContract)
{
    TCollIspol list(0);
    list.SetDigCount(2);
    list.Add(MakeIspol(false, 100.004, 1, 1, 0, QStringLiteral("ГИ ")));
    list.Add(MakeIspol(false, 200.004, 1, 1, 1, QStringLiteral("ГИ")));
    list.Add(MakeIspol(false, 300.004, 1, 1, 2, QStringLiteral("И")));
    list.Add(MakeIspol(false, 50, 1, 1, 1, QStringLiteral("И")));
    // Each executor rounds its wage; the list adds them.
    EXPECT_DOUBLE_EQ(list.CalcIspolColl(), 650);
    // Rounding each wage first gives 100 + 200 + 300 + 50 = 650; adding the raw wages would give
    // 650.01.
    EXPECT_DOUBLE_EQ(list.FSumma, 650);
    // Kind 1 is the civil contract: 200 + 50 = 250. Kinds 0 and 2 both count as labour contracts:
    // 100 + 300 = 400.
    EXPECT_DOUBLE_EQ(list.FSummaCivilDog, 250);
    EXPECT_DOUBLE_EQ(list.FSummaTrudDog, 400);

    // Codes are compared exactly: "ГИ " with its trailing space at index 0 is passed by, and a
    // different letter case finds nothing. Of the two executors with code "И" the first one, index
    // 2, is returned.
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("ГИ")), 1);
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("И")), 2);
    EXPECT_EQ(list.GetIndexByCode(QStringLiteral("гИ")), -1);
    // An index outside the list gives null, and Delete with such an index changes nothing.
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    list.Delete(4);
    list.Delete(-1);
    EXPECT_EQ(list.GetCount(), 4);

    TIspol stranger;
    TIspol *first = list.GetItem(0);
    TIspol *last = list.GetItem(3);
    // Both executors must belong to the list. With a stranger the swap is refused and the order
    // stays as it was.
    EXPECT_FALSE(list.SwapItems(first, &stranger));
    EXPECT_EQ(list.GetItem(0), first);
    // The swap exchanges places, not contents, so pointers held by callers still lead to the same
    // executors, and their link to the list stays.
    EXPECT_TRUE(list.SwapItems(first, last));
    EXPECT_EQ(list.GetItem(0), last);
    EXPECT_EQ(list.GetItem(3), first);
    EXPECT_EQ(first->ptrCollection, &list);

    // After the swap index 0 holds the executor that last points to, so it is destroyed here. From
    // now on last serves as an address to search for and must not be dereferenced.
    list.Delete(0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetIndexByItem(last), -1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Clear resets the totals by contract itself, without waiting for a new calculation.
    EXPECT_EQ(list.FSummaCivilDog, 0);
    EXPECT_EQ(list.FSummaTrudDog, 0);
    EXPECT_EQ(list.CalcIspolColl(), 0);
}

TEST_F(RascenkaManualTest, ExecutorListStreamAndVariants)
{
    // Types 0 and 1 create the plain executor, 2 and 3 the one that multiplies by the count. The
    // created object lives until the end of the statement, so the cast result may be compared but
    // not kept.
    for (int type : {0, 1, 2, 3})
        EXPECT_EQ(dynamic_cast<TIspolAndDays *>(TCollIspol(type).CreateIspol(2).get()) != nullptr, type >= 2) << type;

    TCollIspol list(0);
    auto ispol = MakeIspol(false, 1000.5, 3, 2, 1);
    ispol->Prim = QStringLiteral("примечание");
    ispol->IsFromBase = true;
    list.Add(std::move(ispol));
    list.Add(MakeIspol(false, 10, 1));

    TMemoryStream s;
    list.GetItem(0)->SaveToStream(s);
    // Pins the stored layout of an executor: three properties with ascending tags.
    EXPECT_EQ(RecordTags(s), (QList<uint16_t>{1, 2, 3}));

    // Read into a list of type 2: the same data, the variant of the type.
    TCollIspol copy(2);
    copy.SetDigCount(2);
    copy.Add(MakeIspol(false, 1, 1)); // replaced
    // The copy drops what the list held and builds new executors, so the class comes from the
    // receiving list and the data from the source.
    copy.AssignFrom(list);
    ASSERT_EQ(copy.GetCount(), 2);
    const TIspol &read = *copy.GetItem(0);
    EXPECT_NE(dynamic_cast<const TIspolAndDays *>(&read), nullptr);
    EXPECT_EQ(read.Code, QStringLiteral("ГИ"));
    EXPECT_EQ(read.Dolgnost, QStringLiteral(" Главный инженер "));
    EXPECT_EQ(read.DolgnostUa, QStringLiteral(" Головний інженер "));
    EXPECT_EQ(read.Kol, 2);
    EXPECT_EQ(read.ZP1, 1000.5);
    EXPECT_EQ(read.KolDays, 3);
    EXPECT_EQ(read.Prim, QStringLiteral("примечание"));
    EXPECT_TRUE(read.IsFromBase);
    EXPECT_EQ(read.DogovorType, 1);
    EXPECT_EQ(read.ptrCollection, &copy);
    // The count now matters: 1000.5 x 3 x 2 = 6003, plus 10, makes 6013. In the source list of
    // type 0 the same data give 3011.5.
    EXPECT_DOUBLE_EQ(copy.CalcIspolColl(), 6013);
}

// ---------------------------------------------------------------------------
// Manual lines

TEST_F(RascenkaManualTest, NumberingSkipsLinesSwitchedOff)
{
    TCollRascenkaManual list(0);
    for (int i = 0; i < 3; ++i)
        list.Add(MakeLine(vzProj, {100}));
    list.GetItem(1)->SetIsCalculate(false);
    // A number left from earlier must be wiped when the line is switched off, not just skipped.
    list.GetItem(1)->Num = QStringLiteral("old");
    int razdel = 7;
    int pos = 0;
    // The section prefix does not enter the numbers: the first line is "1", not "1.1". The
    // position counter is passed by reference and comes back as the last number given; the section
    // counter must come back untouched.
    list.ReNumRascAll(QStringLiteral("1."), razdel, pos);
    EXPECT_EQ(list.GetItem(0)->get_Num(), QStringLiteral("1"));
    EXPECT_EQ(list.GetItem(1)->get_Num(), QString());
    EXPECT_EQ(list.GetItem(2)->get_Num(), QStringLiteral("2"));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(razdel, 7);
    // Numbering goes on from the counter given.
    pos = 10;
    list.ReNumRascAll(QString(), razdel, pos);
    // From 10 the first line gets 11 and the third 12, as the line between them takes no number.
    EXPECT_EQ(list.GetItem(2)->get_Num(), QStringLiteral("12"));
}

TEST_F(RascenkaManualTest, ListCalculationByKindOfCosts)
{
    TCollRascenkaManual list(0);
    list.Add(MakeLine(vzProj, {100.004, 200.004}, {0, 1}));
    list.Add(MakeLine(vzProj, {0.333}, {1}));
    list.Add(MakeLine(vzIzisk, {50}));
    list.Add(MakeLine(vzProjPlan, {1000}, {1}));
    list.GetItem(3)->SetIsCalculate(false);
    list.SetDigCount(2);

    // The lines give 100 + 200 = 300, then 0.33 and 50, together 350.33. The fourth line's 1000 is
    // switched off and adds nothing.
    EXPECT_DOUBLE_EQ(list.CalcRascColl(), 350.33);
    EXPECT_DOUBLE_EQ(list.FSumma, 350.33);
    EXPECT_DOUBLE_EQ(list.GetSums(vzProj), 300.33);
    EXPECT_DOUBLE_EQ(list.GetSums(vzIzisk), 50);
    EXPECT_EQ(list.GetSums(vzProjPlan), 0); // switched off
    // A kind outside the table of sums is answered with 0 instead of being used as an index.
    EXPECT_EQ(list.GetSums(static_cast<TVidZatrat>(200)), 0);

    const TRascenkaManual &first = *list.GetItem(0);
    EXPECT_DOUBLE_EQ(first.FSumma, 300);
    EXPECT_DOUBLE_EQ(first.FSummaWOProc, 300);
    EXPECT_DOUBLE_EQ(first.GetSums(vzProj), 300);
    EXPECT_EQ(first.GetSums(vzIzisk), 0);
    EXPECT_EQ(first.FSummaSt, QStringLiteral("300,00"));
    EXPECT_EQ(list.GetItem(0)->get_Summa(), QStringLiteral("300,00"));
    const TRascenkaManual &off = *list.GetItem(3);
    EXPECT_EQ(off.FSumma, 0);
    for (double sum : off.FSums)
        EXPECT_EQ(sum, 0);

    // Totals by kind of contract: as last calculated by each line's executors.
    EXPECT_DOUBLE_EQ(list.getSummaTrudDog(), 150);
    EXPECT_DOUBLE_EQ(list.getSummaCivilDog(), 200.33);

    // A line of no kind of costs counts in no sum.
    TCollRascenkaManual none(0);
    none.Add(MakeLine(vzNone, {10}));
    none.SetDigCount(2);
    EXPECT_DOUBLE_EQ(none.CalcRascColl(), 10);
    // vzNone has an entry of its own, so its sum can still be asked for by that kind.
    EXPECT_DOUBLE_EQ(none.GetSums(vzNone), 10);

    // A kind of costs outside its table (a damaged record) prices nothing:
    // the list's total and its shares by kinds of works both leave it out.
    TCollRascenkaManual damaged(0);
    damaged.Add(MakeLine(vzProj, {10}));
    damaged.Add(MakeLine(static_cast<TVidZatrat>(200), {90}));
    damaged.SetDigCount(2);
    EXPECT_DOUBLE_EQ(damaged.CalcRascColl(), 10);
    EXPECT_EQ(damaged.GetItem(1)->FSumma, 0);
    double shares = 0;
    // Adds the shares whatever their number, since the point is their agreement with the total. If
    // the damaged line took part they would come to 100 instead of 10.
    for (int i = 0; i < damaged.Proc->GetCount(); ++i)
        shares += damaged.Proc->GetItem(i)->FSummaStatic;
    EXPECT_DOUBLE_EQ(shares, 10);

    // An empty list.
    TCollRascenkaManual empty(0);
    EXPECT_EQ(empty.CalcRascColl(), 0);
    EXPECT_EQ(empty.Proc->GetCount(), 0);
}

TEST_F(RascenkaManualTest, ListMergesTheLinesPercentages)
{
    TCollRascenkaManual list(0);
    list.SetDigCount(2);
    auto split = MakeLine(vzProj, {600});
    for (auto [id, percent] : {std::pair{1, 60.0}, std::pair{2, 40.0}}) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        for (int stage : {0, 1, 2})
            item->Set_Value(stage, percent);
        split->Proc->Add(std::move(item));
    }
    list.Add(std::move(split));
    list.Add(MakeLine(vzProj, {400})); // no split: other kinds
    list.SetStadSmeta(2);
    EXPECT_DOUBLE_EQ(list.CalcRascColl(), 1000);
    EXPECT_EQ(list.Proc->GetCount(), 3);
    ASSERT_GE(list.Proc->IndexOfID(1), 0);
    ASSERT_GE(list.Proc->IndexOfID(-1), 0);
    // Percentages are merged by weight of money: 60% of 600 is 360, which is 36% of the list's
    // 1000. Likewise 40% of 600 makes 24, and the line without a split puts its 400 under ID -1 as
    // 40. The division is in floating point, hence the tolerance.
    EXPECT_NEAR(list.Proc->GetItem(list.Proc->IndexOfID(1))->Get_Value(2), 36, 1e-9);
    EXPECT_NEAR(list.Proc->GetItem(list.Proc->IndexOfID(2))->Get_Value(2), 24, 1e-9);
    EXPECT_NEAR(list.Proc->GetItem(list.Proc->IndexOfID(-1))->Get_Value(2), 40, 1e-9);
}

TEST_F(RascenkaManualTest, InsertDeleteAndSwap)
{
    TTestOwner estimate;
    TCollRascenkaManual list(0, &estimate);
    auto *a = list.GetItem(list.Add(MakeLine(vzProj, {1})));
    auto *b = list.GetItem(list.Add(MakeLine(vzProj, {2})));
    auto made = MakeLine(vzProj, {3});
    auto *c = made.get();
    // Inserted behind a at index 0, the line gets index 1 and b moves on to 2.
    EXPECT_EQ(list.InsertAfter(std::move(made), a), 1);
    EXPECT_EQ(list.GetIndexByItem(b), 2);
    // Insertion has to set two links: the line's own and that of its executors, whose parent is
    // the list of lines and not the line. The coefficient lookup climbs through the second.
    EXPECT_EQ(c->FptrCollection, &list);
    EXPECT_EQ(c->CollIsp->Parent, &list);

    TRascenkaManual stranger(0);
    made = MakeLine(vzProj, {4});
    auto *d = made.get();
    // A reference line from elsewhere, or none at all, does not fail: the new line goes to the end
    // and its index is returned.
    EXPECT_EQ(list.InsertAfter(std::move(made), &stranger), 3);
    made = MakeLine(vzProj, {5});
    EXPECT_EQ(list.InsertAfter(std::move(made), nullptr), 4);
    EXPECT_EQ(list.GetIndexByItem(d), 3);

    EXPECT_FALSE(list.SwapItems(a, &stranger));
    EXPECT_TRUE(list.SwapItems(a, d));
    EXPECT_EQ(list.GetItem(0), d);
    EXPECT_EQ(list.GetItem(3), a);
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    // Index 5 is one past the end and is ignored. The order is now d, c, b, a and the line of 5,
    // so deleting index 1 removes c and b moves up into its place.
    list.Delete(5);
    list.Delete(1);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetIndexByItem(c), -1);
    EXPECT_EQ(list.GetItem(1), b);
}

TEST_F(RascenkaManualTest, CalculationTypeRemakesTheExecutors)
{
    TTestOwner estimate;
    TCollRascenkaManual list(0, &estimate);
    auto line = std::make_unique<TRascenkaManual>(0);
    line->CollIsp->Add(MakeIspol(false, 1000.5, 3, 2, 1, QStringLiteral("ГИ")));
    line->CollIsp->Add(MakeIspol(false, 10, 2, 3, 0, QStringLiteral("И")));
    line->SetVidZatrat(vzProj);
    list.Add(std::move(line));
    list.SetDigCount(2);
    // Type 0 ignores the counts: 1000.5 x 3 = 3001.5 and 10 x 2 = 20.
    EXPECT_DOUBLE_EQ(list.CalcRascColl(), 3021.5);

    // An executor's class cannot change after creation, so a new type means new executor objects.
    // Pointers to the old ones must not be used afterwards.
    list.SetTypeCalc3P(2);
    const TRascenkaManual &changed = *list.GetItem(0);
    EXPECT_EQ(changed.FTypeCalc3P, 2);
    EXPECT_EQ(changed.CollIsp->FTypeCalc3P, 2);
    ASSERT_EQ(changed.CollIsp->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TIspol *ispol = changed.CollIsp->GetItem(i);
        EXPECT_NE(dynamic_cast<const TIspolAndDays *>(ispol), nullptr) << i;
        // The new executors need the link to their list for the coefficients and the old decimals
        // for rounding; both have to be carried over with the data.
        EXPECT_EQ(ispol->ptrCollection, changed.CollIsp.get());
        EXPECT_EQ(ispol->FDigCount, 2);
    }
    const TIspol &first = *changed.CollIsp->GetItem(0);
    EXPECT_EQ(first.Code, QStringLiteral("ГИ"));
    EXPECT_EQ(first.Dolgnost, QStringLiteral(" Главный инженер "));
    EXPECT_EQ(first.Kol, 2);
    EXPECT_EQ(first.ZP1, 1000.5);
    EXPECT_EQ(first.KolDays, 3);
    EXPECT_EQ(first.DogovorType, 1);
    // The line is calculated at once with the new variant.
    EXPECT_DOUBLE_EQ(changed.FSumma, 6063);
    EXPECT_DOUBLE_EQ(changed.CollIsp->FSummaCivilDog, 6003);

    // A line made later by the list is of the list's type.
    auto later = std::make_unique<TRascenkaManual>(list.FTypeCalc3P);
    EXPECT_NE(dynamic_cast<TIspolAndDays *>(later->CollIsp->CreateIspol().get()), nullptr);
}

TEST_F(RascenkaManualTest, CalculateFlagPassesThroughTheOwners)
{
    TTestOwner estimate;
    TCollRascenkaManual list(0, &estimate);
    list.Add(MakeLine(vzProj, {1}));
    list.Add(MakeLine(vzProj, {2}));
    // Switching one line also tells the estimate above the list, which notes the value in
    // SetCalls; the neighbouring line keeps its own flag.
    list.GetItem(1)->SetIsCalculate(false);
    EXPECT_EQ(estimate.SetCalls, QList<bool>{false});
    EXPECT_TRUE(list.GetItem(0)->GetIsCalculate());

    estimate.SetCalls.clear();
    list.SetIsCalculateToDown(false);
    EXPECT_FALSE(list.GetItem(0)->GetIsCalculate());
    EXPECT_FALSE(list.GetItem(1)->GetIsCalculate());
    list.SetIsCalculateToDown(true);
    EXPECT_TRUE(list.GetItem(1)->GetIsCalculate());
    // Two lines make two calls per switch, and the first switch counts twice even though the
    // second line was already off.
    EXPECT_EQ(estimate.SetCalls, (QList<bool>{false, false, true, true}));

    // Coefficient questions of the executors reach the estimate.
    EXPECT_EQ(list.GetItem(0)->CollIsp->get_Koef(), estimate.Koef.get());
    EXPECT_EQ(list.get_Koef(), estimate.Koef.get());
    TCollRascenkaManual orphan(0);
    EXPECT_EQ(orphan.get_Koef(), nullptr);
    orphan.Add(MakeLine(vzProj, {1}));
    orphan.GetItem(0)->SetIsCalculate(false); // no owner to tell
    EXPECT_FALSE(orphan.GetItem(0)->GetIsCalculate());
}

TEST_F(RascenkaManualTest, StoredListRoundTrip)
{
    TCollRascenkaManual list(1);
    auto line = MakeLine(vzProj, {100, 50}, {0, 1}, 1);
    line->Num = QStringLiteral("7");
    line->Prim = QStringLiteral("примечание");
    auto item = std::make_unique<TProcentRasc>();
    item->ID = 3;
    item->Set_Value(0, 100);
    line->Proc->Add(std::move(item));
    list.Add(std::move(line));
    list.Add(MakeLine(vzProj, {10}, {}, 1));
    list.GetItem(1)->SetIsCalculate(false);

    TMemoryStream lineRecord;
    list.GetItem(0)->SaveToStream(lineRecord);
    // Pins the tags of a line's record. Tags 3 and 4 are the ones broken on purpose in the next
    // test.
    EXPECT_EQ(RecordTags(lineRecord), (QList<uint16_t>{1, 2, 3, 4, 5}));

    TMemoryStream s;
    list.SaveToStream(s);
    s.Rewind();
    // The list is stored as a count followed by a kind byte before each record; a reader chooses
    // by that byte whether the record is its own.
    EXPECT_EQ(s.ReadInt32(), 2);
    EXPECT_EQ(s.ReadByte(), tpManual);
    s.Rewind();

    // The reading list has type 3 while the stored one had type 1, to show which of them decides
    // the executor class.
    TCollRascenkaManual read(3);
    read.Add(MakeLine(vzProj, {1})); // replaced
    read.SetDigCount(2);
    read.SetStadSmeta(2);
    read.LoadFromStream(s);
    // Nothing may be left over, or whatever is stored behind the list would be read from the wrong
    // place.
    EXPECT_EQ(s.Remaining(), 0);
    ASSERT_EQ(read.GetCount(), 2);
    const TRascenkaManual &first = *read.GetItem(0);
    EXPECT_EQ(first.ClassType, tpManual);
    EXPECT_EQ(first.Num, QStringLiteral("7"));
    EXPECT_EQ(first.Name, QStringLiteral("Работа"));
    EXPECT_EQ(first.Prim, QStringLiteral("примечание"));
    EXPECT_TRUE(first.GetIsCalculate());
    EXPECT_FALSE(read.GetItem(1)->GetIsCalculate());
    EXPECT_EQ(first.FptrCollection, &read);
    // The lines read take the list's decimals and stage.
    EXPECT_EQ(first.FDigCount, 2);
    EXPECT_EQ(first.CollIsp->GetItem(0)->FDigCount, 2);
    EXPECT_EQ(first.FStadSmeta, 2);
    EXPECT_EQ(first.Proc->StadProekt(), 2);
    ASSERT_EQ(first.CollIsp->GetCount(), 2);
    EXPECT_NE(dynamic_cast<TIspolAndDays *>(first.CollIsp->GetItem(0)), nullptr); // the reading list's type
    EXPECT_EQ(first.CollIsp->GetItem(1)->DogovorType, 1);
    EXPECT_EQ(first.Proc->GetCount(), 1);
    EXPECT_EQ(first.Proc->GetItem(0)->ID, 3);
}

TEST_F(RascenkaManualTest, StoredListPassesOverOtherKindsAndReportsBrokenParts)
{
    // A record of another kind between two manual lines is passed over.
    TMemoryStream s;
    // The count covers the foreign record too: three records are announced and two lines come out.
    s.WriteInt32(3);
    s.WriteByte(tpManual);
    MakeLine(vzProj, {1})->SaveToStream(s);
    s.WriteByte(tpBase);
    {
        // The record is made of tagged properties closed by End, so it can be stepped over without
        // knowing its kind.
        TPropertyWriter w(s);
        w.PutStr(1, QStringLiteral("чужая"));
        w.End();
    }
    s.WriteByte(tpManual);
    MakeLine(vzProj, {2})->SaveToStream(s);
    s.Rewind();
    TCollRascenkaManual list(0);
    list.LoadFromStream(s);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(s.Remaining(), 0);

    // Percentages or their coefficients that cannot be read.
    for (auto [tag, code] : {std::pair{3, "3001"}, std::pair{4, "3002"}}) {
        TMemoryStream record;
        TPropertyWriter w(record);
        // The texts gathered in the payload become property 1 with the Put below. That part is
        // sound, so the error can come from the broken tag alone.
        for (const char *text : {"1", "Работа", ""})
            StrToStream(w.Payload(), QString::fromUtf8(text));
        w.Put(1);
        // A bare number with nothing behind it stands in for the part, so reading it has to fail.
        w.PutInt32(static_cast<uint16_t>(tag), 1000000);
        w.End();
        record.Rewind();
        TRascenkaManual line(0);
        try {
            line.LoadFromStream(record);
            // Reached when loading did not throw. The failure is recorded without leaving the
            // loop, so the other tag is still tried.
            ADD_FAILURE() << "no error for tag " << tag;
        } catch (const EPIRExceptions &e) {
            // The message is translated as a whole, code included, so the expected text goes
            // through Tr in the same form.
            EXPECT_EQ(e.Message(), Tr(QStringLiteral("Ошибка при чтении расценки. Код ") + QString::fromUtf8(code)));
        }
    }

    // A count the stream cannot hold is a read error, not a long loop.
    TMemoryStream huge;
    huge.WriteInt32(1 << 30);
    huge.Rewind();
    EXPECT_ANY_THROW(list.LoadFromStream(huge));
}

} // namespace
