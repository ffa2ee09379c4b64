#pragma once
// The rules of the pages that show and edit one line of an estimate by price
// collections, apart from their widgets: what the parameter grid holds for a
// line (by its kind, kind of costs and the estimate's stage) and how a typed
// value lands in the line; which sub-page and controls the calculation page
// shows; saving a formula; the eight ready formulas; the coefficient grid's
// rows, cells and edits; the modes of the kinds-of-works frame and dialog;
// the structural-element percentages.

#include "UClassVidZatrat.h"
#include "UfrVidProektRabot.h"

#include <QString>

#include <array>
#include <vector>

class IKoefPopr;
class Parametr;
class TConstructivElement;
class TRascenkaParent;

// ---------------------------------------------------------------------------
// Parameter grid.

// What a node of the parameter grid edits.
enum TParamCode : int {
    pcHeaderConst = -1,    // "Постоянные величины" / "Переменные расчета"
    pcHeaderStage = -2,    // "Коэффициенты к стадии"
    pcHeaderInterpol = -3, // "Интерполяция" / "Интерполяция по параметру А"
    pcA = 1,
    pcB = 2,
    pcK4 = 3,
    pcK1 = 4,
    pcK2 = 5,
    pcK3 = 6,
    pcK5 = 7,
    pcK6 = 8,
    pcK7 = 9,
    pcInterpolMin = 10,
    pcInterpolMax = 11,
    pcInterpolA2 = 12,
    pcInterpolMax2 = 13,
    pcKPred = 14, // the pre-design coefficient of stage 10, shown only
    pcRascN = 18,
    pcVarFirst = 20, // 20 + index of a variable of the line's calculator
};

struct TParamNode {
    int Code = 0;
    QString Name;
    QString Value;
    bool ReadOnly = false;
    bool IsHeader() const { return Code < 0; }
};

// The nodes of the parameter grid for the line at the estimate's stage, in
// grid order; names of stages in `lang`. None for a line without a grid
// (non-standard equipment, sections, notes).
std::vector<TParamNode> RascParamNodes(TRascenkaParent &line, int stage, int lang);
// The line shows the parameter grid (kinds 1, 4, 7, 8, 10, 11) or the
// novelty grid (kind 6).
bool RascShowsParamGrid(const TRascenkaParent &line);
bool RascShowsNoveltyGrid(const TRascenkaParent &line);

// Whether the node's value may be edited: never headers or read-only nodes;
// parameter A not for a survey kind of costs.
bool RascParamEditable(TRascenkaParent &line, const TParamNode &node);

enum TParamEdit {
    peBadNumber, // the text is no number: nothing changed
    peUnchanged, // the value is the one the line has
    peChanged,   // the line took the value: recalculate
};
// A value typed into the node of that code. Values 1-13 are compared as
// numbers with what the line shows, whatever the decimal separator; the
// count 18 as text; a calculator variable (calculation lines) takes any
// number and always asks for a recalculation.
TParamEdit RascParamEdit(TRascenkaParent &line, int code, const QString &typed);
// The line's text of the node of that code (empty for an unknown code).
QString RascParamValue(TRascenkaParent &line, int code);

// ---------------------------------------------------------------------------
// The calculation page.

// The sub-page below the kind of costs.
enum TRascSubPage { spEmpty, spInterpolB, spIzisk, spCalc, spInterpolA, spDopzat };
TRascSubPage RascSubPage(TRascenkaParent &line);

// What the pages and the frame's line commands show for the line.
struct TRascPageStates {
    bool TabRaschetEnabled = false;
    // Commands of the frame.
    bool VidRabot = false;
    bool RefreshFromDB = false;
    bool FindInDB = false;
    bool ConvertToCalc = false;
    bool Exclude = false;
    bool ExcludeChecked = false;
    // Survey controls.
    bool ExpeditionEnabled = false;
    bool RegionalEnabled = false;
    bool IziskTypeEnabled = false;
    bool VidZatratEnabled = false;
    bool VidIziskEnabled = false;
    bool Expedition = false;
    bool Regional = false;
    // Interpolation switches.
    bool InterpolBVisible = false;
    bool InterpolBChecked = false;
    bool InterpolAChecked = false;
    bool InterpolAButton = false;
    // The name page's note.
    bool NoteEnabled = true;
};
TRascPageStates RascPageStates(TRascenkaParent &line);

// A new kind of costs for the line: a field survey becoming an office one
// (or back) changes its survey type, then the line takes the kind.
void RascChangeVidZatrat(TRascenkaParent &line, TVidZatrat vz);
// The regional-allowance switch; only a standard-rate-family line has it
// (false: the line is left as it was).
bool RascSetRegional(TRascenkaParent &line, bool on);
// "Отключить интерполяцию по параметру В": mode 3 <-> 0, then the line
// chooses its interpolation; its note (may be empty).
QString RascToggleInterpolB(TRascenkaParent &line);
// "Включить интерполяцию по параметру А": mode 4 and the typical-project
// coefficient off when on, mode 0 and it on when off. True when the second
// rate must be chosen at once (mode 4 and no second rate yet).
bool RascSetInterpolA(TRascenkaParent &line, bool on);
// The second rate was never set (neither its A nor its upper bound given).
bool RascSecondRateUnset(TRascenkaParent &line);

// Saving a typed formula of a calculation line: Latin look-alike letters
// become Cyrillic, the line checks it against the estimate's variables;
// stored in its normalised form only when the check gives no error text.
struct TFormulaSave {
    bool Stored = false;
    QString Error;
};
TFormulaSave RascSaveFormula(TRascenkaParent &line, const QString &text, Parametr *gprm);

// The eight ready formulas of a calculation line (descriptions are source
// texts of the translation layer).
struct TRateFormula {
    const char16_t *Descr;
    const char16_t *Formula;
};
extern const std::array<TRateFormula, 8> RateFormulas;

// The regional check box meant in the line's class: standard rates, text
// positions, calculation and Ax rates.
bool IsRascBaseFamily(const TRascenkaParent &line);

// ---------------------------------------------------------------------------
// Coefficients page.

struct TKoefRow {
    IKoefPopr *Item = nullptr;
    bool IsPopr = false; // a correction of the line
    bool IsDC = false;   // a contract-price coefficient of the estimate
};
// The rows of the grid: the corrections, the line's coefficients that show
// in a grid, then, when the estimate asks, its contract-price coefficients.
std::vector<TKoefRow> KoefRows(TRascenkaParent &line);
// "#0.00###" of the default, and of the actual value when it differs from
// the default (else empty).
QString KoefDefText(const IKoefPopr &item);
QString KoefValueText(const IKoefPopr &item);
// The type picture value: the calculation type; 255 for a plain item with a
// formula.
int KoefTypeValue(const IKoefPopr &item);
// The name cell: in the language when the item has it (gray false), else
// the other language's (gray true); with a formula its line behind.
QString KoefNameText(const IKoefPopr &item, int lang, bool &gray);
QString KoefNamePrnText(const IKoefPopr &item, int lang);
// "Усложняющий фактор" may be set on the row.
bool KoefHardFactorEnabled(const TKoefRow &row, const TRascenkaParent &line);
// The footer: the product of the line's coefficients and corrections.
double KoefFooterProduct(TRascenkaParent &line);

enum TKoefEdit { keUnchanged, keError, keChanged };
// A value typed over the item's formula: unchanged when it is the formula;
// an empty text puts the default value back; a formula that does not
// evaluate keeps the old one (error holds the text).
TKoefEdit KoefValueEdit(IKoefPopr &item, const QString &text, QString &error);

// ---------------------------------------------------------------------------
// Kinds of design works and structural elements.

// The kinds-of-works frame's mode for the line: 3 a section, 8 a book "Л"
// or the table "00П40012ОВОС", else 11.
TVidRabotMode VidRabFrameMode(TRascenkaParent &line);
// The dialog's mode: 9 a section, 7 a book "Л", else 2.
TVidRabotMode VidRabDialogMode(TRascenkaParent &line);
// "Коэффициенты" of the kinds of works is offered for these line kinds.
bool VidRabDialogForKind(int lineKind);

// A typed percentage of an element: stored when it is a number; false (and
// nothing changed) otherwise.
bool ConstructivSetPercent(TConstructivElement &element, const QString &text);
// "#0.######".
QString ConstructivPercentText(double value);
