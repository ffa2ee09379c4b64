#pragma once
// The rate line: the common base of every line of an estimate by price
// collections (standard rates, formula lines, text positions, notes,
// sections, non-standard equipment and inspection lines).
//
// It holds what all kinds share (basis code, names, main indicator and
// parameters, the cost split by kind of costs and by type of survey, the
// owned lists of coefficients, corrections and percentages by kind of
// works) and declares the virtual operations through which the list, the
// estimate, the editor and the printed forms work with any line; each kind
// overrides what it needs. The base itself is never placed in an estimate:
// the factory of the rate-line list (UClassCollRascenkaParent.h) makes one
// of the kinds.
//
// A line is also a formula variable (IVarItem, whose value is its cost and
// whose name is its first market analytic variable), the object scripts
// reach it by (IRascScript) and the position the editor sees
// (ISmetaBasePosition).
//
// Ownership: a line owns the ten parts it creates; it does not own its list
// (ptrCollection) or its owner (Parent).

#include "ClassCalculatorU.h"
#include "UClassAnalyticVariablesList.h"
#include "UClassConstructiv.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassProcent.h"
#include "UClassSbornikInfo.h"
#include "UClassVidZatrat.h"
#include "UInterfaceParent.h"
#include "UInterfaceSmetaBasePosition.h"
#include "UqvShowAttrib.h"
#include "Streams.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

class Parametr;
class TCollKoefficentDC;
class TCollRascAnalytic;
class TCollRascenkaParent;
class TPropertyWriter;

// Progress of reading or writing a list of lines: the text ("@" keeps the
// status text), a data value, an item count (negative: adds to the total;
// 65535: keeps it), a text the receiver may fill, and a position.
using TStreamProgress = std::function<void(const QString &text, int data, int count, QString &outText, int position)>;

// One call of the callback, when given: "@" (keep the status text), 0, the
// count, an out text and -1. Lists call it before their lines, lines once
// per record (with 65535: the total stays).
void CallStreamProgress(const TStreamProgress &progress, int count = 65535);

// Print format of the amounts of a line.
enum TFormatPrn : uint8_t {
    fmtprHrn = 0,
    fmtprCent = 1,
};

// Sets every element of the arrays to 0.
template <class... Arrays>
void ZeroSumArrays(Arrays &...arrays)
{
    (std::fill(std::begin(arrays), std::end(arrays), 0.0), ...);
}

class TRascenkaParent : public ISmetaBasePosition, public IVarItem, public IRascScript {
public:
    explicit TRascenkaParent(TRascenkaClassType kind);
    ~TRascenkaParent() override;
    TRascenkaParent(const TRascenkaParent &) = delete;
    TRascenkaParent &operator=(const TRascenkaParent &) = delete;

    // A copy through this kind's stream record (written by Src, read by
    // this line), then the stage and the owner link of Src.
    void AssingFrom(TRascenkaParent &Src);

    // --- Virtual operations, in the order the kinds know them.
    virtual QString GetFormulaCalc();
    // The basis code in short form with "-".
    virtual void SetShortObosnov(const QString &code);
    QString GetNumber() override { return Num; }
    void SetNumber(const QString &) override {}
    QString GetObosnov() override { return FObosnov; }
    void SetObosnov(const QString &value) override { FObosnov = value; }
    // The basis code, two line feeds and the printed basis.
    QString GetObosnovShifr(int Lang) override;
    QString GetHaracter() override { return NameUser; }
    void SetHaracter(const QString &value) override { NameUser = value; }
    QString GetName() override { return Name; }
    void SetName(const QString &) override {}
    QString GetPrim() override { return Prim; }
    void SetPrim(const QString &value) override { Prim = value; }
    QString GetSize() override { return Size; }
    void SetSize(const QString &value) override { Size = value; }
    QString GetObem() override { return QString(); }
    void SetObem(const QString &) override {}
    double GetObemD() override { return FObem; }
    void SetObemD(double value) override { FObem = value; }
    QString GetA() override { return QString(); }
    QString GetB() override { return QString(); }
    void SetA(const QString &) override {}
    void SetB(const QString &) override {}
    virtual double Get_A() { return FA; }
    virtual void Set_A(double value) { FA = value; }
    virtual double Get_B() { return FB; }
    virtual void Set_B(double value) { FB = value; }
    // Stage multipliers as text.
    QString GetK1() override { return QString(); }
    QString GetK2() override { return QString(); }
    QString GetK3() override { return QString(); }
    QString GetK4() override { return QString(); }
    QString GetK5() override { return QString(); }
    QString GetK6() override { return QString(); }
    QString GetK7() override { return QString(); }
    QString GetKPred() override { return QString(); }
    void SetK1(const QString &) override {}
    void SetK2(const QString &) override {}
    void SetK3(const QString &) override {}
    void SetK4(const QString &) override {}
    void SetK5(const QString &) override {}
    void SetK6(const QString &) override {}
    void SetK7(const QString &) override {}
    void SetKPred(const QString &) override {}
    void set_InExpedition(bool) override {}
    bool get_InExpedition() override { return false; }
    // Whether the line takes part in the totals and in numbering.
    virtual bool GetIsCalculate() { return FIsCalculate; }
    // Stores the flag and tells the owner.
    virtual void SetIsCalculate(bool value);
    // Stores the flag only; what an owner uses to switch its lines.
    virtual void SetIsCalculateToDown(bool value) { FIsCalculate = value; }
    QString GetRaschetString() override { return QString(); }
    void SetRaschetString(const QString &) override {}
    QString GetRaschetStringBasis() override { return QString(); }
    QString GetRaschetFormula_() override { return QString(); }
    QString GetRaschetFormulaBasis_() override { return QString(); }
    int GetInterpol() override { return 0; }
    void SetInterpol(int) override {}
    QString GetInterpol_Min() override { return QString(); }
    void SetInterpol_Min(const QString &) override {}
    QString GetInterpol_Max() override { return QString(); }
    void SetInterpol_Max(const QString &) override {}
    double get_MaxO() override { return -1; }
    void set_MaxO(double) override {}
    double get_MinO() override { return 0; }
    void set_MinO(double) override {}
    QString GetInterpolA_A2() override { return QString(); }
    void SetInterpolA_A2(const QString &) override {}
    QString GetInterpolA_Max2() override { return QString(); }
    void SetInterpolA_Max2(const QString &) override {}
    // The last statement of the formula: its last word between ";" and
    // "=", trimmed.
    virtual QString GetstFormulaCalc();
    QString get_KoefList(int, bool, int) override { return QString(); }
    QString get_KoefList_N2000(int, bool, int) override { return QString(); }
    // The listing of the line's corrections.
    QString get_PoprList(int Lang, bool flFullNames) override;
    QString get_ProcList(int) override { return QString(); }
    QString get_ProcItog(int, const IPrintProcOptions *) override { return QString(); }
    TCollProcentRasc *get_Proc() override { return Proc.get(); }
    TCollKoefProc *get_KoefProc() override { return KoefsProc.get(); }
    TCollKoefficent *get_Koefs() override { return Koeff.get(); }
    void CheckLiquidObem(int &, QString &, double) override {}
    void SetLiquidInterpolation(QString &) override {}
    // The cost with exactly DigCount decimals and thousands separators.
    QString get_Summa() override;
    // The base-price sum of the line's kind of costs with up to 9 decimals;
    // "0.0" for a kind outside vzVidzatrat.
    QString get_SummaBasis() override;
    bool get_IsCalculate() override { return GetIsCalculate(); }
    // FStadSmet and the stage of the percentages.
    virtual void set_StadSmet(int stage);
    // The printed basis reference of the line's code in the language
    // (get_NameForPrintLoc, the whole reference); TableStr receives its table
    // part. withParams serves the standard line.
    QString get_NameForPrint(int Lang, bool withParams, QString &TableStr) override;
    // The work column of the printed forms: the shown name; with fl_Obem the
    // main indicator with its unit and formula (not for a formula line of a
    // survey collection); with withPrim the note; the count N when not 1.
    QString get_HarakterForPrint(int Lang, bool withPrim, bool fl_Obem) override;
    // Thous 0: as get_Summa; 1: the cost / 1000 with DigCount + 3 decimals.
    QString get_SummaForPrint(int Thous) override;
    // The kind of costs, also of the coefficient list.
    virtual void SetVidZatrat(TVidZatrat vz);
    void SetDigCount(uint8_t count) override { FDigCount = count; }
    virtual void SetUnitCalc(uint8_t value) { FUnitCalc = value; }
    virtual void SetIsRoundBasis(bool value) { FIsRoundBasis = value; }
    virtual void setLang(int lang) { FLang = lang; }
    QString GetRaschetSt_(int, Parametr &) override { return QString(); }
    QString CalcRasc_(Parametr &, TCollRascAnalytic *, QString &, int) override { return QString(); }
    // The coefficient list holds at least one coefficient.
    bool HasKoef() override;
    // Calculates the line: its cost, its sums and its texts. The list
    // zeroes the line's per-kind sums (ClearSums) before it calls this.
    virtual double CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet);
    // Puts the default variables of the line into the evaluator table: X,
    // А, В, Ц (= B), А2, Хмин, Хмакс, Хмакс2 and Х, Latin look-alike letters
    // turned Cyrillic.
    virtual void InitParamsDefault(Parametr &prm);
    // Checks the price formula against CollRaschet1 by running it. 0 and an
    // empty message when it runs (stFormula then holds the script that ran);
    // 2 and the message otherwise. A formula in the old operator syntax is
    // rewritten first, and the message then shows the rewritten text unless
    // an error follows. cprm serves the inspection line.
    virtual QString CheckFormulaSyntax(QString &stFormula, int &CodeError, Parametr *cprm);
    // The check with the formula analysed statement by statement
    // (GetVariableList1) or as one text (GetVariableList).
    QString CheckFormulaSyntaxBy(QString &stFormula, int &CodeError, bool byStatement);
    // The calculation string with (Inc2000) or without index coefficients.
    virtual QString GetRaschetSt(int, Parametr &, bool) { return QString(); }
    virtual QString GetRaschetFormula(int, bool, bool) { return QString(); }
    virtual void SaveToStream(TStream &stream, const TStreamProgress &progress = {});
    virtual void LoadFromStream(TStream &stream, const TStreamProgress &progress = {});
    // The parts of the stored record that the rate kinds write alike. The
    // head opens property 1: the basis, the name, the user's name, the unit,
    // the first composition text and the kind-of-costs byte. The reader
    // returns the byte as stored: each kind takes it in its own way.
    void SaveHeadRecord(TStream &p) const;
    // Asks the processor for the bytes of the line's lists, which its writer
    // reads, so that they come in from memory while another line is written
    // (see TCollRascenkaParent::SaveToStream). Changes nothing.
    void PrefetchListsForSave() const;
    uint8_t LoadHeadRecord(TStream &p);
    // The volume part of property 1 in the kinds that keep a volume (the
    // fields are the kind's own): the volume, its text, the user's volume
    // and its text, then the line's sum.
    void SaveVolumeRecord(TStream &p, double volume, const QString &text, double userVolume,
                          const QString &userText) const;
    void LoadVolumeRecord(TStream &p, double &volume, QString &text, double &userVolume, QString &userText);
    // Properties 2-5 of the kinds that store the line's lists under them:
    // the coefficients, the percentages, the corrections, the percentage
    // collections. The reader takes 3-5 and passes over another tag (the
    // coefficients are read by the kind, which sets them up after).
    void SaveListRecords(TPropertyWriter &w) const;
    void LoadListRecord(uint16_t code, TStream &p);
    // Follows the owner's coefficients and corrections; true when the line
    // changed.
    virtual bool AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where);
    virtual bool AssignKoefProcFromParent(const TCollKoefProc *Ck, int where);
    // Whether the line carries the coefficient (for the line's kind of
    // costs and collection), with its listing line as the text.
    virtual bool GetCommonKoef(const TKoefficent *KoefPar, const TPopravka *Popr, int Lang, QString &text);
    // What a copy through the stream does not carry: the stage and the
    // owner link.
    virtual void AssingRuntimeVar(const TRascenkaParent &Src);
    virtual void KoeffAdd(std::unique_ptr<TKoefficent> K);
    virtual void KoefDel(int idx);
    // Numbers the line: a counted line takes the next value of the line
    // counter StartPos, another an empty number. StRazdel and StartRazdel
    // (the section prefix and counter) serve the sections.
    virtual void ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos);
    // Enables or disables the percentage item of that ID, if present.
    virtual void SetProcentState(int ID, bool State);
    void SetKoeffTypicProjParam(TKoefPopr *, double) override {}
    bool SetKoeffForTypicalProjects(const TKoefficent *) override { return false; }
    bool IsNeedKoeffForTypicalProjects() override { return false; }
    // Switches the typical-project coefficient of the list (the first one in
    // the opposite state) to the state given.
    void SetStateKTP(bool state) override;
    virtual QString GetStadKoefFormulaDig(int) { return QString(); }
    virtual QString GetStadKoefFormulaSymb(int) { return QString(); }
    virtual QString GetStadKoefList(QStringList *, int, int) { return QString(); }
    // The basis code when a correction lacks a name in that language.
    virtual QString IsRascWEmptyKoeffsNames(int lang);
    bool CanEditObosnov() override { return false; }
    bool CanEditName() override { return true; }
    bool CanEditSize() override { return true; }
    bool CanEditObem() override { return true; }
    bool CanEditInterpol() override { return true; }
    bool CanEditInterpol_Max() override { return true; }
    bool CanEditInterpol_Min() override { return true; }
    bool HaveKoef() override { return false; }
    bool HaveProc() override { return false; }
    bool HavePopr() override { return false; }
    // A kind of costs or of survey that only a damaged record can hold, a
    // missing name, and a split by kinds of works that is not 100 % without
    // coefficients of its own.
    QString GetProbleList(int Lang) override;
    bool IsInterpolParamExist() override { return false; }
    bool IsInterpolAParamExist() override { return false; }
    QString GetVariableValue(const QString &) override { return QString(); }
    // Whether the regional coefficient of survey works is checked for the
    // line (kinds that price rates answer their own setting).
    virtual bool GetCheckRegionKoef() { return true; }
    // The section's own lines; none for every other kind.
    virtual TCollRascenkaParent *GetCollRasc() { return nullptr; }

    // --- Plain operations.
    // RascN as text; a text that is no integer sets 1.
    QString GetRascN() override { return QString::number(RascN); }
    void SetRascN(const QString &value) override;
    // Russian names and values of the kinds of costs and of survey.
    QString get_VidZatrat() override;
    TVidZatrat get_VidZatratVal() override { return FVidZatrat; }
    QString get_VidIzisk() override;
    TVidIzisk get_VidIziskVal() override { return FVidIzisk; }
    double get_SummaDbl() override { return FSumma; }
    double GetSums(TVidZatrat vz) const { return vz < VidZatratCount ? FSums[vz] : 0.0; }
    double GetSumsRub(TVidZatrat vz) const { return vz < VidZatratCount ? FSumsRub[vz] : 0.0; }
    void SetVidIzisk(TVidIzisk vi) { FVidIzisk = vi; }
    uint8_t GetDigCount() const override { return FDigCount; }
    // The count of decimals of the correction factors and its switch.
    void SetDigCountKoef(uint8_t count);
    void SetIsDigCountKoef(bool value);
    // The basis code in full form.
    QString GetBasisKey() const;
    // The book number, the table and the rate number of the full code
    // ("-" between their parts; empty for a blank code).
    QString get_booknum() override;
    QString get_tablenum() override;
    QString get_punktnum() override;
    // "Осн.показ." (Ukrainian "Розр.показ.").
    static QString GetObemNameShort(int Lang);
    // The text of the language, else of the other one.
    QString GetSostavByLang(int Lang) const;
    QString GetCategoryByLang(int Lang) const;
    // Binds the coefficient list to the book of a departmental basis code.
    void SetSbornikInKoeffs();
    // Deletes the coefficient from that kind of works (and the kind's entry
    // when it empties), then the percentages re-read their coefficients.
    void DeleteKoefProc(int ID_Proc, const QString &GuidKoef);
    // The owner's contract-price coefficients; none without an owner.
    TCollKoefficentDC *GetKoeffDC();
    // The list that holds the line as a variable list; none outside one.
    ICollCalculator *GetCollRaschet1();
    // Zeroes every sum by kind of costs and by type of survey (not FSumma).
    void ClearSums();

    // --- Kinds that only a damaged record can hold.
    // The kind of survey takes the cost too: field kinds, or office kinds
    // done in an expedition.
    bool SurveyKindTakesCost() const;
    // The kind of costs lies outside its table, or the kind of survey does
    // where it takes the cost. Such a line is priced 0 whatever it holds, so
    // that no total, share or percentage counts what another leaves out.
    bool StoredKindDamaged() const;
    // Why (the problem list's entry); empty for a sound line.
    QString StoredKindFault(int Lang) const;
    // For the calculations: a damaged line gets cost 0, no sums and no
    // shares by kinds of works; true when it was one.
    bool PriceAsDamaged();

    // --- Printed basis reference.
    // The reference of any full code: the book text, ", " and the table text
    // by the naming scheme of the code's family of price collections (the
    // line's own printed table text FObosnovPrint[Lang] replacing the
    // composed one). With IsPrintTableOnly only the table text, empty when
    // it equals the TableStrIn given. TableStrIn receives the table text
    // (the code's table part where no scheme applies); an invalid or blank
    // code gives an empty text and leaves it alone. A text position prints
    // its code as stored; sections, notes, non-standard equipment and
    // inspection lines get an empty text.
    QString get_NameForPrintLoc(int Lang, bool withParams, QString &TableStrIn, const QString &BasisKey,
                                bool IsPrintTableOnly);

    // --- Formula variables.
    // Fills the calculator list of one calculation: the default variables
    // (X, А, В, Ц, А2, Хмин, Хмакс, Хмакс2, Кд), then each variable of
    // CollRaschet1 that is not a default one, valued from cprm when it holds
    // the name, else from the line of the rate-line list that declares it
    // (its cost), else by its own value.
    void InitParamsDefaultForRaschet(ICollCalculator &CollRaschet, ICollCalculator *CollRaschet1,
                                     const Parametr *cprm);
    // Sets the named variable of the list (its name becomes the one given)
    // or appends a new plain variable the list owns.
    static void CollRaschet_add(ICollCalculator &CollRaschet, const QString &VarName, double value);
    // The formula with Latin look-alike letters turned Cyrillic.
    void SetFormulaCalc(const QString &text);
    // The formula of the main indicator as ObemFormula shows it.
    QString GetFormulaObem(bool withDiscript, bool GetRashet, int Lang);
    // The calculation text of a formula line: "(" + the price expression
    // with the values put in + " " + the additions + ")" + stK. stKi
    // receives " * " and the expression of the factor Кі, when the list
    // holds one. cprm is not used.
    QString RaschetStForCalc(const QString &stPrAddins, const QString &stK, Parametr *cprm, QString &stKi);
    // The percentages by kinds of works inside a calculation string, at the
    // line's stage (values / 100 as "#0.00###").
    QString GetProcFormulaCalc(bool flPrintProcInFormula);
    // The listing of the coefficients of the enabled kinds of works that
    // carry coefficients of their own.
    QString GetProcKoefList(bool flFullDiscr);

    // --- IVarItem: the line as a formula variable.
    QString GetVarType() const override { return QStringLiteral("TRascScript"); }
    // The first market analytic variable; empty when there is none.
    QString GetVarName() const override;
    void SetVarName(const QString &name) override { AVars->AddVar(name); }
    QString GetScript() const override { return FFormulaCalc; }
    void SetScript(const QString &script) override { FFormulaCalc = script; }
    double GetValue() const override { return FSumma; }
    void SetValue(double value) override { FSumma = value; }

    // --- IRascScript.
    double GetR() const override { return FSumma; }
    void SetR(double value) override { FSumma = value; }

    // --- Fields.
    bool FIsRoundBasis = false;
    int32_t Build = 0;
    double FObem = 0;
    double FA = 0;
    double FB = 0;
    double FSummaWOProcents = 0;
    uint8_t FDigCount = 0;
    uint8_t FUnitCalc = 0;
    QString FObosnov;
    double FSumma = 0;
    QString FStRaschet;
    QString FStFormula;
    QString FStRaschetBasis;
    QString FStFormulaBasis;
    double FSums[VidZatratCount] = {};
    double FSumsRub[VidZatratCount] = {};
    double FSumsIzsk[IziskTypeCount] = {};
    double FSumsRubIzsk[IziskTypeCount] = {};
    double FSumsIzsk_Avto[IziskTypeCount] = {};
    double FSumsRubIzsk_Avto[IziskTypeCount] = {};
    TVidZatrat FVidZatrat = vzNone;
    TVidIzisk FVidIzisk = viNone;
    int32_t FStadSmet = 0;
    QString FVarName;
    QString FFormulaCalc;
    QString FNameForPrintCalc;
    QString FObosnovPrint[2];
    int32_t FLang = 0;
    bool FIsCalculate = false;
    QString Num;
    QString Name;
    QString Size;
    QString Prim;
    QString NameUser;
    QString Sostav[2];
    QString Category[2];
    TCollRascenkaParent *ptrCollection = nullptr; // not owned
    IParent *Parent = nullptr;                    // not owned
    int32_t RascN = 1;
    TFormatPrn FormatPrn = fmtprHrn;
    std::unique_ptr<TqvShowAttrib> ShowAttrib;
    std::unique_ptr<TCollKoefficent> Koeff;
    std::unique_ptr<TCollProcentRasc> Proc;
    std::unique_ptr<TCollKoefProc> KoefsProc;
    std::unique_ptr<TCollProcents> CollProc;
    std::unique_ptr<TCollPopravka> Poprav;
    std::unique_ptr<TCollConstructivVid> ProjPart;
    TRascenkaClassType ClassType;
    TSbornikState State = ssEnable;
    QString State_Comment;
    std::unique_ptr<TCollCalculator> ObemFormula;
    std::unique_ptr<TCollCalculator> CollRaschet1;
    bool InExpedition = false;
    TIziskType IziskType = tpIzskNone;
    std::unique_ptr<TAnalyticVariablesList> AVars;
    QString InterpolRascObosnovPrint;
    double Interpol_min = 0;
    double Interpol_max = 0;
    double InterpolA_A2 = 0;
    double InterpolA_Max2 = 0;
    double MultAllKoeffDC = 0;
    double KoefMultAll = 0;
};
