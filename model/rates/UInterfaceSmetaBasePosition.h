#pragma once
// A rate line as the estimate editor sees it: every cell it draws or edits
// (basis code, name, main indicator, parameters, stage multipliers,
// interpolation bounds, the can-edit flags, the problem list, the count N,
// the cost). Implemented by every line of an estimate by price collections
// (TRascenkaParent); each operation dispatches to the line's own operation
// of that name, so the overrides of the line kinds apply.
//
// Language arguments: 0 Russian, 1 Ukrainian. Not reference-counted.

#include "UClassVidZatrat.h"

#include <QString>

#include <cstdint>

class Parametr;
class TCollKoefProc;
class TCollKoefficent;
class TCollProcentRasc;
class TCollRascAnalytic;
class TKoefPopr;
class TKoefficent;

// What a line's percentage total line asks of the print options of its
// document.
class IPrintProcOptions {
public:
    virtual ~IPrintProcOptions() = default;
    // Print the percentages inside the calculation formula.
    virtual bool GetIsPrintProcInFormula() const = 0;
    // Print the coefficients of the percentages inside the formula.
    virtual bool GetIsPrintProcKoefsInFormula() const = 0;
};

class ISmetaBasePosition {
public:
    virtual ~ISmetaBasePosition() = default;

    virtual QString GetNumber() = 0;
    virtual void SetNumber(const QString &value) = 0;
    virtual QString GetObosnov() = 0;
    virtual void SetObosnov(const QString &value) = 0;
    virtual QString GetObosnovShifr(int Lang) = 0;
    virtual QString GetHaracter() = 0;
    virtual void SetHaracter(const QString &value) = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString &value) = 0;
    virtual QString GetPrim() = 0;
    virtual void SetPrim(const QString &value) = 0;
    virtual QString GetSize() = 0;
    virtual void SetSize(const QString &value) = 0;
    virtual QString GetObem() = 0;
    virtual void SetObem(const QString &value) = 0;
    virtual double GetObemD() = 0;
    virtual void SetObemD(double value) = 0;
    virtual bool CanEditSize() = 0;
    virtual QString GetA() = 0;
    virtual void SetA(const QString &value) = 0;
    virtual QString GetB() = 0;
    virtual void SetB(const QString &value) = 0;
    virtual QString GetK1() = 0;
    virtual void SetK1(const QString &value) = 0;
    virtual QString GetK2() = 0;
    virtual void SetK2(const QString &value) = 0;
    virtual QString GetK3() = 0;
    virtual void SetK3(const QString &value) = 0;
    virtual QString GetK4() = 0;
    virtual void SetK4(const QString &value) = 0;
    virtual QString GetK5() = 0;
    virtual void SetK5(const QString &value) = 0;
    virtual QString GetK6() = 0;
    virtual void SetK6(const QString &value) = 0;
    virtual QString GetK7() = 0;
    virtual void SetK7(const QString &value) = 0;
    virtual QString GetKPred() = 0;
    virtual void SetKPred(const QString &value) = 0;
    virtual QString GetRascN() = 0;
    virtual void SetRascN(const QString &value) = 0;
    virtual void set_InExpedition(bool value) = 0;
    virtual bool get_InExpedition() = 0;
    virtual QString GetRaschetString() = 0;
    virtual void SetRaschetString(const QString &value) = 0;
    virtual QString GetRaschetStringBasis() = 0;
    virtual QString GetRaschetFormula_() = 0;
    virtual QString GetRaschetFormulaBasis_() = 0;
    // Interpolation mode: 0 none, 1 lower bound, 2 upper bound, 3 disabled,
    // 4 by a second rate.
    virtual int GetInterpol() = 0;
    virtual void SetInterpol(int value) = 0;
    virtual QString GetInterpol_Min() = 0;
    virtual void SetInterpol_Min(const QString &value) = 0;
    virtual QString GetInterpol_Max() = 0;
    virtual void SetInterpol_Max(const QString &value) = 0;
    virtual double get_MaxO() = 0;
    virtual void set_MaxO(double value) = 0;
    virtual double get_MinO() = 0;
    virtual void set_MinO(double value) = 0;
    virtual QString get_VidZatrat() = 0;
    virtual TVidZatrat get_VidZatratVal() = 0;
    virtual QString get_VidIzisk() = 0;
    virtual TVidIzisk get_VidIziskVal() = 0;
    virtual QString GetInterpolA_A2() = 0;
    virtual void SetInterpolA_A2(const QString &value) = 0;
    virtual QString GetInterpolA_Max2() = 0;
    virtual void SetInterpolA_Max2(const QString &value) = 0;
    virtual QString get_Summa() = 0;
    virtual double get_SummaDbl() = 0;
    virtual QString get_SummaBasis() = 0;
    // Thous 1: in thousands.
    virtual QString get_SummaForPrint(int Thous) = 0;
    virtual QString get_booknum() = 0;
    virtual QString get_tablenum() = 0;
    virtual QString get_punktnum() = 0;
    // The printed basis; TableStr receives its table part.
    virtual QString get_NameForPrint(int Lang, bool withParams, QString &TableStr) = 0;
    // The text of the work column.
    virtual QString get_HarakterForPrint(int Lang, bool withPrim, bool fl_Obem) = 0;
    virtual QString get_KoefList(int Lang, bool flFullNames, int TypeDSTU) = 0;
    virtual QString get_KoefList_N2000(int Lang, bool flFullNames, int TypeDSTU) = 0;
    virtual QString get_PoprList(int Lang, bool flFullNames) = 0;
    virtual QString get_ProcItog(int Lang, const IPrintProcOptions *PrintOpt) = 0;
    virtual QString get_ProcList(int Lang) = 0;
    virtual TCollProcentRasc *get_Proc() = 0;
    virtual TCollKoefProc *get_KoefProc() = 0;
    virtual TCollKoefficent *get_Koefs() = 0;
    virtual uint8_t GetDigCount() const = 0;
    virtual bool get_IsCalculate() = 0;
    virtual bool CanEditObosnov() = 0;
    virtual bool CanEditName() = 0;
    virtual bool CanEditObem() = 0;
    virtual bool CanEditInterpol() = 0;
    virtual bool CanEditInterpol_Max() = 0;
    virtual bool CanEditInterpol_Min() = 0;
    virtual bool HaveKoef() = 0;
    virtual bool HaveProc() = 0;
    virtual bool HavePopr() = 0;
    // Calculates the line; its cost as text.
    virtual QString CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet) = 0;
    virtual QString GetRaschetSt_(int prStadSmeta, Parametr &cprm) = 0;
    virtual bool HasKoef() = 0;
    // Compares X with the bounds: cmp 0 inside, 1 below, 2 above, with its
    // text.
    virtual void CheckLiquidObem(int &cmp, QString &text, double X) = 0;
    virtual void SetLiquidInterpolation(QString &message) = 0;
    virtual void SetKoeffTypicProjParam(TKoefPopr *K, double value) = 0;
    virtual bool SetKoeffForTypicalProjects(const TKoefficent *K) = 0;
    virtual bool IsNeedKoeffForTypicalProjects() = 0;
    virtual void SetStateKTP(bool state) = 0;
    // HTML fragments for the editor's warning column.
    virtual QString GetProbleList(int Lang) = 0;
    virtual bool IsInterpolParamExist() = 0;
    virtual bool IsInterpolAParamExist() = 0;
    virtual QString GetVariableValue(const QString &name) = 0;
};
