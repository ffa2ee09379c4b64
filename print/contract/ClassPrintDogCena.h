#pragma once
// The report model of the printed contract price (document type 4): the
// project's estimates by family (2-П design, survey and geodesy, 3-П by the
// cost indicator, inspection, by wage, from construction cost, expertise,
// inspection, road-safety audit), each family with its total and, where
// the contract coefficients apply, the coefficient row and the total with
// the coefficient and the accruals; the tax lines of the contract price;
// the total in figures and in words; and seven calculation tables behind
// the coefficients: the wage level (R1_ZarPlat), the single social
// contribution (R2_EVSocStr) and the cost structure of design, survey,
// geodetic, project-planning and cameral survey works (R3_KtStPr …
// R7_KtStGl). Each table is a dataset with the fields N1 … Nk whose value
// is the published text "<dataset>_<field>" of the current row.

#include "UClassPrintFR.h"
#include "UClassVidZatrat.h"
#include "UPrefixedDataSet.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class TDogovorCena;

// The kind of a row of the estimate list.
enum TGroupType : uint16_t {
    gtNo = 0,
    gt2PPr = 100,
    gt_Kt = 120, // the coefficient row
    gt2PGl = 200,
    gt2PGd = 300,
    gt3PSSPr = 400,
    gt3PSSGl = 500,
    gt3PSSGd = 600,
    gt3PZP = 700,
    gtSMR = 800,
    gtEXP = 900,
    gtOBS = 1000,
    gtOBS_OsnPokaz = 1100,
    gt3P_OBS = 1200,
    gt3PSSPrPlan = 1300,
    gt3PSSGlKamer = 1400,
    gtAUTO = 1500,
};

// The heading of a family in the language (0 Russian, 1 Ukrainian); empty
// for another language and for the types without one.
QString GroupTypeHeading(int lang, TGroupType type);

// One row of the estimate list or of a calculation table.
struct TDogCenaGag : TGagRow {
    // The group type and the language; the heading of the type as the row
    // text; values 0 and no estimate.
    TDogCenaGag(int lang, TGroupType type);

    TGroupType FGroupType = gtNo;
    QString FGroupName;
    int FLang = 0;
    double FV3 = 0, FV4 = 0, FV5 = 0, FV6 = 0, FV7 = 0;
    QString FV3Str;
    TSmetaDocument *FSmt = nullptr;
    QString FObosnStr;
    QString FSmetName;
    QString FNumStr;
};

// The seven calculation tables, in order.
enum TDogCenaTable : int { dcR1, dcR2, dcR3, dcR4, dcR5, dcR6, dcR7, dcTableCount };

class TClassPrintDogCena : public TClassPrintFR {
public:
    explicit TClassPrintDogCena(TCollSmetaDocument *project);
    ~TClassPrintDogCena() override;

    const TPublishedTable &Published() const override;

    // The base's datasets, udSmet also with udSmetSmet, then the seven
    // calculation tables, each built once here.
    void SetReportForm(TReportHost *host) override;
    void ParamsDialogBefore() override;
    // The base's answer; when the contract price's choice to apply the
    // coefficients changed since the dialog opened, the estimate list and
    // the tax lines are built anew.
    bool NeedModifyPrintOpt() override;
    QString GetFormaLong() override { return QStringLiteral("Договорная цена"); }
    QString GetFormaShort() override { return QStringLiteral("Договорная цена"); }

    // --- Operations the averaged-indicator model replaces.
    virtual int GetR7_KtStGl_Count();
    virtual QString GetPIGStrN3(const TDogCenaGag &row);
    virtual void FillData3DSTU(TVidZatrat kind, std::vector<TDogCenaGag *> &rows);
    virtual QString GetR3_Head1();
    virtual QString GetR3_Head2();
    virtual QString GetR3_Head3();
    virtual QString GetR3_Head4();
    virtual void Fill_3P();
    virtual void Fill_3PSS(TGroupType family);

    // --- Inherited properties this form answers.
    QString GetForm2p() override { return QString(); }
    QString GetHeaderRaschStr() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetZakazchikOrgStr() override;
    QString GetItogoStr() override;
    QString GetItogoSum() override;
    QString GetSummAllName() override;
    QString GetSummAllName1() override;
    QString GetSummAllName2() override { return GetSummAllName(); }
    int GetDopZatratCount() override;
    QString GetDopZatratName() override;
    QString GetudVidRabotValue() override;
    // Rebuilds the estimate list over the model's selection.
    int GetudSmetCount() override;
    QString GetudSmetNN() override;
    QString GetudSmetStadii() override;
    QString GetudSmetName() override;
    QString GetudSmetPrSum() override;
    QString GetudSmetIzSum() override;
    QString GetudSmetSum() override;
    QString GetudSmetCol_4() override { return ColText(&TDogCenaGag::FV4); }
    QString GetudSmetCol_5() override { return ColText(&TDogCenaGag::FV5); }
    QString GetudSmetCol_6() override { return ColText(&TDogCenaGag::FV6); }
    QString GetudSmetCol_7() override { return ColText(&TDogCenaGag::FV7); }

    // --- Own properties.
    QString GetTHead10();
    QString GetTHead20();
    QString GetTHead30();
    QString GetTHead40();
    QString GetTHead50();
    QString GetTHead60();
    QString GetTHead70();
    QString GetTHead5070();
    QString GetIsPrintDCCalc();
    QString GetCheckStructSt();
    QString GetTypeDCSt();
    QString GetVarSmetaShifrR();
    QString GetNameSmetaR();
    QString GetNameProjectWorkR();
    QString GetNeedPrintRaschet();
    QString GetPrintYearDC();
    QString GetPrintMadeDC();
    QString GetPrintTypeDC();
    QString GetPrintTypeDSTU();
    QString GetudSmetSmet();

    // --- Calculation tables.
    // Builds the rows of the table anew; their count.
    int TableCount(TDogCenaTable table);
    int TableRecNo(TDogCenaTable table) const { return FTables[table].RecNo; }
    void SetTableRecNo(TDogCenaTable table, int recNo) { FTables[table].RecNo = recNo; }
    // The text of field n (1-based) of the current row; "" outside the
    // table's fields and rows.
    QString TableCell(TDogCenaTable table, int n);
    QString GetR1_Footer();
    QString GetR2_Head(int index);
    QString GetR_Head0(TDogCenaTable table);
    QString GetR3_Head5();
    QString GetR3_Head6();
    TUserDataSet *TableDataSet(TDogCenaTable table) const { return FTables[table].DataSet(); }
    const std::vector<TDogCenaGag *> &TableRows(TDogCenaTable table) const { return FTables[table].Rows; }

    // --- What the rows and tests read.
    // The estimates chosen for printing (none or empty: all).
    void SetOnSmtList(std::vector<TSmetaDocument *> list) { FOnSmtList = std::move(list); }
    const std::vector<TDogCenaGag *> &SmetRows() const { return FRows; }
    TDogovorCena *DCena() const { return FDCena; }
    bool NeedRaschetPr() const { return FNeedRaschetPr; }
    bool NeedRaschetIz() const { return FNeedRaschetIz; }
    bool NeedRaschetGe() const { return FNeedRaschetGe; }
    bool FilledDSTU() const { return FDSTU; }
    // The calculation tables are filled in the ДСТУ view of the contract
    // norm's cost structure.
    bool DSTUView() const;

protected:
    static const TPublishedTable &ClassPrintDogCenaTable();

    // A row of the language and type, kept until the model is freed.
    TDogCenaGag &NewGag(int lang, TGroupType type);
    // Appends a row of the estimate list.
    TDogCenaGag &AddRow(TGroupType type);
    // Appends the row of an estimate (number, construction name, estimate).
    TDogCenaGag &AddSmetaRow(TGroupType type, TSmetaDocument &smeta);
    // Appends a caption row: values 0, the caption in FSmetName.
    TDogCenaGag &AddTextRow(TGroupType type, const char *ru, const char *ua);
    // The estimates of the project that take part (in the selection, not
    // deleted) and fit.
    template <class Fits>
    std::vector<TSmetaDocument *> Qualifying(Fits fits) const
    {
        std::vector<TSmetaDocument *> list;
        for (TSmetaDocument *smeta : ProjectSmetas())
            if (Takes(smeta) && fits(*smeta))
                list.push_back(smeta);
        return list;
    }
    // The project's estimates in order (none without a project).
    std::vector<TSmetaDocument *> ProjectSmetas() const;
    // The estimate is not deleted and in the model's selection (an empty
    // one holds all).
    bool Takes(const TSmetaDocument *smeta) const;

    // R(x): rounded to the project's count of decimals.
    double R(double value) const;
    // The coefficient of change of cost of a kind.
    double K(TVidZatrat kind) const;
    // The coefficients apply and k(vzProj) × k(vzIzisk) × k(vzEngGeo) ≠ 1.
    bool NeedKoef() const;
    bool InRasc() const;
    // The coefficient row of a family and its caption.
    TDogCenaGag &AddKoefRow(bool inRasc);

    // The families of the estimate list.
    void Fill_2P(int kind);
    void Fill_3PObS();
    void Fill_3PZP();
    void Fill_SMR();
    void Fill_EXP();
    void Fill_AUTO();
    void Fill_OBS(int kind);

    // The other view of the cost structure: its elements by group, the
    // group totals, the total and the coefficient line.
    void FillData3(TVidZatrat kind, std::vector<TDogCenaGag *> &rows);
    // The total and, unless the starting structure is printed, the
    // coefficient line of the kind.
    void AddStructTotal(TVidZatrat kind, std::vector<TDogCenaGag *> &rows, bool koefLine);
    // A table row of the calculation tables (language 3, type 0).
    TDogCenaGag &TableRow(std::vector<TDogCenaGag *> &rows, const QString &text);

    std::vector<TSmetaDocument *> FOnSmtList;
    TDogovorCena *FDCena = nullptr;
    std::vector<TDogCenaGag *> FRows;
    std::array<TPrefixedDataSet<TDogCenaGag>, dcTableCount> FTables;
    double FThousMult = 1;
    bool FThousMultSet = false;
    QString FstHeaderMoney;
    bool FNeedRaschetPr = false;
    bool FNeedRaschetIz = false;
    bool FNeedRaschetGe = false;
    bool FBeforeIsPrintDCCalc = false;
    bool FDSTU = false;

private:
    void ReFillReport();
    void BuildR1(std::vector<TDogCenaGag *> &rows);
    void BuildR2(std::vector<TDogCenaGag *> &rows);
    // R3 … R6 by the table of their kinds.
    void BuildStruct(TDogCenaTable table, std::vector<TDogCenaGag *> &rows);
    TDogCenaGag *CurRow() const;
    QString ColText(double TDogCenaGag::*value);
    QString SumText(double value);
    // FThousMult and FstHeaderMoney from the print options.
    void TakeThousMult();
};

// The model of the project's contract price: the averaged-indicator model
// when the project's contract type is 1, else the plain one; sub-type 1 for
// the projects of methods 2 to 5; over the estimates of the list when it is
// given and not empty. The caller owns it.
std::unique_ptr<TClassPrintDogCena> CreateClassPrintDogCena(TCollSmetaDocument *project,
                                                            const std::vector<TSmetaDocument *> *onSmtList);
