/*
 * Decides what the editing pages show for one estimate line and writes typed values back into that
 * line, without touching a widget. Grid nodes carry a numeric code; the same code later reads the
 * value, tells whether it may be edited and routes the typed text to the right setter, so
 * building, reading and writing must agree on the codes. The rest derives page and control states
 * from the line's kind and kind of costs, saves formulas with a rollback, and lists and edits
 * coefficients. The line holds all the state, and recalculating after a change is left to the
 * caller.
 */
#include "URascPagesRules.h"

#include "Calculator.h"
#include "ClassCalculatorU.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassConstructiv.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaObserveNew.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

bool IsKind(const TRascenkaParent &line, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (line.ClassType == k)
            return true;
    return false;
}

// Headers are marked read-only besides having a negative code, so both tests in RascParamEditable
// refuse them.
TParamNode Header(int code, const QString &name) { return TParamNode{code, name, QString(), true}; }

// The stage coefficient nodes by the estimate's stage, each named by the
// stage it belongs to.
void AddStageNodes(std::vector<TParamNode> &nodes, TRascenkaParent &line, int stage, int lang)
{
    // The name comes from ownStage, not from the estimate's stage, because a combined stage lists
    // coefficients of several stages.
    const auto node = [&](int code, int ownStage) {
        nodes.push_back(TParamNode{code, GetStadiyaName(ownStage, lang), RascParamValue(line, code)});
    };
    switch (stage) {
    case 0:
        node(pcK4, 0);
        break;
    case 1:
        node(pcK2, 1);
        break;
    case 2:
        node(pcK1, 2);
        break;
    // Stage 4 gives two nodes: K1 under the name of stage 2, then K3 under the name of stage 4.
    // Stages 5, 6 and 7 are built up in the same way.
    case 4:
        node(pcK1, 2);
        node(pcK3, 4);
        break;
    case 5:
        node(pcK1, 2);
        node(pcK5, 5);
        break;
    case 6:
        node(pcK1, 2);
        node(pcK6, 6);
        break;
    case 7:
        node(pcK4, 0);
        node(pcK1, 2);
        node(pcK7, 7);
        break;
    case 10: {
        // The pre-design coefficient is shown, never written into K1.
        TParamNode n{pcKPred, GetStadiyaName(10, lang), line.GetKPred()};
        // Besides blocking the editor, its code 14 lies above pcInterpolMax2, so RascParamEdit
        // would not write it either.
        n.ReadOnly = true;
        nodes.push_back(n);
        break;
    }
    // A stage without a case, such as 3, adds no nodes, and the stage header then stands alone.
    default:
        break;
    }
}

// The variables of the line's own calculator that the owner's list does not
// already hold, without the result variable.
void AddCalcVariables(std::vector<TParamNode> &nodes, TRascenkaParent &line)
{
    TCollCalculator &calc = *line.CollRaschet1;
    ICollCalculator *owner = line.GetCollRaschet1();
    for (int i = 0; i < calc.GetCount(); ++i) {
        IVarItem *var = calc.GetItemVar(i);
        if (!var)
            continue;
        const QString name = var->GetVarName();
        if (name == calc.ResultVar)
            continue;
        // A variable that the owner's list also holds under this name is left out, so the grid
        // offers just those belonging to this line.
        if (owner && owner->GetVarByName(name))
            continue;
        // The code is built from the index in the calculator, not from the position in the grid.
        // With variables 0, 1 and 2 where 1 is the result, the nodes get codes 20 and 22. The
        // codes therefore hold only while the calculator keeps its variables in the same order.
        nodes.push_back(TParamNode{pcVarFirst + i, name, FormatFloat(fmtEasyCent, var->GetValue())});
    }
}

// The writing counterpart of RascParamValue for codes 1 to 13; a new editable code needs a case in
// both. Other codes are ignored here, since the count and the calculator variables are written by
// RascParamEdit itself.
void SetByCode(TRascenkaParent &line, int code, const QString &text)
{
    const bool ax = line.ClassType == tpBaseAx;
    switch (code) {
    case pcA: line.SetA(text); break;
    // An Ax line has its single parameter in A, so code B is redirected to it, just as in
    // RascParamValue.
    case pcB: ax ? line.SetA(text) : line.SetB(text); break;
    case pcK4: line.SetK4(text); break;
    case pcK1: line.SetK1(text); break;
    case pcK2: line.SetK2(text); break;
    case pcK3: line.SetK3(text); break;
    case pcK5: line.SetK5(text); break;
    case pcK6: line.SetK6(text); break;
    case pcK7: line.SetK7(text); break;
    case pcInterpolMin: line.SetInterpol_Min(text); break;
    case pcInterpolMax: line.SetInterpol_Max(text); break;
    case pcInterpolA2: line.SetInterpolA_A2(text); break;
    case pcInterpolMax2: line.SetInterpolA_Max2(text); break;
    default: break;
    }
}

} // namespace

// Both the grid and the comparison in RascParamEdit read through this method, so an edit is judged
// against the same text that the user sees.
QString RascParamValue(TRascenkaParent &line, int code)
{
    const bool ax = line.ClassType == tpBaseAx;
    switch (code) {
    case pcA: return line.GetA();
    case pcB: return ax ? line.GetA() : line.GetB();
    case pcK4: return line.GetK4();
    case pcK1: return line.GetK1();
    case pcK2: return line.GetK2();
    case pcK3: return line.GetK3();
    case pcK5: return line.GetK5();
    case pcK6: return line.GetK6();
    case pcK7: return line.GetK7();
    case pcKPred: return line.GetKPred();
    case pcInterpolMin: return line.GetInterpol_Min();
    case pcInterpolMax: return line.GetInterpol_Max();
    case pcInterpolA2: return line.GetInterpolA_A2();
    case pcInterpolMax2: return line.GetInterpolA_Max2();
    case pcRascN: return line.GetRascN();
    default: break;
    }
    // Undoes the offset added in AddCalcVariables: code 22 reads variable 2. An index that yields
    // no variable gives an empty text.
    if (code >= pcVarFirst) {
        IVarItem *var = line.CollRaschet1->GetItemVar(code - pcVarFirst);
        return var ? FormatFloat(fmtEasyCent, var->GetValue()) : QString();
    }
    return QString();
}

// The kinds listed here are those for which RascParamNodes has a branch; a kind added to one must
// be added to the other.
bool RascShowsParamGrid(const TRascenkaParent &line)
{
    return IsKind(line, {tpBase, tpTextPos, tpCalc, tpObserveNew, tpBaseAx, tpCalcObserveNew});
}

bool RascShowsNoveltyGrid(const TRascenkaParent &line) { return line.ClassType == tpN2; }

// Tests the C++ class rather than ClassType, because the regional switch is a field of
// TRascenkaBase.
bool IsRascBaseFamily(const TRascenkaParent &line) { return dynamic_cast<const TRascenkaBase *>(&line) != nullptr; }

// Ordinary and calculation lines run on to the common tail with the stage coefficients and the
// count. The two observation kinds add their own K1 and count and return early.
std::vector<TParamNode> RascParamNodes(TRascenkaParent &line, int stage, int lang)
{
    std::vector<TParamNode> nodes;
    const TVidZatrat vz = line.get_VidZatratVal();
    const int kind = line.ClassType;
    if (kind == tpCalc) {
        nodes.push_back(Header(pcHeaderConst, Tr(QStringLiteral("Переменные расчета"))));
        AddCalcVariables(nodes, line);
    } else if (kind == tpBase || kind == tpTextPos || kind == tpBaseAx) {
        const bool ax = kind == tpBaseAx;
        // Without a kind of costs the header is left out, yet the cost-of-works node below is
        // still added.
        if (vz != vzNone)
            nodes.push_back(Header(pcHeaderConst, Tr(QStringLiteral("Постоянные величины"))));
        if (vzProektGroup.Contains(vz)) {
            nodes.push_back(TParamNode{pcA, Tr(QStringLiteral("Параметр А")), RascParamValue(line, pcA)});
            if (!ax)
                nodes.push_back(TParamNode{pcB, Tr(QStringLiteral("Параметр В")), RascParamValue(line, pcB)});
        } else if (vzIziskGroup.Contains(vz) || vz == vzNone) {
            // The cost of survey works uses the slot of parameter B. For an Ax line the value read
            // and written under this code is A.
            nodes.push_back(TParamNode{pcB, Tr(QStringLiteral("Стоимость работ")), RascParamValue(line, pcB)});
        }
        // Interpolation by B takes precedence: the bounds for parameter A appear only when the
        // line has no B interpolation parameters and its mode is tpInterpolA.
        if (line.IsInterpolParamExist()) {
            nodes.push_back(Header(pcHeaderInterpol, Tr(QStringLiteral("Интерполяция"))));
            nodes.push_back(
                TParamNode{pcInterpolMin, Tr(QStringLiteral("Нижняя граница")), RascParamValue(line, pcInterpolMin)});
            nodes.push_back(
                TParamNode{pcInterpolMax, Tr(QStringLiteral("Верхняя граница")), RascParamValue(line, pcInterpolMax)});
        } else if (line.IsInterpolAParamExist() && line.GetInterpol() == tpInterpolA) {
            nodes.push_back(Header(pcHeaderInterpol, Tr(QStringLiteral("Интерполяция по параметру А"))));
            nodes.push_back(TParamNode{pcInterpolMax, Tr(QStringLiteral("Верхняя граница текущей расценки")),
                                       RascParamValue(line, pcInterpolMax)});
            nodes.push_back(TParamNode{pcInterpolA2, Tr(QStringLiteral("Параметр А второй расценки")),
                                       RascParamValue(line, pcInterpolA2)});
            nodes.push_back(TParamNode{pcInterpolMax2, Tr(QStringLiteral("Верхняя граница второй расценки")),
                                       RascParamValue(line, pcInterpolMax2)});
        }
    } else if (kind == tpObserveNew) {
        auto *obs = dynamic_cast<TRascenkaObserveNew *>(&line);
        // The size picks the labels: 2 gives minimum wage and its coefficient, 1 the cost of a
        // man-hour, anything else the cost of a man-day. If the cast fails, 0 is used and the unit
        // name stays empty.
        const int zp = obs ? obs->GetZPSize() : 0;
        QString nameA, nameB;
        if (zp == 2) {
            nameA = Tr(QStringLiteral("Минимальная заработная плата, грн"));
            nameB = Tr(QStringLiteral("Коэффициент к мин. зар.плате (К м.з.п)"));
        } else {
            nameA = zp == 1 ? Tr(QStringLiteral("Стоимость 1 чел.-часа, грн"))
                            : Tr(QStringLiteral("Стоимость 1 чел.-дня, грн"));
            nameB = Tr(QStringLiteral("Трудозатраты, ")) + (obs ? obs->GetZPSizeName() : QString());
        }
        nodes.push_back(Header(pcHeaderConst, Tr(QStringLiteral("Постоянные величины"))));
        nodes.push_back(TParamNode{pcA, nameA, line.GetA()});
        nodes.push_back(TParamNode{pcB, nameB, line.GetB()});
        nodes.push_back(TParamNode{pcK1, Tr(QStringLiteral("Коэффициент индексации")), line.GetK1()});
        nodes.push_back(TParamNode{pcRascN, Tr(QStringLiteral("Количество")), line.GetRascN()});
        // Returning here keeps K1 single: it already stands in the grid as the indexation
        // coefficient, and the stage nodes of stage 2, for one, would add the same code again.
        return nodes;
    } else if (kind == tpCalcObserveNew) {
        nodes.push_back(Header(pcHeaderConst, Tr(QStringLiteral("Переменные расчета"))));
        AddCalcVariables(nodes, line);
        nodes.push_back(TParamNode{pcK1, Tr(QStringLiteral("Коэффициент индексации")), line.GetK1()});
        nodes.push_back(TParamNode{pcRascN, Tr(QStringLiteral("Количество")), line.GetRascN()});
        return nodes;
    } else {
        return nodes;
    }
    nodes.push_back(Header(pcHeaderStage, Tr(QStringLiteral("Коэффициенты к стадии"))));
    AddStageNodes(nodes, line, stage, lang);
    nodes.push_back(TParamNode{pcRascN, Tr(QStringLiteral("Количество")), line.GetRascN()});
    return nodes;
}

bool RascParamEditable(TRascenkaParent &line, const TParamNode &node)
{
    // Code 0 is what a default-constructed node has, so an unfilled node cannot be edited.
    if (node.IsHeader() || node.Code == 0 || node.ReadOnly)
        return false;
    if (node.Code == pcA && vzIziskGroup.Contains(line.get_VidZatratVal()))
        return false;
    return true;
}

// The code decides the path: calculator variables from 20 upwards first, then the count, then
// codes 1 to 13. Nothing is recalculated here; peChanged tells the caller to do it.
TParamEdit RascParamEdit(TRascenkaParent &line, int code, const QString &typed)
{
    double value = 0;
    if (code >= pcVarFirst) {
        // Other kinds get no variable nodes from RascParamNodes, so such a code is refused for
        // them.
        if (!IsKind(line, {tpCalc, tpCalcObserveNew}))
            return peUnchanged;
        if (ConvertFloatStr3(typed, value)) {
            if (IVarItem *var = line.CollRaschet1->GetItemVar(code - pcVarFirst)) {
                var->SetValue(value);
                // An observation line is handed the calculator after the variable has its new
                // value; in the reverse order it would work from the old one.
                if (auto *obs = dynamic_cast<TRascenkaObserveNew *>(&line))
                    obs->GetParamsCalc(*line.CollRaschet1);
            }
        }
        return peChanged;
    }
    if (!ConvertFloatStr2(typed, value))
        return peBadNumber;
    // The count must be handled before the range check, because its code 18 lies above 13. It is
    // compared as text, so "1" typed over "1,00" counts as a change.
    if (code == pcRascN) {
        if (typed == line.GetRascN())
            return peUnchanged;
        line.SetRascN(typed);
        return peChanged;
    }
    // Drops headers, the pre-design coefficient and the unused codes between 13 and 20.
    if (code < pcA || code > pcInterpolMax2)
        return peUnchanged;
    // Compared as numbers in one form, so that "1" over "1,00" is no change
    // whatever the regional decimal separator.
    const QString shown = RascParamValue(line, code);
    double current = 0;
    const QString typedForm = FormatFlt(fmtEasyCent, value);
    // Both sides are brought to at most five decimals, so 1.000001 typed over 1 is no change. A
    // shown text that does not parse is compared as it stands.
    const QString shownForm = ConvertFloatStr3(shown, current) ? FormatFlt(fmtEasyCent, current) : shown;
    if (typedForm == shownForm)
        return peUnchanged;
    // The bounds read only a plain number with a decimal point: every value
    // goes to the line in that form, so a typed comma is not lost.
    SetByCode(line, code, QString::number(value, 'g', 15));
    return peChanged;
}

// ---------------------------------------------------------------------------

TRascSubPage RascSubPage(TRascenkaParent &line)
{
    const TVidZatrat vz = line.get_VidZatratVal();
    if (IsKind(line, {tpCalc, tpCalcObserveNew}))
        return spCalc;
    if (vzIziskGroup.Contains(vz))
        return spIzisk;
    const bool interpolA = line.IsInterpolAParamExist();
    if (vzProektGroup.Contains(vz) && line.ClassType != tpObserveNew && !interpolA)
        return spInterpolB;
    if (line.ClassType == tpObserveNew)
        return spEmpty;
    if (interpolA)
        return spInterpolA;
    return spInterpolB;
}

// Reads the line and changes nothing, so it can be called again after each edit. Fields not set
// here would keep their defaults from the struct.
TRascPageStates RascPageStates(TRascenkaParent &line)
{
    TRascPageStates s;
    const TVidZatrat vz = line.get_VidZatratVal();
    const bool izisk = vzIziskGroup.Contains(vz);
    s.TabRaschetEnabled = IsKind(line, {tpBase, tpTextPos, tpN2, tpCalc, tpObserveNew, tpBaseAx, tpCalcObserveNew});
    s.VidRabot = IsKind(line, {tpBase, tpTextPos, tpRazdel, tpCalc, tpObserveNew, tpBaseAx, tpCalcObserveNew});
    s.RefreshFromDB = IsKind(line, {tpBase, tpCalc, tpObserveNew, tpBaseAx});
    s.FindInDB = IsKind(line, {tpBase, tpN2, tpCalc, tpObserveNew, tpBaseAx});
    // Depends on the kind of costs alone; the line's own kind is not looked at.
    s.ConvertToCalc = vzProektGroup.Contains(vz);
    s.Exclude = IsKind(line, {tpBase, tpTextPos, tpN2, tpCalc, tpObserveNew, tpBaseAx});
    s.ExcludeChecked = !line.GetIsCalculate();
    s.ExpeditionEnabled = vz == vzIziskKamer || vz == vzEngGeoKamer;
    s.RegionalEnabled = izisk;
    s.IziskTypeEnabled = vzKamerGroup.Contains(vz);
    // An observation line may change its kind of costs only while that is a survey one; the other
    // listed kinds always may.
    s.VidZatratEnabled = IsKind(line, {tpBase, tpTextPos, tpN2, tpCalc, tpBaseAx}) ||
                         (line.ClassType == tpObserveNew && izisk);
    s.VidIziskEnabled = IsKind(line, {tpBase, tpTextPos, tpCalc, tpObserveNew, tpBaseAx}) && izisk;
    s.Expedition = line.InExpedition;
    s.Regional = IsRascBaseFamily(line) && line.GetCheckRegionKoef();
    const int mode = line.GetInterpol();
    s.InterpolBVisible = line.IsInterpolParamExist();
    // A checked box means that interpolation by B is switched off, hence the comparison with the
    // disabled mode.
    s.InterpolBChecked = s.InterpolBVisible && mode == tpInterpolDisable;
    s.InterpolAChecked = mode == tpInterpolA;
    // Text positions and calculation lines can show the A switch as checked and still have no
    // button for the second rate.
    s.InterpolAButton = mode == tpInterpolA && !IsKind(line, {tpTextPos, tpCalc});
    s.NoteEnabled = line.ClassType != tpRazdel;
    return s;
}

void RascChangeVidZatrat(TRascenkaParent &line, TVidZatrat vz)
{
    // The old kind has to be read before SetVidZatrat replaces it, since the survey type changes
    // only when the line crosses between field and office work. A change within one side leaves
    // IziskType alone.
    const TVidZatrat old = line.get_VidZatratVal();
    if ((vz == vzIzisk || vz == vzEngGeo) && vzKamerGroup.Contains(old))
        line.IziskType = tpIzskPolev;
    else if ((vz == vzIziskKamer || vz == vzEngGeoKamer) && vzPolevGroup.Contains(old))
        line.IziskType = tpIzskKamer;
    line.SetVidZatrat(vz);
}

bool RascSetRegional(TRascenkaParent &line, bool on)
{
    auto *base = dynamic_cast<TRascenkaBase *>(&line);
    if (!base)
        return false;
    base->FCheckRegionKoef = on;
    return true;
}

QString RascToggleInterpolB(TRascenkaParent &line)
{
    // Any mode other than the disabled one becomes disabled, so with interpolation by A active
    // (mode 4) the call also ends in mode 3.
    line.SetInterpol(line.GetInterpol() == tpInterpolDisable ? tpInterpolNone : tpInterpolDisable);
    QString note;
    // Has to follow SetInterpol, so that the line chooses with the new mode in place.
    line.SetLiquidInterpolation(note);
    return note;
}

bool RascSetInterpolA(TRascenkaParent &line, bool on)
{
    if (on) {
        line.SetInterpol(tpInterpolA);
        line.SetStateKTP(false);
    } else {
        line.SetInterpol(tpInterpolNone);
        line.SetStateKTP(true);
    }
    // One given value, either A or the upper bound, is enough for no second rate to be requested.
    // Switching off never requests one.
    return on && line.GetInterpolA_A2().isEmpty() && line.GetInterpolA_Max2().isEmpty();
}

bool RascSecondRateUnset(TRascenkaParent &line)
{
    return line.GetInterpolA_A2().isEmpty() && line.GetInterpolA_Max2().isEmpty();
}

TFormulaSave RascSaveFormula(TRascenkaParent &line, const QString &text, Parametr *gprm)
{
    TFormulaSave result;
    // Done before the check, so that the text checked and the text stored use the same alphabet; a
    // Latin look-alike would otherwise make a different variable name.
    QString formula = ChangeEnglishToRussianLetters(text).trimmed();
    // The check analyses the text into the line's calculator; a refused
    // formula must leave the line's formula as it was.
    TCollCalculator kept(line.CollRaschet1->ResultVar);
    kept.AssingFrom(*line.CollRaschet1);
    // The digit count is saved beside the copy and set again after AssingFrom on the way back, so
    // the restored calculator ends with its former number of digits whatever the assignment does
    // to it.
    const int keptDigits = line.CollRaschet1->FDigCount;
    int code = 0;
    result.Error = line.CheckFormulaSyntax(formula, code, gprm);
    if (!result.Error.isEmpty()) {
        line.CollRaschet1->AssingFrom(kept);
        line.CollRaschet1->FDigCount = keptDigits;
        return result;
    }
    // The formula text is set only after the check has passed; until then just the calculator has
    // been touched, which is what the rollback covers.
    line.SetFormulaCalc(formula);
    result.Stored = true;
    return result;
}

// A, B, X and the A of A2 are Latin; Ц, Хмакс, Хмин, Хмакс2 and the last
// Х of the sixth formula are Cyrillic.
const std::array<TRateFormula, 8> RateFormulas = {{
    {u"Расчет расценки на проектные работы (сокращенный)", u"(A * X)"},
    {u"Расчет расценки на проектные работы", u"(A + B * X)"},
    {u"Расчет расценки на изыскательские работы", u"(Ц * X)"},
    {u"Экстраполяция в случае, когда основной показатель больше максимальной границы",
     u"(A + B * (0.4 * Хмакс + 0.6 * X))"},
    {u"Экстраполяция в случае, когда основной показатель меньше минимальной границы",
     u"(A + B * (0.4 * Хмин + 0.6 * X))"},
    {u"Экстраполяция по параметру А. Основной показатель меньше нижней границы расценки",
     u"(A - ((A2 - A) / (Хмакс2 - Хмакс)) * (Хмакс - Х))"},
    {u"Интерполяция по параметру А. Основной показатель между показателями расценок",
     u"(A + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс))"},
    {u"Экстраполяция по параметру А. Основной показатель больше верхней границы расценки",
     u"(A2 + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс2) * 0.6)"},
}};

// ---------------------------------------------------------------------------

std::vector<TKoefRow> KoefRows(TRascenkaParent &line)
{
    std::vector<TKoefRow> rows;
    const int owner = line.ClassType == tpRazdel ? 20 : 30;
    // Corrections are listed without the CanShowInGrid test that the coefficients below have to
    // pass.
    for (int i = 0; i < line.Poprav->GetCount(); ++i)
        if (TPopravka *p = line.Poprav->GetItem(i))
            rows.push_back(TKoefRow{p, true, false});
    TCollKoefficent &koefs = *line.Koeff;
    for (int i = 0; i < koefs.GetCount(); ++i) {
        TKoefficent *k = koefs.GetItem(i);
        if (k && k->CanShowInGrid(owner, koefs.vzColl, koefs.Sbornik))
            rows.push_back(TKoefRow{k, false, false});
    }
    if (TCollKoefficentDC *dc = line.GetKoeffDC(); dc && dc->GetCheckKoeffDCInRasc()) {
        // The contract-price collection translates the line's kind of costs into its own before
        // filtering, whereas the line's coefficients are filtered by the kind stored in their
        // collection.
        const TVidZatrat vz = dc->GetVidZatratSmetaKindBySmeta(line.get_VidZatratVal());
        for (int i = 0; i < dc->GetCount(); ++i) {
            TKoefficent *k = dc->GetItem(i);
            if (k && k->CanShowInGrid(owner, vz, dc->Sbornik))
                rows.push_back(TKoefRow{k, false, true});
        }
    }
    return rows;
}

QString KoefDefText(const IKoefPopr &item) { return FormatFloat(fmtEasyCent, item.get_DefValI()); }

QString KoefValueText(const IKoefPopr &item)
{
    // The raw values are compared, not their texts, so an actual value of 1.000001 against a
    // default of 1 still fills the cell.
    if (item.get_FaktI() == item.get_DefValI())
        return QString();
    return FormatFloat(fmtEasyCent, item.get_FaktI());
}

int KoefTypeValue(const IKoefPopr &item)
{
    const int type = item.GetGlobalTypeCalc();
    // A formula shows as 255 only with type 0: type 4 with a formula remains 4.
    return type == 0 && item.get_IsFormulaPresentI() ? 255 : type;
}

QString KoefNameText(const IKoefPopr &item, int lang, bool &gray)
{
    // Set on each call, so the caller need not initialise it.
    gray = !item.IsNameExistByLang(static_cast<uint8_t>(lang));
    QString text = item.get_NameI(gray ? GetAlterLang(lang) : lang);
    if (item.get_IsFormulaPresentI())
        text += QStringLiteral("\n") + Tr(QStringLiteral("Формула расчета: ")) + item.GetFormulaDigits() +
                QStringLiteral(" = ") + FormatFloat(QStringLiteral("#0.#####"), item.get_FaktI());
    return text;
}

QString KoefNamePrnText(const IKoefPopr &item, int lang)
{
    const bool own = item.IsNameExistByLang(static_cast<uint8_t>(lang));
    return item.get_NamePrnI(own ? lang : GetAlterLang(lang));
}

bool KoefHardFactorEnabled(const TKoefRow &row, const TRascenkaParent &line)
{
    // The null test stands first because the later ones use the item. A default below 1, such as
    // 0.8, lowers the price and cannot be a complicating factor.
    if (!row.Item || line.ClassType == tpObserveNew || row.Item->get_DefValI() < 1)
        return false;
    // Corrections are judged by calculation type (0 or 4), all other rows by level (0 or 500).
    if (row.IsPopr) {
        const int type = row.Item->GetGlobalTypeCalc();
        return type == 0 || type == 4;
    }
    const int level = row.Item->get_LevelI();
    return level == 0 || level == 500;
}

double KoefFooterProduct(TRascenkaParent &line)
{
    const auto *base = dynamic_cast<const TRascenkaBase *>(&line);
    // A line outside the standard-rate family has no B0 flag and counts as false.
    const bool b0 = base && base->GetIsB0();
    return line.Koeff->GetMultAllKoeff(line.get_VidZatratVal(), true, 1, b0) * line.Poprav->CalcPopr(true);
}

TKoefEdit KoefValueEdit(IKoefPopr &item, const QString &text, QString &error)
{
    const QString typed = text.trimmed();
    // Compares with the stored formula, not with the value: typing 1.2 over the formula "1.1+0.1"
    // is a change. On this return the error argument is left untouched.
    if (typed == item.get_FormulaI())
        return keUnchanged;
    const QString old = item.get_FormulaI();
    // The default goes in as text and passes through the same evaluation as a typed formula, so
    // formula and actual value stay in step.
    const QString formula = typed.isEmpty() ? FormatFlt(fmtEasyCent, item.get_DefValI()) : typed;
    item.set_FormulaI(formula);
    double value = 0;
    error = GetFloatStr(formula, value);
    if (!error.isEmpty()) {
        // The formula was already written for the evaluation, so it is put back; the actual value
        // has not been touched yet.
        item.set_FormulaI(old);
        return keError;
    }
    item.set_FaktI(value);
    item.SetCanEdit(true);
    return keChanged;
}

// ---------------------------------------------------------------------------

TVidRabotMode VidRabFrameMode(TRascenkaParent &line)
{
    if (line.ClassType == tpRazdel)
        return vrmDocView;
    const QString key = line.GetBasisKey();
    // The table test has no counterpart in VidRabDialogMode: a line of that table outside book Л
    // gets the frame mode of book Л but the ordinary dialog mode.
    if (TObosnovVEZ::GetBookLetter(key) == u"Л" || TObosnovVEZ::GetRascBookTable(key, -1) == u"00П40012ОВОС")
        return vrmBaseViewL;
    return vrmRascViewEx;
}

TVidRabotMode VidRabDialogMode(TRascenkaParent &line)
{
    if (line.ClassType == tpRazdel)
        return vrmEditRazdel;
    if (TObosnovVEZ::GetBookLetter(line.GetBasisKey()) == u"Л")
        return vrmEditRascL;
    return vrmEditRasc;
}

// The same kinds enable the VidRabot command in RascPageStates, so the two lists have to be
// changed together.
bool VidRabDialogForKind(int lineKind)
{
    switch (lineKind) {
    case tpBase:
    case tpTextPos:
    case tpRazdel:
    case tpCalc:
    case tpObserveNew:
    case tpBaseAx:
    case tpCalcObserveNew:
        return true;
    default:
        return false;
    }
}

bool ConstructivSetPercent(TConstructivElement &element, const QString &text)
{
    double value = 0;
    // Blank text is refused before the conversion, so clearing the cell keeps the old percentage
    // instead of storing a zero.
    if (text.trimmed().isEmpty() || !ConvertFloatStr2(text, value))
        return false;
    element.SetValue(value);
    return true;
}

// Shows up to six decimals without trailing zeros, so a whole percentage such as 10 has no
// fraction.
QString ConstructivPercentText(double value) { return FormatFloat(QStringLiteral("#0.######"), value); }
