#pragma once
// Acts of completed work.
//
// Design works are paid in stages against acts of completed work. The
// project and every estimate own an act total (TActTotal): the contract data
// (number, date, contract price with and without taxes, its part exempt
// from VAT), the contractor and the customer, and the list of acts
// (TCollActExecution). Each act (TActExecution) holds its number, date,
// invoice data and texts, the amount executed in this stage, the advance and
// the previously executed and paid amounts, each without VAT, with VAT and
// as single tax. This unit keeps the data, computes each act's taxes with
// the list's tax lines, carries the cumulative sums from act to act and
// persists everything as a stream inside the properties of the project and
// of the estimates.
//
// Dates are local date-times; the stored form is TDateTime (Util.h), a null
// date-time standing for 0.

#include "Streams.h"
#include "UOwnedList.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class TActTotal;
class TCollActExecution;
class TCollDopZatrati;
class TCompany;

// The default act texts of a language (0 Russian, 1 Ukrainian; others
// empty): the body and the closing text.
QString ActDefaultText(int lang);
QString ActDefaultDopText(int lang);

// One act.
class TActExecution {
public:
    // A cleared act. With a previous act it takes that act's number, name,
    // place, body, closing text and description and is dated now; without
    // one it takes the default texts of the language.
    TActExecution(uint8_t digCount, int lang, const TActExecution *prev);
    TActExecution(const TActExecution &) = delete;
    TActExecution &operator=(const TActExecution &) = delete;

    // The taxes of an amount W without VAT whose part E is exempt from VAT,
    // by the tax lines of the owning list: VAT, the total with taxes and
    // the single tax (the current system's tax variable plus the military
    // levy "ВЗ", each under its "dz" name first, then its plain name). An
    // act outside a list has no tax lines: all three are 0.
    void CalcNalogDZ(double E, double W, double &vat, double &total, double &en) const;
    // This act's own sums (the exempt part capped at the amount).
    void GetSumCurEtap();
    void GetSumAvans();
    // FSumToPayWoNDC := executed - advance, then its taxes.
    void GetSumToPay();
    // The previously executed work of the first act, then SumLastOpl.
    void GetSumLastVipZero();
    // The single tax of the whole contract; 0 outside a list.
    double GetSumEN() const;

    // The contract sums of the act total that owns the list; 0 outside one.
    double SumDCwoNalogs() const;
    double SumDC() const;
    double SumDCNeoblagNDS() const;
    // The contract's remainder after what this act counts as paid.
    double DogOstatok() const { return SumDC() - SumLastOpl; }
    double DogOstatokNeoblagNDS() const { return SumDCNeoblagNDS(); }
    // The tax lines and the current tax variable of the owning list.
    TCollDopZatrati *NalogDz() const;
    QString NalogVarCurrent() const;

    // Tags 1-4 and the end mark.
    void SaveToStream(TStream &stream) const;
    // Tags in any order; after tag 1 the amounts without VAT of the
    // previously executed work and of this act are derived from the loaded
    // totals (less a VAT of 20 %), which a following tag 2 replaces. A
    // number missing at the end of a tag keeps its value; a text cut short
    // is the stream's read error.
    void LoadFromStream(TStream &stream);

    uint8_t FDigCount = 0;
    // Without VAT: previously executed, this act, advance, to pay.
    double FSumLastVipWoNDC = 0;
    double FSumCurEtapWoNDS = 0;
    double FSumAvansWoNDC = 0;
    double FSumToPayWoNDC = 0;
    double FProcVip = 0; // percent executed
    // The parts exempt from VAT of this act and of the previous work.
    double FSumCurEtapNeoblagNDC = 0;
    double FSumLastVipNeoblagNDC = 0;
    QString ExecNum;
    QDateTime ExecDate;
    QString ExecNakNum; // invoice
    QDateTime ExecNakDate;
    QString ExecName;
    QString ExecText;
    QString ExecDopText;
    QString ExecDiscr;
    QString ExecRegion;
    double SumLastVipNDC = 0;
    double SumLastVip = 0;
    double SumLastOpl = 0;
    double SumOstatokVip = 0;
    double SumOstatokOpl = 0;
    double SumCurEtapNDS = 0;
    double SumCurEtap = 0;
    double SumAvansNDC = 0;
    double SumAvans = 0;
    double SumToPayNDC = 0;
    double SumToPay = 0;
    double SumLastVipEN = 0;
    double SumCurEtapEN = 0;
    double SumAvansEN = 0;
    double SumToPayEN = 0;
    TCollActExecution *ptrCollection = nullptr; // not owned
};

// The list of acts of an act total.
class TCollActExecution {
public:
    TCollActExecution(uint8_t digCount, TActTotal *owner);
    ~TCollActExecution();
    TCollActExecution(const TCollActExecution &) = delete;
    TCollActExecution &operator=(const TCollActExecution &) = delete;

    int Count() const { return FItem.Count(); }
    // None outside the range.
    TActExecution *Execu(int index) const { return FItem.Item(index); }
    // Appends and sets the act's back reference; returns the index.
    int AddExec(std::unique_ptr<TActExecution> act);
    void Delete(int index) { FItem.Delete(index); }
    void Clear() { FItem.Clear(); }
    // -1 when the act is not in the list.
    int GetIndexOf(const TActExecution *act) const { return FItem.IndexOf(act); }
    // The last act in the current order; none when empty.
    TActExecution *GetLastExec() const { return FItem.Item(Count() - 1); }

    // By the calendar day of ExecDate, then ExecNum in byte order.
    void SortByDate();
    // Sorts, then the last act dated before the date, or at the date with a
    // number not after the given one (full date-times); none when none.
    TActExecution *GetPrevExec(const QString &number, const QDateTime &date);
    // False when an act has exactly this date-time and number.
    bool CheckUniqueExec(const QString &number, const QDateTime &date) const;
    // Sorts, computes every act's sums and carries the executed and paid
    // sums of the acts before it into each act.
    void RecalcVip();
    // The previously executed sums that act L+1 receives (each term rounded
    // to the count of decimals before it is added); all 0 outside the list.
    void GetSumLastVip(int L, double &woNDS, double &nds, double &total, double &neoblag, double &en) const;
    // What act L+1 counts as paid; 0 outside the list.
    double GetSumLasopl(int L) const;

    uint8_t DigCount() const { return FDigCount; }
    // The list's, the tax lines' and every act's.
    void SetDigCount(uint8_t digits);
    // The tax lines in use: the list's own, or the lines SetNalogDz gave.
    TCollDopZatrati &NalogDz() const { return *FNalogDz; }
    // Uses the caller's tax lines without copying them (the caller keeps
    // them alive while acts are calculated); none goes back to the own.
    void SetNalogDz(TCollDopZatrati *lines);
    // The variable of the current tax system: "VAT", "ЕН3", "ЕН5", "ЕН2" or
    // empty.
    QString GetNalogVarCurrent() const;

    double SumDC() const;
    double SumDCwoNalogs() const;
    double SumDCNeoblagNDS() const;
    TActTotal *Owner() const { return ptrCollection; }

    // Tag 1 the count of decimals, tag 2 the count and the acts, tag 3 the
    // tax lines and NalogNameCurrent; end mark.
    void SaveToStream(TStream &stream) const;
    // Empties the list, reads the tags (each act made with the list's count
    // of decimals and the Russian default texts, then loaded; tax lines go
    // into the list's own lines, which become the ones in use), then sorts
    // by date. A tag 2 too short for its count holds no acts.
    void LoadFromStream(TStream &stream);

    QString NalogNameCurrent;

private:
    uint8_t FDigCount = 0;
    TActTotal *ptrCollection; // not owned
    std::unique_ptr<TCollDopZatrati> FOwnNalogDz;
    TCollDopZatrati *FNalogDz;
    TOwnedList<TActExecution> FItem;
};

// The act data of a project or an estimate.
class TActTotal {
public:
    TActTotal();
    ~TActTotal();
    TActTotal(const TActTotal &) = delete;
    TActTotal &operator=(const TActTotal &) = delete;

    // Empties the single act's texts and date, the eight sums, both
    // organisations and the list of acts, and fl_Exist; the contract number
    // and date stay.
    void Clear();
    // A copy through the stream, then the source's count of decimals.
    void Assign(const TActTotal &source);
    // Both store to the same bytes.
    bool IsEquel(const TActTotal &other) const;

    // Tags 1-6 and the end mark.
    void SaveToStream(TStream &stream) const;
    // Clear, then the tags (unknown ones skipped). A store of the older
    // single act (fl_Exist with no acts in the list) gets that act as its
    // first act.
    void LoadFromStream(TStream &stream);

    uint8_t DigCount() const { return FDigCount; }
    void SetDigCount(uint8_t digits);
    TCollDopZatrati &NalogDz() const { return Executions->NalogDz(); }
    void SetNalogDz(TCollDopZatrati *lines) { Executions->SetNalogDz(lines); }
    QString GetNalogNameCurrent() const { return Executions->NalogNameCurrent; }
    void SetNalogNameCurrent(const QString &name) { Executions->NalogNameCurrent = name; }
    bool ExecutionExist() const { return Executions->Count() > 0; }

    // An act had been drawn up (older stores); kept as it stands.
    bool fl_Exist = false;
    // The single act of older stores.
    QString ActNum;
    QDateTime ActDate;
    QString ActName;
    QString ActText;
    QString ActDiscr;
    // The contract.
    QString ActDogNum;
    QDateTime ActDogDate;
    double SumDCwoNalogs = 0;
    double SumDC = 0;
    double SumNDS = 0;
    double SumDCNeoblagNDS = 0;
    double SumLastVip = 0;
    double SumLastOpl = 0;
    double SumCurEtap = 0;
    double SumToPay = 0;
    std::unique_ptr<TCompany> PodryadComp;
    std::unique_ptr<TCompany> ZakazComp;
    std::unique_ptr<TCollActExecution> Executions;

private:
    uint8_t FDigCount = 0;
};
