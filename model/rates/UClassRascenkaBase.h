#pragma once
// The standard rate line: the line of an estimate by price collections that
// prices one rate of the normative base. Its cost is built from the
// parameters A and B of the rate and its main indicator X, with the
// interpolation bounds, the stage multipliers, the corrections, the
// coefficients of the line and of the contract price and the percentages by
// kinds of design works (UClassRascenkaBaseCalc.cpp); it explains that cost
// in its calculation strings and formulas (UClassRascenkaBaseText.cpp).
//
// One class carries four kinds: a rate from the normative base (tpBase), a
// rate typed by the user (tpTextPos), a rate computed by a formula of the
// script calculator (tpCalc) and, as TRascenkaBaseAx, a unit-price rate
// "A * X" (tpBaseAx). A rate becomes a formula rate when its normative
// record carries a formula or its basis code is one of the formula rates,
// and by ConvertToCalc; never back.
//
// A cost the method cannot compute (a bound of 0 to divide by, a mode the
// book does not offer, a second rate with the same upper bound) is 0, and
// the reason stands in the line's problem list until the next calculation.

#include "UClassRascenkaParent.h"

#include <QString>

#include <cstdint>

class TIBRascenka;

// Interpolation of the main indicator against the bounds of the rate.
enum TypeInterpol : uint8_t {
    tpInterpolNone = 0,    // no interpolation
    tpInterpolMin = 1,     // below the lower bound
    tpInterpolMax = 2,     // above the upper bound
    tpInterpolDisable = 3, // switched off by the user
    tpInterpolA = 4,       // by parameter A against a second rate
};

// Why the last calculation could not price the line.
enum TRascCalcFault : uint8_t {
    rcfNone = 0,
    rcfNoLowerBound,    // interpolation by the lower bound divides by Xmin, which is not above 0
    rcfNoUpperBound,    // interpolation by the upper bound divides by Xmax, which is not above 0
    rcfModeNotInBook,   // interpolation by a second rate in a book that does not offer it
    rcfSameUpperBounds, // the second rate's upper bound equals this rate's
    rcfUnknownMode,     // an interpolation mode the method does not know
};

class TRascenkaBase : public TRascenkaParent {
public:
    // Kinds 1, 4, 7 and 10; a formula rate starts with the formula "A * X".
    explicit TRascenkaBase(TRascenkaClassType kind);
    ~TRascenkaBase() override;

    // --- Normative record and kind.
    // Fills the line from a normative record; with WithProc the percentages,
    // their sets and the constructive elements too.
    void AssignFromBase(const TIBRascenka &record, bool WithProc);
    // Makes the line a formula rate when the record's full basis code holds
    // one of the codes of the formula rates.
    static void SetCalcIfNeed(const TIBRascenka &record, TRascenkaBase &line);
    // The full code holds one of the codes of the formula rates.
    static bool IsFormulaRateCode(const QString &fullCode);
    // The line's own formula (flOnlyRasc) becomes its calculation formula and
    // the line a formula rate.
    void ConvertToCalc();

    // --- Accessors of the editor.
    QString GetFormulaCalc() override;
    QString GetObosnovShifr(int Lang) override;
    QString GetName() override { return Name; }
    QString GetObem() override { return ObemUserSt; }
    // The text as typed; a number (decimal point or comma) also becomes X.
    void SetObem(const QString &value) override;
    QString GetA() override;
    QString GetB() override;
    // A text that is no number sets 0.
    void SetA(const QString &value) override;
    void SetB(const QString &value) override;
    QString GetK1() override;
    QString GetK2() override;
    QString GetK3() override;
    QString GetK4() override;
    QString GetK5() override;
    QString GetK6() override;
    QString GetK7() override;
    QString GetKPred() override;
    // A text that is no number keeps the coefficient.
    void SetK1(const QString &value) override;
    void SetK2(const QString &value) override;
    void SetK3(const QString &value) override;
    void SetK4(const QString &value) override;
    void SetK5(const QString &value) override;
    void SetK6(const QString &value) override;
    void SetK7(const QString &value) override;
    void SetKPred(const QString &value) override;
    void set_InExpedition(bool value) override { InExpedition = value; }
    bool get_InExpedition() override { return InExpedition; }
    QString GetRaschetString() override { return FStRaschet; }
    void SetRaschetString(const QString &) override {}
    QString GetRaschetStringBasis() override { return FStRaschetBasis; }
    QString GetRaschetFormula_() override { return FStFormula; }
    QString GetRaschetFormulaBasis_() override { return FStFormulaBasis; }
    int GetInterpol() override { return Interpol; }
    void SetInterpol(int value) override { Interpol = static_cast<uint8_t>(value); }
    // Empty when Xmin is 0.
    QString GetInterpol_Min() override;
    // A plain number with a decimal point; anything else keeps Xmin.
    void SetInterpol_Min(const QString &value) override;
    // Empty unless Xmax is above 0.
    QString GetInterpol_Max() override;
    // A blank text means no bound (-1); else a plain number with a decimal
    // point; anything else keeps Xmax.
    void SetInterpol_Max(const QString &value) override;
    double get_MaxO() override { return MaxO; }
    void set_MaxO(double value) override { MaxO = value; }
    double get_MinO() override { return MinO; }
    void set_MinO(double value) override { MinO = value; }
    QString GetInterpolA_A2() override;
    void SetInterpolA_A2(const QString &value) override;
    QString GetInterpolA_Max2() override;
    void SetInterpolA_Max2(const QString &value) override;
    bool GetCheckRegionKoef() override { return FCheckRegionKoef; }
    // "A", "B", the bounds and the second rate's values by their variable
    // names (Latin or Cyrillic forms); empty for any other name.
    QString GetVariableValue(const QString &name) override;

    bool CanEditObosnov() override { return ClassType == tpTextPos || ClassType == tpCalc; }
    bool CanEditSize() override;
    bool CanEditInterpol_Max() override { return Interpol == tpInterpolMax; }
    bool CanEditInterpol_Min() override { return Interpol == tpInterpolMin; }
    bool HaveKoef() override { return true; }
    bool HaveProc() override { return true; }
    bool HavePopr() override { return ClassType == tpBase || ClassType == tpBaseAx; }
    // Xmax given, Xmin not negative and B above 0.
    bool IsInterpolParamExist() override;
    // Interpolation by a second rate is possible: not a formula rate, B 0,
    // A above 0, the book not "0П46".
    bool IsInterpolAParamExist() override;
    // The rate is priced by A alone (B 0, A above 0, not in book "0П46"), and
    // it is neither a formula rate nor a unit-price rate.
    bool IsNeedKoeffForTypicalProjects() override;

    // --- Interpolation choice, typical-project coefficient and warnings
    // (UClassRascenkaBaseInterpol.cpp).
    // cmp 1 (with its text) when X lies below Xmin, 2 when it lies above a
    // given Xmax, else 0 and no text.
    void CheckLiquidObem(int &cmp, QString &text, double X) override;
    // Chooses the interpolation mode for the main indicator and tells the
    // user why (message empty when there is nothing to say). A formula
    // rate and a survey rate never interpolate; a mode the user switched off
    // or interpolation by a second rate stays.
    void SetLiquidInterpolation(QString &message) override;
    // For X below half the lower bound, what the book's instructions
    // prescribe in that case; otherwise previous.
    QString MessageFortpInterpolMin(const QString &previous);
    // Keeps the typical-project coefficient in step with the main indicator
    // of a rate priced by A alone: for X above 1 (mode not 4) the line gets
    // a copy of K when it has none (switched off in table 0П40-15), and the
    // coefficient is computed for X; for X up to 1 or mode 4 it is removed.
    // A coefficient the user has switched off is left alone (true). K is
    // the coefficient of the normative base and stays the caller's; none
    // adds nothing. True when the line carries the coefficient for X.
    // ECalcFormulaKoef when its formula does not evaluate.
    bool SetKoeffForTypicalProjects(const TKoefficent *K) override;
    // The first parameter of K becomes value and K takes the result of its
    // formula as value and default value. ECalcFormulaKoef when the formula
    // does not evaluate.
    void SetKoeffTypicProjParam(TKoefPopr *K, double value) override;
    // The warnings of the line as an HTML text for the editor (empty when
    // there is none; always empty for a formula rate): the main indicator
    // against the bounds, missing parameters of interpolation by a second
    // rate, a zero stage coefficient, the typical-project coefficient,
    // rates given for reference only, then the reason of a cost the last
    // calculation could not compute and the warnings every line has.
    QString GetProbleList(int Lang) override;
    // The stage multiplier the warnings check: MulKoeff, but stage 7
    // always k4 + k1 * k7.
    double StageMultiplierForWarning(int stage) const;

    // --- Cost (UClassRascenkaBaseCalc.cpp).
    double CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet) override;
    // The cost as "#,###,##0.00", also into text.
    QString CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet) override;
    // Puts X, А, В, Ц, А2, Хмин, Хмакс, Хмакс2, Х and Кд into the table.
    void InitParamsDefault(Parametr &prm) override;
    // The stage multiplier S of a design stage code.
    double MulKoeff(int stage) const;
    // The unit divisor: 1000 for a line in thousands, else 1.
    double UnitDivisor() const { return FUnitCalc == 1 ? 1000.0 : 1.0; }
    // The B0 factor: the type-11 corrections and the enabled typical-project
    // coefficient.
    double GetKoefB0() const;
    // The cost follows the B0 form: B 0, X above 1, a B0 factor, and the
    // typical-project switch not enabled with a formula.
    bool GetIsB0() const;
    // The percentage factor: 1 unless the split of the kinds of works was
    // changed, else its total / 100.
    virtual double CalcProcSum();
    // The base price without interpolation (mode 0).
    virtual double CalcSumInterpolNone(double Padd);
    // The same without the additions in its plain case; nothing calls it.
    double GetRaschetStInterpolNone();
    // The base price of a formula rate: runs its script.
    double CalcRascFortpCalc(Parametr &cprm, double Padd);
    // What the last calculation could not compute; rcfNone after a good one.
    TRascCalcFault CalcFault() const { return FCalcFault; }

    // --- Texts (UClassRascenkaBaseText.cpp).
    QString GetRaschetSt_(int prStadSmeta, Parametr &cprm) override;
    QString GetRaschetSt(int prStadSmeta, Parametr &cprm, bool Inc2000) override;
    QString GetRaschetFormula(int prStadSmeta, bool flOnlyRasc, bool Inc2000) override;
    QString GetStadKoefFormulaDig(int prStadSmeta) override;
    QString GetStadKoefFormulaSymb(int prStadSmeta) override;
    QString GetStadKoefList(QStringList *stlVarList, int Lang, int TypeDSTU) override;
    QString get_KoefList(int Lang, bool flFullNames, int TypeDSTU) override;
    QString get_KoefList_N2000(int Lang, bool flFullNames, int TypeDSTU) override;
    QString get_PoprList(int Lang, bool flFullNames) override;
    QString get_ProcList(int Lang) override;
    QString get_ProcItog(int Lang, const IPrintProcOptions *PrintOpt) override;
    QString get_NameForPrint(int Lang, bool withParams, QString &TableStr) override;
    // Cores of the string and the formula, which the unit-price rate writes
    // its own way.
    virtual QString GetRaschetStBase(const QString &stB, const QString &stK13, const QString &stK,
                                     const QString &stPrAddins, const QString &stObem);
    virtual QString GetFormulaStBase(const QString &stB, const QString &stK13, const QString &block,
                                     const QString &stK085, const QString &stPrAddins, const QString &stObem);
    virtual QString GetRaschetStBaseIzysk(const QString &stObem, const QString &stPrAddins, const QString &stK);
    // The parameters of the printed name.
    virtual QString GetParamCalc(const QString &stObem);

    // --- Stream: the whole line as one tagged record.
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;

    // --- Fields.
    bool FCheckRegionKoef = true;
    QString FRaschetStParam;
    double k1 = 1;
    double k2 = 1;
    double k3 = 0.5;
    double k4 = 1;
    double k5 = 0.6;
    double k6 = 0.45;
    double k7 = 0.5;
    double kPredP = 1;
    QString ObemSt;
    double ObemUser = 0;
    QString ObemUserSt;
    uint8_t Interpol = tpInterpolNone;
    double MaxO = -1;
    double MinO = 0;
    double CenaIzisk[IziskTypeCount] = {};
    QString InterpolRascObosnov;

protected:
    // What the cost and the texts need of the basis code, made once per
    // code.
    struct TBookInfo {
        QString Obosnov; // the code it was made of
        QString Full;
        QString Book;      // first part, "0П46"
        QString Letter;    // letter group, "П"
        QString BookTable; // book and table part
        int TPBook = 255;  // family of price collections
    };
    const TBookInfo &BookInfo();
    // How the printed parameters name the rate's values, by the family of
    // its price collection: A, B and X; a price Ц and X; none.
    enum TParamFamily { pfNone, pfDesign, pfPrice };
    TParamFamily ParamFamily();
    // The interpolation part of the parameters: "; Хмин=" ... by mode, the
    // names in Latin letters for a unit-price rate.
    QString InterpolParams(bool latin);

private:
    // The percentage coefficients migrate into coefficient lists of their
    // kinds of works (lines stored before build 1).
    void MigrateProcKoefs();
    double CalcRascL(Parametr &cprm, int stage, double Padd, double S, double K);
    // The texts without their coefficient parts (which follow them), and
    // the coefficient parts.
    QString RaschetStBody(int stage, Parametr &cprm, QString &plus, QString &stKi);
    QString RaschetStKoefs(bool Inc2000, const QString &plus, const QString &stKi);
    QString FormulaBody(int stage, bool flOnlyRasc, QString &plus, bool &withKoefs);
    QString FormulaKoefs(bool Inc2000, const QString &plus);
    // The four texts of a calculation; the basis formula with or without
    // index coefficients.
    void MakeTexts(int stage, Parametr &cprm, bool formulaBasisWithIndex);
    // The base price by mode; false (and the fault) when it cannot be had.
    bool BasePrice(double Padd, double &F);
    // The stored sums of the line's kind of costs and survey.
    void PutSums(double F, double Y, bool surveyOnlyField);

    TBookInfo FBookInfo;
    TRascCalcFault FCalcFault = rcfNone;
};

// The unit-price rate: A times X, variables named with Latin letters.
class TRascenkaBaseAx : public TRascenkaBase {
public:
    explicit TRascenkaBaseAx(TRascenkaClassType kind = tpBaseAx) : TRascenkaBase(kind) {}

    double CalcSumInterpolNone(double Padd) override;
    QString GetRaschetStBase(const QString &stB, const QString &stK13, const QString &stK, const QString &stPrAddins,
                             const QString &stObem) override;
    QString GetFormulaStBase(const QString &stB, const QString &stK13, const QString &block, const QString &stK085,
                             const QString &stPrAddins, const QString &stObem) override;
    QString GetRaschetStBaseIzysk(const QString &stObem, const QString &stPrAddins, const QString &stK) override;
    QString GetParamCalc(const QString &stObem) override;
};
