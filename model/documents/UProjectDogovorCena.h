#pragma once
// The contract price of a project as every command and printout computes it.

#include <vector>

class Parametr;
class TCollSmetaDocument;
class TSmetaDocument;

// The contract price of the selection (none: every estimate) or of the one
// estimate smDoc, into the table when one is given (see
// TCollSmetaDocument::CalculateDogovorCena). The contract coefficients act
// on it, except on the contract price of a single estimate: the window, the
// printouts, the act and the project's totals of one project therefore
// never differ by the coefficients. Returns the contract price with taxes.
double CalcDogovorCenaByRule(TCollSmetaDocument &project, const std::vector<TSmetaDocument *> *onList, Parametr *prm,
                             TSmetaDocument *smDoc = nullptr, bool flPrintDoc = false);
