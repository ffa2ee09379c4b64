#pragma once
// What the act editor decides without widgets: the caption of the contract
// price by tax variant, the first execution of a new act, the tab captions,
// the stage price from a percentage of the contract remainder, the
// over-remainder mark and the making of a further execution with the sums
// carried from the executions before it.

#include <QDateTime>
#include <QString>

class TActExecution;
class TActTotal;
class TCollActExecution;

// Executions dated before this show their number alone on their tab.
inline const QDate ActTabDatedFrom(1991, 1, 1);

// "Договорная цена без НДС" for "Единый налог 3%", "Единый налог 3% с ВС"
// and "НДС 20%"; "Договорная цена" for any other variant (untranslated).
QString ActPriceCaption(const QString &taxName);

// Tax-variant names are the same when they differ only in letter case.
bool ActTaxNamesDiffer(const QString &actName, const QString &projectName);

// "№" + number + " (dd.mm.yy)", or the number alone before 1991.
QString ActExecTabCaption(const TActExecution &exec);

// The first execution of an act without any: the act's decimals, the
// language's texts, dated now, named after ActName; appended.
TActExecution &ActAddFirstExecution(TActTotal &act, int lang);

// The amount without VAT and single tax of a remainder: a sixth taken out
// when the contract carries VAT, then the single tax of the variant.
double ActStageBase(double remainder, double contractVat, const QString &taxName);

// The percentage of the remainder as the stage price without VAT (rounded
// to the act's decimals), its exempt part from the contract's, and the
// percentage itself into the execution.
void ActApplyPercent(TActTotal &act, TActExecution &exec, double percent);

// The stage exceeds the remainder by more than 1.0 (at the act's decimals).
bool ActStageOverRemainder(const TActExecution &exec, int digits);

// An execution of that number dated the same calendar day is in the list.
bool ActExecutionExists(const TCollActExecution &list, const QString &number, const QDate &day);

// A further execution: texts from the execution before it in the order by
// date and number (else the language's), the number and the date given,
// the executed and paid sums carried from the executions up to it. Added
// in its place, the list recalculated, and returned; none, and nothing
// added, when the contract has no remainder left for it.
TActExecution *ActAddExecution(TActTotal &act, const QString &number, const QDateTime &date, int lang);
