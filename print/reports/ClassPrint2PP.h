#pragma once
// The report model of the checking form 2-П: every rate line with its cost
// at base prices beside its current cost and the index coefficient that
// turns one into the other, then the index coefficients of survey works
// and a total row with both sums. The rows of the lines are those of
// form 2-П, except that the kinds of works list only the enabled ones and
// the names carry no coefficients (they have a column of their own).

#include "UClassPrintRascRows.h"

// One row of the coefficient or total dataset.
struct TGagKt {
    TGagKt(const QString &name, const QString &value) : FNameKt(name), FValueKt(value) {}
    TGagKt(const QString &name, const QString &value, const QString &value2)
        : FNameKt(name), FValueKt(value), FValueKt2(value2)
    {
    }
    QString FNameKt;
    QString FValueKt;
    QString FValueKt2;
};

class TClassPrint2PP : public TClassPrintRascRows {
public:
    // Uses the form 2-П print options whatever kind is given; the
    // coefficient and total rows are taken once, here.
    TClassPrint2PP(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 90, bool dogCena = false,
                   TReportHost *host = nullptr);
    ~TClassPrint2PP() override;

    const TPublishedTable &Published() const override;
    // Adds the base-price columns to the line datasets and makes the
    // coefficient and total datasets in the host's report.
    void SetReportForm(TReportHost *host) override;

    QString GetFormaLong() override { return QStringLiteral("2-П(п)"); }
    QString GetFormaShort() override { return QStringLiteral("2-П(п)"); }
    QString GetForm2p() override;
    QString GetudRascenkiName() override { return LineName(CurLine()); }
    QString GetudRascenkiDName() override { return LineName(CurLineD()); }
    QString GetudRascenkiValue() override { return LineCalc(CurLine(), true); }
    QString GetudRascenkiDValue() override { return LineCalc(CurLineD(), true); }
    QString GetudRascenkiDSostavRabot2PP();

    QString GetudRascenkiKtStr() { return LineKtStr(CurLine()); }
    QString GetudRascenkiDKtStr() { return LineKtStr(CurLineD()); }
    QString GetudRascenkiKt() { return LineKt(CurLine(), QStringLiteral("0.00####;-0.00####;-")); }
    QString GetudRascenkiDKt() { return LineKt(CurLineD(), QStringLiteral("0.00###;-0.00####;-")); }
    QString GetudRascenkiBSum() { return LineBSum(CurLine()); }
    QString GetudRascenkiDBSum() { return LineBSum(CurLineD()); }
    QString GetTHeadRashetBase() { return Lang2("Базовая стоимость, руб", "Базова вартість, крб"); }
    QString GetTHeadKtc() { return Lang2("Ки", "Кі"); }
    QString GetudKoefName();
    QString GetudKoefValue();
    QString GetudItogoName();
    QString GetudItogoValueB();
    QString GetudItogoValueR();

    const std::vector<std::unique_ptr<TGagKt>> &KoefList() const { return FKoefList; }
    const std::vector<std::unique_ptr<TGagKt>> &ItogoList() const { return FItogoList; }
    TUserDataSet *udKoef() const { return FudKoef.get(); }
    TUserDataSet *udItogo() const { return FudItogo.get(); }

protected:
    static const TPublishedTable &ClassPrint2PPTable();

private:
    QString LineName(TRascenkaParent *line);
    QString LineKtStr(TRascenkaParent *line);
    QString LineKt(TRascenkaParent *line, const QString &mask);
    QString LineBSum(TRascenkaParent *line);
    void FillKoefList();
    void FillItogoList();
    void RemoveOwnDataSets();
    std::unique_ptr<TUserDataSet> MakeGagDataSet(TReport &report, const QString &name, const QStringList &fields,
                                                 const std::vector<std::unique_ptr<TGagKt>> &rows, int &cursor);

    std::vector<std::unique_ptr<TGagKt>> FKoefList;
    std::vector<std::unique_ptr<TGagKt>> FItogoList;
    int udKoefRecNo = 0;
    std::unique_ptr<TUserDataSet> FudKoef;
    int udItogoRecNo = 0;
    std::unique_ptr<TUserDataSet> FudItogo;
};

// The model of the estimate (kind 90), not bound to a report window.
std::unique_ptr<TClassPrint2PP> CreateClassPrint2PP(TSmetaDocument *smeta);
