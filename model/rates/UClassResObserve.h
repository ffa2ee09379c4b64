#pragma once
// Resources of the inspection of buildings: the labour norms of a
// normative inspection record and of an inspection line. A resource is one
// item of work with its norm (Value, labour per SizeVal units of its unit)
// and the volume of work the norm is applied to (ObemVal); its labour
// extends the norm in proportion to the excess of the volume over the size
// value. The list sums the norms and the labours of the resources that take
// part.
//
// Ownership: a list owns its resources; a record or an inspection line owns
// its list.

#include "Streams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A number of the labour texts of inspection: "0.###".
QString ObserveNum(double v);
// The text without the first occurrence of the part (the printed units
// leave the labour unit out).
QString RemoveFirstOf(QString text, const QString &part);

class TResObserve {
public:
    TResObserve() { Clear(); }

    // Names and units empty, Value and Trud 0, IsCalc true, id 0, no text.
    // The size value and the volume stay.
    void Clear();
    // Trud := Value + (ObemVal - SizeVal) / SizeVal * Value, with its
    // calculation text; -1 when the labour cannot be computed (a size value
    // of 0, a result that is no finite number).
    double CalcTrud();

    // The unit text of the language without its labour unit ("люд.-год.,
    // 100" and then "люд.-год.," cut once each), trimmed.
    QString GetSizePrn(int Lang) const;
    bool IsNameExist(int Lang) const;
    bool IsSizeExist(int Lang) const;
    // The text of the language, else the other language's.
    QString GetNameByLang(int Lang) const;
    QString GetSizeByLang(int Lang) const;

    // A copy through the stored record.
    void Assign(const TResObserve &src);
    // Property 1: id, both names, both units, Value, IsCalc, SizeVal;
    // property 2: Obem, ObemVal; the end mark.
    void SaveToStream(TStream &stream) const;
    // Reads the record over the current fields; unknown properties are
    // skipped.
    void LoadFromStream(TStream &stream);

    int32_t id = 0;
    bool IsCalc = true;
    QString Name[2];
    QString Size[2];
    int32_t SizeVal = 0;
    QString Obem;
    double ObemVal = 0;
    double Value = 0;
    double Trud = 0;
    QString stRaschet;
};

class TCollResObserve {
public:
    TCollResObserve() = default;
    TCollResObserve(const TCollResObserve &) = delete;
    TCollResObserve &operator=(const TCollResObserve &) = delete;

    // Frees the resources; both totals 0.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // None outside 0..Count-1.
    TResObserve *GetItem(int idx) const;
    // Appends; the list owns the resource from then on.
    void Add(std::unique_ptr<TResObserve> res);
    // A copy through the stored record.
    void Assign(const TCollResObserve &src);
    // The totals of the resources that take part: FSummaValue the norms,
    // FSummaTrud the labours of those with a size value, both rounded to 2
    // decimals after every addition. Always 0; callers read the totals.
    double Calculate();

    double SummaValue() const { return FSummaValue; }
    double SummaTrud() const { return FSummaTrud; }

    // Property 1: a 32-bit count and the resource records; the end mark.
    void SaveToStream(TStream &stream) const;
    // Clears the list, then reads property 1 (a count the stream cannot
    // hold is a read error before anything is made); other properties are
    // skipped.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;
    double FSummaTrud = 0;
    double FSummaValue = 0;

private:
    std::vector<std::unique_ptr<TResObserve>> FItem;
};
