#pragma once
// The report model of one additional-cost calculation (document type 5):
// the sheet "РАСЧЕТ № n" of one calculation line of an estimate, with its
// source data (In_Raschet) and its calculation (Qv_Raschet) as rows of
// variable, name and value, and the total in figures and words. The
// additional-costs window's print command is its only way in.

#include "UClassPrintFR.h"
#include "UPrefixedDataSet.h"

class TDopZatrati;
class TItemParam;

class TClassPrintRaschet : public TClassPrintFR {
public:
    // A row of either dataset: a parameter of the line, or texts of a row
    // without one (the heading, a composed row).
    struct TGagParam : TGagRow {
        QString FV1, FV2, FV3;
        TItemParam *FItemParam = nullptr;
    };

    TClassPrintRaschet(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 5);
    ~TClassPrintRaschet() override;

    const TPublishedTable &Published() const override;
    // The base's datasets, then In_Raschet and Qv_Raschet with their rows.
    void SetReportForm(TReportHost *host) override;

    QString GetFormaLong() override;
    QString GetFormaShort() override;
    QString GetNameSmeta() override;
    QString GetProjPrilog() override;
    QString GetNameProjectWork() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetZakazchikOrgStr() override;
    QString GetAdresObjectaStr() override;
    QString GetSummAllName1() override;
    QString GetSummAllName2() override;

    QString GetTHead10();
    QString GetTHead20();
    QString GetTHead30();
    QString GetObosnovanie();

    // The number the calculation is printed under: the line's NumberPrn for
    // the business trip "КОМ", else its position from 1.
    QString RaschetNumber() const;

    // Builds both row lists anew (nothing unless the line prints).
    void BuildRows();
    int GetIn_Count() { return FIn.Count(); }
    int GetQv_Count() { return FQv.Count(); }
    int GetIn_RecNo() const { return FIn.RecNo; }
    int GetQv_RecNo() const { return FQv.RecNo; }
    void SetIn_RecNo(int value) { FIn.RecNo = value; }
    void SetQv_RecNo(int value) { FQv.RecNo = value; }
    // Column n (1-3) of the current row of the source data or calculation.
    QString InColumn(int n) { return Column(FIn, n, false); }
    QString QvColumn(int n) { return Column(FQv, n, true); }

    TUserDataSet *InDataSet() const { return FIn.DataSet(); }
    TUserDataSet *QvDataSet() const { return FQv.DataSet(); }

    TDopZatrati *FDopZatrat = nullptr;

protected:
    static const TPublishedTable &ClassPrintRaschetTable();

private:
    TGagParam &AddRow(TPrefixedDataSet<TGagParam> &list, const char *headingRu, const char *headingUa);
    // The caption of a parameter that has none in the language, from the
    // variables the line may use.
    void FillParamName(TItemParam &param);
    QString Column(const TPrefixedDataSet<TGagParam> &list, int n, bool calculation);

    TPrefixedDataSet<TGagParam> FIn{QStringLiteral("In_Raschet"), QStringLiteral("In_"), 3};
    TPrefixedDataSet<TGagParam> FQv{QStringLiteral("Qv_Raschet"), QStringLiteral("Qv_"), 3};
};

// The model of the calculation line of the estimate, not bound to a report
// window.
std::unique_ptr<TClassPrintRaschet> CreateClassPrintRaschet(TCollSmetaDocument *project, TSmetaDocument *smeta,
                                                            TDopZatrati *line);
