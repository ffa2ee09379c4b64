/*
 * Turns the sums a project publishes in the evaluator's table into the contract price before and
 * after taxes. CalculateDC reads them through TDogovorCenaVars, refreshes the wage and both norm
 * sets, weights the sums by the coefficient of their kind, and puts the total without taxes back
 * into the table for the tax lines in FNalog, whose results it then reads out. The order matters:
 * the wage feeds Norma, Norma feeds Norma2, and Norma2 supplies the coefficients. Saving and
 * loading use numbered properties, and AssignFrom copies through the same stream.
 * CreateDogovorCena picks the class for a contract type.
 */
#include "UClassDogovorCena.h"

#include "Calculator.h"
#include "UClassDCPokaz.h"
#include "UClassNalog.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <stdexcept>
#include <typeinfo>

namespace {

// Names of the published variables (per kind: followed by the kind's suffix).
const QString v2P = QStringLiteral("СУММА_2П");
const QString v2PDop = QStringLiteral("СУММА_2П_ДОП");
const QString v3P = QStringLiteral("СУММ_3П");
const QString v3PDop = QStringLiteral("СУММА_3П_ДОП");
const QString v2PFree = QStringLiteral("СУММА_2П_НЕБЛАГНДС");
const QString v3PFree = QStringLiteral("СУММА_3П_НЕБЛАГНДС");
const QString vSMR = QStringLiteral("СУММА_СМР");
const QString vExpert = QStringLiteral("СУММА_ЭКСПЕРТ");
const QString vObsled = QStringLiteral("СУММА_ОБСЛЕД");
const QString vObsledZP = QStringLiteral("СУММА_ОБСЛЕД_ЗП_ОСН");
const QString vObsledDop = QStringLiteral("СУММА_ОБСЛЕД_ДОП");
const QString vAvto = QStringLiteral("СУММА_АВТО");
const QString vFreeSMR = QStringLiteral("СУММА_СМР_НЕБЛАГНДС");
const QString vFreeObsled = QStringLiteral("СУММА_ОБСЛЕД_НЕБЛАГНДС");
const QString vFreeObsledZP = QStringLiteral("СУММА_ОБСЛЕД_ЗП_НЕБЛАГНДС");
const QString vFreeAvto = QStringLiteral("СУММА_АВТО_НЕБЛАГНДС");
const QString vProjectType = QStringLiteral("ПРОЕКТ_ТИП");
const QString vTotalPr = QStringLiteral("TOTAL_PR");

double Get(const Parametr &prm, const QString &name)
{
    double v = 0;
    prm.get(name, v);
    return v;
}

// The single variables with their fields, in publishing order.
template <class Vars>
auto SingleVars(Vars &v)
{
    using D = decltype(&v.Summ3P);
    // The pointer type follows the constness of Vars, so one list serves both Read and the const
    // Publish. The 13 must match the entries: a larger count would leave null pointers for the
    // loops to dereference.
    return std::array<std::pair<const QString *, D>, 13>{{
        {&v3P, &v.Summ3P},
        {&vSMR, &v.SummaSMR},
        {&vExpert, &v.SummaExpert},
        {&vObsled, &v.SummaObsled},
        {&vObsledZP, &v.SummaObsledZP},
        {&vObsledDop, &v.SummaObsledDop},
        {&vAvto, &v.SummaAvto},
        {&v3PFree, &v.Free3P},
        {&vFreeSMR, &v.FreeSMR},
        {&vFreeObsled, &v.FreeObsled},
        {&vFreeObsledZP, &v.FreeObsledZP},
        {&vFreeAvto, &v.FreeAvto},
        {&vProjectType, &v.ProjectType},
    }};
}

// The per-kind variables with their arrays.
template <class Vars>
auto KindVars(Vars &v)
{
    using A = decltype(&v.Sum2P);
    return std::array<std::pair<const QString *, A>, 6>{{
        {&v2P, &v.Sum2P},
        {&v2PDop, &v.Sum2PDop},
        {&v3P, &v.Sum3P},
        {&v3PDop, &v.Sum3PDop},
        {&v2PFree, &v.Sum2PFree},
        {&v3PFree, &v.Sum3PFree},
    }};
}

} // namespace

// ---------------------------------------------------------------------------
// TDogovorCenaVars

void TDogovorCenaVars::Read(const Parametr &prm)
{
    for (const auto &[name, values] : KindVars(*this))
        for (int k = 0; k < VidZatratCount; ++k)
            (*values)[static_cast<size_t>(k)] = Get(prm, *name + dzNameSuf[k]);
    for (const auto &[name, value] : SingleVars(*this))
        *value = Get(prm, *name);
}

void TDogovorCenaVars::Publish(Parametr &prm) const
{
    for (const auto &[name, values] : KindVars(*this))
        for (int k = 0; k < VidZatratCount; ++k)
            prm.add(*name + dzNameSuf[k], false, (*values)[static_cast<size_t>(k)]);
    for (const auto &[name, value] : SingleVars(*this))
        prm.add(*name, false, *value);
    prm.add(dzExclusVatVar, false, ExclusVat);
}

// ---------------------------------------------------------------------------
// TDogovorCena

TDogovorCena::TDogovorCena() = default;

TDogovorCena::~TDogovorCena() = default;

// ZPSmt, ProjectVersion, the formula and print texts, the method and the totals other than the VAT
// keep their values.
void TDogovorCena::Clear()
{
    NormTime = 0;
    ZPMid = 0;
    RazrMid = 0;
    RazrSmt = 0;
    FSummaDC_NDS = 0;
    ZPKoef = 1.0;
    Norma.Clear();
    Norma2.Clear();
    FNalog.Clear();
    FIsPrintDCCalc = true;
}

void TDogovorCena::SetTypeDSTU(int typeDSTU)
{
    FTypeDSTU = typeDSTU;
    Norma.SetTypeDSTU(typeDSTU);
    Norma2.SetTypeDSTU(typeDSTU);
}

// The tax lines take the count as a byte, so it has to stay within 0 to 255; 256 would reach them
// as 0.
void TDogovorCena::set_DigCount(int digCount)
{
    FDigCount = digCount;
    Norma.Set_DigCount(digCount);
    FNalog.SetDigCount(static_cast<uint8_t>(digCount));
}

// ZPSmt is not among the copied values; it follows at the next CalcZP, which CalculateDC runs
// itself.
void TDogovorCena::GetParamZpFromNorma()
{
    NormTime = Norma2.NormTime;
    ZPMid = Norma2.ZPMid;
    RazrMid = Norma2.RazrMid;
    RazrSmt = Norma2.RazrSmt;
}

// The argument hours goes into GetTarif alone; the monthly wage is the resulting rate times the
// member NormTime. A rate of 50.255 with 160 hours in NormTime gives 8040.8.
double TDogovorCena::CalcZP(double razrSmt, double zpMid, double razrMid, double hours)
{
    const double r = GetTarif(FormulaZP, FormulaKoef, FTypeDSTU, razrSmt, zpMid, razrMid, hours);
    ZPSmt = RoundF(2, r * NormTime);
    return ZPSmt;
}

void TDogovorCena::CalculateNorms(int projectVersion, const QString &taxName, double wage)
{
    Norma.Calculate(projectVersion, taxName, wage);
    // Without a wage of the contract there is nothing to compare the base
    // set's wage with: it keeps its own level.
    if (wage == 0)
        Norma.Calculate(projectVersion, taxName, Norma.ZPSmt);
    Norma2.Calculate(projectVersion, Norma, taxName);
}

double TDogovorCena::GetKoeffByVidzat(TVidZatrat k) const
{
    if (!FIsPrintDCCalc || vzInspOnlyGroup.Contains(k))
        return 1.0;
    if (k == vzNone)
        k = vzProj;
    return Norma2.NaborStru.GetKoeffByVidzat(k);
}

bool TDogovorCena::GetCheckKoefByUser(TVidZatrat k) const
{
    const TCollStructSmtCost *table = Norma2.NaborStru.GetItemVidZatrat(k);
    return table && table->CheckKoefByUser;
}

// Without a table for the kind the call has no effect, and GetCheckKoefByUser goes on returning
// false.
void TDogovorCena::SetCheckKoefByUser(TVidZatrat k, bool on)
{
    if (TCollStructSmtCost *table = Norma2.NaborStru.GetItemVidZatrat(k))
        table->CheckKoefByUser = on;
}

void TDogovorCena::AssignFrom(const TDogovorCena &source, const TNalog *variant)
{
    if (typeid(source) != typeid(*this))
        throw std::logic_error("TDogovorCena::AssignFrom: the source is a contract price of another type");
    AssignThroughStream(*this, source);
    SetTypeDSTU(source.FTypeDSTU);
    // The count of decimals is not among the properties SaveToStream writes, so it has to be
    // copied by hand.
    set_DigCount(source.FDigCount);
    if (variant)
        FNalog.Assign(variant->CollDZ);
    else
        FNalog.Clear();
    // Works from the wage that came with the stream; the price totals are not copied and wait for
    // the next CalculateDC.
    CalculateNorms(ProjectVersion, variant ? variant->Name : QString(), ZPSmt);
}

double TDogovorCena::CalculateDC(Parametr &prm, const TNalog *variant, bool bKoeff, bool CheckKoeffDCInRasc)
{
    TDogovorCenaVars v;
    v.Read(prm);

    ZPSmt = RoundF(2, CalcZP(RazrSmt, ZPMid, RazrMid, NormTime));
    CalculateNorms(ProjectVersion, variant ? variant->Name : QString(), ZPSmt);
    if (variant)
        FNalog.Assign(variant->CollDZ);
    else
        FNalog.Clear();
    ZPKoef = Norma2.ZPKoef();
    const bool dstu = v.IsDSTU();
    const int d = FDigCount;

    // One coefficient per kind, or 1 where none applies or the estimates' rates already contain
    // it, which keeps it from being counted twice.
    std::array<double, VidZatratCount> c;
    for (int k = 0; k < VidZatratCount; ++k)
        c[static_cast<size_t>(k)] =
            bKoeff && !CheckKoeffDCInRasc ? GetKoeffByVidzat(static_cast<TVidZatrat>(k)) : 1.0;

    // Only the design, survey and geodesy groups carry a form-2-П sum: the
    // project gathers the kinds into these three.
    for (TVidZatrat k : {vzProj, vzIzisk, vzEngGeo}) {
        const auto i = static_cast<size_t>(k);
        // Only the main sum takes the coefficient; additional costs join afterwards, under the
        // ДСТУ rules alone. A sum of 1000 with coefficient 1.2 and 50 of additional costs gives
        // 1250, or 1200 under ДБН.
        FSum2pvz[i] = RoundF(d, v.Sum2P[i] * c[i]);
        if (dstu)
            FSum2pvz[i] += v.Sum2PDop[i];
    }
    double sum2P = 0;
    for (double s : FSum2pvz)
        sum2P += s;

    double sum3P = 0, sum3PDop = 0, free = 0;
    for (size_t i = 0; i < static_cast<size_t>(VidZatratCount); ++i) {
        sum3P += RoundF(d, v.Sum3P[i] * c[i]);
        sum3PDop += v.Sum3PDop[i];
        // The part free of VAT is scaled and rounded like the sum it belongs to, so the two stay
        // in proportion.
        free += RoundF(d, v.Sum2PFree[i] * c[i]);
        free += RoundF(d, v.Sum3PFree[i] * c[i]);
    }
    free += v.Free3P + v.FreeSMR + v.FreeObsled + v.FreeObsledZP + v.FreeAvto;

    FSumma2P = sum2P;
    FSumma3P = sum3P;
    FSummaSMR = v.SummaSMR;
    if (dstu) {
        // The main wage of inspections takes the coefficient of design works, and bKoeff alone
        // decides that. A wage of 100 with 1.5, additional costs of 20 and other inspection sums
        // of 30 bring 200 into the total.
        const double c1 = bKoeff ? GetKoeffByVidzat(vzProj) : 1.0;
        FSummaObserve = v.SummaObsledZP * c1 + v.SummaObsledDop;
        const double observe = FSummaObserve + v.SummaObsled;
        FSummaDC_wo_Nalogs =
            sum2P + sum3P + sum3PDop + v.SummaSMR + v.Summ3P + v.SummaExpert + observe + v.SummaAvto;
        FSumma3P = sum3P + sum3PDop;
    } else {
        FSummaDC_wo_Nalogs = sum2P + sum3P + v.SummaSMR + v.Summ3P + v.SummaExpert + v.SummaObsled + v.SummaAvto;
    }

    // The tax lines may read and redefine these variables, so they are set before Calc and the
    // totals are read back after it.
    prm.add(dzExclusVatVar, false, free);
    prm.add(dzTotalVar, false, FSummaDC_wo_Nalogs);
    FNalog.Calc(prm, false, static_cast<uint8_t>(d));

    FSummaDC_NDS = Get(prm, dzVatVar);
    FSummaDC_full = Get(prm, dzTotalVar);
    FSummaDC_Vsego_Pr = Get(prm, vTotalPr);
    // A total of exactly 0 counts as not defined by the lines, and the next source is tried.
    if (FSummaDC_Vsego_Pr == 0)
        FSummaDC_Vsego_Pr = Get(prm, dzResultLineVar);
    if (FSummaDC_Vsego_Pr == 0)
        FSummaDC_Vsego_Pr = FSummaDC_wo_Nalogs;
    FSummaDC_Vsego_woNDS = Get(prm, dzExclusVatVar);
    return FSummaDC_full;
}

// The three values share one property without tags of their own, so ReadPrintFields has to take
// them in this order.
void TDogovorCena::WritePrintFields(TStream &payload) const
{
    StrToStream(payload, PrintYearDC);
    StrToStream(payload, PrintMadeDC);
    payload.WriteInt32(PrintTypeDC);
}

void TDogovorCena::ReadPrintFields(TStream &payload)
{
    StrFromStream(payload, PrintYearDC);
    StrFromStream(payload, PrintMadeDC);
    PrintTypeDC = payload.ReadInt32();
}

void TDogovorCena::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Values gather in the payload until Put closes them under a tag; whatever is written before a
    // Put belongs to that tag.
    TMemoryStream &p = w.Payload();
    for (double v : {NormTime, ZPMid, ZPSmt, RazrMid, RazrSmt})
        p.WriteDouble(v);
    w.Put(1);
    Norma.SaveToStream(p);
    w.Put(2);
    w.PutStr(3, FormulaZP);
    Norma2.SaveToStream(p);
    w.Put(4);
    w.PutInt32(5, FTypeDSTU);
    w.PutInt32(6, ProjectVersion);
    WritePrintFields(p);
    w.Put(7);
    w.PutBool(8, FIsPrintDCCalc);
    w.PutBool(9, CheckStructSt);
    w.End();
}

void TDogovorCena::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() == 0)
        return;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            for (double *v : {&NormTime, &ZPMid, &ZPSmt, &RazrMid, &RazrSmt})
                *v = p.ReadDouble();
            break;
        case 2:
            Norma.LoadFromStream(p);
            break;
        case 3:
            StrFromStream(p, FormulaZP);
            break;
        case 4:
            Norma2.LoadFromStream(p);
            break;
        case 5:
            // Goes through the setter so that both norm sets, restored under tags 2 and 4, take on
            // this method as well.
            SetTypeDSTU(p.ReadInt32());
            break;
        case 6:
            ProjectVersion = p.ReadInt32();
            break;
        case 7:
            ReadPrintFields(p);
            break;
        case 8:
            FIsPrintDCCalc = p.ReadBool();
            break;
        case 9:
            CheckStructSt = p.ReadBool();
            break;
        // Unknown tags are passed over, since each property arrives as a payload of its own.
        default:
            break;
        }
    }
}

std::unique_ptr<TDogovorCena> CreateDogovorCena(int type)
{
    if (type == 1)
        return std::make_unique<TDCPokaz>();
    return std::make_unique<TDogovorCena>();
}
