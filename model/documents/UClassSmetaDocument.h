#pragma once
// The estimate document.
//
// TSmetaDocument is the common ancestor of the eight kinds of estimate that
// make up a project (the kind factory, USmetaKinds.h, builds them by their
// document kind code). It holds what every kind has: the header texts, the
// totals, the state and the dirty flags, and the owned lists of
// coefficients, contract-price coefficients, additional costs, percentages
// by kind of design works with their coefficients, the act totals, the
// print options, the analytic variables and the variable table of the
// expression evaluator. Its virtual operations answer a neutral value; each
// kind overrides what it uses. An estimate is also the owner its lines see
// (IParent), a holder of settings (IProjSettings), an estimate as the editor
// and the printers see it (ISmeta), and a document of the additional costs
// (IDopzatDocument) and of the contract-price coefficients
// (IDogovorCenaSmeta).
//
// Dirty flags: StateDoc (0 saved, 1 deleted, 2 new or changed) and the
// flags of the stored parts: ParamModify the properties and the print
// options, ModifyKoef the coefficients, RascModify the lines. A setter that
// changes a stored value sets StateDoc 2 and the flag of its part, so that
// the next save writes it.

#include "UClassRascenkaParent.h"
#include "UClassVidZatrat.h"
#include "UDogovorCenaDocument.h"
#include "UDopzatDocument.h"
#include "UInterfaceParent.h"
#include "UInterfaceProjSettings.h"
#include "UInterfaceSmeta.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Parametr;
class TActTotal;
class TCollDopZatrati;
class TCollKoefProc;
class TCollKoefficent;
class TCollKoefficentDC;
class TCollPrintDoc;
class TCollProcentRasc;
class TCollRascAnalytic;
class TCollSmetaDocument;
class TCollSmetaStadii;
class TPrintDoc;
class TIBSQL;
class TStream;

class TSmetaDocument : public IParent,
                       public IProjSettings,
                       public ISmeta,
                       public IDopzatDocument,
                       public IDogovorCenaSmeta {
public:
    // An estimate of the project (none is allowed: the estimate then asks
    // nothing of a project). The kinds set TypeSmeta in their constructors;
    // the base leaves it -1, no kind.
    explicit TSmetaDocument(TCollSmetaDocument *project);
    ~TSmetaDocument() override;
    TSmetaDocument(const TSmetaDocument &) = delete;
    TSmetaDocument &operator=(const TSmetaDocument &) = delete;

    // --- Settings and coefficient digits.
    virtual bool GetHaveRascSOU() { return false; }
    void set_DigCountKoef(uint8_t) override {}
    // The project's; 5 without a project.
    uint8_t get_DigCountKoef() override;
    void set_IsDigCountKoef(bool) override {}
    // The project's; true without a project.
    bool get_IsDigCountKoef() override;
    // The project's additional costs; none without a project.
    TCollDopZatrati *get_DopZat() override;

    // --- Header texts. The base keeps Num, Prilog and NameStrojka; the
    // other texts are the kinds' to keep.
    QString get_CodeSelf() override { return CodeSelf; }
    QString get_Name() override { return NameStrojka; }
    // Sets NameStrojka, as set_NameStrojka does.
    void set_Name(const QString &value) override;
    void set_Num(const QString &) override {}
    QString get_Num() override { return Num; }
    void set_NamePodryad(const QString &) override {}
    QString get_NamePodryad() override { return QString(); }
    void set_NameZakaz(const QString &) override {}
    QString get_NameZakaz() override { return QString(); }
    void set_DopNum(const QString &) override {}
    QString get_DopNum() override { return QString(); }
    void set_DopDate(const QString &) override {}
    QString get_DopDate() override { return QString(); }
    void set_AdresObj(const QString &) override {}
    QString get_AdresObj() override { return QString(); }
    // SetStadSmeta of the stage of that name.
    void set_StadSmeta(int lang, const QString &name) override;
    QString get_StadSmeta(int lang) override;
    TCollSmetaStadii *get_Stadii() override { return Stadii.get(); }
    void set_Prilog(const QString &value) override;
    QString get_Prilog() override { return Prilog; }
    void set_NumZak(const QString &) override {}
    QString get_NumZak() override { return QString(); }
    void set_NameStrojka(const QString &value) override;
    QString get_NameStrojka() override { return NameStrojka; }
    void set_Vidzatrat(const QString &) override {}
    QString get_Vidzatrat() override { return QString(); }
    int get_TypeSmeta() override { return TypeSmeta; }
    int get_StadSmetaID() override { return FStadSmeta; }
    // Stores the stage alone (the percentages keep theirs) and marks the
    // properties changed.
    void set_StadSmetaID(int id) override;

    // --- Owned lists.
    TCollProcentRasc *get_Proc() override { return Proc.get(); }
    TCollKoefficent *get_Koef() override { return Koeff.get(); }
    TCollKoefProc *get_KoefProc() override { return KoefProc.get(); }
    TActTotal *get_ActTotal() override { return ActTotal.get(); }

    // --- Dirty flags, state and the VAT flag. The print options are stored
    // with the properties: ModifyPrnOpt is ParamModify; the additional costs
    // of an estimate have no flag of their own.
    void set_ModifyProp(bool value) override { ParamModify = value; }
    bool get_ModifyProp() override { return ParamModify; }
    void set_ModifyKoef(bool value) override { ModifyKoef = value; }
    bool get_ModifyKoef() override { return ModifyKoef; }
    void set_ModifyDopZat(bool) override {}
    bool get_ModifyDopZat() override { return false; }
    void set_ModifyPrnOpt(bool value) override { ParamModify = value; }
    bool get_ModifyPrnOpt() override { return ParamModify; }
    void set_StateDoc(int value) override { StateDoc = value; }
    int get_StateDoc() override { return StateDoc; }
    bool get_IsNotNDSObject() override { return IsNotNDSObject; }
    // Marks the properties changed when the flag changes.
    void set_IsNotNDSObject(bool value) override;

    // --- Sums.
    // FSumZP times the estimate's contract-price coefficient.
    double GetSummaBezNDSWithKoeffDC() override;
    QString get_SummaBezStadii() override { return QString(); }
    QString get_SummaSMR() override { return QString(); }
    void set_SummaSMR(const QString &) override {}
    double get_SummaBezNds() override { return FSummaBezNds; }
    // FSummaAll as "#,##0.00#".
    QString get_SummaAll() override;
    double get_SummaAllD() override { return FSummaAll; }
    double get_SummaNDS() override { return FSummaNDS; }
    double getSumBezNdsSmetaKind(TVidZatratSet) override { return 0; }
    double getSummaIziskDopzatrati(TVidZatratSet) override { return 0; }
    double getSumSmetaKind(TVidZatratSet, TTypeDocSet) override { return 0; }
    double getSums(TVidZatrat kind) override { return GetSums(kind); }
    virtual double GetSums(TVidZatrat) { return 0; }
    virtual double GetSumsRub(TVidZatrat) { return 0; }
    // By kind of survey (TVidIzisk 0-3).
    virtual double GetSumsIzsk(int) { return 0; }
    virtual double GetSumsRubIzsk(int) { return 0; }
    virtual double GetSumsIzsk_Avto(int) { return 0; }
    virtual double GetSumsRubIzsk_Avto(int) { return 0; }

    // --- Calculate and summary-estimate flags, stage, digits, unit, print.
    bool GetIsCalculate() override { return true; }
    void SetIsCalculate(bool) override {}
    void SetIsCalculateToDown(bool) override {}
    // FStadSmeta and the stage of the percentages; marks the properties
    // changed.
    virtual void SetStadSmeta(int code);
    virtual double getSummaRub() { return 0; }
    virtual void SetIncludeIn1P(int) {}
    // Above 0 when the estimate counts in the summary estimate.
    virtual int GetIncludeIn1P() { return 1; }
    // FDigCount and the act's count of decimals. They follow the project's
    // count, which the project stores and pushes down at every calculation:
    // nothing is marked changed.
    virtual void SetDigCount(uint8_t digits);
    virtual void SetUnitCalc(uint8_t unit) { FUnitCalc = unit; }
    TPrintDoc *getCurrentPrintOpt() override { return nullptr; }
    bool CanEditModifyProp() override { return false; }
    bool CanEditModifyKoef() override { return false; }
    bool CanEditModifyDopZat() override { return false; }
    bool CanEditModifyPrnOpt() override { return false; }

    // --- The property grid.
    bool GetCanShowByNum(int) override { return false; }
    bool GetCanEditByNum(int) override { return false; }
    // The name "###" outside 0-32, an empty value and false.
    bool GetPropByNum(int num, QString &name, QString &value) override;
    QString SetPropByNum(int, const QString &) override { return QString(); }
    // The estimates' caption of a number ("###" outside 0-32).
    static QString PropName(int num);
    // The grid values the kinds show alike: the stage (0), the appendix (4),
    // the construction name (22) and the VAT flag (23) in the print
    // language; false for another number.
    bool GetCommonPropValue(int num, QString &value);
    // Sets one of those; false for another number. Marks nothing.
    bool SetCommonPropValue(int num, const QString &value);

    // --- Calculation and coefficients.
    virtual void UpdateSumZPOsnPokaz(int) {}
    virtual QString GetCommonKoef(int) { return QString(); }
    // Empties Koeff, Rasch, Proc, KoefProc, ActTotal, PrintOpt, AVars and
    // gprm; header texts, sums and flags stay.
    virtual void Clear();
    // Publishes the common variables (the sums by kind of costs and of
    // survey, the coefficients by kind of costs) into the table.
    void GetParamsFromDoc(Parametr &prm) override;
    virtual void CalcDocument(Parametr &) {}
    virtual bool AssignKoefFromPar(const TCollKoefficent *, int) { return false; }
    virtual void DeleteKoef(const QString &) {}
    virtual bool AssignKoefProcFromPar(const TCollKoefProc *, int) { return false; }
    virtual void DeleteKoefProc(int, const QString &) {}
    virtual void SetProcentState(int, int) {}

    // --- Storage.
    virtual void SaveToStream(TStream &) const {}
    virtual void LoadFromStream(TStream &) {}
    // The lines of the estimate and its archive form; the progress
    // callback is the one the lines report through (TStreamProgress).
    virtual void SaveToStreamRasc(TStream &, const TStreamProgress &) {}
    virtual void LoadFromStreamRasc(TStream &, const TStreamProgress &) {}
    virtual void SaveToStreamArchiv(TStream &, const TStreamProgress &) {}
    virtual void LoadFromStreamArchiv(TStream &, const TStreamProgress & = {}) {}
    // The estimate's own rows beside its DOCUMENTS row, written through the
    // statement given: it runs in the transaction of the project's save, so
    // that they are stored with the rest of the project or not at all.
    virtual void SaveReport(TIBSQL &) {}
    virtual void SaveReportToStream(TStream &) {}
    virtual void LoadReportFromStream(TStream &) {}

    // --- Sums of the additional costs.
    virtual double GetSummaDopzatrati(TVidZatratSet) { return 0; }
    virtual double GetSummaDopzatratiSmeta() { return 0; }

    // --- What the project's totals and the printers read of the kinds;
    // the kinds that have the field answer it.
    // The kind of costs of the estimate (FVidzatrat); vzNone in the base.
    virtual TVidZatrat GetVidzatratKind() const { return vzNone; }
    // The calculation type of form 3-П (FTypeCalc3P, 0-3); -1 in the base.
    virtual int GetTypeCalc3P() const { return -1; }
    // Calculated by the averaged indicator (FIsPokazStoimost of an
    // inspection estimate); false in the base.
    virtual bool GetIsPokazStoimost() const { return false; }
    // The calculation type whose short printed name differs (TypeRascheta
    // of a consequence-class calculation); -1 in the base.
    virtual int GetTypeRascheta() const { return -1; }
    // Sets it where the kind has one; nothing in the base.
    virtual void SetTypeRascheta(int32_t) {}
    // The wage of a labour estimate for the normative method; 0 in the base.
    virtual double getSumZPForDbnDstu() { return 0; }
    // The consequence class a consequence-class calculation resulted in
    // (above 0 when it has a result); 0 in the base.
    virtual int GetClassResult() const { return 0; }
    // The labour input of an inspection estimate (FTrud); 0 in the base.
    virtual double GetTrud() const { return 0; }

    // --- IDogovorCenaSmeta.
    TDCSmetaClass GetDCSmetaClass() const override { return TDCSmetaClass::Other; }
    // The survey kind of an estimate by price collections; -1 in the base.
    int32_t GetSmetaKind() const override { return -1; }

    // --- IDopzatDocument: the estimate's own additional costs (Rasch).
    TCollDopZatrati &GetDopZat() override { return *Rasch; }
    uint8_t GetDigCount() const override { return FDigCount; }

    // --- IParent: the estimate's contract-price coefficients.
    TCollKoefficentDC *GetKoeffDC() override { return KoeffDC.get(); }

    // --- IProjSettings as an estimate answers it.
    void set_DigCount(uint8_t) override {}
    uint8_t get_DigCount() override { return 0; }
    void set_LangPrn(int value) override { LangPrn = value; }
    int get_LangPrn() override { return LangPrn; }
    // A copy of the print options; marks them changed.
    void set_PrnOpt(const TCollPrintDoc *value) override;
    TCollPrintDoc *get_PrnOpt() override { return PrintOpt.get(); }
    void set_Nalog(const TCollNalog *) override {}
    TCollNalog *get_Nalog() override { return nullptr; }
    void set_DopZat(const TCollDopZatrati *) override {}
    void set_KoefVZ(const TCollKoefficent *) override {}
    TCollKoefficent *get_KoefVZ() override { return nullptr; }
    void set_FSS(const TCollPayPF *) override {}
    TCollPayPF *get_FSS() override { return nullptr; }
    void set_KoefIndexDiscr(const QString &) override {}
    QString get_KoefIndexDiscr() override { return QString(); }
    void set_PodryadComp(const TCompany *) override {}
    TCompany *get_PodryadComp() override { return nullptr; }
    void set_ZakazComp(const TCompany *) override {}
    TCompany *get_ZakazComp() override { return nullptr; }
    // An estimate keeps no flags per kind: false; setting does nothing.
    bool get_IsNotNDSObjectArr(int) override { return false; }
    void set_IsNotNDSObjectArr(int, bool) override {}
    // The source's print language and a copy of its print options.
    void AssignFromIps(IProjSettings *source) override;
    // The print defaults of every kind.
    void DefaultReset() override;
    void DefaultKoefVZ() override {}

    // --- Other operations.
    // The source's properties stream read into this estimate, then the
    // source's project; the lines, Koeff and the print options stay.
    void AssignFrom(const TSmetaDocument &source);
    // The project's estimating method (0-5); 0 without a project.
    int GetTypeDSTU() const;
    TCollKoefficentDC *GetKoeffDCList() const { return KoeffDC.get(); }

    // The printed forms of the estimate's print entry (getCurrentPrintOpt).
    int getPrintFormCount();
    QString getPrintFormStr(int index, int lang);
    int getPrintCurFormInt();
    QString getPrintCurFormStr();
    // Chooses a form; marks the print options changed.
    void setPrintCurFormInt(int index);

    // Sets StateDoc 2 and ParamModify.
    void MarkParamModify();
    // Sets a header text; marks the properties changed when it differs.
    void SetParamText(QString &field, const QString &value);

    // --- Helpers of the kinds.
    // The grid numbers every kind stores alike: the header texts 2-8, the
    // name 22 and the VAT flag 23 (from its yes/no text). False for
    // another number.
    bool SetHeaderPropByNum(int num, const QString &value);
    // The common head of the properties stream; the kind-of-costs byte
    // only for the kinds that write one (kind not none).
    void SaveCommonHead(TStream &p, const uint8_t *kind) const;
    void LoadCommonHead(TStream &p, uint8_t *kind);

    // --- Fields.
    double FSummaIziskLabRinok = 0;
    double FSummaIziskKamerRinok = 0;
    double FSummaIziskPolevRinok = 0;
    double FSummaNeoblagNDS = 0; // the whole total when IsNotNDSObject
    double FSummaAll = 0;
    double FSummaBezNds = 0;
    double FSummaNDS = 0;
    double FSummaIziskPolevBase = 0;
    double FSummaIziskKamerBase = 0;
    double FSummaIziskLabBase = 0;
    double FSumZP = 0; // the lines before additional costs ("SUM_ESTIMATE")
    uint8_t FDigCount = 0;
    uint8_t FUnitCalc = 0;
    int32_t FStadSmeta = 0;
    std::unique_ptr<TCollSmetaStadii> Stadii;
    QString CodeSelf;
    QString Name;
    QString Num;
    QString Prilog;
    QString NamePodryad;
    QString NameZakaz;
    QString WDate;
    QString DopNum = QStringLiteral(" ");
    QString DopDate;
    QString ZakazNum;
    QString Prim;
    QString AdresObj;
    QString NameStrojka;
    TCollSmetaDocument *Project = nullptr; // not owned
    int32_t TypeSmeta = -1;
    int32_t StateDoc = 0;
    bool RascModify = false;
    bool ModifyKoef = false;
    bool ParamModify = false;
    QString Parent;
    std::unique_ptr<TCollKoefficentDC> KoeffDC;
    std::unique_ptr<TCollKoefficent> Koeff;
    std::unique_ptr<TCollDopZatrati> Rasch;
    std::unique_ptr<TCollProcentRasc> Proc;
    std::unique_ptr<TCollKoefProc> KoefProc;
    std::unique_ptr<TActTotal> ActTotal;
    std::unique_ptr<TCollPrintDoc> PrintOpt;
    int32_t LangPrn = 0;
    int32_t DocVer = 1;
    std::unique_ptr<TCollRascAnalytic> AVars;
    std::unique_ptr<Parametr> gprm;
    bool IsNotNDSObject = false;
};

// A kind that keeps the contract header texts of its own (the estimates by
// price collections and by labour): the texts the base answers empty are
// kept here, and a changed text marks the properties changed.
class TSmetaDocumentHeaded : public TSmetaDocument {
public:
    using TSmetaDocument::TSmetaDocument;

    void set_Num(const QString &value) override;
    void set_NamePodryad(const QString &value) override;
    QString get_NamePodryad() override { return NamePodryad; }
    void set_NameZakaz(const QString &value) override;
    QString get_NameZakaz() override { return NameZakaz; }
    void set_DopNum(const QString &value) override;
    QString get_DopNum() override { return DopNum; }
    void set_DopDate(const QString &value) override;
    QString get_DopDate() override { return DopDate; }
    void set_AdresObj(const QString &value) override;
    QString get_AdresObj() override { return AdresObj; }
    void set_NumZak(const QString &value) override;
    QString get_NumZak() override { return ZakazNum; }
};

// The printed-document kind of an estimate (the index of its print
// options): automation 7, by price collections 1, by labour 2, from
// construction cost 3, expertise 8, road-safety audit 12, inspection 6,
// consequence class 9; 0 for none or an estimate of no kind.
int TypePrintIntOf(const TSmetaDocument *smeta);
// The short name of the estimate's printed kind in the language (1
// Ukrainian, else Russian), with the survey kind of an estimate by price
// collections or the calculation type of a labour estimate after it; a
// consequence-class calculation of type 2 is "Р КП". None: the project's
// short name.
QString TypePrintShortOf(const TSmetaDocument *smeta, int lang);
