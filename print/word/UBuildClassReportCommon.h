#pragma once
// What the Word reports of both norms share: number texts, the loss
// expressions of an object's formula sets, the numbered property lists,
// the per-object properties of a block, and the assembly of the object
// blocks after "ObjectDescription0".

#include "UHiEcoDanger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TBuildClassCalc;
class TBuildClassObject;
class TCollBuildClass;
class TCollCalculator;
class TCollPodpis;
class TWordDocument;

// Amounts "0.00" (2013) or "0.##" (2019), and the general number form. A
// value that is no finite number raises std::runtime_error with the
// program's message: no report prints "inf" or "nan".
QString BcFormat(const QString &pattern, double value);
QString BcGeneral(double value);
// A name longer than 255 characters: its first 250 characters and the rest
// from the 251st; a shorter one whole and an empty rest.
void BcSplitLongText(const QString &text, QString &first, QString &rest);

// The script of the set's result variable; empty when it has none.
QString BcFormulaOf(TCollCalculator &set);
// The formula set as an expression with its variables' values put in,
// and whether it refers to variables.
QString BcExpressionOf(TCollCalculator &set, bool &anyValues);
// "formula = expression=value", or "formula=value" without variables.
QString BcFullFormula(TCollCalculator &set, const QString &value);
// The description lines of the set's variables, in the language.
QString BcVariableLines(TCollCalculator &set, int lang);

// Writes a numbered list: the family's fields and properties deleted, one
// property per line added (name1, name2, ...), their fields inserted at the
// bookmark of that name.
void SetMsReportPropList(TWordDocument &doc, const QString &name, const QStringList &lines);
// The same for a list of one object's block (from blockFrom to blockTo, as
// UpdateSingleObjectField takes them): its old fields are looked for in the
// block only, so that a report of many objects stays linear in them.
void SetMsReportPropListInBlock(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                                const QString &name, const QStringList &lines);
// The per-object property name + id ("name" alone for id 0) with the value;
// the first field of that name in the object's block takes it.
void UpdateSingleObjectField(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                             const QString &value, const QString &name, int id);
// The signature lines marked for printing: post, tab, name, two line ends.
QStringList SignatureLines(const TCollPodpis *signatures, int lang);

// The id of a bookmark "ObjectDescription<id>"; -1 for another name.
int CheckObjectDescriptionBookmark(const QString &name);
inline QString ObjectDescriptionName(int id) { return QStringLiteral("ObjectDescription") + QString::number(id); }

// The object blocks of the main document: blocks of objects that are gone
// (or of a list without a complex object) deleted, a copy of the block for
// each single object after the first that has none, after the block of the
// object before it; then `fill` for each single object after the first
// with the bookmarks that bound its block. `afterPaste` runs right after a
// block is pasted and named (the 2019 norm renames the block's list
// bookmark).
void MergeObjectDescription(TWordDocument &main, const TWordDocument &block, const TCollBuildClass &list,
                            const std::function<void(const TBuildClassObject &, int)> &afterPaste,
                            const std::function<void(const TBuildClassObject &, const QString &, const QString &)> &fill);
