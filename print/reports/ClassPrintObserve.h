#pragma once
// The report model of the estimate for the inspection of buildings and
// structures: one row per calculated inspection line with its unit,
// labour, volume, corrections and coefficients, the three factors and the
// labour of the line, and under each row the works the line comprises.

#include "UClassPrintFR.h"
#include "UPrefixedDataSet.h"

class TRascenkaObserve;
class TResObserve;

class TClassPrintObserve : public TClassPrintFR {
public:
    // A row of either dataset: a line, a works heading or a work.
    struct TGag : TGagRow {
        TRascenkaObserve *FItems = nullptr;
        TResObserve *FItem = nullptr;
        QString FV1, FV2, FV3, FV4, FV5, FV6, FV7, FV8, FV9, FV10, FV5a, FP;
    };

    TClassPrintObserve(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 6, bool dogCena = false,
                       TReportHost *host = nullptr);
    ~TClassPrintObserve() override;

    const TPublishedTable &Published() const override;
    // The base's datasets, then Rasc_Observe with the line rows and
    // RascD_Observe (its rows follow the current line).
    void SetReportForm(TReportHost *host) override;

    bool GetIsPrintVidRabotSmeta() override { return true; }
    QString GetFormaLong() override { return QStringLiteral("Обследование зданий и сооружений"); }
    QString GetFormaShort() override { return QStringLiteral("Обследование"); }
    bool GetIsPrintVidRabotRasc() override { return true; }
    bool GetIsPrintVidRabotRazdel() override { return true; }
    bool GetIsPrintProjPartRasc() override;
    bool GetIsPrintProjPartRazdel() override;
    bool GetIsPrintProjPartSmeta() override;
    QString GetDopZatratName() override;
    QString GetRaschName() override;
    QString GetRaschSum() override;
    QString GetItogoSum() override;
    QString GetVarSmetaShifr() override;
    void SetudRascenkiRecNo(int value) override;

    // Rebuilds the line rows; their count.
    int GetRasc_Count();
    int GetRasc_RecNo() { return FRasc.RecNo; }
    // Moves the current line and rebuilds its works rows.
    void SetRasc_RecNo(int value);
    int GetRascD_Count() { return FRascD.Count(); }
    int GetRascD_RecNo() { return FRascD.RecNo; }
    void SetRascD_RecNo(int value) { FRascD.RecNo = value; }
    // Column n (1-11) of the current line row (works row); "P" marks a
    // heading.
    QString RascColumn(int n) { return Column(FRasc.Current(), n); }
    QString RascDColumn(int n) { return Column(FRascD.Current(), n); }
    QString GetRascD_P();
    QString HeaderText(int index) const;

    TUserDataSet *RascDataSet() const { return FRasc.DataSet(); }
    TUserDataSet *RascDDataSet() const { return FRascD.DataSet(); }

protected:
    static const TPublishedTable &ClassPrintObserveTable();

private:
    TGag &NewGag();
    void BuildWorks(TRascenkaObserve &line);
    QString Column(const TGag *row, int n);

    TPrefixedDataSet<TGag> FRasc{QStringLiteral("Rasc_Observe"), QStringLiteral("Rasc_"), 11};
    TPrefixedDataSet<TGag> FRascD{QStringLiteral("RascD_Observe"), QStringLiteral("RascD_"), 11};
};

// The model of the estimate, not bound to a report window.
std::unique_ptr<TClassPrintObserve> CreateClassPrintObserve(TSmetaDocument *smeta);
