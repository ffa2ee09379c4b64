#pragma once
// What the project-level commands of the structure frame decide apart from
// their windows: the act of completed work prepared from the contract
// price, its tax lines, the performers of a labour estimate re-priced from
// the project's performers list, the edit of a coefficient's value in the
// grid and the switch of the contract-price coefficients.

#include <QString>

#include <memory>

class IKoefPopr;
class ISmeta;
class Parametr;
class TActTotal;
class TCollDopZatrati;
class TCollIspolBase;
class TCollKoefficentDC;
class TCollSmetaDocument;
class TSmetaDocumentManual;

// The act total of a document made ready for the act window (steps 2 and 3
// of the act command): under "Единый налог 3%" the sum without taxes is the
// variable "ВСЕГОЕН3" of the contract-price table; an act without
// executions takes today's dates, the document's construction name, copies
// of the project's organisations named as the project names its customer
// and contractor, the current tax name and the sums of the project's
// contract price.
void PrepareActTotal(TCollSmetaDocument &project, ISmeta &doc, TActTotal &act, const Parametr &table);
// The tax lines of the act: copies of the current tax system's lines from
// its tax line to the last, with the project's count of decimals.
std::unique_ptr<TCollDopZatrati> ActTaxLines(TCollSmetaDocument &project);

// Re-prices the performers of every line of the labour estimate whose code
// is in the list: calculation types 0 and 2 take the list's position
// (names and wage), types 1 and 3 the list's main indicator for the
// estimate's kind of costs as their wage. Returns how many performers were
// updated.
int UpdateRascSmetaManual(TSmetaDocumentManual &smeta, const TCollIspolBase &list);

// The value typed into the coefficient grid: a text equal to the item's
// formula changes nothing; an empty one stands for the default value. The
// formula is evaluated; its error text (untranslated) leaves the item as it
// was. Returns the error text, empty when the item took the value (changed
// tells whether anything changed).
QString EditKoefValue(IKoefPopr &item, double defaultValue, const QString &text, bool &changed);

// The owner kind of the coefficients that "Коэффициенты" opens for a
// document of that kind (tdProject for the project): 0 the project's own,
// 10 an estimate's by price collections or from construction cost, 70 a
// state-expertise estimate's; -1 for a kind whose coefficients are not
// chosen there.
int KoefSelOwnerKind(int typeDoc);
// Why "Коэффициенты" and "Виды проектных работ" are off for a document of
// that kind (translated); empty where they have something to act on.
QString KoefSelOffReason(int typeDoc);
QString VidRabotOffReason(int typeDoc);

// Toggles the contract-price coefficient at the index; switching one on
// switches every other off first, so at most one is on.
void ToggleKoefDC(TCollKoefficentDC &list, int index);
