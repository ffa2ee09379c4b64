#pragma once
// The report models of an estimate by labour (form 3-П): its manual lines
// (dataset udRascenki), the executors of the current line with their count,
// man-days and wages by kind of contract (udIsp, refilled at every move of
// the line cursor), the cost components (udRasch) with the additional wage
// first, and the coefficient note. TClassPrint3P67 prints the same data
// under the captions of the inspection guidance No. 67. Templates
// report\02.rep, report\02_01.rep and report\02_02.rep read them.

#include "UClassPrintFR.h"

#include <QString>

#include <memory>

class TIspol;
class TRascenkaManual;
class TSmetaDocumentManual;

class TClassPrint3P : public TClassPrintFR {
public:
    TClassPrint3P(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 2);

    const TPublishedTable &Published() const override;

    // --- Captions of the wage table that the guidance-67 form changes.
    virtual QString GetTHeadOP30();
    virtual QString GetTHeadOP40();
    virtual QString GetTHeadOP50();
    virtual QString GetTHeadOP5060();
    virtual QString GetTHeadOP60();

    // --- Overrides.
    QString GetFormaLong() override;
    QString GetFormaShort() override { return QStringLiteral("3-П"); }
    QString GetForm2pMetod() override;
    QString GetForm2p() override;
    int GetudRascenkiCount() override;
    QString GetudRascenkiName() override;
    QString GetudRascenkiStr() override;
    QString GetudRascenkiSum() override { return QString(); }
    QString GetDopZatratName() override;
    QString GetHeaderRaschStr() override;
    int GetRaschCount() override;
    QString GetRaschName() override;
    QString GetudIspCol() override;
    QString GetudIspName() override;
    QString GetudIspRabota() override { return QStringLiteral("Работа Работа Работа"); }
    QString GetudIspZarPlat1D() override;
    QString GetudIspZarPlatAll() override;
    QString GetudIspZarPlatGD() override;
    QString GetudIspZarPlatTD() override;
    QString GetudIspZatTrud() override;
    QString GetudIspZatTrudGD() override;
    QString GetudIspZatTrudTD() override;
    QString GetItogoStr() override;
    QString GetItogoSum() override;
    // A new line: its executors become the rows of udIsp.
    void SetudRascenkiRecNo(int value) override;

    // --- Own values.
    // "OP" for the calculations from the averaged indicator, else "ZP".
    QString GetTypeCalcStr();
    QString GetTHeadOP10();
    QString GetTHeadOP20();
    QString GetTHeadZP41();
    QString GetTHeadZP42();
    QString GetTHeadZP5060();
    QString GetIsPrint3P_Details();
    QString GetComOrVsegoStr();
    QString GetSmetaKoefList();

protected:
    static const TPublishedTable &ClassPrint3PTable();
    TSmetaDocumentManual *Manual() const;
    TRascenkaManual *CurRascenka() const;
    TIspol *CurIspol() const;
    // An amount of the executor table: × thousands, the print mask.
    QString IspAmount(double value);
};

class TClassPrint3P67 : public TClassPrint3P {
public:
    using TClassPrint3P::TClassPrint3P;

    QString GetTHeadOP30() override;
    QString GetTHeadOP40() override;
    QString GetTHeadOP50() override;
    QString GetTHeadOP5060() override;
    QString GetTHeadOP60() override;
    QString GetForm2p() override;
    QString GetNameProjectWork() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetTHeadRashetStr() override;
    QString GetSummAllName1() override;

private:
    // Ukrainian for language 1, Russian for any other.
    QString Text67(const char *ru, const char *ua) const;
};

// The model of the labour estimate for the printed sub-form Simpl (6 the
// guidance-67 form, above 0 a simplified form); the caller owns it.
std::unique_ptr<TClassPrint3P> CreateClassPrint3P(TSmetaDocument *CDoc, int Simpl);
