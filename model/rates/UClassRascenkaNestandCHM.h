#pragma once
// The non-standard equipment line (kind tpN2) of an estimate by price
// collections: the design of non-standard equipment priced from a price
// table of the normative base (a metal-structures record): a price by group
// of novelty (0-4, shown "А"-"Д") and category of complexity (0-5, shown
// 1-6), times the quantity X, with the line's coefficients and corrections.
// No stage multiplier, no count N, no unit divisor, no percentages.
//
// The line keeps its own quantity (Obem); the main indicator of the rate
// line is not used. A group or category outside the table, or a kind of
// costs or survey outside its table (only stored data can hold one), gives
// the line no cost and a warning in its problem list.

#include "UClassIBRascenkaParent.h"
#include "UClassRascenkaParent.h"

#include <QString>

#include <cstdint>

// The price collection of the line's coefficients.
inline const QString N2Sbornik = QStringLiteral("00Н2");
// The line's own index coefficient; the owner's coefficients of the
// collection replace it.
inline const QString KoeffN2IndexCode = QStringLiteral("2344A69F-F941-4406-9CB9-0529172588A2");

class TRascenkaNestandCHM : public TRascenkaParent {
public:
    static constexpr int NoviznaCount = TIBRascenkaKonstMetal::NoviznaCount;
    static constexpr int HardCount = TIBRascenkaKonstMetal::HardCount;

    // Counted; its coefficients belong to the collection "00Н2".
    explicit TRascenkaNestandCHM(TRascenkaClassType kind = tpN2);

    // Basis code, groups, names (Russian), unit, object norm, state and the
    // 30 prices of the record; the kind of costs becomes design.
    void AssignFromBase(const TIBRascenkaKonstMetal &record);

    // --- The price table. Outside the table: nothing set, -1 read.
    void SetCost(int group, int category, double value);
    double GetCost(int group, int category) const;
    // The price of the line's group and category ("#0.#####").
    QString GetCostSel_() const;
    // The group as a letter "А".."Д" (a blank outside), the category as its
    // number from 1.
    QString GrNovizniDisp() const;
    QString GrHardDisp() const;

    // --- The editor.
    void SetName(const QString &value) override { Name = value; }
    // The quantity as typed; a number also becomes the quantity X.
    QString GetObem() override { return ObemUserSt; }
    void SetObem(const QString &value) override;
    QString GetRaschetString() override { return FStRaschet; }
    QString GetRaschetFormula_() override { return FStFormula; }
    bool CanEditObosnov() override { return false; }
    bool CanEditName() override { return true; }
    bool CanEditSize() override { return ClassType == tpTextPos; }
    bool CanEditObem() override { return true; }
    bool CanEditInterpol() override { return true; }
    bool CanEditInterpol_Max() override { return false; }
    bool CanEditInterpol_Min() override { return false; }
    bool HaveKoef() override { return true; }
    bool HavePopr() override { return true; }
    bool HaveProc() override { return false; }
    // The warning of a group, category or kind outside its table, then the
    // warnings every line has.
    QString GetProbleList(int Lang) override;

    // --- Printed texts.
    // Every coefficient of the line for its kind of costs under the
    // heading; empty when none.
    QString get_KoefList(int Lang, bool flFullNames, int TypeDSTU) override;
    // "ЦРКДНО ЧМ-91 табл. <book>-<table> п.<item>", with withParams the
    // group, category, price and quantity after "#". No table text.
    QString get_NameForPrint(int Lang, bool withParams, QString &TableStr) override;
    // The name and the unit, the note with withPrim, the count N when not 1.
    QString get_HarakterForPrint(int Lang, bool withPrim, bool fl_Obem) override;

    // --- Cost.
    double CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet) override;
    // The cost as "#,###,##0.00", also into text.
    QString CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet) override;
    // Calculates the line; its calculation string.
    QString GetRaschetSt_(int prStadSmeta, Parametr &cprm) override;
    // "price * quantity", the corrections and the coefficients; empty for a
    // quantity of 0.
    QString GetRaschetSt(int prStadSmeta, Parametr &cprm, bool Inc2000) override;
    // "(Цена * X ...)" with the corrections and the coefficients by name.
    QString GetRaschetFormula(int prStadSmeta, bool flOnlyRasc, bool Inc2000) override;

    // --- Coefficients from the owner: the owner's coefficients of the
    // collection replace the line's own index coefficient; then both lists
    // follow the owner. True when both changed.
    bool AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where) override;

    // --- Stream: one tagged record (tag 1 the data and the price table, 2
    // the coefficients, 3 the corrections, 4 the state, 5 the texts of the
    // second language). No progress call.
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;

    // Why the line cannot be priced from what it holds; empty when it can.
    QString StoredValuesFault(int Lang) const;

    // --- Fields.
    double Sum[NoviznaCount][HardCount] = {};
    double Obem = 0;
    QString ObemSt;
    double ObemUser = 0; // stored, not used
    QString ObemUserSt;
    QString ObjNorm; // not stored
    int32_t GrNovizni = 0;
    int32_t GrHard = 0;

private:
    enum TStoredFault { sfNone, sfGroup, sfVidZatrat, sfVidIzisk };
    TStoredFault StoredFault() const;
    // The kind of survey takes the cost too (field kinds, or office kinds
    // done in an expedition).
    bool SurveySums() const;
};
