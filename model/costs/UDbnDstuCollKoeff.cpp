/*
 * Swaps coefficients for their counterparts in another column of a fixed code table. The set
 * overload of Update hands each item's list to the list overload, which asks Find for the new
 * code, looks for that coefficient in the source list and then in the database, and copies it over
 * the old one. The mapper itself keeps no data between calls.
 */
#include "UDbnDstuCollKoeff.h"

#include "UClassKoefProc.h"
#include "UKoeffBase.h"
#include "UKoeffTables.h"
#include "UPIRExceptions.h"
#include "UdmData.h"

#include <memory>

namespace {

std::unique_ptr<TDbnDstuCollKoeff> &Instance()
{
    static std::unique_ptr<TDbnDstuCollKoeff> instance;
    return instance;
}

bool HaveNormativeDatabase() { return dmData && dmData->DB.Connected(); }

// The live KOEFF row of the code on the shared statement; nothing when the
// table lacks it or no normative database is connected.
std::unique_ptr<TKoefficent> KoeffFromBase(const QString &guid)
{
    std::unique_ptr<TKoefficent> k;
    if (!HaveNormativeDatabase())
        return k;
    try {
        LoadKoeffFromBase(dmData->sqNdi, guid, k);
    } catch (const EKoeffNotExistInDB &) {
        k.reset();
    }
    return k;
}

} // namespace

TDbnDstuCollKoeff &TDbnDstuCollKoeff::GetInstance()
{
    auto &instance = Instance();
    if (!instance)
        instance.reset(new TDbnDstuCollKoeff);
    return *instance;
}

// References obtained earlier from GetInstance dangle after this call; the next GetInstance builds
// a new mapper.
void TDbnDstuCollKoeff::ReleaseInstance() { Instance().reset(); }

bool TDbnDstuCollKoeff::Find(const QString &guid, int where, QString &twin)
{
    if (guid.isEmpty())
        return false;
    if (where < 0 || where >= DbnDstuVariantCount)
        where = 1;
    // The column loop is the outer one, so a code in column 0 of the last row wins over the same
    // code in column 1 of the first row.
    for (int column = 0; column < DbnDstuVariantCount; ++column)
        for (const TDbnDstuKoeffRow &row : DbnDstuKoeffArr)
            if (row.Code[column] == guid) {
                twin = row.Code[where].toString();
                return true;
            }
    return false;
}

void TDbnDstuCollKoeff::Update(TCollKoefficent &list, int where, bool addNew, const TCollKoefficent *source)
{
    // Find reads a negative column as 1, so without this return the list would be mapped to column
    // 1.
    if (where < 0)
        return;
    for (int i = 0; i < list.GetCount(); ++i) {
        TKoefficent &k = *list.GetItem(i);
        QString twinCode;
        if (!Find(k.Code, where, twinCode) || twinCode.isEmpty())
            continue;
        const TKoefficent *twin = source ? source->GetKoefByGuid(twinCode) : nullptr;
        std::unique_ptr<TKoefficent> fromBase;
        if (!twin) {
            fromBase = KoeffFromBase(twinCode);
            twin = fromBase.get();
        }
        if (!twin)
            continue;
        // These four are read before AssignKoef overwrites the coefficient, CanShowFakt included,
        // because its answer may depend on fields the copy replaces.
        const bool inherited = k.flKoefIsPar;
        const bool included = k.IsCalculate;
        const bool ownValue = k.CanShowFakt();
        const double value = k.get_Value();
        k.AssignKoef(*twin);
        k.flKoefIsPar = inherited;
        k.IsCalculate = included;
        if (ownValue)
            k.FValue = value;
    }
    if (addNew && (where == 3 || where == 4))
        FindKoeffArrNew(list, where);
}

void TDbnDstuCollKoeff::Update(TCollKoefProc &set, int where, const TCollKoefProc *source)
{
    if (where < 0)
        return;
    for (int i = 0; i < set.GetCount(); ++i) {
        TKoefProc &item = *set.GetItem(i);
        // With no parent item of the same ProcID the twins can come only from the database.
        const TKoefProc *parent = source ? source->ItemOfProc(item.ProcID) : nullptr;
        Update(item.Koef, where, false, parent ? &parent->Koef : nullptr);
    }
}

void TDbnDstuCollKoeff::FindKoeffArrNew(TCollKoefficent &list, int where)
{
    if (where != 3 && where != 4)
        return;
    for (const TDbnDstuKoeffNewRow &row : DbnDstuKoeffArrNew) {
        const QString code = (where == 3 ? row.Variant3 : row.Variant4).toString();
        // Codes added by an earlier call are found here, so a repeated call adds no duplicates.
        if (list.GetInedxByGuid(code) >= 0)
            continue;
        if (std::unique_ptr<TKoefficent> k = KoeffFromBase(code))
            list.Add(std::move(k));
    }
}
