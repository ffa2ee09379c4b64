// A line whose stored kind of costs (or kind of survey) lies outside its
// table, as only a damaged record can hold: whatever the line kind, it
// costs nothing, says so in its problem list, and the list around it is
// computed as if it were not there: its total, its sums by kind and its
// shares by kinds of works agree.

#include "Calculator.h"
#include "RascenkaBaseTestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassProcent.h"
#include "UClassRascenkaNestandCHM.h"
#include "UClassRascenkaObserveNew.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The line kinds that price themselves in an estimate by price collections.
struct TLineKind {
    const char *Name;
    std::function<std::unique_ptr<TRascenkaParent>()> Make;
};

std::unique_ptr<TRascenkaParent> ObserveLine()
{
    auto line = std::make_unique<TRascenkaObserveNew>();
    line->SetShortObosnov(QStringLiteral("СОУ2-1-1"));
    line->SetVidZatrat(vzProj);
    line->Set_B(2);
    line->SetObemD(3);
    line->SetDigCount(2);
    return line;
}

std::unique_ptr<TRascenkaParent> NestandLine()
{
    auto line = std::make_unique<TRascenkaNestandCHM>();
    line->FObosnov = QStringLiteral("Н2-1-1");
    line->NameUser = line->Name = QStringLiteral("Бак");
    line->SetCost(0, 0, 250);
    line->SetObem(QStringLiteral("1"));
    line->SetVidZatrat(vzProj);
    line->SetDigCount(2);
    return line;
}

const TLineKind LineKinds[] = {
    {"standard rate", [] { return std::unique_ptr<TRascenkaParent>(MakeRate(100, 10, 5)); }},
    {"unit-price rate", [] { return std::unique_ptr<TRascenkaParent>(MakeRate(20, 0, 5, QStringLiteral("П1-1-1"), tpBaseAx)); }},
    {"typed rate", [] { return std::unique_ptr<TRascenkaParent>(MakeRate(100, 10, 5, QStringLiteral("П1-1-1"), tpTextPos)); }},
    {"inspection rate", ObserveLine},
    {"non-standard equipment", NestandLine},
};

// The ways a record can be damaged.
struct TDamage {
    const char *Name;
    std::function<void(TRascenkaParent &)> Spoil;
    const char *Reason;
};

const TDamage Damages[] = {
    {"kind of costs 200", [](TRascenkaParent &l) { l.FVidZatrat = static_cast<TVidZatrat>(200); },
     "неизвестный вид затрат"},
    {"kind of costs 10", [](TRascenkaParent &l) { l.FVidZatrat = static_cast<TVidZatrat>(VidZatratCount); },
     "неизвестный вид затрат"},
    {"kind of survey 9 of a field line",
     [](TRascenkaParent &l) {
         l.SetVidZatrat(vzIzisk);
         l.SetVidIzisk(static_cast<TVidIzisk>(9));
     },
     "неизвестный вид изысканий"},
};

double ListShares(const TCollRascenkaParent &list)
{
    double shares = 0;
    for (int i = 0; i < list.Proc->GetCount(); ++i)
        shares += list.Proc->GetItem(i)->FSummaStatic;
    return shares;
}

TEST(DamagedKind, ADamagedLineCostsNothingAndTheListAgreesWithItself)
{
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    ResetRatesContext();
    for (const TLineKind &kind : LineKinds) {
        for (const TDamage &damage : Damages) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + damage.Name);
            // The sound line alone.
            TCollRascenkaParent sound;
            sound.SetDigCount(2);
            sound.Add(kind.Make());
            Parametr prm1;
            const double soundTotal = sound.CalcRascColl(prm1, nullptr, 0);
            ASSERT_GT(soundTotal, 0);

            // The same beside a damaged one that held a cost before.
            TCollRascenkaParent list;
            list.SetDigCount(2);
            list.Add(kind.Make());
            auto damaged = kind.Make();
            TRascenkaParent *bad = damaged.get();
            list.Add(std::move(damaged));
            bad->FSumma = 55;
            damage.Spoil(*bad);
            Parametr prm2;
            const double total = list.CalcRascColl(prm2, nullptr, 0);
            EXPECT_EQ(bad->FSumma, 0);
            for (double sum : bad->FSums)
                EXPECT_EQ(sum, 0);
            EXPECT_DOUBLE_EQ(total, soundTotal) << "the list total";
            double byKind = 0;
            for (double sum : list.FSums)
                byKind += sum;
            EXPECT_DOUBLE_EQ(byKind, total) << "the sums by kind hold the whole total";
            EXPECT_DOUBLE_EQ(ListShares(list), ListShares(sound)) << "the shares by kinds of works";
            EXPECT_TRUE(bad->GetProbleList(0).contains(QStringLiteral("Стоимость расценки не может быть рассчитана: ")
                                                       + QString::fromUtf8(damage.Reason)))
                << bad->GetProbleList(0).toStdString();
            EXPECT_TRUE(bad->GetProbleList(1).contains(QStringLiteral("Вартість прийнята рівною 0.")));
            EXPECT_FALSE(list.GetItem(0)->GetProbleList(0).contains(QStringLiteral("не может быть рассчитана")));
        }
    }
    ResetRatesContext();
}

// A survey kind that the line's kind of costs does not use is no fault.
TEST(DamagedKind, AnUnusedKindOfSurveyIsNoFault)
{
    ResetRatesContext();
    for (const TLineKind &kind : LineKinds) {
        SCOPED_TRACE(kind.Name);
        auto line = kind.Make();
        line->SetVidIzisk(static_cast<TVidIzisk>(9));
        EXPECT_FALSE(line->StoredKindDamaged());
        Parametr prm;
        EXPECT_GT(line->CalcRasc(prm, nullptr, 0), 0);
        EXPECT_TRUE(line->StoredKindFault(0).isEmpty());
    }
}

} // namespace
