#pragma once
// The survey calculations of an estimate's additional costs, apart from
// their dialogs: the report-compilation line with the coefficients of the
// notes of its price table, and the chooser of the new-style calculations.

#include "UClassDopzatrati.h"

#include <QString>
#include <QStringList>

#include <vector>

// 1: engineering-geological reports ("ГЕОЛОТЧЕТ"); 0: programme and reports
// of engineering-geodetic surveys ("ГЕОДЕЗОТЧЕТ").
enum TOtchetType : uint8_t {
    otGeodez = 0,
    otGeolog = 1,
};

QString OtchetLineVar(TOtchetType type);
// The report line of the list; built and appended when missing (a list then
// of one line gets the total line).
TDopZatrati &OtchetLine(TCollDopZatrati &list, TOtchetType type);

// Radio groups of notes, by prefix: geodesy "К1_" (complexity, items 1-2)
// and "К3_" (permits, items 1-3); geology "К3_" (district, items 1-2).
// Item 0 means no coefficient of the group.
int OtchetGroupItem(const TDopZatrati &line, const QString &prefix);
// Replaces the group's coefficient by the item's (item 0 removes it). On the
// geodesy line a group acts only while the line has its result parameter.
// EPIRExceptions with the model's message on a failure.
void SetOtchetGroup(TDopZatrati &line, TOtchetType type, const QString &prefix, int item);

// Boxes: geodesy "К2"; geology "К1", "К2_1", "К2_2" (the last two exclude
// each other).
bool OtchetBox(const TDopZatrati &line, const QString &var);
void SetOtchetBox(TDopZatrati &line, TOtchetType type, const QString &var, bool on);

// The chooser of the new-style survey calculations: one row per registry
// entry (dzIziskRasch), showing the caller's line of that variable and
// version (ticked) or a new one (unticked).
class TIziskRaschetChoice {
public:
    explicit TIziskRaschetChoice(const TCollDopZatrati &source);

    int RowCount() const { return static_cast<int>(FRows.size()); }
    TDopZatrati &RowLine(int row) { return *FRows[row].Line; }
    bool Ticked(int row) const { return FRows[row].Ticked; }
    // Unticking puts the row's variable into RaschetForDel (once).
    void SetTicked(int row, bool ticked);

    const QStringList &RaschetForDel() const { return FForDel; }
    // Copies of the ticked rows' lines, in row order.
    void GetSelectedDopzat(TCollDopZatrati &selected) const;
    // Deletes from the list every line of RaschetForDel, then for each
    // selected line overwrites the list's line of that variable or appends
    // a copy.
    void UpdateRaschetList(TCollDopZatrati &dest) const;

private:
    struct TRow {
        std::unique_ptr<TDopZatrati> Line;
        bool Ticked = false;
    };
    std::vector<TRow> FRows;
    QStringList FForDel;
};
