// The cost of a standard rate line.
//
// Symbols (the names the method uses): X the main indicator, A and B the
// parameters of the rate, S the stage multiplier, K the unit divisor, d the
// count of decimals, Padd the additive corrections, t the percentage factor,
// o the constructive-element factor, N the count of identical items, KB0
// the B0 factor, C the correction factor, dPlus the additive surplus of the
// complicating factors, Kavto the coefficient product without index
// coefficients, Kall the product of all coefficients, F the cost, Y the
// value in base prices, R the cost before the percentages.

#include "UClassRascenkaBase.h"

#include "Calculator.h"
#include "ClassCalculatorU.h"
#include "UClassKoefficientDC.h"
#include "UClassRascAnalytic.h"
#include "URascVariables.h"
#include "Util.h"

namespace {

// Prices one rate line and stores the result in the line's own fields. CalcRasc gathers the stage
// multiplier, corrections and percentage factor, then takes a base price from BasePrice or, for
// script rates, from CalcRascFortpCalc, and multiplies it through. Book "Л" branches off early
// into CalcRascL. The steps talk through shared state such as KoefMultAll, FCalcFault,
// MultAllKoeffDC and CollRaschet1, so their order matters. Sums by kind are stored before the
// percentages and texts are made.
const QString VarPrice = QStringLiteral("Ц");
const QString VarKd = QStringLiteral("Кд");
const QString VarKi = QStringLiteral("Кі");

bool IsBook(const QString &book, QStringView name) { return book == name; }

} // namespace

// Stage 3 has no case of its own and gets 1 like any unlisted number. In stage 7 the survey group
// also gets 1; other kinds add up, so k4 = 0.2, k1 = 0.4 and k7 = 0.5 give 0.2 + 0.4 * 0.5 = 0.4.
double TRascenkaBase::MulKoeff(int stage) const
{
    switch (stage) {
    case 0:
        return k4;
    case 1:
        return k2;
    case 2:
        return k1;
    case 4:
        return k1 * k3;
    case 5:
        return k1 * k5;
    case 6:
        return k1 * k6;
    case 7:
        return vzIziskGroup.Contains(FVidZatrat) ? 1.0 : k4 + k1 * k7;
    case 10:
        return kPredP;
    default:
        return 1;
    }
}

double TRascenkaBase::GetKoefB0() const
{
    double kb0 = Poprav->CalcPoprB0();
    if (const TKoefficent *typical = Koeff->GetKoeffTypicalProj(true))
        kb0 += RoundF(5, typical->get_Value());
    return kb0;
}

// The B0 way of pricing needs all four conditions at once: no B, the typical-project switch not
// on, more than one item and a positive factor. A single item therefore goes the ordinary way.
bool TRascenkaBase::GetIsB0() const
{
    return FB == 0 && Koeff->IsKoeffForTypicalProjectsEnable() < 1 && FObem > 1 && GetKoefB0() > 0;
}

// Returns a fraction, not a percentage: a SumProcent of 40 gives 0.4. An unchanged split gives 1,
// which leaves the cost as it is. KoefToProc comes first so that the sum is read after the
// coefficients are handed over.
double TRascenkaBase::CalcProcSum()
{
    Proc->KoefToProc(KoefsProc.get());
    return Proc->get_ClassChange() ? Proc->get_SumProcent() / 100.0 : 1.0;
}

double TRascenkaBase::CalcSumInterpolNone(double Padd)
{
    const double A = Get_A();
    const double X = GetObemD();
    // The first item costs the full A and each further one the share KB0. With A = 100, no
    // additions, X = 3 and KB0 = 0.2 the price is 100 * (2 * 0.2 + 1) = 140.
    if (GetIsB0())
        return (A + Padd) * ((X - 1) * GetKoefB0() + 1);
    return A + Padd + (Get_B() + Poprav->CalcPoprBAdd()) * Poprav->CalcPoprBMult() * X;
}

// A is a price per unit here, so the additive corrections are multiplied by X together with it,
// and B plays no part.
double TRascenkaBaseAx::CalcSumInterpolNone(double Padd) { return (Get_A() + Padd) * GetObemD(); }

// Overwrites FSumma with the bare base price, before any stage, coefficient or percentage factor.
// Padd enters only the B0 branch.
double TRascenkaBase::GetRaschetStInterpolNone()
{
    if (GetIsB0())
        FSumma = CalcSumInterpolNone(Poprav->CalcPoprAddins());
    else
        FSumma = (Get_B() + Poprav->CalcPoprBAdd()) * Poprav->CalcPoprBMult() * GetObemD() + Get_A();
    return FSumma;
}

void TRascenkaBase::InitParamsDefault(Parametr &prm)
{
    TRascenkaParent::InitParamsDefault(prm);
    // Under the names as stored: the Latin "X" beside the Cyrillic "Х".
    const double X = GetObemD();
    // The values are matched to RascVariables by position, so a change of order there must be
    // repeated here. MultAllKoeffDC has to be current by now; CalcRasc sets it before the script
    // run that calls this.
    const double values[CountRascVariables] = {X,
                                               Get_A(),
                                               Get_B(),
                                               Get_B(),
                                               InterpolA_A2,
                                               Interpol_min,
                                               Interpol_max,
                                               InterpolA_Max2,
                                               X,
                                               MultAllKoeffDC};
    for (int i = 0; i < CountRascVariables; ++i)
        prm.add(RascVariables[i].Name, false, values[i]);
}

// On success F holds the base price and the result is true. On a fault F is 0, the reason stays in
// FCalcFault and the caller must not go on to use the price.
bool TRascenkaBase::BasePrice(double Padd, double &F)
{
    const double A = Get_A();
    const double B = Get_B();
    const double X = GetObemD();
    const double Xmin = Interpol_min;
    const double Xmax = Interpol_max;
    const QString &book = BookInfo().Book;
    const auto fail = [this, &F](TRascCalcFault fault) {
        FCalcFault = fault;
        F = 0;
        return false;
    };
    if (IsBook(book, u"0П46")) {
        // No additive corrections in this book.
        switch (Interpol) {
        case tpInterpolNone:
        case tpInterpolDisable:
            F = B * X + A;
            return true;
        case tpInterpolMin:
            // The bound is a divisor in the next formula, so zero is refused, and a negative bound
            // with it.
            if (Xmin <= 0)
                return fail(rcfNoLowerBound);
            // Only 60 percent of the distance from the bound changes the price. With A = 100, Xmin
            // = 10 and X = 6 it is 100 + 10 * 0.6 * (-4) = 76.
            F = A + A / Xmin * 0.6 * (X - Xmin);
            return true;
        case tpInterpolMax:
            if (Xmax <= 0)
                return fail(rcfNoUpperBound);
            F = A + A / Xmax * 0.6 * (X - Xmax);
            return true;
        case tpInterpolA:
            return fail(rcfModeNotInBook);
        default:
            return fail(rcfUnknownMode);
        }
    }
    switch (Interpol) {
    case tpInterpolNone:
        F = CalcSumInterpolNone(Padd);
        return true;
    case tpInterpolMin:
        // Below half of Xmin the price in this book stops falling and stays at its value for X =
        // Xmin / 2. With Xmin = 10, B = 5 and A = 20, each X between 0 and 5 gives 7 * 5 + 20 =
        // 55. The test X > 0 leaves a zero indicator to the general formula.
        if (X > 0 && X < Xmin / 2 && IsBook(book, u"00П9"))
            F = B * (0.4 * Xmin + 0.6 * Xmin / 2) + A;
        else if (X > 0 && X < Xmin / 2 && IsBook(book, u"00П5"))
            F = ((0.6 * X + 0.4 * Xmin) * B + A) * 0.85;
        else
            F = (0.6 * X + 0.4 * Xmin) * B + A;
        // Added after the 0.85 of book П5, so that the reduction does not touch the corrections.
        F += Padd;
        return true;
    case tpInterpolMax:
        // Beyond the bound the indicator counts at 60 percent: Xmax = 100 and X = 150 are priced
        // as 0.6 * 150 + 0.4 * 100 = 130.
        F = (0.6 * X + 0.4 * Xmax) * B + A;
        F += Padd;
        return true;
    case tpInterpolDisable:
        F = B * X + A;
        return true;
    case tpInterpolA: {
        const double A2 = InterpolA_A2;
        const double Xmax2 = InterpolA_Max2;
        // Equal upper bounds would make the divisor of q zero.
        if (Xmax2 - Xmax == 0)
            return fail(rcfSameUpperBounds);
        // q is the price step per unit between the two rates. With A = 100 at Xmax = 10 and A2 =
        // 160 at Xmax2 = 20, q is 6 and X = 15 costs 130. Outside the two bounds book П6 bends the
        // line: X = 8 gives 83.2 instead of 88, X = 25 gives 178 instead of 190.
        const double q = (A2 - A) / (Xmax2 - Xmax);
        const bool p6 = IsBook(book, u"00П6");
        if (X < Xmax)
            F = p6 ? A - q * (Xmax - X) * 1.4 : A - q * (Xmax - X);
        else if (X <= Xmax2)
            F = A + q * (X - Xmax);
        else
            F = p6 ? A2 + q * (X - Xmax2) * 0.6 : A2 + q * (X - Xmax2);
        F += Padd;
        return true;
    }
    default:
        return fail(rcfUnknownMode);
    }
}

void TRascenkaBase::PutSums(double F, double Y, bool surveyOnlyField)
{
    // Clearing first keeps sums of a former kind of costs from staying beside the new one.
    ClearSums();
    const TVidZatrat vz = FVidZatrat;
    if (vz < VidZatratCount) {
        FSums[vz] = F;
        FSumsRub[vz] = Y;
    }
    const bool field = vz == vzIzisk || vz == vzEngGeo;
    // Office survey work counts as survey only in an expedition, and not at all when the caller
    // passes surveyOnlyField, as CalcRascL does.
    const bool officeInExpedition = (vz == vzIziskKamer || vz == vzEngGeoKamer) && InExpedition;
    if ((field || (!surveyOnlyField && officeInExpedition)) && FVidIzisk < IziskTypeCount) {
        FSumsIzsk[FVidIzisk] = F;
        FSumsIzsk_Avto[FVidIzisk] = F;
        FSumsRubIzsk[FVidIzisk] = Y;
        FSumsRubIzsk_Avto[FVidIzisk] = Y;
    }
}

double TRascenkaBase::CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet)
{
    const int stage = prStadSmet;
    // Reset before any early return, or the warnings would show the fault of a former run.
    FCalcFault = rcfNone;
    if (!GetIsCalculate()) {
        if (FVidZatrat < VidZatratCount)
            FSums[FVidZatrat] = FSumsRub[FVidZatrat] = 0;
        if (FVidIzisk < IziskTypeCount)
            FSumsIzsk[FVidIzisk] = FSumsRubIzsk[FVidIzisk] = FSumsIzsk_Avto[FVidIzisk] = FSumsRubIzsk_Avto[FVidIzisk] =
                0;
        FSumma = 0;
        return 0;
    }
    // A kind only a damaged record can hold: no cost rather than one that
    // the totals by kind leave out while the percentages take it in.
    if (PriceAsDamaged()) {
        ProjPart->SummWOConstr = 0;
        return 0;
    }
    const TBookInfo &info = BookInfo();
    const bool bookL = ClassType == tpBase && info.Letter == u"Л";
    const bool bookOVOS = ClassType == tpBase && info.BookTable.contains(u"ОВОС");
    KoefMultAll = 1;
    const double S = MulKoeff(stage);
    const double K = UnitDivisor();
    const uint8_t d = FDigCount;

    // CVars may be null, as when only the text is wanted. Otherwise each analytic variable this
    // line uses notes the line's position.
    if (CVars) {
        const QString position = QStringLiteral("п.") + Num;
        for (int i = 0; i < CVars->Count(); ++i) {
            TRascAnalytic *var = CVars->GetItemA(i);
            if (AVars->IsVarExists(var->FVarName))
                var->FListPositions.append(position);
        }
    }
    // Must precede the reading of get_SumEnter, both below for ОВОС and in CalcRascL. CalcProcSum
    // repeats the call for other rates.
    Proc->KoefToProc(KoefsProc.get());
    const double Padd = Poprav->CalcPoprAddins();
    if (bookL)
        return CalcRascL(cprm, stage, Padd, S, K);

    double t = 1;
    if (bookOVOS)
        Set_B(Proc->get_SumEnter());
    else
        t = CalcProcSum();
    const double o = ProjPart->GetChange() ? ProjPart->GetSumm() : 1.0;
    TCollKoefficentDC *dc = GetKoeffDC();
    if (dc)
        dc->vzColl = FVidZatrat;

    double F = 0;
    bool priced = true;
    if (ClassType == tpCalc) {
        // Set before the script run, which publishes it as a variable. KoefMultAll is then taken
        // from Кі inside CalcRascFortpCalc, or stays 1.
        MultAllKoeffDC = dc ? dc->GetMultAllKoeffForRascBase(FVidZatrat, true, 1) : 1.0;
        F = CalcRascFortpCalc(cprm, Padd);
    } else {
        for (const QString &name : AVars->FVar_Basis)
            cprm.ClearValIfNeed(name);
        for (const QString &name : AVars->FVar_Rinok)
            cprm.ClearValIfNeed(name);
        priced = BasePrice(Padd, F);
        KoefMultAll = dc ? dc->GetMultAllKoeffForRascBase(FVidZatrat, true, 1) : 1.0;
    }

    const double KB0 = GetKoefB0();
    // When GetIsB0 holds, KB0 belongs to the (X - 1) term of the base price and is not multiplied
    // in here.
    if (!GetIsB0() && KB0 > 0)
        F = KB0 * F + Padd;

    double dPlus = 1;
    double C = Poprav->CalcPopr(false);
    C *= Poprav->GetCalcHardFakt(dPlus);
    if (Poprav->DigCountKoef > 0)
        C = RoundF(Poprav->DigCountKoef, C);

    Koeff->UpdateVar(cprm);
    const double Kavto = Koeff->GetMultAllKoeff_Avto(FVidZatrat, dPlus);
    // Multiplies onto the contract-price product already in KoefMultAll, so Kall carries both sets
    // of coefficients.
    KoefMultAll = Koeff->GetMultAllKoeffForRascBase(FVidZatrat, true, dPlus) * KoefMultAll;
    const double Kall = KoefMultAll;
    const double N = RascN;

    double Y = 0;
    double R = 0;
    if (priced) {
        Y = F * S * C * t * Kavto * o * N / K;
        // R leaves out t and is rounded after the division by K, while F below is rounded before
        // it. An amount of 1188 with K = 1000 and two decimals gives R = 1.19 but F = 1.188.
        R = RoundF(d, o * (RoundF(d, F * S * N * C * Kall) / K));
        F = F * S * C * N * t * Kall;
        // Kept before the factor o and before the unit divisor, so it is in the units of the base
        // price.
        ProjPart->SummWOConstr = F;
        F = RoundF(d, F * o) / K;
    } else {
        // Nothing of an earlier calculation may stay behind.
        F = 0;
        ProjPart->SummWOConstr = 0;
    }
    FSumma = F;

    // The value passed to CollRaschet1 is read back from cprm after the sum, so it is the
    // variable's total and not just this line's Y.
    for (const QString &name : AVars->FVar_Basis) {
        cprm.sum(name, Y);
        double value = 0;
        cprm.get(name, value);
        CollRaschet_add(*CollRaschet1, name, value);
    }
    for (const QString &name : AVars->FVar_Rinok) {
        cprm.sum(name, F);
        double value = 0;
        cprm.get(name, value);
        CollRaschet_add(*CollRaschet1, name, value);
    }

    PutSums(F, Y, false);
    FSummaWOProcents = R;

    const int procStage = Proc->StadProekt();
    // For ОВОС the split comes from entered sums, and F serves as both totals; other rates pass R
    // as the cost before percentages.
    if (bookOVOS) {
        Proc->CalcItemsProcByEnterSum(procStage, true, Get_B());
        Proc->CalcItemsSums(procStage, F, F);
    } else {
        Proc->CalcItemsSums(procStage, F, R);
    }
    MakeTexts(stage, cprm, false);
    return F;
}

double TRascenkaBase::CalcRascL(Parametr &cprm, int stage, double Padd, double S, double K)
{
    // Book "Л": B is the entered sum of the split; no percentage factor, no
    // constructive elements, no count N, no contract-price coefficients.
    Set_B(Proc->get_SumEnter());
    const double F0 = Get_B() * GetObemD();
    // Asked after Set_B, because the answer depends on B being zero.
    const bool isB0 = GetIsB0();
    const uint8_t d = FDigCount;
    const double base = (Padd + F0) * S;
    // Y leaves out the index coefficients, R and F take them in. F differs from R only in asking
    // CalcPopr for the B0 variant, so the two agree when isB0 is true.
    const double Y = RoundF(d, base * Poprav->CalcPopr(isB0) * Koeff->GetMultAllKoeff(FVidZatrat, false, 1, isB0)) / K;
    const double R = RoundF(d, base * Poprav->CalcPopr(isB0) * Koeff->GetMultAllKoeff(FVidZatrat, true, 1, isB0)) / K;
    const double F = RoundF(d, base * Poprav->CalcPopr(true) * Koeff->GetMultAllKoeff(FVidZatrat, true, 1, isB0)) / K;
    FSumma = F;
    PutSums(F, Y, true);
    FSummaWOProcents = R;
    const int procStage = Proc->StadProekt();
    Proc->CalcItemsProcByEnterSum(procStage, true, Get_B());
    Proc->CalcItemsSums(procStage, F, F);
    // Both formulas with index coefficients.
    MakeTexts(stage, cprm, true);
    return F;
}

// Runs the rate's formula as a script and returns the value of Ц, or 0 if there is no such
// variable. The additive corrections are not used. It works directly on the shared CollRaschet1,
// so its variables remain for the caller.
double TRascenkaBase::CalcRascFortpCalc(Parametr &cprm, double)
{
    TCollCalculator &list = *CollRaschet1;
    list.FDigCount = FDigCount;
    InitParamsDefaultForRaschet(list, &list, &cprm);

    // The price script: a last statement without an assignment assigns Ц.
    const IVarItem *price = list.GetVarByName(VarPrice);
    QString script = price ? price->GetScript() : QString();
    if (script.isEmpty())
        script = FFormulaCalc.trimmed();
    if (!script.contains(QStringLiteral("Ц ="))) {
        // Without a semicolon lastIndexOf gives -1 and the whole script counts as the last
        // statement. From "a = X * 2; a + A" the part after the semicolon has no "=", so the
        // assignment to Ц is put in front of it.
        const qsizetype last = script.lastIndexOf(QChar(';')) + 1;
        if (!script.mid(last).contains(QChar('=')) && !script.mid(last).trimmed().isEmpty())
            script.insert(last, QStringLiteral(" Ц = "));
    }
    list.AddVar(VarPrice, script);

    // The contract-price coefficient: a priced kind of costs takes it through
    // Кі unless the formula uses Кд itself; other kinds go without it.
    if (FVidZatrat >= vzProj && FVidZatrat <= vzEngGeoDSTU) {
        if (!list.FindVarInScripts(VarKd)) {
            list.AddVar(VarKi, VarKi + QStringLiteral(" = ") + VarKd);
            TCalculator::MoveResultVar(&list, VarPrice);
        }
    } else {
        list.RemoveVariableFromFormula(VarKd, DelimConst, VarPrice);
        list.RemoveVariableFromFormula(VarKd, DelimConst, VarKi);
        list.RemoveVariableFromFormula(VarKi, DelimConst, VarKi);
    }

    // Errors of the run are not reported here: Ц keeps what the run left.
    QString changed;
    QString resultVar = VarPrice;
    QString error;
    TCalculator::GetVariableList(list.GetFormulaCalc(), &list, false, false, changed, resultVar, error);
    QString position;
    TCalculator::Run(&list, error, position);

    const IVarItem *result = list.GetVarByName(VarPrice);
    const double F = result ? result->GetValue() : 0.0;
    // Without Кі the factor keeps the 1 that CalcRasc gave it.
    if (const IVarItem *ki = list.GetVarByName(VarKi))
        KoefMultAll = ki->GetValue();

    FNameForPrintCalc = TCalculator::GetVariableListForPrint(&list, &list, GetDefRascVarShortName, VarPrice);
    SetFormulaCalc(QChar('(') + list.GetScriptWoVar(VarPrice).trimmed() + QChar(')'));
    // Writes the line's default variables into cprm afresh, since CalcRasc goes on using it after
    // the run.
    InitParamsDefault(cprm);
    return F;
}

QString TRascenkaBase::CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet)
{
    text = FormatFloat(fmtMillonCent, CalcRasc(cprm, CVars, prStadSmet));
    return text;
}

// Runs the whole calculation for its side effects: the cost is dropped and only the stored text is
// returned.
QString TRascenkaBase::GetRaschetSt_(int prStadSmeta, Parametr &cprm)
{
    QString text;
    CalcRasc_(cprm, nullptr, text, prStadSmeta);
    return FStRaschet;
}
