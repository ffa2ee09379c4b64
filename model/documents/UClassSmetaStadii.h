#pragma once
// Design stages.
//
// Design work is done in stages (feasibility study, design, working
// documentation, ...). A stage list (TCollSmetaStadii) holds named stages,
// each with its percentage of the cost of the design works and a switch
// that includes it in the calculation, and spreads a sum over its included
// stages. A list of stage sets (TNaborCollSmetaStadii) holds alternative
// stage lists (three-stage, two-stage, one-stage design) with one active.
//
// The project and every estimate keep a stage list of the nine design
// stages of ListStadiiView; the estimates from construction cost and of
// expertise own a list of the four standard sets.
//
// Language index of the text pairs: 0 Russian, 1 Ukrainian.

#include "Streams.h"
#include "UFirstUse.h"
#include "UOwnedList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// One stage.
class TSmetaStadii {
public:
    // The stage's code in the table of design stages (0 for the stages of
    // the standard sets).
    int32_t idStadii = 0;
    QString Name[2];
    // The percentage.
    double Value = 0;
    // The recommended value shown beside it ("20-25%").
    QString ValSt;
    // The computed share in currency; not stored.
    double Calc = 0;
    // The stage is included in the calculation.
    bool IsCalc = true;

    // Tag 1 names, Value and ValSt; tag 2 IsCalc; tag 3 idStadii. A short
    // tag 1 is the stream's read error; a missing IsCalc or idStadii keeps
    // its value.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
};

class TCollSmetaStadii {
public:
    TCollSmetaStadii() = default;
    TCollSmetaStadii(const TCollSmetaStadii &) = delete;
    TCollSmetaStadii &operator=(const TCollSmetaStadii &) = delete;

    void Clear() { FItem.Clear(); }
    // Appends; returns the index.
    int Add(std::unique_ptr<TSmetaStadii> stage) { return FItem.Add(std::move(stage)); }
    int Count() const { return FItem.Count(); }
    // None outside the range.
    TSmetaStadii *Item(int index) const { return FItem.Item(index); }
    // The first stage of that code; none when none.
    TSmetaStadii *ItemByIdStadii(int id) const;
    // The owner's count of decimals, kept for the owner (the spreading does
    // not round).
    void SetDigCount(int32_t digits) { FDigCount = digits; }
    int32_t DigCount() const { return FDigCount; }

    // Empties the list and appends the nine stages of ListStadiiView in its
    // order, each at 1 % and included.
    static void InitFromListStadiiView(TCollSmetaStadii &list);

    // The sum of the percentages of the included stages.
    double GetProcentSum() const;
    // Spreads the sum over the included stages (each share S x Value / 100,
    // unrounded); when the included stages make 100 % the remainder of the
    // shares goes to one stage. Excluded stages keep their last share.
    // Returns Summa, the sum of the included shares.
    double Calculate(double sum);
    double Summa() const { return FSumma; }

    // Tag 1 the names; tag 2 the count and the stages. A load empties the
    // list first; a short name or count is the stream's read error.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
    // A copy through the stream.
    void AssignFrom(const TCollSmetaStadii &source);

    // The set's name.
    QString Name[2];

private:
    TOwnedList<TSmetaStadii> FItem;
    int32_t FDigCount = 0;
    double FSumma = 0;
};

class TNaborCollSmetaStadii;

// A window that shows a list of stage sets (the stage form).
class ISmetaStadiiView {
public:
    virtual ~ISmetaStadiiView() = default;
    virtual void LoadStadii(TNaborCollSmetaStadii &stadii, int lang) = 0;
};

// Shows the stage form as a modal dialog on a copy of the list, which
// "Применить" copies back. The window library binds it at start-up; empty
// in a program without windows.
extern std::function<void(TNaborCollSmetaStadii &stadii, int lang)> ShowSmetaStadiiDialog;

class TNaborCollSmetaStadii {
public:
    TNaborCollSmetaStadii() = default;
    TNaborCollSmetaStadii(const TNaborCollSmetaStadii &) = delete;
    TNaborCollSmetaStadii &operator=(const TNaborCollSmetaStadii &) = delete;

    void Clear() { FItem.Clear(); }
    int Add(std::unique_ptr<TCollSmetaStadii> list) { return FItem.Add(std::move(list)); }
    int Count() const { return FItem.Count(); }
    TCollSmetaStadii *Item(int index) const { return FItem.Item(index); }
    // -1 when the list is not one of the sets.
    int GetIndexByItem(const TCollSmetaStadii *list) const { return FItem.IndexOf(list); }
    // Also on every set.
    void SetDigCount(int32_t digits);
    int32_t DigCount() const { return FDigCount; }

    // Appends the four standard sets (without emptying the list first).
    void Init();
    // The active set's name; empty when ActiveIndex is outside the list.
    QString GetNameActiveStad(int Lang) const;
    // The active set's spreading of FSummaSmt; 0 when ActiveIndex is
    // outside the list.
    double Calculate();
    double Summa() const { return FSumma; }

    // Tag 1 ActiveIndex; tag 2 the count and the sets. A load empties the
    // list first; a missing ActiveIndex keeps its value.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
    void AssignFrom(const TNaborCollSmetaStadii &source);

    // Loads the sets into the form; without a form, shows the modal dialog
    // (ShowSmetaStadiiDialog).
    void LoadWindow(ISmetaStadiiView *form, int Lang);

    int32_t ActiveIndex = 0;
    // The sum to spread, set by the owner before Calculate.
    double FSummaSmt = 0;

private:
    TOwnedList<TCollSmetaStadii> FItem;
    int32_t FDigCount = 0;
    double FSumma = 0;
};

// The default stage sets (DefStadii), shown by the main window's menu; not
// stored. Made with the four standard sets at their first use.
TNaborCollSmetaStadii &DefStadiiRef();
inline constexpr TFirstUse<TNaborCollSmetaStadii, DefStadiiRef> DefStadii{};
