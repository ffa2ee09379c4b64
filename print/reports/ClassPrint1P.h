#pragma once
// The report models of the project's summary estimate (form 1-П): one row
// of the dataset udSmet per estimate that takes part in the summary, with
// its stage, name, number and its cost split into a survey and a design
// column (and, in the method of guidance 281, a column of additional
// works); an estimate from construction cost takes a second row that spells
// out its calculation. The project's totals follow. Templates report\00.rep,
// report\00_01.rep and report\00_02.rep read them.

#include "UClassPrintFR.h"

#include <QString>

#include <memory>
#include <vector>

class TClassPrint1P : public TClassPrintFR {
public:
    explicit TClassPrint1P(TCollSmetaDocument *project);

    const TPublishedTable &Published() const override;

    // --- Captions the variants change.
    virtual QString GetTHead20();
    virtual QString GetTHead30();
    virtual QString GetTHead70();
    virtual QString GetItogoPrSum();
    virtual QString GetTHead40();

    // --- Overrides.
    QString GetFormaLong() override { return QStringLiteral("1-П"); }
    QString GetFormaShort() override { return QStringLiteral("1-П"); }
    QString GetForm2pMetod() override { return QString(); }
    QString GetForm2p() override { return QStringLiteral("Форма № 1-П"); }
    QString GetHeaderRaschStr() override;
    QString GetudVidRabotValue() override;
    QString GetudSmetIzSum() override;
    QString GetudSmetName() override;
    QString GetudSmetNN() override;
    QString GetudSmetPrSum() override;
    QString GetudSmetStadii() override;
    QString GetudSmetMode() override;
    QString GetudSmetSum() override;
    // The base's datasets; udSmet also answers the row names of this form
    // (udSmetMode, and udSmetAddSum where the form has it), which the
    // engine gives only for the fields a dataset lists.
    void SetReportForm(TReportHost *host) override;
    // Rebuilds the rows: the estimates of the summary, an estimate from
    // construction cost twice.
    int GetudSmetCount() override;
    QString GetItogoStr() override;
    QString GetItogoSum() override;
    QString GetProjPrilog() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetZakazchikOrgStr() override;
    QString GetSummAllName() override;
    QString GetSummAllName1() override;

    // --- Own values.
    QString GetTHead10();
    QString GetTHead50();
    QString GetTHead60();
    QString GetTHead5070();
    QString GetItogoIzSum();

    // The estimates selected for printing (not owned; none: all). The
    // totals still come from the project.
    void SetOnSmtList(const std::vector<TSmetaDocument *> *list) { FOnSmtList = list; }
    // The estimate of the current row; none outside the rows.
    TSmetaDocument *CurSmeta() const;

    // The texts of the second row of an estimate from construction cost.
    QString SMRStadiiText(TSmetaDocument &smeta);
    QString SMRCalcText(TSmetaDocument &smeta);

protected:
    static const TPublishedTable &ClassPrint1PTable();
    // The current row is the second of an estimate from construction cost.
    bool IsSecondRow() const;
    // × thousands, the print mask; blank in a zero print.
    QString RowAmount(double value);
    QString TotalAmount(double value);

    QString FstHeaderMoney;
    const std::vector<TSmetaDocument *> *FOnSmtList = nullptr;
};

class TClassPrint1PMetod : public TClassPrint1P {
public:
    using TClassPrint1P::TClassPrint1P;

    const TPublishedTable &Published() const override;

    virtual QString GetTHead80();

    QString GetForm2pMetod() override { return QStringLiteral("Форма № 1-П"); }
    QString GetForm2p() override;
    QString GetudSmetPrSum() override;
    QString GetProjectOrgStr() override;
    QString GetZakazchikOrgStr() override;
    QString GetTHead70() override;
    QString GetItogoPrSum() override;
    QString GetTHead40() override;

    QString GetudSmetAddSum();
    QString GetItogoAddSum();

protected:
    static const TPublishedTable &ClassPrint1PMetodTable();
};

class TClassPrint1PMetod67 : public TClassPrint1PMetod {
public:
    using TClassPrint1PMetod::TClassPrint1PMetod;

    QString GetForm2p() override;
    QString GetNameProjectWork() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetSummAllName1() override;
    QString GetTHead20() override;
    QString GetTHead30() override;
    QString GetTHead80() override;
};

// The model of the project's summary estimate for the printed sub-form (6
// the guidance-67 form of a project of method 5), over the estimates of the
// list when one is given and not empty; the caller owns it, the list must
// outlive it.
std::unique_ptr<TClassPrint1P> CreateClassPrint1P(TCollSmetaDocument *project, int subForm,
                                                  const std::vector<TSmetaDocument *> *list);
