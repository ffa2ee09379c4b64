// The registry of the survey accruals, the input check of the distances,
// the dispatch from a line to its builder and calculator, the registration
// with the calculation of additional costs, and the helpers the accrual
// units share.

#include "UDopzatIzisk.h"
#include "UDopzatIziskCalc.h"
#include "UDopzatIziskCommon.h"

#include "Calculator.h"
#include "Translation.h"
#include "Util.h"

#include <cmath>

using namespace IziskDetail;

// The name alone does not identify an entry: INTERNAL_TRANSPORT1 and ORGANIZ_LIQUIDAT1 each stand
// here twice, told apart by the closing number. The same pairs of name and number appear in
// kRegistry, which holds the functions, so a new accrual needs a row in both tables.
const TIziskRaschItem dzIziskRasch[dzIziskRaschCount] = {
    {QStringLiteral("INTERNAL_TRANSPORT1"),
     {QStringLiteral("Внутренний транспорт"), QStringLiteral("Внутрішній транспорт")},
     0},
    {QStringLiteral("INTERNAL_TRANSPORT1"),
     {QStringLiteral("Внутренний транспорт по составляющим"), QStringLiteral("Внутрішній транспорт за складовими")},
     1},
    {QStringLiteral("EXTERNAL_TRANSPORT1"),
     {QStringLiteral("Внешний транспорт"), QStringLiteral("Зовнішній транспорт")},
     0},
    {QStringLiteral("ORGANIZ_LIQUIDAT1"),
     {QStringLiteral("Организация и ликвидация изысканий"), QStringLiteral("Організація і ліквідація вишукувань")},
     0},
    {QStringLiteral("ORGANIZ_LIQUIDAT1"),
     {QStringLiteral("Организация и ликвидация изысканий с внутренним транспортом по составляющим"),
      QStringLiteral("Організація і ліквідація вишукувань з внутрішнім транспортом за складовими")},
     1},
    {QStringLiteral("METROLOG1"),
     {QStringLiteral("Метрологическое обеспечение точности и дополнительные амортизационные отчисления"),
      QStringLiteral("Метрологічне забезпечення точності і додаткові амортизаційні відрахування")},
     0},
    {QStringLiteral("SUPPL_TABLE3_1"),
     {QStringLiteral("Районный коэффициент к заработной плате 1.32"),
      QStringLiteral("Районний коефіцієнт до заробітної плати 1.32")},
     0},
    {QStringLiteral("SUPPL_TABLE3_2"),
     {QStringLiteral("Районный коэффициент к заработной плате 1.08"),
      QStringLiteral("Районний коефіцієнт до заробітної плати 1.08")},
     0},
    {QStringLiteral("SUPPL_TABLE3_3"),
     {QStringLiteral("Районный коэффициент к заработной плате 1.17"),
      QStringLiteral("Районний коефіцієнт до заробітної плати 1.17")},
     0},
};

namespace {

// Both names must stay above kRegistry, whose initialiser copies them; objects at namespace scope
// in one file are constructed in the order they are defined.
const QString kInternal1 = QStringLiteral("INTERNAL_TRANSPORT1");
const QString kExternal1 = QStringLiteral("EXTERNAL_TRANSPORT1");

// Builder and calculator of a registry accrual in one version.
struct TRegistryEntry {
    QString VarName;
    // Compared with the requested version when a line is built and with the line's DzVer when it
    // is calculated.
    int Ver;
    // Builders called without a message list are wrapped in captureless lambdas, which convert to
    // this pointer type.
    void (*Init)(TDopZatrati &, QStringList *);
    // IziskRaschetCalc drops the returned number, so whatever later steps need must be left in the
    // line or in the variable table.
    double (*Calc)(TDopZatrati &, Parametr &);
};

// In the order IziskRaschetCalc compares the variables.
const TRegistryEntry kRegistry[] = {
    {kInternal1, 0, InitIziskTransportIn1, CalcTranspIn1},
    {kInternal1, 1, InitIziskTransportInVer2, CalcTranspInVer2},
    {kExternal1, 0, InitIziskTransportOut1, CalcTranspOut1},
    {QStringLiteral("ORGANIZ_LIQUIDAT1"), 0, [](TDopZatrati &d, QStringList *) { InitIziskOrgLikv1(d); },
     CalcOrgLikv1},
    {QStringLiteral("ORGANIZ_LIQUIDAT1"), 1, [](TDopZatrati &d, QStringList *) { InitIziskOrgLikvVer2(d); },
     CalcOrgLikvVer2},
    {QStringLiteral("METROLOG1"), 0, [](TDopZatrati &d, QStringList *) { InitIziskMetrolog1(d); }, CalcMetrolog1},
    {QStringLiteral("SUPPL_TABLE3_1"), 0, [](TDopZatrati &d, QStringList *) { InitIziskRegionKoeff_1_32(d); },
     CalcRegionKoeff_1_32},
    {QStringLiteral("SUPPL_TABLE3_3"), 0, [](TDopZatrati &d, QStringList *) { InitIziskRegionKoeff_1_17(d); },
     CalcRegionKoeff_1_17},
    {QStringLiteral("SUPPL_TABLE3_2"), 0, [](TDopZatrati &d, QStringList *) { InitIziskRegionKoeff_1_08(d); },
     CalcRegionKoeff_1_08},
};

// A per-group accrual: its variable, group, twin of the other group and
// builder.
struct TUniversEntry {
    QString VarName;
    TVidIzisk Group;
    // Has to be the VarName of another row whose own Twin points back here, so that asking twice
    // returns to the starting name.
    QString Twin;
    void (*Init)(TDopZatrati &);
};

// The base must be a zero-terminated literal, because fromUtf16 is given no length and reads up to
// the terminator.
QString geol(const char16_t *base) { return QString::fromUtf16(base) + dzNameSufIzsk[viEngGeol]; }
QString geod(const char16_t *base) { return QString::fromUtf16(base) + dzNameSufIzsk[viEngGeodez]; }

// Rows come in pairs, one for each group. The two reports share no common base name, so their
// names and twins are spelled out instead of being put together by geol and geod.
const TUniversEntry kUnivers[] = {
    {geol(u"INTERNAL_TRANSPORT"), viEngGeol, geod(u"INTERNAL_TRANSPORT"),
     [](TDopZatrati &d) { InitTransportInRaschetDefault(d, viEngGeol); }},
    {geod(u"INTERNAL_TRANSPORT"), viEngGeodez, geol(u"INTERNAL_TRANSPORT"),
     [](TDopZatrati &d) { InitTransportInRaschetDefault(d, viEngGeodez); }},
    {geol(u"EXTERNAL_TRANSPORT"), viEngGeol, geod(u"EXTERNAL_TRANSPORT"),
     [](TDopZatrati &d) { InitTransportOutRaschetDefault(d, viEngGeol); }},
    {geod(u"EXTERNAL_TRANSPORT"), viEngGeodez, geol(u"EXTERNAL_TRANSPORT"),
     [](TDopZatrati &d) { InitTransportOutRaschetDefault(d, viEngGeodez); }},
    {geol(u"METROLOG"), viEngGeol, geod(u"METROLOG"), [](TDopZatrati &d) { InitMetrologRaschet(d, viEngGeol); }},
    {geod(u"METROLOG"), viEngGeodez, geol(u"METROLOG"), [](TDopZatrati &d) { InitMetrologRaschet(d, viEngGeodez); }},
    {geol(u"ORG_IZSK"), viEngGeol, geod(u"ORG_IZSK"),
     [](TDopZatrati &d) { InitOrgLikvidIzisk(d, viEngGeol, olOrganiz); }},
    {geod(u"ORG_IZSK"), viEngGeodez, geol(u"ORG_IZSK"),
     [](TDopZatrati &d) { InitOrgLikvidIzisk(d, viEngGeodez, olOrganiz); }},
    {geol(u"LIQUIDAT_IZSK"), viEngGeol, geod(u"LIQUIDAT_IZSK"),
     [](TDopZatrati &d) { InitOrgLikvidIzisk(d, viEngGeol, olLikvid); }},
    {geod(u"LIQUIDAT_IZSK"), viEngGeodez, geol(u"LIQUIDAT_IZSK"),
     [](TDopZatrati &d) { InitOrgLikvidIzisk(d, viEngGeodez, olLikvid); }},
    {QStringLiteral("ГЕОЛОТЧЕТ"), viEngGeol, QStringLiteral("ГЕОДЕЗОТЧЕТ"), InitGeologOtchet},
    {QStringLiteral("ГЕОДЕЗОТЧЕТ"), viEngGeodez, QStringLiteral("ГЕОЛОТЧЕТ"), InitGeodezOtchet},
};

// Compares the name exactly as given, with no trimming or change of case, unlike InitIzisk. A null
// result is how the callers recognise a name that is not a per-group accrual.
const TUniversEntry *findUnivers(const QString &name)
{
    for (const TUniversEntry &e : kUnivers)
        if (e.VarName == name)
            return &e;
    return nullptr;
}

// The survey calculators as the calculation of additional costs reaches
// them.
class TDopzatIziskCalc final : public IDopzatIziskCalc {
public:
    // The leading :: is needed here and in the methods below: without it the name would resolve to
    // the member itself and not to the free function.
    void IziskRaschetCalc(TDopZatrati &line, Parametr &prm) override { ::IziskRaschetCalc(&line, prm, 0); }
    double GetTranspInProcent(const TCollDopZatrati &list, TVidIzisk group) override
    {
        return ::GetTranspInProcent(list, group);
    }
    double GetTranspOutProcent(const TCollDopZatrati &list, TVidIzisk group) override
    {
        return ::GetTranspOutProcent(list, group);
    }
    void GetOrgLikvIziskParams(TCollDopZatrati &list, Parametr &prm) override { ::GetOrgLikvIziskParams(list, prm); }
    void GetGeolOtchet(TCollDopZatrati &list, Parametr &prm) override { ::GetGeolOtchet(list, prm); }
    void GetGeodezOtchet(TCollDopZatrati &list, Parametr &prm) override { ::GetGeodezOtchet(list, prm); }
};

} // namespace

IDopzatIziskCalc &DopzatIziskCalcBuiltIn()
{
    // Built on the first call and shared by later ones. The class has no fields, so nothing
    // carries over from one line or document to the next.
    static TDopzatIziskCalc calc;
    return calc;
}

// Returns the message to show, or an empty string when the value is accepted or is not subject to
// a check. Only parameter П1 of the two transport accruals is checked: the internal one takes 0 to
// 25 with both ends included, so 12.5 passes and 25.1 does not, while for the external one 26 is
// the lowest value accepted.
QString CheckIziskRaschetInputVal(const QString &VarName, const QString &ParamVarName, const QString &ParamValue)
{
    // Only the accrual's name is normalised; the parameter's name has to match exactly.
    const QString var = VarName.trimmed().toUpper();
    const bool internal = var == kInternal1;
    if ((!internal && var != kExternal1) || ParamVarName != QStringLiteral("П1"))
        return QString();
    double value = 0;
    if (!ConvertFloatStr3(ParamValue, value))
        return Tr(QStringLiteral("Ошибка при вводе параметра.")) + kLF +
               Tr(QStringLiteral("Значение: \"%1\" не является числом")).arg(ParamValue);
    if (internal && (value < 0 || value > 25))
        return Tr(QStringLiteral("Значение параметра должно быть в диапазоне от 0 до 25 км"));
    if (!internal && value < 26)
        return Tr(QStringLiteral("Значение параметра должно быть свыше 25 км"));
    return QString();
}

// Hands back the pointer it was given in every case, so the result does not tell whether a builder
// ran. A version other than 0 or 1 leaves the line untouched.
TDopZatrati *InitIzisk(const QString &VarName, TDopZatrati *line, int ver, QStringList *messages)
{
    if (!line)
        return line;
    if (ver != 0 && ver != 1)
        return line;
    // Set before the lookup, so it changes even when no row matches. For ORGANIZ_LIQUIDAT1 and
    // version 1 the loop runs InitIziskOrgLikvVer2, and with DzVer at 1 IziskRaschetCalc later
    // picks CalcOrgLikvVer2. METROLOG1 with version 1 has no row, so no builder runs.
    line->DzVer = ver;
    const QString var = VarName.toUpper();
    for (const TRegistryEntry &e : kRegistry)
        if (e.Ver == ver && e.VarName == var) {
            e.Init(*line, messages);
            break;
        }
    return line;
}

// Name and version must both match a row; otherwise neither the line nor the table is touched. The
// name is compared as stored, without the upper-casing done in InitIzisk. The last parameter is
// not used.
void IziskRaschetCalc(TDopZatrati *line, Parametr &prm, int)
{
    if (!line)
        return;
    for (const TRegistryEntry &e : kRegistry)
        if (e.Ver == line->DzVer && e.VarName == line->NameVar()) {
            e.Calc(*line, prm);
            return;
        }
}

// The answer viNone also serves as the test that a variable is no per-group accrual.
TVidIzisk DopzatIziskType(const QString &NameVar)
{
    const TUniversEntry *e = findUnivers(NameVar);
    return e ? e->Group : viNone;
}

QString DopzatGetInvByIzks(const QString &NameVar)
{
    const TUniversEntry *e = findUnivers(NameVar);
    return e ? e->Twin : QString();
}

// The result says only that a line was given: an unknown name also returns true and leaves the
// line as it was.
bool InitUNIVERS(const QString &NameVar, TDopZatrati *line)
{
    if (!line)
        return false;
    if (const TUniversEntry *e = findUnivers(NameVar))
        e->Init(*line);
    return true;
}

// ---------------------------------------------------------------------------
// Shared helpers

namespace IziskDetail {

namespace {

// Works in one direction only: a set bit moves its field to the value below, and a clear bit keeps
// what the new parameter already had. For example, pfNoEdit | pfNoPrint clears CanEdit and IsPrint
// and leaves the rest alone.
void applyFlags(TItemParam &p, unsigned flags)
{
    if (flags & pfNoEdit)
        p.CanEdit = false;
    if (flags & pfNoShow)
        p.CanShow = false;
    if (flags & pfNoPrint)
        p.IsPrint = false;
    if (flags & pfNoShowFormula)
        p.CanShowFormula = false;
    if (flags & pfNoCalcOdin)
        p.CanCalcOdin = false;
    if (flags & pfAddKoef)
        p.IsAddKoef = true;
    if (flags & pfNoAddKoefDz)
        p.IsAddKoefDz = false;
    if (flags & pfDigDoc)
        p.DigCount = DigCountOfList;
}

std::unique_ptr<TItemParam> newPrm(const QString &var, const QString &ru, const QString &ua, const QString &formula,
                                   unsigned flags)
{
    auto p = std::make_unique<TItemParam>();
    p->SetVarName(var);
    // Index 0 is Russian and 1 is Ukrainian, the same order that the language index has in the
    // other helpers.
    p->Name[0] = ru;
    p->Name[1] = ua;
    p->SetFormula(formula);
    applyFlags(*p, flags);
    return p;
}

} // namespace

TItemParam &AddPrm(TParamList &list, const QString &var, const QString &ru, const QString &ua,
                   const QString &formula, unsigned flags)
{
    // Relies on Insert taking index -1 as the end of the list.
    return InsertPrm(list, -1, var, ru, ua, formula, flags);
}

TItemParam &InsertPrm(TParamList &list, int index, const QString &var, const QString &ru, const QString &ua,
                      const QString &formula, unsigned flags)
{
    auto p = newPrm(var, ru, ua, formula, flags);
    // Taken before the move, because p is empty afterwards. The object keeps its heap address, so
    // the reference holds for as long as the list keeps the parameter.
    TItemParam &ref = *p;
    list.Insert(index, std::move(p));
    return ref;
}

TItemParam &AddDogKoefPrm(TParamList &list, unsigned flags) { return InsertDogKoefPrm(list, -1, flags); }

TItemParam &InsertDogKoefPrm(TParamList &list, int index, unsigned flags)
{
    // The formula is just the variable's name, so the parameter evaluates to whatever the table
    // holds for the contract coefficient.
    return InsertPrm(list, index, kDogKoefPrm, kDogKoefName[0], kDogKoefName[1], kDogKoefVar, flags);
}

void InitIziskLine(TDopZatrati &line, const QString &var, bool finalSemicolon)
{
    line.TypeZ = 1;
    line.SetNameVar(var);
    // For METROLOG1 this gives "METROLOG1 = 0;" and, on the next line, the running total increased
    // by METROLOG1. Evaluated as it stands, the formula therefore defines the variable and leaves
    // the total unchanged.
    line.SetFormula(var + QStringLiteral(" = 0;") + kLF + kVsego + QStringLiteral(" = ") + kVsego +
                    QStringLiteral(" + ") + var + (finalSemicolon ? QStringLiteral(";") : QString()));
}

// Copies the line's names and variable, so it must be called after they are set, for instance by
// InitRegistryHead; later renames do not reach the parameter. The row is kept out of print
// whatever flags are passed.
void AddVsegoPrm(TDopZatrati &line, unsigned flags)
{
    AddPrm(line.v2, kVsego, line.Name[0], line.Name[1], kVsego + QStringLiteral(" + ") + line.NameVar(),
           flags | pfNoPrint);
}

void InitRegistryHead(TDopZatrati &line, const TRegistryHead &head)
{
    InitIziskLine(line, head.Var, head.FinalSemicolon);
    line.Level = head.Level;
    // An empty code leaves the line's existing justification fields as they were, which matters
    // when a line is built anew over an old one.
    if (!head.Code.isEmpty()) {
        line.Obosnov.tpBase = 1;
        line.Obosnov.ObosnovFull = head.Code;
    }
    for (int lang = 0; lang < 2; ++lang) {
        line.NameForPrint[lang] = head.NameForPrint[lang];
        line.Name[lang] = head.Name[lang];
    }
    // The literal opens a bracket that the appended character closes, so Ref must hold only the
    // place in the source, without a bracket of its own.
    line.NameRaschObosnov[0] =
        QStringLiteral("Сборник цен на изыск. работы для кап. строительства (СЦИР, общие указания, ") + head.Ref[0] + u')';
    line.NameRaschObosnov[1] =
        QStringLiteral("Збірник цін на вишук. роботи для кап. будівництва (СЦВР, загальні вказівки, ") + head.Ref[1] + u')';
}

// A coefficient missing from the table counts as 1, meaning it has no effect. The tolerance
// absorbs rounding noise: 1.000001 is taken as one, 1.001 is not.
bool DogKoefIsOne(const Parametr &prm)
{
    double k = 0;
    if (!prm.get(kDogKoefVar, k))
        return true;
    return std::fabs(k - 1) <= 0.00001;
}

void ShowDogKoef(TDopZatrati &line, bool one) { ShowPrm(line, kDogKoefPrm, !one); }

// The answer of get is not checked, so a caller cannot tell a missing variable from one that is 0;
// DogKoefIsOne checks it because there a missing value must mean 1.
double VarValue(const Parametr &prm, const QString &name)
{
    double v = 0;
    prm.get(name, v);
    return v;
}

// As in VarValue, a failed lookup is not reported; use FindPrm where the absence of a parameter
// matters.
double PrmValue(const TDopZatrati &line, const QString &var)
{
    double v = 0;
    line.GetValueItemParam(var, v);
    return v;
}

// The v1 list is searched first, so a name present in both lists yields the v1 parameter. The
// pointer is writable although the line is const, which is how ShowPrm changes a parameter through
// a const line.
TItemParam *FindPrm(const TDopZatrati &line, const QString &var)
{
    if (TItemParam *p = line.v1.GetItemPrm(line.GetV1ItemIndex(var)))
        return p;
    return line.v2.GetItemPrm(line.GetV2ItemIndex(var));
}

// A parameter the line does not have is passed over, so callers can switch optional ones without
// checking first.
void ShowPrm(const TDopZatrati &line, const QString &var, bool show)
{
    if (TItemParam *p = FindPrm(line, var))
        p->CanShow = show;
}

void SetPrmFormula(TDopZatrati &line, const QString &var, const QString &formula)
{
    line.SetFormulaItemParam(var, formula, QString());
}

void DefineRepairedInput(TItemParam &param, Parametr &prm)
{
    // When the expression fails, the variable is still defined, as 0, so formulas that use it
    // later find a value and Summa of the failed attempt is ignored.
    const bool ok = param.CalcExpress(prm, 8);
    prm.add(param.VarName(), false, ok ? param.Summa : 0);
}

// The pattern keeps at least one integer digit and at most two decimals without trailing zeros:
// 12.50 becomes 12.5, 7 stays 7 and 0.5 keeps its leading zero.
QString PercentFormula(double value) { return FormatFlt(QStringLiteral("#0.##"), value); }

QString PercentText(double value) { return FormatFloat(QStringLiteral("#0.##"), value); }

QString GroupHint(int lang, TVidIzisk group, bool lower)
{
    // A language other than 1 reads row 0, and a group at or beyond VidIziskCount falls back to
    // entry 0 instead of indexing by its own value.
    const QString &hint = dzHintSufIzsk[lang == 1 ? 1 : 0][group < VidIziskCount ? group : 0];
    return lower ? hint.toLower() : hint;
}

// Falls back to entry 0 like GroupHint, but can return a reference into the table because the text
// is handed out unchanged.
const QString &GroupSuffix(TVidIzisk group) { return dzNameSufIzsk[group < VidIziskCount ? group : 0]; }

} // namespace IziskDetail
