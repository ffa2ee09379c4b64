#pragma once
// The report model of the estimate for automated process-control systems
// on form 2-П: one row per filled price table, and under the current table
// its coefficients, the composition of its price (price per point, points,
// parts of documentation and their stage percentages) and its factors with
// the selected sub-points and their points.

#include "UClassPrintFR.h"
#include "UPrefixedDataSet.h"

#include <array>

class TCollRascenkaASUTP;
class TKoefficent;
class TRascenkaASUTP;
class TSmetaASUTP;

class TClassPrintASUTP : public TClassPrintFR {
public:
    // A table row, a price-composition row or a factor row.
    struct TGag : TGagRow {
        double FV5 = 0;
        QString FV4, FV2, FV3;
        TCollRascenkaASUTP *FItems = nullptr;
        TRascenkaASUTP *FItem = nullptr;
        int FPart = -1;
    };

    TClassPrintASUTP(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 7, bool dogCena = false,
                     TReportHost *host = nullptr);
    ~TClassPrintASUTP() override;

    const TPublishedTable &Published() const override;
    // The base's datasets, then Kt_ASUTP, Cn_ASUTP and Fk_ASUTP (their rows
    // follow the current table).
    void SetReportForm(TReportHost *host) override;

    bool GetIsPrintVidRabotSmeta() override;
    QString GetFormaLong() override { return QStringLiteral("2-П"); }
    QString GetFormaShort() override { return QStringLiteral("2-П"); }
    int GetudRascenkiCount() override;
    QString GetudRascenkiName() override;
    QString GetudRascenkiStr() override;
    QString GetudRascenkiSum() override;
    QString GetudRascenkiValue() override;
    QString GetudRascenkiIsRazdel() override { return QString(); }
    bool GetIsPrintVidRabotRasc() override;
    bool GetIsPrintVidRabotRazdel() override;
    bool GetIsPrintProjPartRasc() override;
    bool GetIsPrintProjPartRazdel() override;
    bool GetIsPrintProjPartSmeta() override;
    QString GetDopZatratName() override;
    QString GetIsPrintKoeffDC() override;
    QString GetItogoStr() override;
    QString GetItogoSum() override;
    QString GetKoeffDCVal() override;
    QString GetVarSmetaShifr() override;
    void SetudRascenkiRecNo(int value) override;

    QString HeaderText(int index);
    int GetKt_Count();
    int GetCn_Count();
    int GetFk_Count();
    QString GetKt_N3();
    QString GetCn_N2();
    QString GetCn_N3();
    QString GetCn_N4();
    QString GetFk_N2();
    QString GetFk_N3();

    TUserDataSet *KtDataSet() const { return FKt.DataSet(); }
    TUserDataSet *CnDataSet() const { return FCn.DataSet(); }
    TUserDataSet *FkDataSet() const { return FFk.DataSet(); }

protected:
    static const TPublishedTable &ClassPrintASUTPTable();

private:
    TGag &NewGag();
    TGag *CurTable() const;
    // The description of the factor's selected sub-point; fills the split
    // texts of its points.
    QString PointDescription(const TCollRascenkaASUTP &table, const TRascenkaASUTP &factor);
    QString SubPointName(const TCollRascenkaASUTP &table, int id, int subPoint) const;
    bool FullNames() const;

    TPrefixedDataSet<TKoefficent> FKt{QStringLiteral("Kt_ASUTP"), QStringLiteral("Kt_"), 5};
    TPrefixedDataSet<TGag> FCn{QStringLiteral("Cn_ASUTP"), QStringLiteral("Cn_"), 5};
    TPrefixedDataSet<TGag> FFk{QStringLiteral("Fk_ASUTP"), QStringLiteral("Fk_"), 5};
    std::array<QString, 5> FBalDistributionStr;
};

// The model of the estimate, not bound to a report window.
std::unique_ptr<TClassPrintASUTP> CreateClassPrintASUTP(TSmetaDocument *smeta);
