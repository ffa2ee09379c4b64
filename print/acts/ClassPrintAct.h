#pragma once
// The report model of the act of completed work. It prints one execution
// (one act handed over for one stage of the work) together with the act
// total it belongs to and the project: both organisations with their
// details, the execution's number, dates and texts, the contract, every sum
// of the execution rounded to the act's count of decimals, the sums in
// words, the single-tax rows and the signatures in pairs (the contractor's
// signer on the left, the customer's on the right). Template report\10.rep
// reads it.
//
// Published names come through the model's table; the rest of the values
// (organisation details, texts, sums) through GetValue, by exact name.

#include "UClassPrintFR.h"

#include <QString>
#include <QVariant>

#include <memory>

class TActExecution;
class TActTotal;

// The document type of the act.
inline constexpr int ActDocumentType = 10;

class TClassPrintAct : public TClassPrintFR {
public:
    // The execution and the act stay the caller's and must outlive the
    // model; an execution of none serves no variable.
    TClassPrintAct(TCollSmetaDocument *project, TActExecution *exec, TActTotal *act);

    const TPublishedTable &Published() const override;

    // --- Overrides of the base.
    // The variables of the act (names compared with case); an invalid value
    // without an execution or for a name the act does not know.
    QVariant GetValue(const QString &name) override;
    QString GetFormaLong() override;
    QString GetFormaShort() override;
    // Rows of signer pairs: the printed signature lines halved, rounded up.
    int GetPodpisiCount() override;
    QString GetPodpisiName() override;
    QString GetPodpisiDolg() override;
    QString GetPodpisiPlace() override;
    QString GetNameSmeta() override;
    QString GetNameProjectWork() override;

    // --- Published.
    QString ANum();
    QString ADogNum();
    QString ADogDate();
    QString AllNDSStr();
    QString ZakazchikTitle();
    QString PodrydTitle();
    QString PodpisiPlaceMP();
    QString PodpisiName2();
    QString PodpisiDolg2();
    QString PodpisiPlace2();
    QString PodpisiPlaceMP2();
    QString SumLastVipEN();
    QString SumCurEtapEN();
    QString SumAvansEN();
    QString SumToPayEN();
    QString SumENStr();
    QString SumEN();
    QString IsPrintEn();

    TActExecution *Exec() const { return FExec; }
    TActTotal *Act() const { return FAct; }

protected:
    static const TPublishedTable &ClassPrintActTable();

private:
    // The act's count of decimals (the project's without an act).
    int ActDigits() const;
    double Rounded(double value) const;
    // A single-tax amount rounded and in the base's print format.
    QString ENText(double value);
    // The printed date of an execution or a waybill; the dotted blank
    // before 1991.
    QString ExecDateText(const QDateTime &date) const;
    // The sum in words with kopecks, its first letter upper-cased.
    QString Words(double value) const;
    // The signature line of the current row's side (0 left, 1 right); none
    // when the row has no such line.
    TPodpis *RowLine(int side) const;
    QString RowName(int side) const;
    QString RowDolg(int side) const;

    TActExecution *FExec = nullptr;
    TActTotal *FAct = nullptr;
};

// A new model of the execution of the act; the caller (the report window)
// owns it.
std::unique_ptr<TClassPrintAct> CreateClassPrintAct(TCollSmetaDocument *project, TActExecution *exec,
                                                    TActTotal *act);
