#pragma once
// The inspection line of an estimate by price collections (kinds 8 and 11):
// a rate of the normative books of inspection, technical inventory and
// survey priced by labour. Its cost is the normative labour per unit of
// the main indicator (Trud, the parameter B) times the main indicator times
// the cost of one man-day (or man-hour, or the minimum wage for the books
// that give labour in coefficients of it). The line holds that cost twice,
// for design and for survey kinds of costs; the estimate's rate-line list
// puts its wages in when the line is pasted and, for kind 8, whenever the
// wages change (IRascenkaZP). Kind 11 is the same line whose price is a
// formula of the script calculator.
//
// The labour unit comes from the book of the basis code (GetZPSizeObosnov):
// 1 man-hours for the hour books, 2 coefficients of the minimum wage for
// the books of the letter "Э", else 0 man-days.

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"

#include <QString>

#include <cstdint>

class TIBRascenka;

class TRascenkaObserveNew : public TRascenkaParent, public IRascenkaZP {
public:
    // Kind 8 or 11; counted, costs of a man-day 355 (design) and 2080
    // (survey), index coefficient 1.
    explicit TRascenkaObserveNew(TRascenkaClassType kind = tpObserveNew);

    // --- Overridden operations of the rate line.
    QString GetName() override { return Name; }
    // The main indicator as typed.
    QString GetObem() override { return ObemUserSt; }
    // Keeps the typed text; a number becomes the main indicator and
    // rebuilds the coefficient by volume among the corrections.
    void SetObem(const QString &text) override;
    // The man-day cost in force and the labour, as "#0.00###".
    QString GetA() override;
    QString GetB() override;
    // A text that is no number stores 0.
    void SetA(const QString &text) override;
    void SetB(const QString &text) override;
    double Get_A() override { return GetZP(); }
    void Set_A(double value) override { FZPProj = value; }
    double Get_B() override { return Trud; }
    void Set_B(double value) override { Trud = value; }
    // The index coefficient; a text that is no number changes nothing.
    QString GetK1() override;
    void SetK1(const QString &text) override;
    QString GetRaschetString() override { return FStRaschet; }
    QString GetRaschetFormula_() override { return FStFormula; }
    // The line's coefficients for its kind of costs, then the estimate's
    // contract-price coefficients for the estimate kind of that kind.
    QString get_KoefList(int Lang, bool flFullNames, int TypeDSTU) override;
    // The total of the percentages by kinds of design works; empty unless
    // the split was changed.
    QString get_ProcItog(int Lang, const IPrintProcOptions *PrintOpt) override;
    QString get_SummaBasis() override { return QString(); }
    // The printed basis reference of the inspection books; with details the
    // labour, the main indicator, the man-day cost and the index after "#".
    QString get_NameForPrint(int Lang, bool withParams, QString &TableStr) override;
    // The kind of costs only (the coefficient list keeps its own).
    void SetVidZatrat(TVidZatrat vz) override { FVidZatrat = vz; }
    QString GetRaschetSt_(int, Parametr &) override { return FStRaschet; }
    // CalcRasc as "#,###,##0.00".
    QString CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet) override;
    double CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet) override;
    QString GetRaschetFormula(int prStaSmeta, bool flOnlyRasc, bool Inc2000) override;
    QString CheckFormulaSyntax(QString &stFormula, int &CodeError, Parametr *cprm) override;
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;
    // " * " and the index coefficient when it is not 1.
    QString GetStadKoefFormulaDig(int prStaSmeta) override;
    QString GetStadKoefFormulaSymb(int prStaSmeta) override;
    // A zero main indicator, man-day cost or labour, then the base's
    // problems, as an HTML fragment; empty when there is none.
    QString GetProbleList(int Lang) override;

    using TRascenkaParent::GetRaschetSt;
    // The calculation text with the values of the last calculation.
    QString GetRaschetSt(int prStadSmeta, Parametr &cprm, bool Inc2000);

    // --- The man-day costs (IRascenkaZP).
    // The survey cost for the field kinds of costs, else the design cost.
    double GetZP() const;
    int GetZPSize() override { return GetZPSizeObosnov(GetBasisKey()); }
    void SetZPProj(double value) override { FZPProj = value; }
    void SetZPIzysk(double value) override { FZPIzysk = value; }
    // "чел.-день" / "люд.-день", "чел.-час" / "люд.-год.", or nothing for
    // the minimum-wage unit, in the line's language.
    QString GetZPSizeName();
    // The labour unit of a full basis code.
    static int GetZPSizeObosnov(const QString &fullCode);

    // --- Plain operations.
    // The cost of one unit of the main indicator, "#0.00###".
    QString GetSummaForPrintEd(int Thous) const;
    // The printed name of the form 3-На.
    QString get_NameForPrint3Na(int Lang, bool withDetails, int PrintSmetZeroInt);
    // Fills the line from a normative record; the caller has put the day
    // costs of the estimate into the line. WithProc also copies the
    // percentages and constructive elements.
    void AssignFromBase(const TIBRascenka &Src, bool WithProc);
    // Takes the values a formula produced back into the line (X, А, В,
    // Хмин, Хмакс, А2, Хмакс2).
    void GetParamsCalc(ICollCalculator &list);
    using TRascenkaParent::InitParamsDefaultForRaschet;
    // The calculator list of a formula line: the default variables (А the
    // man-day cost, В and Ц the labour), the others of CollRaschet1 valued
    // from the lines of the list, not from the estimate's table.
    void InitParamsDefaultForRaschet(ICollCalculator &CollRaschet, ICollCalculator *CollRaschet1)
    {
        TRascenkaParent::InitParamsDefaultForRaschet(CollRaschet, CollRaschet1, nullptr);
    }
    // The price of a formula line (kind 11) into FSumma.
    void CalcRascFortpCalc(Parametr &cprm, double PoprAddins);
    // "(" + the price expression with the values put in + " " + the
    // additions + ")" + stK.
    QString RaschetStForCalc(const QString &stPrAddins, const QString &stK, Parametr &cprm);

    // --- Fields.
    double FSummaEd = 0;
    double FZPProj = 355.0;
    double FZPIzysk = 2080.0;
    double ObemUser = 0;
    QString ObemSt;
    QString ObemUserSt;
    double Trud = 0;
    double Kindx = 1.0;
};
