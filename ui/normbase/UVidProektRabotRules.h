#pragma once

// The rules of the kinds-of-design-works window that work on the per-kind
// coefficient lists alone, apart from its widgets.

#include "UClassKoefProc.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The coefficients every selected kind holds: a copy of the first kind's
// list, less every code a further kind lacks (empty when one has no list).
std::unique_ptr<TCollKoefficent> CommonKoefOfKinds(const TCollKoefProc &lists, const std::vector<int> &ids);

// Hands the coefficient window's result R to the selected kinds: a kind
// without a list gets one holding R; a single kind takes R (its list dropped
// when R is empty); several kinds gain the codes of R they lack, or, when R
// is empty, lose the common ordinary coefficients `common` (lists left
// empty dropped).
void ApplyKoefToKinds(TCollKoefProc &lists, const std::vector<int> &ids, const TCollKoefficent &result,
                      const TCollKoefficent &common);

// The coefficients marked for deletion (StateVid 1): code and kind id.
std::vector<std::pair<QString, int>> KoefDelListOf(const TCollKoefProc &lists);

template <class T>
class TNamedObjects;
class TProcentName;

// The coefficient of the section "Сметная документация".
inline const QString KoefIdSmetaCode = QStringLiteral("C0600BB2-B084-4D38-91FB-DA5E002A860F");

// The owner kind the coefficient window gets for a rate line of that kind:
// 30 for kinds 1, 4, 7, 8 and 11, 20 for a section line (5), 0 otherwise.
int VidRabOwnerKindOfLine(int lineKind);
// The section command is offered for rate lines of kinds 1, 4, 7, 8 and 11.
bool VidRabSectionOfLine(int lineKind);

// "Расчет раздела" and the quoted name of the kind of work (the section's
// own name when idSmeta is below -1; a name over 30 characters cut to 25
// and "..."; empty when the id is not in the names list).
QString VidRabSectionCaption(int idSmeta, int lang, const TNamedObjects<TProcentName> &names);

// The section coefficient is on: the list's IdSmeta names a kind whose list
// holds the coefficient.
bool VidRabSectionChecked(const TCollKoefProc &lists, int listIdSmeta);

// Checks or unchecks the section: `listIdSmeta` (the percentage list's)
// becomes idSmeta or -2. Checking adds the coefficient `read` gives (a new
// list for the kind has it with FormulaInit "=ВР_ПРОЦ_СУМ / ВР_ПРОЦ_100";
// a std::runtime_error when it cannot be read then) or clears its deletion
// mark; unchecking marks it for deletion.
void VidRabSetSection(TCollKoefProc &lists, int32_t &listIdSmeta, int idSmeta, bool checked,
                      const std::function<std::unique_ptr<TKoefficent>()> &read);

// The text the coefficient column of a kind starts editing with: "1" with
// no coefficient, the one coefficient's value; false with several.
bool VidRabKoefCellText(const TCollKoefProc &lists, int procId, QString &text);
// Stores the typed text: a new coefficient (code `newId`) in a new list for
// a kind without one, or the one coefficient's value and formula. False when
// the text is no number (nothing changes).
bool VidRabSetKoefCell(TCollKoefProc &lists, int procId, const QString &text, const QString &newId);

// The sum the top row shows for a rate line: its whole sum for a section
// line or when its percentages add up to 0, else its sum without them.
double VidRabSummaOrig(bool sectionLine, double sumProcent, double summa, double summaWOProcents);
// The sum rounded to the decimals and shown with the display mask.
QString VidRabSumText(double summaOrig, int digCount);
