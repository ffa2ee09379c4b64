// What a coefficient list turns into numbers: which coefficients apply, the
// products, the typical-project switch, the index coefficient of a kind of
// costs, the recalculation of formula coefficients, and the inheritance of
// coefficients from the list above.

#include "Calculator.h"
#include "UClassKoefficent.h"
#include "UDbnDstuCollKoeff.h"
#include "UKoeffTables.h"
#include "Util.h"

#include <QSet>

#include <algorithm>

namespace {

// The codes of both lists of coefficients that stand for corrections, in
// upper case: looked up without regard to letter case.
const QSet<QString> &PoprKoefCodes()
{
    // Built once, on the first call, and shared afterwards. Because the entries are upper-cased
    // here, a lookup has to upper-case its code too, as IsPoprKoef does, or it misses.
    static const QSet<QString> codes = [] {
        QSet<QString> set;
        for (const auto *list : {&PoprKoefDBN, &PoprKoefDSTU})
            for (QStringView code : *list)
                set.insert(code.toString().toUpper());
        return set;
    }();
    return codes;
}

bool IsPoprKoef(const QString &code) { return PoprKoefCodes().contains(code.toUpper()); }

} // namespace

// The inclusion flag and the show rule come first. For a base-cost calculation (IsB0) a
// typical-project coefficient also needs its switch to answer exactly 1, so a list without the
// switch (-1) refuses it just like one with the switch off (0).
bool TCollKoefficent::CanApplyKoef(const TKoefficent &koef, TVidZatrat v, bool IsB0) const
{
    if (!koef.IsCalculate || !koef.CanShow(KoeffListOwnerKind, v, Sbornik))
        return false;
    return !(IsB0 && IsKoeffTypicalProj(koef.Code) >= 0 && IsKoeffForTypicalProjectsEnable() != 1);
}

// Increments above 1 are added up, while values of 1 or less multiply. With dPlus 1 and values
// 1.2, 1.3 and 0.9 the sum is 1 + 0.2 + 0.3 = 1.5 and the result 1.5 * 0.9 = 1.35. dPlus is the
// start of the sum, so 0 without any increment makes the whole result 0.
double TCollKoefficent::GetMultAddKoef(double dPlus) const
{
    double sum = dPlus;
    double mult = 1;
    for (const auto &k : FItem) {
        if (k->KindKoef != 1 || !k->CanShow(KoeffListOwnerKind, vzColl, Sbornik))
            continue;
        const double value = k->get_Value();
        if (value > 1)
            sum += value - 1;
        else
            mult *= value;
    }
    return sum * mult;
}

// Kind 0 coefficients are multiplied here under the kind of costs v; the complicating factors come
// from GetMultAddKoef, which asks the show rule with vzColl and so does not depend on v.
double TCollKoefficent::GetMultAllKoeff(TVidZatrat v, bool flWithIndexKoef, double dPlus, bool IsB0) const
{
    double p = 1;
    for (const auto &k : FItem) {
        if (k->Code == KoeffPointCountCode || (k->Level == 2000 && !flWithIndexKoef))
            continue;
        if (k->KindKoef == 0 && CanApplyKoef(*k, v, IsB0))
            p *= k->get_Value();
    }
    return p * GetMultAddKoef(dPlus);
}

double TCollKoefficent::GetMultAllKoeffForRascBase(TVidZatrat v, bool flWithIndexKoef, double dPlus) const
{
    return GetMultAllKoeff(v, flWithIndexKoef, dPlus, true);
}

// Differs from GetMultAllKoeff in its filter: index coefficients and corrections are left out
// whatever the caller wants, and the typical-project switch is always respected because IsB0 is
// passed as true.
double TCollKoefficent::GetMultAllKoeff_Avto(TVidZatrat v, double dPlus) const
{
    double p = 1;
    for (const auto &k : FItem) {
        if (k->Level == 2000 || k->KindKoef != 0 || IsPoprKoef(k->Code))
            continue;
        if (CanApplyKoef(*k, v, true))
            p *= k->get_Value();
    }
    return p * GetMultAddKoef(dPlus);
}

double TCollKoefficent::GetMultTrud() const
{
    double p = 1;
    for (const auto &k : FItem)
        if (k->KindKoef == 2 && k->CanShow(KoeffListOwnerKind, vzColl, Sbornik))
            p *= k->get_Value();
    return p;
}

// The answer is a position inside one table, not a number unique over both: the same position in
// either table gives the same result. The comparison is exact, letter case included.
int TCollKoefficent::IsKoeffTypicalProj(const QString &guid)
{
    for (const auto *list : {&KoeffTypicalProj_Metod, &KoeffTypicalProj})
        for (int i = 0; i < KoeffTypicalProjCount; ++i)
            if ((*list)[i] == guid)
                return i;
    return -1;
}

bool TCollKoefficent::IsKoeffTypicalProj() const
{
    for (const auto &k : FItem)
        if (k->IsCalculate && IsKoeffTypicalProj(k->Code) >= 0)
            return true;
    return false;
}

TKoefficent *TCollKoefficent::GetKoeffTypicalProj(bool included) const
{
    // Asked for every rate line at every recalculation: a list without any
    // typical-project coefficient answers without a search by code.
    const auto isCandidate = [included](const auto &k) {
        return k->IsCalculate == included && IsKoeffTypicalProj(k->Code) >= 0;
    };
    if (std::none_of(FItem.begin(), FItem.end(), isCandidate))
        return nullptr;
    // The tables decide the priority, not the order of the list: a code standing earlier in the
    // tables wins even if its coefficient is last in the list. The pointer returned still belongs
    // to the list.
    for (const auto *list : {&KoeffTypicalProj_Metod, &KoeffTypicalProj})
        for (QStringView code : *list)
            for (const auto &k : FItem)
                if (k->Code == code) {
                    // The first coefficient of the code decides, as a
                    // search by code finds it.
                    if (k->IsCalculate == included)
                        return k.get();
                    // Leaves only the walk over the list; the search goes on with the next code.
                    break;
                }
    return nullptr;
}

// Three answers: -1 without the switch coefficient, 0 when it is excluded or has no formula, 1
// when it is included and has one.
int TCollKoefficent::IsKoeffForTypicalProjectsEnable() const
{
    const TKoefficent *k = GetKoefByGuid(KoeffTypicalProjSwitch);
    if (!k)
        return -1;
    return k->IsCalculate && k->GetIsFormulaPresent() ? 1 : 0;
}

int TCollKoefficent::GetIndexByVidzat(TVidZatrat v) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TKoefficent &k = *FItem[static_cast<size_t>(i)];
        if (k.Level == 2000 && k.vzK == v)
            return i;
    }
    return -1;
}

// Searches from the end and by the show rule, while GetIndexByVidzat searches from the start for
// an equal vzK, so the two may settle on different coefficients. 0 means that none was found and
// is not a factor to multiply by.
double TCollKoefficent::GetKtByVidzat(TVidZatrat v) const
{
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TKoefficent &k = *FItem[static_cast<size_t>(i)];
        if (k.Level == 2000 && k.CanShow(KoeffListOwnerKind, v, QString()))
            return k.get_Value();
    }
    return 0;
}

bool TCollKoefficent::AssignKoefFromParent(const TCollKoefficent *parent, int where, bool WithIndex)
{
    if (!parent)
        return false;
    if (where >= 0)
        TDbnDstuCollKoeff::GetInstance().Update(*this, where, true, parent);

    bool changed = false;
    // Runs backwards because Delete shifts the later items down. Only inherited coefficients are
    // dropped; the list's own stay even if the parent lacks their code.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TKoefficent &k = *FItem[static_cast<size_t>(i)];
        if (!k.flKoefIsPar)
            continue;
        const TKoefficent *p = parent->GetKoefByGuid(k.Code);
        if (!p || !p->IsCalculate) {
            Delete(i);
            changed = true;
        }
    }

    for (int n = 0; n < parent->GetCount(); ++n) {
        const TKoefficent &source = *parent->GetItem(n);
        if (!source.IsCalculate || (!WithIndex && source.IsKoefIndex(parent->vzColl, parent->Sbornik)))
            continue;
        TKoefficent *k = GetKoefByGuid(source.Code);
        if (!k) {
            auto fresh = std::make_unique<TKoefficent>();
            fresh->AssignKoefPar(source);
            // The plain pointer is taken before the move, since fresh is empty afterwards and the
            // coefficient is still needed for MarkInherited.
            k = fresh.get();
            Add(std::move(fresh));
            changed = true;
        } else if (k->FollowParent(source)) {
            changed = true;
        }
        // The mark is renewed for unchanged coefficients too, because the position in the parent
        // may have moved: the item at n = 2 is marked with the parent's CollName followed by 3.
        MarkInherited(*k, source, parent->CollName + QString::number(n + 1));
    }
    return changed;
}

// Refreshes the variables first and evaluates the formula after that, so the result uses the new
// numbers. A variable absent from the table keeps its old line.
void TCollKoefficent::UpdateVar(const Parametr &table)
{
    for (const auto &k : FItem) {
        if (k->VarList.isEmpty())
            continue;
        for (QString &line : k->VarList) {
            const QString name = VarLineName(line);
            double value = 0;
            if (table.get(name, value))
                line = name + u'=' + FloatToStr(value);
        }
        double result = 0;
        // An empty text from GetFloatStr means success; on an error the previous values stay.
        if (GetFloatStr(k->GetFormulaDigits(), result).isEmpty()) {
            k->FDefVal = RoundF(3, result);
            k->FValue = k->get_DefVal();
        }
    }
}
