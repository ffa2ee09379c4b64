#pragma once
// The rows of an estimate by price collections as the forms 2-П, checking
// 2-П and 3-На print them: the printed rate lines (notes only when the
// print options ask for them, other lines only when calculated), the lines
// of the current section, and the kinds of design works and constructive
// elements of the current line and of the current line of the section.
//
// The lists hold the estimate's own objects. Moving the line cursor (or
// the section's line cursor) refills the detail lists and, when the model
// is bound to a report, sets the row counts of the detail datasets, which
// the engine reads under each master row. The block captions of kinds of
// works and constructive elements follow the line whose name was composed
// last, so a template reads a row's name before its detail bands.

#include "UClassPrintFR.h"

class ISmetaBasePosition;
class TCollConstructivVid;
class TCollRascenkaParent;
class TConstructivElement;
class TKoefProc;
class TRascenkaParent;

class TClassPrintRascRows : public TClassPrintFR {
public:
    using TClassPrintFR::TClassPrintFR;

    // --- Rows and cursors.
    int GetudRascenkiCount() override;
    void SetudRascenkiRecNo(int value) override;
    void SetudRascenkiDRecNo(int value) override;

    // --- Row values shared by the forms.
    QString GetudRascenkiStr() override;
    QString GetudRascenkiDStr() override;
    QString GetudRascenkiSum() override;
    QString GetudRascenkiDSum() override;
    QString GetudRascenkiIsRazdel() override;
    QString GetudRascenkiIsNote() override;
    QString GetudRascenkiDIsNote() override;
    QString GetudRascenkiVRno100() override;
    QString GetudRascenkiDVRno100() override;
    QString GetudRascenkiCno100() override;
    QString GetudRascenkiDCno100() override;
    QString GetudRascenkiRazdelSum();
    QString GetRazdelItogoStr();
    QString GetudRascenkiSostavRabot();
    QString GetudRascenkiDSostavRabot();
    QString GetudRascenkiCategorSlogn();
    QString GetudRascenkiDCategorSlogn();
    QString GetisPrintSostavRabot();

    QString GetudVidRabot1Str() override;
    QString GetudVidRabot2Str() override;
    QString GetudVidRabot1Value() override;
    QString GetudVidRabot2Value() override;
    QString GetudVidRabot1Sum() override;
    QString GetudVidRabot2Sum() override;
    QString GetudVidRabot1IsEnable();
    QString GetudVidRabot2IsEnable();
    QString GetudConstructiv1Str() override;
    QString GetudConstructiv2Str() override;
    QString GetudConstructiv1Value() override;
    QString GetudConstructiv2Value() override;
    QString GetudConstructiv1Sum() override;
    QString GetudConstructiv2Sum() override;

    QString GetudVidRabot1Header();
    QString GetudVidRabot2Header();
    QString GetudConstructiv1Header();
    QString GetudConstructiv2Header();
    QString GetudVidRabotStr1(const QString &obosnov = QString()) override;
    QString GetudConstructivStr1(const QString &obosnov = QString()) override;
    QString GetudVidRabotRascCorrect();
    QString GetudVidRabotDRascCorrect();
    QString GetIsPrintVidRabotRascCorrect();
    QString GetIsPrintVidRabotRascExcept();

    QString GetItogoSum() override;
    QString GetDopZatratName() override;

    bool GetIsPrintVidRabotSmeta() override;
    bool GetIsPrintVidRabotRasc() override;
    bool GetIsPrintVidRabotRazdel() override;
    bool GetIsPrintProjPartRasc() override;
    bool GetIsPrintProjPartRazdel() override;
    bool GetIsPrintProjPartSmeta() override;

    // The current line of udRascenki (udRascenkiD); none outside the list.
    TRascenkaParent *CurLine() const;
    TRascenkaParent *CurLineD() const;

    bool PrintFormulaSymb() const { return fl_PrintFormulaSymb; }
    QString ProcItogStr() const { return FProcItogStr; }
    QString ConsItogStr() const { return FConsItogStr; }

protected:
    // The line as a position of the estimate; raises for the kinds that
    // have none (and, where the form says so, for automatic base rates).
    ISmetaBasePosition &Position(TRascenkaParent *line) const;
    // A note prints with the print option, any other line when calculated.
    bool LineTaken(TRascenkaParent &line) const;
    void FillLines(TCollRascenkaParent *lines, std::vector<void *> &list) const;
    // Enabled kinds first, then (unless the form lists only enabled ones)
    // the disabled ones, each in collection order.
    void FillKinds(TRascenkaParent &line, std::vector<void *> &list) const;
    void FillConstructiv(TRascenkaParent &line, std::vector<void *> &list) const;
    // Bound to a report: the detail datasets exist.
    bool Bound() const { return DataSet(rdsRascenkiD) != nullptr; }
    void SetRows(TReportDataSetIndex index, const std::vector<void *> &list);
    bool LineIsRazdel(const TRascenkaParent *line) const;
    bool ProcChanged(TRascenkaParent *line) const;
    bool ConsChanged(TRascenkaParent *line) const;
    // The kinds-of-works and constructive-element summaries of the line,
    // kept for the block captions.
    void TakeItogs(TRascenkaParent &line);
    // The in-which mark after a carriage return.
    QString InWhich() const;

    // Row values of a line (either list). The characteristic shows the
    // main indicator where the print options ask and the form has no
    // column of its own for it.
    QString LineStr(TRascenkaParent *line);
    QString LineSum(TRascenkaParent *line);
    QString LineCalc(TRascenkaParent *line, bool basis);
    QString LineSostav(TRascenkaParent *line);
    QString LineCategor(TRascenkaParent *line);
    // Kinds of works and constructive elements of an owner line (none for
    // a section where the form says so).
    QString KindStr(TProcentRasc *kind, TRascenkaParent *owner);
    QString KindValue(TProcentRasc *kind, TRascenkaParent *owner);
    QString KindSum(TProcentRasc *kind);
    QString ElementStr(TConstructivElement *element);
    QString ElementValue(TConstructivElement *element);
    QString ElementSum(TConstructivElement *element, TRascenkaParent *owner);
    TProcentRasc *CurKind1() const;
    TProcentRasc *CurKind2() const;
    TConstructivElement *CurElement1() const;
    TConstructivElement *CurElement2() const;
    // The kinds-of-works coefficient list of the kind on the owner line.
    TKoefProc *KoefProcOf(TProcentRasc *kind, TRascenkaParent *owner) const;

    // --- What the forms differ in.
    // The kinds of works list only the enabled ones.
    bool FOnlyEnabledKinds = false;
    // Automatic base rates (tpBaseAx) have no row values.
    bool FRefuseBaseAx = false;
    // The sums of kinds of works in the mask of percentages' sums.
    bool FKindSumProc = true;
    // The form prints the volume in a column of its own.
    bool FVolumeColumn = false;
    // A cursor outside the list, or an inner cursor on an empty list,
    // changes nothing.
    bool FCheckCursorRange = false;

    bool fl_PrintFormulaSymb = false;
    QString FProcItogStr;
    QString FConsItogStr;
};
