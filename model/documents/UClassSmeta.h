#pragma once
// The project.
//
// TCollSmetaDocument is an ordered list of estimate documents together with
// everything they share: the header texts printed on every document, the
// estimating method (project type 0-5), the design stage, the count of
// decimals, the print language, the project-level coefficients, additional
// costs and taxes, the print options, the contractor, customer and expert
// organisations, the act of completed work, the executor positions and the
// contract price. The project window creates one per open project; the
// project manager makes short-lived ones to copy, archive and total
// projects.
//
// The project is the settings holder (IProjSettings) and an estimate as the
// structure frame sees it (ISmeta); it is the project its taxes, additional
// costs and contract price know (INalogProject, IDogovorCenaProject).
//
// Estimating methods (FTypeSmeta): 0 ДБН Д.1.1-7-2000, 1 ДСТУ Б Д.1.1-7:2013,
// 2-4 that standard with its changes №1-№3, 5 the КНУ guide (order №281).
//
// Dirty flags, one per blob of the project's row: ModifyProp the
// properties (header texts, stage, decimals, language, taxes, coefficients
// by kind of costs and of kinds of works, organisations, act, method,
// contract type), ModifyKoef the coefficients, ModifyDopZat the additional
// costs, ModifyPrnOpt the print options, ModifyDCena the contract price;
// StateDoc 2 when anything changed. Every operation that changes a stored
// value sets StateDoc 2 and the flag of the blob that holds it. Reading a
// stored project goes through some of them (the method, the version): a
// loader that means to leave the project unchanged sets StateDoc 0 once it
// is done.

#include "UClassSmetaDocument.h"
#include "UClassVidZatrat.h"
#include "UDogovorCenaDocument.h"
#include "UDopzatDocument.h"
#include "UInterfaceProjSettings.h"
#include "UInterfaceSmeta.h"
#include "UOwnedList.h"
#include "UPIRExceptions.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Parametr;
class TActTotal;
class TCollDopZatrati;
class TCollIspolBase;
class TCollKoefProc;
class TCollKoefficent;
class TCollNalog;
class TCollNorms;
class TCollPayPF;
class TCollPrintDoc;
class TCollProcentRasc;
class TCollSmetaStadii;
class TCompany;
class TDogovorCena;
class TIBDatabase;
class TIBSQL;
class TPrintDoc;
class TStream;
struct CDataProject;

// A failure of a project operation that the user is told about: the
// message is the translated text.
class ESmetaDocument : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// A project that could not be saved: the database holds the project as it
// was before the save, and the project in memory stays marked changed. The
// message is the translated text with the database's reason.
class EProjectSave : public ESmetaDocument {
public:
    using ESmetaDocument::ESmetaDocument;
};

// A save refused because somebody else saved the project after it was
// loaded: nothing was written, and the project in memory stays marked
// changed. SavedBy and SavedAt name the save that came first (SavedBy empty
// when it did not say who).
class EProjectSaveConflict : public EProjectSave {
public:
    EProjectSaveConflict(const QString &message, const QString &savedBy, const QDateTime &savedAt)
        : EProjectSave(message), SavedBy(savedBy), SavedAt(savedAt)
    {
    }
    QString SavedBy;
    QDateTime SavedAt;
};

// Who saves projects in this process ("user (workstation)"), written beside
// the edit date of every project saved, so that another workstation whose
// save is refused can be told who saved first. Set at login.
void SetProjectSaver(const QString &saver);
QString ProjectSaver();

// A project archive that cannot be read (damaged, cut short, or enciphered
// with another pass phrase): nothing of it is restored.
class EProjectArchive : public ESmetaDocument {
public:
    using ESmetaDocument::ESmetaDocument;
};

// The format identifiers of the two project-archive formats whose project
// properties are stored enciphered with the project-archive pass phrase.
inline const QString ProjectArchiveFormatCiphered1 = QStringLiteral("97CB74930DAD4CA58D27D2979D0F5832");
inline const QString ProjectArchiveFormatCiphered2 = QStringLiteral("57DF3B639731450A85234F9732664F47");
// The pass phrase of the project archives: a setting of the installation
// (the project archives of the project manager are keyed with the same
// value), the shipped value until the program sets another. Never logged.
inline const QString ProjectArchivePassPhraseDefault = QStringLiteral("Rv7#qPz2!Lm9xW4tK");
QString ProjectArchivePassPhrase();
// An empty text keeps the pass phrase as it was.
void SetProjectArchivePassPhrase(const QString &passPhrase);

// Evaluates one list of additional costs against the sums of the last
// calculation, without recalculating anything: mode 1 against the project's
// totals, any other mode against the estimate's own variables (with the
// project's payroll-contribution rates; an inspection estimate's labour
// input becomes the default value of the list's "ПБ_ТРУД" line). The list
// is evaluated as a project-level list with 2 decimals. Errors of the
// evaluation pass to the caller.
void CalcDopZatrati(int FMode, TCollSmetaDocument *FCurProj, TSmetaDocument *FCurSmt, TCollDopZatrati *FCollDopZat);

// The appendix line printed under the title of a new project.
extern const QString ProjectPrilogDefault;
extern const QString ProjectDopNumDefault;
extern const QString ProjectDopDateDefault;

class TCollSmetaDocument : public IProjSettings,
                           public ISmeta,
                           public INalogProject,
                           public IDogovorCenaProject {
public:
    // The owned parts and the defaults; the estimating method is the one of
    // new projects (DefaultProjectType, UDocumentsModel.h). No dirty flag
    // is set.
    TCollSmetaDocument();
    ~TCollSmetaDocument() override;
    TCollSmetaDocument(const TCollSmetaDocument &) = delete;
    TCollSmetaDocument &operator=(const TCollSmetaDocument &) = delete;

    // --- The list of estimates.
    // The totals 0; frees the estimates; clears DopZat, Koeff, PrintOpt,
    // the organisations and the act; StateDoc 0 and every flag but
    // ModifyDCena cleared; stKoefIndexDiscr emptied. Header texts,
    // settings, taxes, KoefVZ, KoefProc and the contract price stay.
    void Clear();
    int GetCount() const { return FItem.Count(); }
    int Count() const { return GetCount(); }
    // None outside the range.
    TSmetaDocument *GetItem(int index) const { return FItem.Item(index); }
    TSmetaDocument *Item(int index) const { return GetItem(index); }
    // Appends; the estimate takes the project's Guid as Parent and its
    // count of decimals. Returns the estimate.
    TSmetaDocument *Add(std::unique_ptr<TSmetaDocument> smeta);
    // Right after `after`, appended when `after` is not in the list.
    TSmetaDocument *InsertAfter(std::unique_ptr<TSmetaDocument> smeta, const TSmetaDocument *after);
    // Frees the estimate; nothing outside the range.
    void Delete(int index) { FItem.Delete(index); }
    int IndexOf(const TSmetaDocument *smeta) const { return FItem.IndexOf(smeta); }
    // The estimate whose CodeSelf is exactly the text; -1 when none.
    int GetIndexByGuid(const QString &guid) const;
    // By Num in byte order ("10" before "2").
    void SortByNumber();
    // A new Guid; every estimate gets it as Parent, the project as
    // Project, a new CodeSelf and StateDoc 2.
    void SetNewProject();
    // A new estimate of the kind (not added); none for an unknown kind.
    std::unique_ptr<TSmetaDocument> CreateSmeta(int typedoc);
    // The consequence-class calculations with a result that are not
    // deleted, in document order (not owned).
    std::vector<TSmetaDocument *> GetSmetaCetegoryList() const;
    // The project or an estimate is not saved.
    bool IsModify() const;

    // --- Settings pushed down into the estimates.
    void SetDigCount(uint8_t digits);
    void SetUnitCalc(uint8_t unit);
    void set_DigCountKoef(uint8_t value) override;
    uint8_t get_DigCountKoef() override { return FDigCountKoef; }
    void set_IsDigCountKoef(bool value) override;
    bool get_IsDigCountKoef() override { return FisDigCountKoef; }
    void set_StadSmetaID(int id) override;
    int get_StadSmetaID() override { return StadSmeta; }
    // The stage by its name in either language; the estimates keep theirs.
    void set_StadSmeta(int lang, const QString &name) override;
    QString get_StadSmeta(int lang) override;
    // The estimating method: taxes re-initialised, the contract-price
    // calculation printed (methods 2-5), the contract price set up and the
    // coefficients remapped to the method's normative variant in the
    // project and every estimate. ESmetaDocument for a method outside 0-5.
    void set_TypeSmeta(int type);
    int get_TypeSmeta() override { return FTypeSmeta; }
    // The method's name in the print language.
    QString get_TypeSmetaName();
    // Sets the method named so in the print language (Latin letters
    // without regard to case); an unknown name changes nothing.
    void set_TypeSmetaName(const QString &name);
    // The normative variant of the coefficients of a method: 0 -> 1,
    // 1 -> 0, 2-5 themselves.
    static int KoefVariantOf(int type);
    // The variant of the project's own method; -1 (no remapping) for a
    // method outside 0-5.
    int KoefVariantOfMethod() const;

    // --- Contract price.
    int32_t GetTypeDC() const override { return FTypeDC; }
    // A changed type replaces the contract price and switches the
    // estimates' contract-price coefficients to it.
    void SetTypeDC(int32_t type) override;
    void SetParamDogovorCena() override;
    void SetVer(int32_t version);
    int32_t VerProj() const { return FVer; }
    // Stores the flag; switched on, the contract-price coefficients of type
    // 0 of the estimates by price collections, by labour and of automation
    // are switched off.
    void SetCheckKoeffDCInRasc(bool value);
    bool GetCheckKoeffDCInRasc() const override { return FTypeDC == 1 || FCheckKoeffDCInRasc; }
    TDogovorCena &GetDogovorCena() override { return *DogovorCena; }

    // --- Coefficients.
    // variant >= 0 remaps the project's coefficients first; then every
    // estimate takes them.
    void KoeffToSmet(int variant);
    void KoefProcToSmet(int variant);
    void DeleteKoef(const QString &guid);
    void DeleteKoefProc(int procId, const QString &guid);
    // The signature lines of the project's current print options into the
    // current print options of every estimate.
    void SingsFillDown();

    // --- IProjSettings.
    void set_DigCount(uint8_t value) override { SetDigCount(value); }
    uint8_t get_DigCount() override { return FDigCount; }
    void set_LangPrn(int value) override;
    int get_LangPrn() override { return LangPrn; }
    void set_PrnOpt(const TCollPrintDoc *value) override;
    TCollPrintDoc *get_PrnOpt() override { return PrintOpt.get(); }
    void set_Nalog(const TCollNalog *value) override;
    TCollNalog *get_Nalog() override { return Nalogs.get(); }
    void set_DopZat(const TCollDopZatrati *value) override;
    TCollDopZatrati *get_DopZat() override { return DopZat.get(); }
    void set_KoefVZ(const TCollKoefficent *value) override;
    TCollKoefficent *get_KoefVZ() override { return KoefVZ.get(); }
    // The payroll contributions of the contract price's chosen year.
    void set_FSS(const TCollPayPF *value) override;
    TCollPayPF *get_FSS() override { return GetPayPF(); }
    TCollPayPF *GetPayPF() const;
    void set_KoefIndexDiscr(const QString &value) override;
    QString get_KoefIndexDiscr() override { return stKoefIndexDiscr; }
    void set_PodryadComp(const TCompany *value) override;
    TCompany *get_PodryadComp() override { return PodryadComp.get(); }
    void set_ZakazComp(const TCompany *value) override;
    TCompany *get_ZakazComp() override { return ZakazComp.get(); }
    void set_NumZak(const QString &value) override;
    QString get_NumZak() override { return ZakazNum; }
    void set_AdresObj(const QString &value) override;
    QString get_AdresObj() override { return AdresObj; }
    void set_Prilog(const QString &value) override;
    QString get_Prilog() override { return Prilog; }
    bool get_IsNotNDSObjectArr(int) override { return false; }
    void set_IsNotNDSObjectArr(int, bool) override {}
    // Appendix, stage, print language, decimals, print options, taxes,
    // additional costs and coefficients by kind of costs of the source;
    // then Koeff from those coefficients.
    void AssignFromIps(IProjSettings *source) override;
    // Print language 0, decimals 0, print defaults, built-in taxes and the
    // additional costs of the current tax variant.
    void DefaultReset() override;
    void DefaultKoefVZ() override {}

    // --- Header texts (ISmeta).
    QString get_CodeSelf() override { return Guid; }
    void set_Name(const QString &value) override;
    QString get_Name() override { return Name; }
    void set_Num(const QString &value) override;
    QString get_Num() override { return Num; }
    // Stores the name; the contractor organisation takes it as its full
    // name, or is cleared for a blank name.
    void set_NamePodryad(const QString &value) override;
    QString get_NamePodryad() override { return NamePodryad; }
    void set_NameZakaz(const QString &value) override;
    QString get_NameZakaz() override { return NameZakaz; }
    // The expert organisation's full name (cleared for a blank name).
    void set_NameExpert(const QString &value);
    QString get_NameExpert() const;
    void set_DopNum(const QString &value) override;
    QString get_DopNum() override { return DopNum; }
    void set_DopDate(const QString &value) override;
    QString get_DopDate() override { return DopDate; }
    void set_NameStrojka(const QString &value) override;
    QString get_NameStrojka() override { return NameStrojka; }
    TCollSmetaStadii *get_Stadii() override { return Stadii.get(); }
    // What only estimates fill: empty, nothing, true.
    void set_Vidzatrat(const QString &) override {}
    QString get_Vidzatrat() override { return QString(); }
    QString get_SummaBezStadii() override { return QString(); }
    QString get_SummaSMR() override { return QString(); }
    void set_SummaSMR(const QString &) override {}
    QString get_SummaAll() override { return QString(); }
    bool CanEditModifyProp() override { return true; }
    bool CanEditModifyKoef() override { return true; }
    bool CanEditModifyDopZat() override { return true; }
    bool CanEditModifyPrnOpt() override { return true; }

    void set_ModifyProp(bool value) override { ModifyProp = value; }
    bool get_ModifyProp() override { return ModifyProp; }
    void set_ModifyKoef(bool value) override { ModifyKoef = value; }
    bool get_ModifyKoef() override { return ModifyKoef; }
    void set_ModifyDopZat(bool value) override { ModifyDopZat = value; }
    bool get_ModifyDopZat() override { return ModifyDopZat; }
    void set_ModifyPrnOpt(bool value) override { ModifyPrnOpt = value; }
    bool get_ModifyPrnOpt() override { return ModifyPrnOpt; }
    void set_StateDoc(int value) override { StateDoc = uint8_t(value); }
    int get_StateDoc() override { return StateDoc; }
    bool get_IsNotNDSObject() override { return IsNotNDSObject; }
    void set_IsNotNDSObject(bool value) override { IsNotNDSObject = value; }

    TCollProcentRasc *get_Proc() override { return Proc.get(); }
    TCollKoefficent *get_Koef() override { return Koeff.get(); }
    TCollKoefProc *get_KoefProc() override { return KoefProc.get(); }
    TActTotal *get_ActTotal() override { return ActTotal.get(); }
    // The first entry of the print options (the summary estimate).
    TPrintDoc *getCurrentPrintOpt() override;

    // --- Stored totals.
    double getSums(TVidZatrat kind) override;
    double get_SummaBezNds() override { return FSummaBezNDS; }
    double get_SummaAllD() override { return FSummaAll; }
    double get_SummaNDS() override { return FSummaNDS; }
    double GetSummaBezNDSWithKoeffDC() override { return FSummaBezNDSWthKoeffDC; }

    // --- Printed form of the project (the first entry of PrintOpt).
    int getPrintCurFormInt();
    QString getPrintCurFormStr();
    QString getPrintFormStr(int index, int lang);
    void setPrintCurFormInt(int n);

    // --- The property grid.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;
    QString SetPropByNum(int num, const QString &value) override;
    // 0 for "Русский"/"Російська", 1 for "Украинский"/"Українська"
    // (trimmed, without regard to case), -1 otherwise.
    static int GetLangPrnFromString(const QString &text);

    // --- Totals (recalculation and the sum queries).
    // Recalculates the chosen estimates (one estimate, or the selection,
    // or all), sums them per kind of costs and per kind of estimate with
    // rounding after every addition, and evaluates the project's additional
    // costs and taxes (an estimate given alone: its own). Returns an empty
    // text. Errors of an estimate or of the additional costs pass on.
    QString CalcDocument(TSmetaDocument *smDoc, const std::vector<TSmetaDocument *> *onList, bool flPrintDoc);
    // The three payroll-contribution rates of the chosen year.
    void GetParametrsFor3pZP(Parametr &prm) const;
    // The contract price of the selection (or of one estimate): variables,
    // the current tax variant's lines from DopZat, the calculation. The
    // selection is dropped at the end. Returns the contract price with taxes.
    double CalculateDogovorCena(const std::vector<TSmetaDocument *> *onList, Parametr *prm, TSmetaDocument *smDoc,
                                bool bKoeff, bool flPrintDoc);

    double GetSum2pByVidzatrat(TVidZatratSet kinds, int typedoc, bool exemptOnly);
    double GetSumBezNDS2pByVidzatrat(TVidZatratSet kinds, bool exemptOnly, TTypeDocSet typedocs);
    double GetSum3p(int calcType, bool exemptPart);
    double GetSum3pByVidzatrat(TVidZatratSet kinds, int calcType, bool exemptPart);
    double GetSumZP3pByVidzatrat(TVidZatratSet kinds, int calcType, bool exemptOnly);
    double GetSummaDopzatrati3PSmetaKind(TVidZatratSet kinds, int calcType, bool exemptOnly);
    double GetSumZp3p(int calcType, bool exemptOnly);
    double GetSumSMR(bool exemptPart);
    double GetSumSMRByVidzatrat(TVidZatratSet kinds);
    double GetSumASUTP(bool exemptPart);
    double GetSumExpertiza(bool exemptPart);
    double GetSumExpertizaByVidzatrat(TVidZatratSet kinds);
    double GetSumAuto(bool exemptPart);
    // showCost: -1 all, else the inspection estimates calculated by the
    // averaged indicator (1) or by actual data (0).
    double GetSumObserve(bool exemptPart, int showCost);
    double GetSumZPObserve(bool exemptPart, int showCost);
    double GetSummaDopzatratiObserve(int showCost, bool exemptOnly);
    double GetSumZP2pByVidzatrat(TVidZatratSet kinds, int typedoc, bool flag);
    double GetSummaDopzatratiSmetaKind(TVidZatratSet kinds, int typedoc, bool exemptOnly);
    double GetSummaDopzatratiSmeta(int typedoc, bool exemptOnly);
    double getSummaIziskDopzatrati(TVidZatratSet kinds) override;
    // The total of a group of kinds of costs over the included estimates of
    // the selection; ESmetaDocument for a set that fits no group.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    double getSumBezNdsSmetaKind(TVidZatratSet kinds) override;
    bool ExistSmeta2P() const;
    bool ExistSmeta3P_ZP() const;
    bool ExistSmeta3P_OsnPokaz() const;
    // The estimate is in the selection (an empty selection holds all).
    bool InSelection(const TSmetaDocument *smeta) const;
    const std::vector<TSmetaDocument *> &OnSmtList() const { return FOnSmtList; }
    // The estimates the sum queries take from now on (empty: all); the
    // printed forms set it while they read the sums of a selection.
    void SetOnSmtList(std::vector<TSmetaDocument *> list) { FOnSmtList = std::move(list); }

    // --- INalogProject, IDogovorCenaProject.
    // The project's stored totals: "EXCLUS_VAT", "TOTAL_ESTIMATE" and its
    // per-kind forms.
    void GetParamsFromDoc(Parametr &prm) override;
    TCollDopZatrati &GetDopZat() override { return *DopZat; }
    uint8_t GetDigCount() const override { return FDigCount; }
    TCollNalog &GetNalogs() override { return *Nalogs; }
    // CalcDocument of the selection (or of the estimate given), then the
    // variables the contract price reads.
    void GetParametrsForDC(Parametr &prm, IDogovorCenaSmeta *smeta, bool print) override;
    double CalculateDogovorCena(const std::vector<IDogovorCenaSmeta *> *onList, Parametr *prm, bool print,
                                bool bKoeff, IDogovorCenaSmeta *smeta) override;

    // --- Storage in the projects database (DOCUMENTS: the project's own
    // row, typedoc -1, and one row per estimate) and in project archives.
    // The statements and the database belong to the caller.
    //
    // Clears the project and loads the project whose Guid is set: its row
    // (properties, coefficients, additional costs, print options, contract
    // price) and its estimates (with allRows also those marked deleted).
    // False, and "Ошибка открытия проекта" reported through the progress,
    // when the properties cannot be read. A loaded project is unchanged,
    // except that a project of method 3 and the estimates whose
    // coefficients follow the project's anew are marked changed. Errors of
    // the database and of the estimates' readers pass to the caller.
    bool LoadFromBase(TIBSQL &sq, bool allRows, const TStreamProgress &progress = {});
    // Saves what changed in one transaction of its own: the PROJECTS row's
    // edit date, cipher, method and totals; the project's row (inserted
    // whole when missing, else the flagged blobs); every new or changed
    // estimate (inserted whole or its flagged blobs) and every deleted one
    // that has a row (STATE 1). Only after the commit are the flags and
    // states cleared. On any failure the transaction is rolled back, the
    // project stays marked changed, the failure is logged and EProjectSave
    // raised: the database holds the project as before the save. The
    // writes of `first` (the project manager's own row changes) run at the
    // start of that same transaction and share its fate.
    // A project loaded from the database is written only while its PROJECTS
    // row still has the edit date read at load: when another save came in
    // between, nothing is written and EProjectSaveConflict says who saved
    // and when. A project never loaded (new, pasted, restored) is written
    // whatever the row holds.
    void SaveToBase(TIBDatabase &db, const TStreamProgress &progress = {},
                    const std::function<void(TIBSQL &)> &first = {});
    // Saves the project as a new project beside its stored row (same
    // folder, owner and creation date, the next free number, the name
    // "Копия - " + name) with new GUIDs; the estimates marked deleted stay
    // out. On success this object is the copy; on failure (EProjectSave)
    // it is the project it was, every mark kept, and nothing is written.
    void SaveToBaseAsCopy(TIBDatabase &db, const TStreamProgress &progress = {});
    // Clears the project and reads the properties of its row alone.
    void LoadFromBaseProjectProperties(TIBSQL &sq);
    // The project manager's record: PROJECTS' edit date, number, cipher and
    // name, then the properties blob with the cipher as the project's
    // number; one transaction of its own. Nothing without the PROJECTS
    // row; only the PROJECTS row without a DOCUMENTS row.
    void SaveToBaseProjectProperties(TIBSQL &sq, const CDataProject &record);
    // The additional costs alone (no migration on reading).
    void LoadFromBaseProjectDopzat(TIBSQL &sq);
    void SaveToBaseProjectDopzat(TIBSQL &sq);
    // Purges the project's estimate rows marked deleted.
    void DeleteAllSmetsFromBaseProject(TIBSQL &sq);
    // The property stream (tags 1-7, 9-15, the end mark).
    void SaveToStreamProp(TStream &stream) const;
    // Reads the property stream; guidA is the format identifier of the
    // archive it comes from (empty from the database): the two enciphered
    // formats are deciphered first and must then hold a well-formed stream.
    // An empty stream reads as true. False, never an exception, when the
    // stream cannot be read.
    bool LoadFromStreamProp(TStream &stream, const QString &guidA = QString());
    // Where the archive stream's executor positions come from.
    enum class TArhivIspols {
        // The project's row in the projects database when the data module
        // is connected, else the project's own: a user's archive.
        FromBase,
        // The project's own, the database never touched: a copy that must
        // be made while the database cannot be reached.
        FromMemory,
    };
    // The archive stream: properties, coefficients, additional costs, print
    // options, the estimates' archive forms, the contract price and the
    // executor positions.
    void SaveToArhiv(TStream &stream, const TStreamProgress &progress = {},
                     TArhivIspols ispols = TArhivIspols::FromBase);
    // Clears the project and reads an archive stream. Every part is checked:
    // a damaged archive, or one enciphered with another pass phrase, leaves
    // the project cleared and raises EProjectArchive. The organisations of
    // the restored project belong to no row of this database (ids -1). A
    // progress that raises EJobStopped leaves it cleared, the stop raised.
    void LoadFromArhiv(TStream &stream, const QString &guidA = QString(), const TStreamProgress &progress = {});

    // Sets StateDoc 2 and the flag of the blob.
    void MarkProp();

    // --- Fields.
    QString Name;
    QString Num; // cipher; PROJECTS.shifr
    QString Prilog = ProjectPrilogDefault;
    QString NamePodryad;
    QString NameZakaz;
    QString WDate;
    QString DopNum = ProjectDopNumDefault;
    QString DopDate = ProjectDopDateDefault;
    QString ZakazNum;
    QString Prim;
    QString NameStrojka;
    QString AdresObj;
    int32_t FTypeSmeta = 0;
    int32_t FTypeDC = 0;
    int32_t StadSmeta = 0;
    std::unique_ptr<TCollSmetaStadii> Stadii;
    double FSummaNeoblagNDS = 0;
    double FSummaBezNDS = 0;
    double FSummaNDS = 0;
    double FSummaAll = 0;
    std::array<double, VidZatratCount> FSums{};
    double FSummaBezNDSWthKoeffDC = 0;
    bool FCheckKoeffDCInRasc = false;
    double FSummaDC = 0;
    uint8_t FDigCount = 0;
    uint8_t FUnitCalc = 0;
    uint8_t FDigCountKoef = 5;
    bool FisDigCountKoef = true;
    int32_t FVer = 0;
    int32_t FDogovorCenaIndx = 0;
    int32_t ProjNum = 0;
    QString ProjName;
    QString ProjPW;
    QString ProjComment;
    int32_t CollNORMSProjIndex = 0;
    const TCollNorms *CollNORMSProj = nullptr; // process-wide, not owned
    double ProjEditDate = 0;
    QString Guid;
    QString FormatDig = QStringLiteral("#,##0.00");
    int32_t LangPrn = 0;
    bool ModifyProp = false;
    bool ModifyKoef = false;
    bool ModifyDopZat = false;
    bool ModifyPrnOpt = false;
    bool ModifyDCena = false;
    uint8_t StateDoc = 0;
    QString stKoefIndexDiscr;
    std::unique_ptr<TCollKoefficent> Koeff;
    std::unique_ptr<TCollDopZatrati> DopZat;
    std::unique_ptr<TCollPrintDoc> PrintOpt;
    std::unique_ptr<TCollNalog> Nalogs;
    std::unique_ptr<TCollKoefficent> KoefVZ;
    std::unique_ptr<TDogovorCena> DogovorCena;
    std::unique_ptr<TCollIspolBase> CollIspBase;
    std::unique_ptr<TCompany> PodryadComp;
    std::unique_ptr<TCompany> ZakazComp;
    std::unique_ptr<TCompany> ExpertComp;
    std::unique_ptr<TActTotal> ActTotal;
    std::unique_ptr<TCollProcentRasc> Proc;
    std::unique_ptr<TCollKoefProc> KoefProc;
    int32_t NumInBase = 0;
    bool IsNotNDSObject = false;

private:
    // The PROJECTS row's edit date as loaded or last saved by this object
    // (EditStampKnown false for a project never loaded: new, pasted,
    // restored); a save writes only while the row still holds it.
    bool FEditStampKnown = false;
    QDateTime FEditStamp;
    // Reads who saved the row and when, and raises EProjectSaveConflict.
    [[noreturn]] void RefuseConflictingSave(TIBSQL &q) const;
    // The sum of amount(estimate) over the estimates that count.
    template <class Counts, class Amount>
    double SumOf(Counts counts, Amount amount) const;
    // The estimates of a kind in the selection (with includedOnly: those
    // that count in the summary estimate): their sums or exempt parts.
    double GetSumOfKind(int typedoc, bool exemptPart, bool includedOnly);
    double GetSumOfKindByVidzatrat(int typedoc, TVidZatratSet kinds);
    bool Labour3pFits(const TSmetaDocument &s, TVidZatratSet kinds, int calcType) const;
    bool ObserveFits(const TSmetaDocument &s, int showCost) const;

    // Sets a header text; marks the properties changed when it differs.
    void SetText(QString &field, const QString &value);
    // The estimates' contract-price coefficients follow the contract type.
    void UpdateKoeffDCinSmet();
    // The additional costs become a copy of the current tax variant's lines.
    void TakeNalogDopZat();

    TOwnedList<TSmetaDocument> FItem;
    // The estimates a calculation covers; empty: all. Not owned.
    std::vector<TSmetaDocument *> FOnSmtList;
};
