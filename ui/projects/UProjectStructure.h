#pragma once
// What the project structure frame decides about documents, apart from its
// widgets: the tree's state images and name texts, the property grid's
// order and pick lists, the new estimate's defaults, the check of a form-2-П
// estimate's kind and the mark of the stage shares.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class ISmeta;
class TCollSmetaDocument;
class TNaborCollSmetaStadii;
class TSmetaDocument;

// State images of the tree: 0 saved, 1 deleted, 2 new or changed, 4 an
// estimate excluded from calculation.
inline constexpr int StateImageExcluded = 4;
// The node image of a document whose act total holds executions; -1 none.
inline constexpr int ImageActExecution = 99;

// The state image of an estimate node.
int DocStateIndex(TSmetaDocument &smeta);
// The node image of a document (estimate or project).
int DocImageIndex(ISmeta &doc);

// The translated suffix of an estimate's name in the tree, by its document
// type and kind or calculation type; empty where the name stands alone.
QString DocNameSuffix(TSmetaDocument &smeta);
// The name column of an estimate: the name, a space and the suffix.
QString DocTreeName(TSmetaDocument &smeta);
// The name column of the project: its name and its estimating method.
QString ProjectTreeName(TCollSmetaDocument &project);

// 1 when the estimate's coefficient grid shows contract-price coefficients
// by its type: types 0, 2, 4 and 5, type 1 of calculation type 1 or 3,
// type 3 calculated by the averaged indicator; else 0.
int IsSmetaDrawKoeffDC(TSmetaDocument &smeta);

// The property numbers of the grid "Общие", in their order.
inline constexpr std::array<int, 33> SmetaPropOrder{0,  9,  1,  22, 17, 2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14,
                                                    15, 24, 16, 18, 19, 20, 21, 23, 25, 26, 27, 28, 29, 30, 31, 32};
// The pick list of a property in the print language (0 Russian, 1
// Ukrainian); empty for a property without one.
QStringList SmetaPropPickList(int num, int lang);

// A new estimate of the type for the project, not added: the user's default
// VAT flag of its kind, the project's construction name, stage, print
// language and parent, a new GUID, state 2 and a copy of the user's default
// print options. None for a type the program does not have.
std::unique_ptr<TSmetaDocument> CreateSmeta(int type, TCollSmetaDocument &project);
// The VAT-exempt default of a new estimate: the user's entry by document type
// and, for form 2-П, by its survey type (0 design, 1 other surveys, 2
// geodesy). -1 for a type without an entry.
int NotNdsEntryOf(int type, int surveyType);

// The result of checking the kind of a form-2-П estimate.
struct TCheckKind2P {
    QString Error;          // the translated error, empty when the rates fit
    QStringList CostNames;  // additional costs of the other survey type:
    QStringList CostVars;   // printable names and variables, in order
};
TCheckKind2P CheckSmetaKind2PResult(TSmetaDocument &smeta);
// Replaces the additional costs named by their variables with their
// equivalents of the estimate's survey type, then sorts the list.
void ReformSurveyCosts(TSmetaDocument &smeta, const QStringList &vars);

// The stage shares of the active set do not sum to exactly 100.
bool StadiiSharesMarked(const TNaborCollSmetaStadii &sets);
