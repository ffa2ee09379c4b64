#pragma once
// Analytic sum variables of an estimate: named totals of chosen rate lines
// that the formulas of its additional costs use (for example the cost of
// field works in basis prices, "СУМ_ПОЛЕВ.Б"). New survey estimates start
// with the built-in set (InitIziskVarsALL).
//
// Also the process-wide clear list of the variable table: the analytic
// variables of the normative tables that start again from 0 at the next rate
// line once a formula has read them (Parametr::ClearValIfNeed).

#include "Streams.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

inline constexpr int vKind_User = 0;
inline constexpr int vKind_System = 10;

class TRascAnalytic {
public:
    TRascAnalytic() = default;
    explicit TRascAnalytic(const QString &name) : FVarName(name) {}

    // Empties the texts and sets the kind 0; name, value and positions stay.
    void Clear();
    // The value with two decimals and the regional decimal separator.
    QString GetValueSt() const;

    // Stored: name, description, short description. A loaded variable has
    // kind 0.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    QString FVarName;
    QString FDiscr;
    QString FDiscrshort;
    QString FFormula;
    QString FFormulaDig;
    QStringList FListPositions; // numbers of the rate lines adding into it
    double FValue = 0;          // value of the last calculation
    int FKindVar = vKind_User;
};

// The analytic variables of one estimate, in order; owns them.
class TCollRascAnalytic {
public:
    void AddA(std::unique_ptr<TRascAnalytic> item);
    TRascAnalytic *GetItemA(int index) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }

    // Appends "name=short description" of every user variable (kind 0) to
    // the list when one is given; true when the collection holds any
    // variable at all.
    bool GetVarNamesList(QStringList *list) const;

    void SaveToStream(TStream &stream) const;
    // Appends the stored variables after those already held.
    void LoadFromStream(TStream &stream);

private:
    std::vector<std::unique_ptr<TRascAnalytic>> FItems;
};

// The built-in survey variables (kind 10), appended group by group.
void InitIziskVars(TCollRascAnalytic &coll);
void InitIziskVars310(TCollRascAnalytic &coll);
void InitIziskVars294(TCollRascAnalytic &coll);
void InitIziskVars294_1(TCollRascAnalytic &coll);
void InitNowStVars10_1(TCollRascAnalytic &coll);
void InitNowStVars10_2(TCollRascAnalytic &coll);
void InitNowStVars10_3(TCollRascAnalytic &coll);
void InitNowStVars10_4(TCollRascAnalytic &coll);
void InitNowStVars10_5(TCollRascAnalytic &coll);
void InitNowStVars10_1_single(TCollRascAnalytic &coll);
void InitNowStVarsP62(TCollRascAnalytic &coll);
// All 58 of them, in the order of the functions above.
void InitIziskVarsALL(TCollRascAnalytic &coll);

// The clear list: the names of the groups П10 and П62, in table order,
// made at its first use.
const QStringList &ClearList();
// The name is in the clear list (exact, case-sensitive match).
bool InClearList(const QString &name);
