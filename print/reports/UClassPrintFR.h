#pragma once
// The report data provider: the base of every printed form's model. It
// turns one project or estimate into what a template reads: published
// names (document numbers and titles, organisation captions, headings,
// totals in figures and in words, print flags), report-script variables set
// before a run, and thirteen named user datasets whose rows the template
// iterates. Captions come in Russian or Ukrainian by the project's print
// language; amounts follow the project's count of decimals and are blank
// in a "zero" print. Getters are virtual so that a form's model answers
// them for its own form; the base answers "" where a form has to.

#include "UReportParam.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class TDopZatrati;
class TCollDopZatrati;
class TPodpis;
class TProcentRasc;
class TSmetaDocumentSMR;
struct TUserDataSet;

// A row that a form's model computes and keeps for its datasets.
struct TGagRow {
    virtual ~TGagRow() = default;
};

// The thirteen datasets, in the order they are made.
enum TReportDataSetIndex : int {
    rdsRasch,
    rdsRascenki,
    rdsVidRabot,
    rdsDopZatrat,
    rdsPodpisi,
    rdsConstructiv,
    rdsSmet,
    rdsRascenkiD,
    rdsIsp,
    rdsVidRabot1,
    rdsVidRabot2,
    rdsConstructiv1,
    rdsConstructiv2,
    rdsCount
};

class TClassPrintFR : public TReportParam {
public:
    // A model of the printed-document kind for an estimate of the project,
    // or for the project itself when smeta is none. The contract-price
    // state comes from the print options (dogCena is not read). A host
    // given here binds the model at once; factories give none.
    TClassPrintFR(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool dogCena = false,
                  TReportHost *host = nullptr);
    ~TClassPrintFR() override;

    const TPublishedTable &Published() const override;

    // --- Overrides of the model base.
    int GetRepFileNumber() override { return FTypePrint; }
    QString GetProgName() override { return GetFullVersionStr(); }
    QString GetRightText() override { return GetVarSmetaShifr(); }
    QString GetFormaShort() override { return GetVarSmetaShifr(); }
    QString GetSmetaNomer() override { return GetVarSmetaNum(); }
    QString GetSmetaName() override;
    // Binds the model and makes its datasets in the host's report (the
    // datasets of an earlier host leave its report first).
    void SetReportForm(TReportHost *host) override;
    // With a host, the signature rows and, for form 3-П, the calculation
    // rows are counted anew.
    bool NeedModifyPrintOpt() override;
    // Sets the report-script flags (only with print options).
    void BeforePrint(TReport &report) override;
    void AfterPrint(TReport &) override {}

    // --- Number masks.
    QString GetfmtPrn();
    QString GetfmtPrnZero();
    QString GetfmtPrnProc();
    QString GetfmtPrnDZ(const TDopZatrati &line, bool printZero);
    // 0.001 when the print options show thousands of hryvnias, else 1.
    double GetThousMult() const;
    int DigCount() const { return FDigCount; }

    // --- Text helpers for the forms' models.
    // Line feeds, carriage returns and "#" become one carriage return;
    // leading breaks vanish, runs collapse.
    static QString DoVKPS(const QString &text);
    // Without its trailing carriage returns.
    static QString DoTrimVK(const QString &text);

    // --- Data of the document.
    // The estimate's additional costs, else the project's; none without
    // either.
    virtual TCollDopZatrati *GetDopZat();
    virtual bool GetudVidRabotEnable(int index);

    // --- Identification and titles.
    virtual QString GetFullVersionStr();
    virtual QString GetVarSmetaNum();
    virtual QString GetVarSmetaShifr();
    virtual QString GetNameSmeta();
    virtual QString GetNameSmeta2() { return QString(); }
    virtual QString GetNameSmeta3() { return QString(); }
    virtual QString GetNameSmeta4() { return QString(); }
    virtual QString GetNameSmeta5() { return QString(); }
    virtual QString GetNameSmeta6() { return QString(); }
    virtual QString GetProjPrilog();
    virtual QString GetProjPrilog1();
    virtual QString GetProjPrilog2();
    virtual QString GetNameProjectWork();
    virtual QString GetNameProjectWork2() { return QString(); }
    virtual QString GetNameProjectWork3() { return QString(); }
    virtual QString GetNameProjectWork4() { return QString(); }
    virtual QString GetNameProjectWork5() { return QString(); }
    virtual QString GetNameProjectWork6() { return QString(); }
    virtual QString GetZakazNum();
    virtual QString GetProjectNameTitle();
    virtual QString GetNamePodryad();
    virtual QString GetNameZakazchik();
    virtual QString GetAdresObjecta();
    virtual QString GetNameIziskat() { return QString(); }
    virtual QString GetNameExpert() { return QString(); }
    virtual QString GetAdresObjectaStr();
    virtual QString GetForm2p();
    virtual QString GetForm2pMetod();
    virtual QString GetSmetStadiyaProject();
    virtual QString GetSmetVidIziskRabot();
    virtual QString GetLanguage();

    // --- Organisation captions and table headings.
    virtual QString GetFactoryStr();
    virtual QString GetProjectOrgStr();
    virtual QString GetIziskatOrgStr();
    virtual QString GetZakazchikOrgStr();
    virtual QString GetTHeadHaracterStr();
    virtual QString GetTHeadRasNameStr();
    virtual QString GetTHeadRashetStr();
    virtual QString GetTHeadCostStr();
    virtual QString GetTHeadNppStr();
    virtual QString GetHeaderMoney();
    virtual QString GetCurrMoney() { return QStringLiteral("грн"); }
    virtual QString GetRascName();

    // --- Estimate from construction cost.
    virtual QString GetCostPokazStr();
    virtual QString GetPokazRashetStr();
    virtual QString GetRaschetCost();
    virtual QString GetCostName();
    virtual QString GetKoefStr();
    virtual QString GetKoefListName();
    virtual QString GetKoefRashetName();
    virtual QString GetKoefCostName();
    virtual bool GetbSMRKoef91();
    virtual QString SMRFormula();
    virtual QString SummaSMR();
    virtual QString SummaSMRGeneral();
    virtual QString SummaOborud();
    virtual QString ProcentOborud();
    virtual QString SummaSMRItog();
    virtual QString RashetSMRItog();
    virtual QString K1_2Str() { return QStringLiteral("К2 = 1.20"); }

    // --- Stages of design.
    virtual QString GetStadiiStr();
    virtual QString GetStadiiName() { return QString(); }
    virtual QString GetStadiiValue() { return QString(); }
    virtual QString GetStadiiCalc() { return QString(); }
    virtual QString GetStadiiTableName();
    virtual QString GetStadiiAllName();
    virtual QString GetStadiiAllValue();
    virtual QString GetStadiiAllSum();

    // --- Kinds of design works.
    virtual QString GetVidRabotStr();
    virtual QString GetVidRabotName() { return QString(); }
    virtual QString GetVidRabotName1() { return QString(); }
    virtual QString GetVidRabotValue() { return QString(); }
    virtual QString GetVidRabotSum() { return QString(); }
    virtual QString GetVidRabotAllName();
    virtual QString GetVidRabotAllRashet() { return QString(); }
    virtual QString GetVidRabotAllKt100() { return QString(); }
    virtual QString GetVidRabotAllSum() { return QString(); }
    virtual QString GetudVidRabotName1() { return QString(); }
    virtual QString GetudVidRabotValue1() { return QString(); }
    virtual QString GetudVidRabotSum1() { return QString(); }
    // The basis code is for the forms' models.
    virtual QString GetudVidRabotStr1(const QString &obosnov = QString());
    virtual QString GetudConstructivStr1(const QString &obosnov = QString());

    // --- Totals.
    virtual QString GetSummAllName();
    virtual QString GetSummAllName1();
    virtual QString GetSummAllName2();
    virtual QString GetSummAllNameFooter();
    virtual QString GetItogoStr();
    virtual QString GetItogoSum();
    virtual QString GetItogoSmetaStr();
    virtual QString GetItogoSmetaSum();
    virtual QString GetIsPrintKoeffDC();
    virtual QString GetKoeffDCStr();
    virtual QString GetKoeffDCVal();
    virtual QString GetTypeNalog();
    virtual QString GetNDSNePredusmotr();

    // --- Print flags.
    virtual bool GetIsPrintVidRabotRasc() { return false; }
    virtual bool GetIsPrintVidRabotRazdel() { return false; }
    virtual bool GetIsPrintProjPartSmeta() { return false; }
    virtual bool GetIsPrintProjPartRasc() { return false; }
    virtual bool GetIsPrintProjPartRazdel() { return false; }
    virtual bool GetIsPrintMPZakazchik();
    virtual bool GetIsDogovorPrice();
    virtual bool GetIsSolidPodp();
    virtual QString GetMPZakazchik();
    virtual QString GetMPPodryadchik() { return QStringLiteral("М.П."); }
    virtual QString GetUrovenCen() { return QString(); }
    virtual QString GetUrovenCenNa() { return QString(); }
    virtual QString GetIsIzisk() { return FIsIzisk ? QStringLiteral("*") : QString(); }

    // --- Row counts (each refills its list) and cursors.
    virtual int GetRaschCount();
    virtual int GetSmtRaschCount();
    virtual int GetudRascenkiCount() { return 0; }
    virtual int GetudVidRabotCount();
    virtual int GetDopZatratCount();
    virtual int GetPodpisiCount();
    virtual int GetudConstructivCount() { return int(FConstructivList.size()); }
    virtual int GetudSmetCount() { return int(FSmetList.size()); }
    virtual int GetudRascenkiDCount() { return int(FRascenkiDList.size()); }
    virtual int GetudIspCount() { return int(FIspList.size()); }
    virtual int GetudVidRabot1Count() { return int(FVidRabot1List.size()); }
    virtual int GetudVidRabot2Count() { return int(FVidRabot2List.size()); }
    virtual int GetudConstructiv1Count() { return int(FConstructiv1List.size()); }
    virtual int GetudConstructiv2Count() { return int(FConstructiv2List.size()); }
    virtual void SetRaschRecNo(int value) { FRaschRecNo = value; }
    virtual void SetudRascenkiRecNo(int value) { FRascenkiRecNo = value; }
    virtual void SetudVidRabotRecNo(int value) { FVidRabotRecNo = value; }
    virtual void SetPodpisiRecNo(int value) { FPodpisiRecNo = value; }
    virtual void SetudConstructivRecNo(int value) { FConstructivRecNo = value; }
    virtual void SetudSmetRecNo(int value) { FSmetRecNo = value; }
    virtual void SetudRascenkiDRecNo(int value) { FRascenkiDRecNo = value; }
    virtual void SetudIspRecNo(int value) { FIspRecNo = value; }
    virtual void SetudVidRabot1RecNo(int value) { FVidRabot1RecNo = value; }
    virtual void SetudVidRabot2RecNo(int value) { FVidRabot2RecNo = value; }
    virtual void SetudConstructiv1RecNo(int value) { FConstructiv1RecNo = value; }
    virtual void SetudConstructiv2RecNo(int value) { FConstructiv2RecNo = value; }

    // --- Rows of the calculation lines (udRasch).
    virtual QString GetRaschName();
    virtual QString GetRaschRashet();
    virtual QString GetRaschRasshifr();
    virtual QString GetRaschValue();
    virtual QString GetRaschSum();
    virtual QString GetRaschNAlignRight();
    virtual QString GetRaschNBold();
    virtual QString GetRaschIsServiceVar();
    virtual QString GetRaschNameVar();
    virtual QString GetHeaderRaschStr() { return QString(); }
    virtual QString GetIsRaschCom() { return FIsRaschCom ? QStringLiteral("*") : QString(); }

    // --- Rows of the additional costs (udDopZatrat).
    virtual QString GetDopZatratName();
    virtual QString GetDopZatratName1() { return QString(); }
    virtual QString GetDopZatratRashet();
    virtual QString GetDopZatratRasshifr();
    virtual QString GetDopZatratValue();
    virtual QString GetDopZatratNAlignRight();
    virtual QString GetDopZatratNBold();

    // --- Rows of the signatures (udPodpisi).
    virtual QString GetPodpisiName();
    virtual QString GetPodpisiDolg();
    virtual QString GetPodpisiPlace() { return QStringLiteral("_________________"); }
    virtual QString GetPodpisiIsFreeStr();

    // --- Rows of the kinds of design works (udVidRabot).
    virtual QString GetudVidRabotName() { return QString(); }
    virtual QString GetudVidRabotStr();
    virtual QString GetudVidRabotSum();
    virtual QString GetudVidRabotValue();

    // --- Rows of the forms' own datasets: "" in the base.
    virtual QString GetudRascenkiStr() { return QString(); }
    virtual QString GetudRascenkiName() { return QString(); }
    virtual QString GetudRascenkiValue() { return QString(); }
    virtual QString GetudRascenkiSum() { return QString(); }
    virtual QString GetudRascenkiIsRazdel() { return QString(); }
    virtual QString GetudRascenkiVRno100() { return QString(); }
    virtual QString GetudRascenkiCno100() { return QString(); }
    virtual QString GetudRascenkiIsNote() { return QString(); }
    virtual QString GetudRascenkiDStr() { return QString(); }
    virtual QString GetudRascenkiDName() { return QString(); }
    virtual QString GetudRascenkiDValue() { return QString(); }
    virtual QString GetudRascenkiDSum() { return QString(); }
    virtual QString GetudRascenkiDVRno100() { return QString(); }
    virtual QString GetudRascenkiDCno100() { return QString(); }
    virtual QString GetudRascenkiDIsNote() { return QString(); }
    virtual QString GetudConstructivStr() { return QString(); }
    virtual QString GetudConstructivName() { return QString(); }
    virtual QString GetudConstructivValue() { return QString(); }
    virtual QString GetudConstructivSum() { return QString(); }
    virtual QString GetudConstructiv1Str() { return QString(); }
    virtual QString GetudConstructiv1Name() { return QString(); }
    virtual QString GetudConstructiv1Value() { return QString(); }
    virtual QString GetudConstructiv1Sum() { return QString(); }
    virtual QString GetudConstructiv2Str() { return QString(); }
    virtual QString GetudConstructiv2Name() { return QString(); }
    virtual QString GetudConstructiv2Value() { return QString(); }
    virtual QString GetudConstructiv2Sum() { return QString(); }
    virtual QString GetudVidRabot1Str() { return QString(); }
    virtual QString GetudVidRabot1Name() { return QString(); }
    virtual QString GetudVidRabot1Value() { return QString(); }
    virtual QString GetudVidRabot1Sum() { return QString(); }
    virtual QString GetudVidRabot2Str() { return QString(); }
    virtual QString GetudVidRabot2Name() { return QString(); }
    virtual QString GetudVidRabot2Value() { return QString(); }
    virtual QString GetudVidRabot2Sum() { return QString(); }
    virtual QString GetudIspName() { return QString(); }
    virtual QString GetudIspCol() { return QString(); }
    virtual QString GetudIspRabota() { return QString(); }
    virtual QString GetudIspZatTrud() { return QString(); }
    virtual QString GetudIspZatTrudTD() { return QString(); }
    virtual QString GetudIspZatTrudGD() { return QString(); }
    virtual QString GetudIspZarPlatTD() { return QString(); }
    virtual QString GetudIspZarPlatGD() { return QString(); }
    virtual QString GetudIspZarPlat1D() { return QString(); }
    virtual QString GetudIspZarPlatAll() { return QString(); }
    virtual QString GetudSmetStadii() { return QString(); }
    virtual QString GetudSmetName() { return QString(); }
    virtual QString GetudSmetNN() { return QString(); }
    virtual QString GetudSmetIzSum() { return QString(); }
    virtual QString GetudSmetPrSum() { return QString(); }
    virtual QString GetudSmetSum() { return QString(); }
    virtual QString GetudSmetMode() { return QStringLiteral("0"); }
    virtual QString GetudSmetCol_4() { return QString(); }
    virtual QString GetudSmetCol_5() { return QString(); }
    virtual QString GetudSmetCol_6() { return QString(); }
    virtual QString GetudSmetCol_7() { return QString(); }

    // The dataset of the index; none before the model is bound.
    TUserDataSet *DataSet(TReportDataSetIndex index) const { return FDataSets[size_t(index)].get(); }

    bool DogCena() const { return FDogCena; }
    QString TypeForm() const { return FTypeForm; }

    int DopZatratCurrent = 0;

protected:
    static const TPublishedTable &ClassPrintFRTable();
    // The estimate from construction cost printed; none for other documents.
    TSmetaDocumentSMR *SmetaSMR() const;
    // The index of the print language into the two-language texts.
    int LangIndex() const { return FLang == 1 ? 1 : 0; }
    // The estimating method: the estimate's, else the project's.
    int TypeDSTU() const;
    QString Lang2(const char *ru, const char *ua) const;
    // A caption of a table in the print language; empty for a language
    // other than 0 and 1 (where Lang2 gives the Russian text).
    QString Caption(const char *ru, const char *ua) const;
    // An amount in the mask, blank in a zero print.
    QString Amount(double value, const QString &mask);

    // The current rows; none outside the lists.
    TDopZatrati *CurRasch() const;
    TDopZatrati *CurDopZatrat() const;
    TPodpis *CurPodpis() const;
    TProcentRasc *CurVidRabot() const;
    // The value column of a calculation line, without the zero-print test.
    QString DopZatratValueText(const TDopZatrati &line);

    QString FfmtPrn;
    int FDigCount = 0;
    std::vector<std::unique_ptr<TGagRow>> FGagList;
    bool FIsIzisk = false;
    int FVidRabotRecNo = 0;
    int FRascenkiRecNo = -1;
    int FDopZatratRecNo = 0;
    int FPodpisiRecNo = 0;
    int FRaschRecNo = 0;
    // Rows of the datasets; the items belong to the document. The lists of
    // the forms' own datasets hold items of the forms' kinds.
    std::vector<void *> FSmetList;
    std::vector<TDopZatrati *> FRaschList;
    std::vector<TDopZatrati *> FDopZatratList;
    std::vector<TPodpis *> FPodpisiList;
    std::vector<TProcentRasc *> FVidRabotList;
    std::vector<void *> FVidRabot1List;
    std::vector<void *> FVidRabot2List;
    std::vector<void *> FConstructivList;
    std::vector<void *> FConstructiv1List;
    std::vector<void *> FConstructiv2List;
    std::vector<void *> FRascenkiList;
    std::vector<void *> FRascenkiDList;
    std::vector<void *> FIspList;
    bool FDogCena = false;
    int FSmetRecNo = 0;
    int FRascenkiDRecNo = -1;
    int FVidRabot2RecNo = -1;
    int FVidRabot1RecNo = -1;
    int FConstructivRecNo = 0;
    int FConstructiv1RecNo = 0;
    int FConstructiv2RecNo = 0;
    int FIspRecNo = 0;
    bool FIsRaschCom = false;
    double FItogoExpSum = 0;
    QString FTypeForm;

private:
    void CreateDataSets();
    void RemoveDataSets();
    // Sets a dataset's count to its count operation.
    void RecountDataSet(TReportDataSetIndex index);

    std::array<std::unique_ptr<TUserDataSet>, rdsCount> FDataSets;
};
