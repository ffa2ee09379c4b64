// The steps every project takes with its contract price, and the empty
// project and estimate of coefficients given none.

#include "UDogovorCenaDocument.h"

#include "Calculator.h"
#include "UClassDogovorCena.h"
#include "UClassNalog.h"
#include "UClassNorms.h"

#include <stdexcept>

namespace {

// The built-in base set of an estimating method: its list and index.
std::pair<const TCollNorms *, int> BaseNormsOf(int typeSmeta)
{
    switch (typeSmeta) {
    case 2:
    case 3: return {CollNORMSDSTU(), 7};
    case 4: return {CollNORMSDSTU(), 10};
    case 5: return {CollNORMSDSTU(), 13};
    default: return {CollNORMS(), 0};
    }
}

// A project that holds nothing: contract type 0, coefficients not applied
// inside the rates, no estimates and no sums.
class TDogovorCenaProjectEmpty : public IDogovorCenaProject {
public:
    int32_t GetTypeDC() const override { return FTypeDC; }
    TDogovorCena &GetDogovorCena() override { return *FDogovorCena; }
    bool GetCheckKoeffDCInRasc() const override { return FTypeDC == 1; }
    void SetTypeDC(int32_t type) override
    {
        if (type == FTypeDC)
            return;
        FTypeDC = type;
        FDogovorCena = CreateDogovorCena(type);
        SetParamDogovorCena();
    }
    void SetParamDogovorCena() override
    {
        TDogovorCenaProjectParams params;
        params.NormsProj = CollNORMS();
        params.NormsIndex = 5;
        SetProjectParamDogovorCena(*FDogovorCena, params);
    }
    void GetParametrsForDC(Parametr &prm, IDogovorCenaSmeta *, bool) override { TDogovorCenaVars().Publish(prm); }
    double CalculateDogovorCena(const std::vector<IDogovorCenaSmeta *> *, Parametr *prm, bool print, bool bKoeff,
                                IDogovorCenaSmeta *smeta) override
    {
        return CalcProjectDogovorCena(*this, prm, print, bKoeff, smeta);
    }
    TCollDopZatrati &GetDopZat() override { return FDopZat; }
    TCollNalog &GetNalogs() override
    {
        if (!FNalogs)
            FNalogs = std::make_unique<TCollNalog>();
        return *FNalogs;
    }

private:
    int32_t FTypeDC = 0;
    std::unique_ptr<TDogovorCena> FDogovorCena = CreateDogovorCena(0);
    TCollDopZatrati FDopZat;
    std::unique_ptr<TCollNalog> FNalogs; // made on first need
};

class TDogovorCenaSmetaEmpty : public IDogovorCenaSmeta {
public:
    TDCSmetaClass GetDCSmetaClass() const override { return TDCSmetaClass::Other; }
    int32_t GetSmetaKind() const override { return -1; }
};

} // namespace

void SetProjectParamDogovorCena(TDogovorCena &dc, const TDogovorCenaProjectParams &params)
{
    dc.set_DigCount(params.DigCount);
    dc.ProjectVersion = params.Version;
    if (params.TypeSmeta >= 2 && params.TypeSmeta <= 5)
        dc.SetIsPrintDCCalc(false);
    const auto [baseList, baseIndex] = BaseNormsOf(params.TypeSmeta);
    if (const TNorms *base = baseList->GetItem(baseIndex))
        dc.Norma.AssignFrom(*base);
    if (const TNorms *chosen = params.NormsProj ? params.NormsProj->GetItem(params.NormsIndex) : nullptr)
        dc.Norma2.AssignFrom(*chosen);
    // After the copies, which bring the method of the built-in lists: the
    // contract price computes both sets with the project's method, as it
    // does once read back from its stream.
    dc.SetTypeDSTU(params.TypeSmeta);
    dc.GetParamZpFromNorma();
}

double CalcProjectDogovorCena(IDogovorCenaProject &project, Parametr *prm, bool print, bool bKoeff,
                              IDogovorCenaSmeta *smeta)
{
    Parametr own;
    Parametr &table = prm ? *prm : own;
    project.GetParametrsForDC(table, smeta, print);
    TCollNalog &nalogs = project.GetNalogs();
    TNalog *variant = nalogs.GetItem(nalogs.GetCurrentIndex());
    if (variant)
        variant->CollDZ.Assign(project.GetDopZat());
    return project.GetDogovorCena().CalculateDC(table, variant, bKoeff, project.GetCheckKoeffDCInRasc());
}

std::unique_ptr<IDogovorCenaProject> CreateEmptyDogovorCenaProject()
{
    return std::make_unique<TDogovorCenaProjectEmpty>();
}

std::unique_ptr<IDogovorCenaSmeta> CreateEmptyDogovorCenaSmeta() { return std::make_unique<TDogovorCenaSmetaEmpty>(); }
