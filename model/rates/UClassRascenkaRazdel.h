#pragma once
// Lines that structure an estimate by price collections without pricing
// anything themselves.
//
// A section groups lines: it owns a list of its own, totals it, hands its
// coefficients and corrections down to its lines and numbers them. It is
// the owner (IParent) of its lines: coefficient questions go on to the
// section's own owner, and the counted state travels both ways (a section
// stays counted while one of its lines is; switching it downwards switches
// every line).
//
// A note is a line of free text between rates; it takes no number and adds
// nothing to the sums.

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"
#include "UInterfaceParent.h"

#include <QString>

#include <memory>

class TRascenkaRazdel : public TRascenkaParent, public IParent {
public:
    explicit TRascenkaRazdel(IParent *Parent);
    ~TRascenkaRazdel() override;

    TCollRascenkaParent *GetCollRasc() override { return CollRasc.get(); }

    QString GetNumber() override { return QString(); }
    void SetNumber(const QString &) override {}
    // The number text ("Раздел №1.2").
    QString GetObosnov() override { return FObosnov; }
    QString GetObosnovShifr(int) override { return FObosnov; }
    QString GetHaracter() override { return NameUser; }
    void SetHaracter(const QString &value) override { NameUser = value; }
    QString GetRaschetString() override { return QString(); }
    // The section's coefficients of the normative base under their heading.
    QString get_KoefList(int Lang, bool flFullNames, int TypeDSTU) override;
    QString get_PoprList(int, bool) override { return QString(); }
    // The base-price total of the section's lines.
    QString get_SummaBasis() override;
    QString get_HarakterForPrint(int Lang, bool withPrim, bool fl_Obem) override;
    QString get_SummaForPrint(int) override { return QString(); }
    // The value, then the same for the section's lines.
    void set_StadSmet(int stage) override;
    void SetDigCount(uint8_t count) override;
    void SetUnitCalc(uint8_t value) override;
    void SetIsRoundBasis(bool value) override;
    void setLang(int lang) override;

    // Calculates the lines; the total as text. The section's own sums are
    // not touched.
    QString CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet) override;
    // Calculates the lines and takes over their sums and percentages.
    double CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet) override;
    // A section publishes no variables.
    void InitParamsDefault(Parametr &) override {}
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;

    bool AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where) override;
    bool AssignKoefProcFromParent(const TCollKoefProc *CK, int where) override;
    // The lines' listing of the coefficient and the correction given.
    bool GetCommonKoef(const TKoefficent *KoefPar, const TPopravka *Popr, int Lang, QString &text) override;
    // Adds to the section, then the lines follow.
    void KoeffAdd(std::unique_ptr<TKoefficent> K) override;
    // Deletes the coefficient from every line, then from the section.
    void KoefDel(int idx) override;
    // "Раздел №" (Lang 1 "Розділ №") + prefix + the next section number;
    // the lines are numbered with that number and a point as prefix.
    void ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos) override;
    void SetProcentState(int ID, bool State) override;
    QString IsRascWEmptyKoeffsNames(int lang) override;

    bool CanEditObosnov() override { return false; }
    bool CanEditName() override { return true; }
    bool CanEditSize() override { return false; }
    bool CanEditObem() override { return false; }
    bool CanEditInterpol() override { return false; }
    bool CanEditInterpol_Max() override { return false; }
    bool CanEditInterpol_Min() override { return false; }
    bool HaveKoef() override { return true; }
    bool HaveProc() override { return false; }
    bool HavePopr() override { return false; }
    QString GetProbleList(int) override { return QString(); }

    // --- Counted state, as a line and as the owner of lines.
    bool GetIsCalculate() override { return FIsCalculate; }
    // Stays on while a line is on; tells the owner the value given.
    void SetIsCalculate(bool value) override;
    // The section and every line below it.
    void SetIsCalculateToDown(bool value) override;

    // --- IParent for the lines: coefficient lists come from above.
    TCollKoefficent *get_Koef() override { return Parent ? Parent->get_Koef() : nullptr; }
    TCollKoefficentDC *GetKoeffDC() override { return Parent ? Parent->GetKoeffDC() : nullptr; }

    bool Expanded = false;
    std::unique_ptr<TCollRascenkaParent> CollRasc;
};

class TRascenkaNote : public TRascenkaParent {
public:
    TRascenkaNote();

    QString GetNumber() override { return QString(); }
    QString GetObosnov() override { return QString(); }
    QString GetHaracter() override { return NameUser; }
    void SetHaracter(const QString &value) override;
    QString GetRaschetString() override { return QString(); }
    QString get_Summa() override { return QString(); }
    QString get_SummaForPrint(int) override { return QString(); }
    QString get_NameForPrint(int, bool, QString &TableStr) override;
    QString get_HarakterForPrint(int, bool, bool) override { return NameUser; }
    // Tag 1: the text.
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;
    // A note takes no number.
    void ReNumRascAll(const QString &, int &, int, int &) override {}

    bool CanEditObosnov() override { return false; }
    bool CanEditName() override { return true; }
    bool CanEditSize() override { return false; }
    bool CanEditObem() override { return false; }
    bool CanEditInterpol() override { return false; }
    bool CanEditInterpol_Max() override { return false; }
    bool CanEditInterpol_Min() override { return false; }
    bool HaveKoef() override { return false; }
    bool HaveProc() override { return false; }
    bool HavePopr() override { return false; }
};
