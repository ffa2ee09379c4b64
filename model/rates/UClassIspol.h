#pragma once
// Executors of the manual lines of a labour estimate (form 3-П): the people
// who do a piece of work, each with a position, a count, a wage rate, a
// number of days and the kind of contract they work under. An executor
// computes its wage total; the list adds the totals up, separately for
// labour contracts and civil-law contracts.
//
// Two variants, chosen by the calculation type of form 3-П that the list
// carries: TIspol pays rate x days, TIspolAndDays (types 2 and 3) also
// multiplies by the count of executors. Both take a factor from the
// estimate above them: the man-day coefficient of inspection on an
// inspection estimate, and for types 1 and 3 the contract-price coefficient
// when it acts inside the lines.
//
// An executor is usually filled from an executor position of the project
// (TIspolBase of the documents model, which this library does not see): the
// executor needs of a position only its code, its two names and its wage,
// which the concept IspolPosition names, so any such record serves.
//
// Ownership: the list owns its executors; an executor knows its list, the
// list its owner (the manual-line list), neither owned.

#include "Streams.h"
#include "UInterfaceParent.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

class TCollIspol;

// The man-day coefficient of inspection in the estimate's coefficients.
inline const QString KoeffManDayObserveCode = QStringLiteral("58A526D1-BD5E-4906-8326-C51D04955AB8");

// An executor position as an executor reads and writes it: its code, its
// Russian and Ukrainian names and its wage.
template <class T>
concept IspolPosition = requires(T &position, const QString &text, double value) {
    { position.Code } -> std::convertible_to<QString>;
    { position.Dolgnost } -> std::convertible_to<QString>;
    { position.DolgnostUa } -> std::convertible_to<QString>;
    { position.ZP } -> std::convertible_to<double>;
    position.Code = text;
    position.Dolgnost = text;
    position.DolgnostUa = text;
    position.ZP = value;
};

class TIspol {
public:
    // Count 1, everything else empty or 0; in no list.
    TIspol() = default;
    virtual ~TIspol();
    TIspol(const TIspol &) = delete;
    TIspol &operator=(const TIspol &) = delete;

    // The position in the language (1 Ukrainian, else Russian), trimmed.
    QString get_Name(int lang) const;
    // A number typed with "." or ","; an empty text stores 0, a text that
    // is no number changes nothing.
    void set_Kol(const QString &text);
    void set_ZP1(const QString &text);
    void set_KolDays(const QString &text);
    // "#0.##".
    QString get_Kol() const;
    QString get_ZP1() const;
    QString get_KolDays() const;
    // The wage total with the executor's count of decimals.
    QString get_ZPVsego() const;

    virtual void SetDigCount(uint8_t digits) { FDigCount = digits; }
    // The wage total: wage x days x factor, rounded once to FDigCount
    // decimals; also kept in FZPVsego.
    virtual double CalcIspol();

    // The factor from the estimate: 1 outside a list; the man-day
    // coefficient of inspection when the estimate's coefficients hold it
    // and belong to an inspection kind of costs; times the contract-price
    // coefficient of its own kind of costs when the list's calculation type
    // is 1 or 3 and the contract-price coefficients act inside the lines.
    // A failure while looking them up leaves the factor reached.
    double GetKoefVal() const;
    // The factors that differ from 1 ("#0.00###"), joined by " * ".
    QString GetKoefValStr() const;

    // Code, both names (trimmed) and the wage of the position.
    template <IspolPosition P>
    void AssignFromBase(const P &position)
    {
        Code = QString(position.Code).trimmed();
        Dolgnost = QString(position.Dolgnost).trimmed();
        DolgnostUa = QString(position.DolgnostUa).trimmed();
        ZP1 = position.ZP;
    }

    // Tag 1 code, Russian position, count, wage, days, note, from-base
    // flag; tag 2 the contract kind; tag 3 the Ukrainian position.
    void SaveToStream(TStream &stream) const;
    // Reads the tags as they come; unknown tags are skipped.
    void LoadFromStream(TStream &stream);

    uint8_t FDigCount = 0;
    double FZPVsego = 0;
    QString Code;
    QString Dolgnost;
    QString DolgnostUa;
    double Kol = 1.0;
    double ZP1 = 0;
    double KolDays = 0;
    QString Prim;
    // 1 a civil-law contract, anything else a labour contract.
    int32_t DogovorType = 0;
    bool IsFromBase = false;
    TCollIspol *ptrCollection = nullptr; // the list, not owned

protected:
    // The factor, and with text its shown form.
    double KoefVal(QString *text) const;
    // The product in extended precision, rounded once.
    double RoundedWage(long double product);
};

// The executor that also multiplies by the count of executors.
class TIspolAndDays : public TIspol {
public:
    double CalcIspol() override;
};

// Writes the executor's code, names (trimmed) and wage into the position.
template <IspolPosition P>
void AssignFromIspol(const TIspol &ispol, P &position)
{
    position.Code = ispol.Code.trimmed();
    position.Dolgnost = ispol.Dolgnost.trimmed();
    position.DolgnostUa = ispol.DolgnostUa.trimmed();
    position.ZP = ispol.ZP1;
}

class TCollIspol : public IParent {
public:
    // An empty list of that calculation type of form 3-П.
    explicit TCollIspol(int32_t typeCalc3P = 0);
    ~TCollIspol() override;
    TCollIspol(const TCollIspol &) = delete;
    TCollIspol &operator=(const TCollIspol &) = delete;

    // Frees the executors; the contract totals become 0.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int HighIndex() const { return GetCount() - 1; }
    // None outside the range.
    TIspol *GetItem(int index) const;
    // -1 when absent.
    int GetIndexByItem(const TIspol *item) const;
    // The first executor whose code equals the text exactly; -1 when none.
    int GetIndexByCode(const QString &code) const;
    // A new executor of the variant of the list's calculation type
    // (TIspolAndDays for 2 and 3); the argument takes no part.
    std::unique_ptr<TIspol> CreateIspol(int type = 0) const;
    // Appends; the executor joins the list and takes its count of decimals.
    int Add(std::unique_ptr<TIspol> item);
    // Frees the executor; nothing outside the range.
    void Delete(int index);
    // False (and nothing) when either is not in the list.
    bool SwapItems(const TIspol *item1, const TIspol *item2);
    // Stored, and every executor's.
    void SetDigCount(uint8_t digits);
    // Calculates every executor; the wage total, the labour-contract and
    // civil-law-contract totals, each rounded once to FDigCount decimals.
    double CalcIspolColl();
    // A copy of the source through its stream.
    void AssignFrom(const TCollIspol &source);

    // The count (int32), then each executor's record.
    void SaveToStream(TStream &stream) const;
    // Empties the list, then reads it; each executor is made as the variant
    // of the list's calculation type.
    void LoadFromStream(TStream &stream);

    // --- IParent: coefficient questions go to the owner.
    TCollKoefficent *get_Koef() override;
    TCollKoefficentDC *GetKoeffDC() override;
    bool GetIsCalculate() override { return true; }
    void SetIsCalculate(bool) override {}
    void SetIsCalculateToDown(bool) override {}

    int StepArr = 100;
    double FSumma = 0;
    uint8_t FDigCount = 0;
    double FSummaTrudDog = 0;
    double FSummaCivilDog = 0;
    int32_t FTypeCalc3P = 0;
    double FZP1 = 0; // kept, not used
    IParent *Parent = nullptr; // the owner, not owned

private:
    std::vector<std::unique_ptr<TIspol>> FItem;
};
