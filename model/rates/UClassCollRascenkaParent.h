#pragma once
// The rate-line list: the ordered lines of one estimate by price
// collections or of one section. It owns its lines, makes them by kind from
// the stored form, numbers them, calculates them and keeps the estimate's
// sums by kind of costs and by type of survey, the sums of the
// regional-allowance groups of survey works and the percentages by kind of
// design works merged from its lines.
//
// To its lines it is the owner (IParent): questions about coefficients and
// the calculate flag go up to its own owner (the estimate or a section). To
// the script calculator it is a variable list (ICollCalculator): each line
// is a variable whose value is its cost.
//
// Invariant: every line of the list has the list as ptrCollection and as
// Parent, and took the list's stage when it was added.

#include "ClassCalculatorU.h"
#include "UClassProcent.h"
#include "UClassRascenkaParent.h"
#include "UClassVidZatrat.h"
#include "UInterfaceParent.h"
#include "Streams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class Parametr;
class TCollKoefficent;
class TCollKoefProc;
class TCollPopravka;
class TCollRascAnalytic;

// Survey cost subject to one of the three regional allowances, with the
// numbers of the lines that make it (each followed by ";").
struct TSumsRegion {
    double Sum = 0;
    QString Positions;
};
inline constexpr int SumsRegionCount = 3;

// What the list asks of an inspection line when the wages of the main
// indicator change.
class IRascenkaZP {
public:
    virtual ~IRascenkaZP() = default;
    // The labour unit of the line: 0 man-days, 1 man-hours, 2 the minimum
    // wage.
    virtual int GetZPSize() = 0;
    virtual void SetZPProj(double value) = 0;
    virtual void SetZPIzysk(double value) = 0;
};

// Default headings of the survey sections by type of survey work (1 field,
// 2 office, 3 laboratory), then language (0 Russian, 1 Ukrainian).
QString IziskChapterName(TIziskType type, int lang);

// A new line of a stored kind byte with its owner, made by the factory of
// the rates context; none for a kind without a line class.
std::unique_ptr<TRascenkaParent> CreateRascenka(uint8_t kind, IParent *Parent);
// The program's own line classes by kind: 0 and 1 a standard rate (kind 1),
// 3 a note, 4 a text position, 5 a section, 6 non-standard equipment, 7 a
// formula line, 8 and 11 inspection lines, 10 a rate with Latin variable
// names; none for kinds 2, 9, 12 and above, and for kinds whose class the
// program does not have.
std::unique_ptr<TRascenkaParent> CreateRascenkaBuiltIn(uint8_t kind, IParent *Parent);

class TCollRascenkaParent : public IParent, public ICollCalculator {
public:
    explicit TCollRascenkaParent(IParent *Parent = nullptr);
    ~TCollRascenkaParent() override;
    TCollRascenkaParent(const TCollRascenkaParent &) = delete;
    TCollRascenkaParent &operator=(const TCollRascenkaParent &) = delete;

    // --- Virtual operations.
    // The number of lines, each section counting as the full count of its
    // own lines (and not itself).
    virtual int GetCountFull();
    // Every line's SetIsCalculateToDown.
    void SetIsCalculateToDown(bool value) override;

    // --- IParent: the list passes questions to its owner.
    TCollKoefficent *get_Koef() override;
    TCollKoefficentDC *GetKoeffDC() override;
    // The owner's answer; true for a list without an owner.
    bool GetIsCalculate() override;
    void SetIsCalculate(bool value) override;

    // --- ICollCalculator.
    IVarItem *GetItemVar(int index) override { return GetItem(index); }
    int GetCount() override { return static_cast<int>(FItem.size()); }
    uint8_t GetDigCount() override { return FDigCount; }
    // Adds a rate line; std::invalid_argument for any other variable.
    int Add(std::unique_ptr<IVarItem> item) override;
    // The first line whose analytic variables hold the trimmed name.
    IVarItem *GetVarByName(const QString &name) override;

    // --- The lines.
    int Count() const { return static_cast<int>(FItem.size()); }
    int HighIndex() const { return Count() - 1; }
    // Places the array holds before it grows again (it grows by StepArr).
    int ArrayLength() const { return FLength; }
    // Frees every line and empties the array.
    void Clear();
    // None outside the range.
    TRascenkaParent *GetItem(int index) const;
    // Appends, gives the line the list's stage and makes the list its
    // holder and owner; returns the index.
    int Add(std::unique_ptr<TRascenkaParent> line);
    template <class T>
        requires(std::is_base_of_v<TRascenkaParent, T> && !std::is_same_v<T, TRascenkaParent>)
    int Add(std::unique_ptr<T> line)
    {
        return Add(std::unique_ptr<TRascenkaParent>(std::move(line)));
    }
    // Right behind After; at the end when After is not in the list.
    int InsertAfter(std::unique_ptr<TRascenkaParent> line, const TRascenkaParent *After);
    // Frees the line; nothing outside the range.
    void Delete(int index);
    // Takes the line out without freeing it; none outside the range.
    std::unique_ptr<TRascenkaParent> Extract(int index);
    // False when either is not in the list.
    bool SwapItems(const TRascenkaParent *Item1, const TRascenkaParent *Item2);
    int GetIndexByItem(const TRascenkaParent *item) const;
    // The line at that position when sections are opened depth first and
    // not counted themselves; none past the end.
    TRascenkaParent *GetAbsoluteItem(int AbsoluteIdx);
    // The list of the first section of that type of survey work; none.
    TCollRascenkaParent *GetRazdelByObosnov(TIziskType type);
    // Every standard line (kinds 1 and 10), in sections too, has its kind of
    // costs in the set; true for a list without such lines.
    bool IsVidZatrat(TVidZatratSet cvz);

    // --- Sums.
    double GetSums(TVidZatrat vz) const { return vz < VidZatratCount ? FSums[vz] : 0.0; }
    double GetSumsRub(TVidZatrat vz) const { return vz < VidZatratCount ? FSumsRub[vz] : 0.0; }
    double GetSumsIzsk(TIziskType t) const { return t < IziskTypeCount ? FSumsIzsk[t] : 0.0; }
    double GetSumsRubIzsk(TIziskType t) const { return t < IziskTypeCount ? FSumsRubIzsk[t] : 0.0; }
    double GetSumsIzsk_Avto(TIziskType t) const { return t < IziskTypeCount ? FSumsIzsk_Avto[t] : 0.0; }
    double GetSumsRubIzsk_Avto(TIziskType t) const { return t < IziskTypeCount ? FSumsRubIzsk_Avto[t] : 0.0; }
    // A copy of one regional-allowance group; an empty one outside 0..2.
    TSumsRegion GetSumsIziskRegionProp(int rk) const;
    // The ten base-price sums, each rounded to DigCount decimals first when
    // IsRoundBasis.
    double getSummaRub() const;
    // The ten sums by kind of costs become 0 (nothing else).
    void ClearSums();

    // --- Settings passed to every line.
    void SetDigCount(uint8_t n);
    void SetUnitCalc(uint8_t u);
    void setLang(int l);
    void SetStad(int stage);
    void SetDigCountKoef(uint8_t n);
    void SetIsDigCountKoef(bool value);
    // Store the value, then update the inspection lines.
    void SetSumZPOsnPokaz(double value);
    void SetMinZP(double value);
    void SetSumZPOsnPokazIzysk(double value) { FSumZPOsnPokazIzysk = value; }
    // When the merged percentages hold that kind: switches it and the kind
    // on every line.
    void SetProcentState(int ID, bool State);

    // --- Coefficients.
    // The lines of kinds 1, 4, 5, 6, 7, 8 and 10 follow the owner's
    // coefficients and corrections; true when any changed.
    bool AssignKoefFromParent(const TCollKoefficent *CK, const TCollPopravka *Cp, int where);
    // The same for kinds 1, 4, 5 and 10 and the coefficients of kinds of
    // works.
    bool AssignKoefProcFromParent(const TCollKoefProc *CK, int where);
    // Removes the coefficient from every line that holds it.
    void DeleteKoef(const QString &GuidKoef);
    void DeleteKoefProc(int ID_Proc, const QString &GuidKoef);
    // The listing lines of the coefficients of CK as the lines carry them,
    // then the corrections of Cp.
    QString GetCommonKoef(int Lang, const TCollKoefficent *CK, const TCollPopravka *Cp);
    // The basis codes of the lines whose corrections lack names in that
    // language, one per line.
    QString GetRascWEmptyKoeffsNames(int lang);

    // --- Numbering, calculation, survey headings.
    // Numbers every line with the counters shared by the whole tree, then
    // renames the default survey headings into the language.
    void ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos);
    // Calculates every line and sums them; each sum is rounded once, after
    // the last line. Returns the total.
    double CalcRascColl(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet);
    // Adds line i to its regional-allowance group of survey works.
    void GetSumsIziskRegion(int i);
    // Puts the wages into the inspection lines at any depth; true when any
    // line was updated.
    bool UpdateSumZPOsnPokaz(double SumZPOsnPokaz, double MinZP, double SumZPOsnPokazIzysk);
    // Regroups the lines under new sections by type of survey work.
    void IziskChaptersCreate(bool CreateEmpty);
    // The default survey headings of this list's sections in the language.
    void IziskChaptersRenameLang(int lang);

    // --- Stream: a 32-bit count, then per line its kind byte and record.
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {});
    // Frees the lines, then reads them. A line of a kind that has no class
    // is skipped by its record and logged.
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {});

    int StepArr = 100;
    double FSummaBezNds = 0;
    double FSummaAll = 0;
    double FSums[VidZatratCount] = {};
    double FSumsRub[VidZatratCount] = {};
    double FSumsIzsk[IziskTypeCount] = {};
    double FSumsRubIzsk[IziskTypeCount] = {};
    double FSumsRubIziskType[IziskTypeCount] = {};
    double FSumsIziskType[IziskTypeCount] = {};
    double FSumsIzsk_Avto[IziskTypeCount] = {};
    double FSumsRubIzsk_Avto[IziskTypeCount] = {};
    TSumsRegion FSumsIziskRegion[SumsRegionCount];
    uint8_t FDigCount = 0;
    uint8_t FUnitCalc = 0;
    int32_t FStadSmet = 0;
    int32_t FLang = 0;
    double FSumZPOsnPokaz = 0;
    double FMinZP = 0;
    TVidInspection FVidInspection = vinspProj;
    double FSumZPOsnPokazIzysk = 0;
    std::unique_ptr<TCollProcentRasc> Proc;
    bool IsRoundBasis = false;
    IParent *Parent = nullptr; // the owner, not owned

private:
    // Stores the line at the index, growing the array by the step.
    int InsertAt(int index, std::unique_ptr<TRascenkaParent> line);
    // Takes every line that is not a section out of the tree in depth-first
    // order; the sections are freed.
    void ExtractLeaves(std::vector<std::unique_ptr<TRascenkaParent>> &leaves);

    std::vector<std::unique_ptr<TRascenkaParent>> FItem;
    int FLength = 0;
};
