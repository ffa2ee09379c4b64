#pragma once
// The rates of the design of automation systems of technological processes
// (АСУТП), priced by points from the price list of UClassRascenkaASUTPTables.h.
// A table (TCollRascenkaASUTP) holds one part per factor (TRascenkaASUTP):
// the user chooses a variant of a qualitative factor or enters a quantity
// of a counted one, and the factor scores points. The cost of a table is its
// points times the price of a point times the table's coefficients; table 1
// scores every factor for five sub-parts, each with a price of its own, and
// tables 1 and 2 are shared between the design stages ТП (П) and РД
// (TRascenkaASUTPStad) by their percentages.
//
// Ownership: a table owns its parts, its two stage records and its
// coefficient list. Languages: 0 Russian, 1 Ukrainian.

#include "UClassKoefficent.h"
#include "UClassRascenkaASUTPTables.h"
#include "UClassVidZatrat.h"
#include "Streams.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The collection of the automation-system coefficients.
inline const QString ASUTPSbornik = QStringLiteral("0АСУ");

using TArrayDouble5 = std::array<double, ASUTP_SubPartCount>;

// Five values; a value of exactly -1 repeats the one before it (0 in the
// first place).
TArrayDouble5 ArrayDouble5(double a0, double a1, double a2, double a3, double a4);
// The index (from 0) of the first variant of the factor at position id
// (from 1) of the table whose Russian or Ukrainian short text equals the
// text exactly; -1 for a table above 2, an id outside the table, an empty
// text or no match.
int GetASUTPVarIndexByName(int table, int id, const QString &text);

// Progress of writing a table: the text ("@" keeps the status text), a
// data value, a count, a text the receiver may fill and a position.
using TASUTPProgress = std::function<void(const QString &text, int data, int count, QString &outText, int position)>;

// One part of a table: one factor with its input and points.
class TRascenkaASUTP {
public:
    TRascenkaASUTP() { Clear(); }

    // Points 0, every sub-point selected, counted, no id, table 0, no names,
    // chosen-variant input, no decimals, no chosen variant. The input and
    // the number stay.
    void Clear();
    // Scores the part from the input: a variant text of a chosen-variant
    // factor, a quantity (decimal point or comma) of a counted one. An
    // unknown variant or a text that is no number changes nothing but the
    // chosen variant, which becomes none.
    void SetInVal(int lang, const QString &text);
    // The chosen variant's short text in the language for a chosen-variant
    // factor, else the input as given.
    QString GetInVal(int lang) const;
    // Toggles sub-point n (0-4) and recounts the points.
    void InvertPunct(int n);
    // Table 1: the points are the sum over the selected sub-points.
    void CalcBal();
    void RefreshState() { CalcBal(); }

    double Bal() const { return FBal; }
    double Bals(int j) const { return j >= 0 && j < ASUTP_SubPartCount ? FBals[size_t(j)] : 0.0; }
    bool PunctSelected(int j) const { return j >= 0 && j < ASUTP_SubPartCount && SelectedPunkts[size_t(j)]; }
    // A factor whose points the coefficient for several identical
    // sub-objects multiplies (Ф5, Ф9, Ф10).
    bool IsPointCountFactor() const { return F_idx == 5 || F_idx == 9 || F_idx == 10; }

    // Property 1 the fields, property 2 the five sub-points; the end mark.
    void SaveToStream(TStream &stream) const;
    // Every sub-point is selected first, so a record without property 2
    // keeps all of them. Stored tables, positions and variants outside the
    // price list find nothing in it (every look-up checks them).
    void LoadFromStream(TStream &stream);

    QString FInVal;
    TArrayDouble5 FBals{};
    double FBal = 0;
    int32_t Num = 0;
    uint8_t tpTable = 0;
    uint8_t id = 0;
    QString Name[2];
    uint8_t F_idx = 0;
    uint8_t tpCalc = 0;
    bool IsCalc = true;
    uint8_t DigCount = 0;
    std::array<bool, ASUTP_SubPartCount> SelectedPunkts{};
    uint8_t SelectedPunkt = 0;

private:
    // Sets the points of the variant or bracket (from 0) and, above the top,
    // the extra points.
    void SetPoints(const TASUTPFactorPoints &points, int row, double extra);
};

// One design stage of a table with its percentages and its cost.
class TRascenkaASUTPStad {
public:
    // The stage's name and the percentages of the price list for the table
    // (none for table 0).
    TRascenkaASUTPStad(int table, int stage);

    // Property 1: IsCalc, the names, ProcValue, ProcValue5; the end mark.
    // The costs are not stored.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    QString Name[2];
    bool IsCalc = true;
    double ProcValue = 0;
    TArrayDouble5 ProcValue5{};
    double Summa = 0;
    TArrayDouble5 Summa5{};
};

class TCollRascenkaASUTP {
public:
    // The digits argument is not used: the owner sets the decimals.
    TCollRascenkaASUTP(uint8_t table, uint8_t digits = 0);
    ~TCollRascenkaASUTP();
    TCollRascenkaASUTP(const TCollRascenkaASUTP &) = delete;
    TCollRascenkaASUTP &operator=(const TCollRascenkaASUTP &) = delete;

    // Clears the coefficients and frees the parts.
    void Clear();
    // Clear, then one part per factor of the table.
    void AddRaszdel();
    void DelRazdel() { Clear(); }
    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside the range.
    TRascenkaASUTP *GetRasc(int i) const;
    void Add(std::unique_ptr<TRascenkaASUTP> part);
    // The decimals of the table and of every part.
    void SetDigCount(uint8_t d);
    uint8_t DigCount() const { return FDigCount; }
    // The kind of costs of the table and of its coefficients.
    void SetVidzatrat(TVidZatrat k);
    TVidZatrat Vidzatrat() const { return FVidZatrat; }
    uint8_t tpTable() const { return FtpTable; }

    // Computes the points, the costs (per sub-part and per stage) and the
    // texts; returns the cost.
    double Calc();
    // The summed percentage of the calculated stages; per sub-part for
    // table 1.
    double GetStadProc() const;
    TArrayDouble5 GetStadProc5() const;

    // Removes the price-index coefficient when the parent list holds a
    // coefficient of the automation-system collection, so that the index is
    // not applied twice.
    void CheckIndexAndAtutoKoeff(const TCollKoefficent *parentList);
    // The check above, then the coefficients follow the parent list; true
    // when they changed.
    bool AssignKoefFromParent(const TCollKoefficent *parentList, int where);
    void DeleteKoef(const QString &guid);

    // The table name and the variant of every part with one.
    QString GetHarakter(int lang) const;
    // The printed name: price list, table, chosen variants, points, price of
    // a point, coefficients and stage factors.
    QString GetNameForPrint(int lang, int nameLength) const;
    // The printed calculation; variant 1 prints the points of the sub-parts
    // of table 1 as totals.
    QString GetRaschetNumeric(bool withSum, int nameVariant);
    // Names of the sub-parts of table 1.
    static QString GetNameASUTPPatrs(int lang, bool full, bool withShortName, int index);
    static QString GetNameASUTPPatrsShort(int lang, int index);
    static QString GetNameASUTPPatrsShortSmall(int lang, int index);
    // The price of a point of the sub-part as "#0.##".
    static QString GetTable2MulStr(int index);
    // The full text of a variant (from 0) of the factor at a position (from
    // 1) of this table.
    QString GetASUTP_TableVariantsFULL(int lang, int factorPosition, int variantIndex) const;

    double Bal() const { return FBal; }
    double Bal5(int j) const { return j >= 0 && j < ASUTP_SubPartCount ? FBal5[size_t(j)] : 0.0; }
    double Summa() const { return FSumma; }
    double Summa5(int j) const { return j >= 0 && j < ASUTP_SubPartCount ? FSumma5[size_t(j)] : 0.0; }
    QString SummaSt() const { return FSummaSt; }
    QString RaschetNumeric() const { return FRaschetNumeric; }
    QString RaschetNumeric5(int j) const
    {
        return j >= 0 && j < ASUTP_SubPartCount ? FRaschetNumeric5[size_t(j)] : QString();
    }

    // 1 flags, 2 the parts, 3 the coefficients, 4 and 5 the stages, 6 the
    // names; the end mark. The progress callback gets "@" before the table
    // and after each part.
    void SaveToStream(TStream &stream, const TASUTPProgress &progress = {}) const;
    // Appends the parts read to those present. Coefficients of older
    // documents are brought up to date: the index coefficient stored without
    // a code at level 1000 becomes the price index of the collection.
    void LoadFromStream(TStream &stream);

    double FBal = 0;
    TArrayDouble5 FBal5{};
    double FSumma = 0;
    TArrayDouble5 FSumma5{};
    uint8_t FDigCount = 0;
    uint8_t FtpTable = 0;
    QString FSummaSt;
    TVidZatrat FVidZatrat = vzNone;
    QString FRaschetNumeric;
    std::array<QString, ASUTP_SubPartCount> FRaschetNumeric5;
    QString Name1;
    QString Name2[2];
    bool IsCalc = true;
    bool HasStads = false;
    std::unique_ptr<TRascenkaASUTPStad> Stads[2];
    std::unique_ptr<TCollKoefficent> Koef;

private:
    // The value of the coefficient for several identical sub-objects; false
    // when the table has none.
    bool PointCountKoef(double &m) const;
    // The product of the table's coefficients as text.
    QString ListMult() const;
    QString SumText(double value) const;
    QString StageText(int lang) const;

    std::vector<std::unique_ptr<TRascenkaASUTP>> FItem;
};
