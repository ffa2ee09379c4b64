#pragma once
// What the Word reports of both norms share: number texts, the loss
// expressions of an object's formula sets, the numbered property lists,
// the per-object properties of a block, the assembly of the object blocks
// after "ObjectDescription0", the texts of an object, and the properties
// and lists both norms fill alike.

#include "UHiEcoDanger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TBuildClassCalc;
class TBuildClassObject;
class TCollBuildClass;
class TCollCalculator;
class TCollPodpis;
class TWordDocument;
struct TBuildClassReportData;

// Amounts "0.00" (2013) or "0.##" (2019), and the general number form. A
// value that is no finite number raises std::runtime_error with the
// program's message: no report prints "inf" or "nan".
QString BcFormat(const QString &pattern, double value);
QString BcGeneral(double value);
// A name longer than 255 characters: its first 250 characters and the rest
// from the 251st; a shorter one whole and an empty rest.
void BcSplitLongText(const QString &text, QString &first, QString &rest);

// The names of a table of property or list names, in its order.
QStringList BcNames(const char *const *names, size_t count);

// The script of the set's result variable; empty when it has none.
QString BcFormulaOf(TCollCalculator &set);
// The formula set as an expression with its variables' values put in,
// and whether it refers to variables.
QString BcExpressionOf(TCollCalculator &set, bool &anyValues);
// "formula = expression=value", or "formula=value" without variables.
QString BcFullFormula(TCollCalculator &set, const QString &value);
// The description lines of the set's variables, in the language.
QString BcVariableLines(TCollCalculator &set, int lang);

// Writes numbered lists (name, lines): each family's fields and properties
// deleted, one property per line added (name1, name2, ...), their fields
// inserted at the bookmark of that name. The old fields of all the lists are
// looked for in one walk through the body.
void SetMsReportPropLists(TWordDocument &doc, const std::vector<std::pair<QString, QStringList>> &lists);
// The same for a list of one object's block (from blockFrom to blockTo, as
// UpdateSingleObjectFields takes them): its old fields are looked for in the
// block only, so that a report of many objects stays linear in them.
void SetMsReportPropListInBlock(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                                const QString &name, const QStringList &lines);
// The per-object properties (name, value): name + id ("name" alone for id
// 0) takes the value, and the first field of that name in the object's
// block takes the property; the block is walked once for all of them.
void UpdateSingleObjectFields(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                              const std::vector<std::pair<QString, QString>> &values, int id);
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

// The fixed texts both norms' reports use, Russian (0) and Ukrainian (1).
struct TBcTexts {
    const char16_t *NotThreatens;
    const char16_t *Threatens;
    const char16_t *Culture[2];
    const char16_t *Composition;
    const char16_t *ByKind;
    const char16_t *HighDangLaw;
    const char16_t *Where;
};
QString BcText(const char16_t *text);

// The texts of one object as the reports of both norms name it. A norm's
// report derives its own: it gives the amount pattern and the levels of
// transport stoppage it knows, and answers what the norms tell apart: the
// names, class and category of the object's high-danger or activity kinds,
// the repair clause and the loss the minimum wages divide.
class TBcObjectTexts {
public:
    TBcObjectTexts(const TBuildClassCalc &calc, const TBuildClassReportData &data, const TBuildClassObject &o,
                   const QString &amountPattern, const char16_t *const *levels, int levelCount);
    virtual ~TBcObjectTexts() = default;

    QString Amount(double v) const { return BcFormat(FAmountPattern, v); }
    QString ClassName(int code) const;
    QString CategoryName(int code) const;
    QString InBrackets(const QString &value) const { return QStringLiteral(" (") + value + QLatin1Char(')'); }

    QString Prefix(int value) const;
    QString CulturePostfix() const;
    QString LevelPostfix() const;

    // The single kind code decides whether the texts of the kinds appear.
    bool HasKind() const;
    QString KindPrefix() const;
    // The name of the kinds, split as BcSplitLongText splits it.
    virtual void KindParts(QString &first, QString &rest) const = 0;
    QString KindNameText() const;
    QString KindResolution() const;
    QString KindResolutionPlus() const;
    virtual int KindClass() const = 0;
    virtual int KindCategory() const = 0;

    QString FlagPrefix(int flag) const;
    QString GoClause() const;
    QString HighDangClause() const;
    // The three parts (0-2) of the repair clause.
    virtual QString Repair(int part) const = 0;

    // A formula set as the report shows it: the value alone without a
    // script, else the expression, or (full) the formula, the expression and
    // the value.
    QString SetFormula(TCollCalculator &set, double value, bool full) const;
    // The loss expression of an object, with or without its result.
    QString LossFormulaOf(const TBuildClassObject &o, bool full) const;
    QString LossFormula(bool full) const { return LossFormulaOf(O, full); }
    // The variable lines of a set with a script; empty without.
    QString WhereLines(TCollCalculator &set) const;
    // The lines after "where:"; empty when there are none.
    QString WhereText(const QString &lines) const;
    // The variable lines of the loss formula (none for an object with a cost).
    QString LossWhereLines() const;
    // The loss formula's lines as the object's block shows them.
    virtual QString LossWhere() const { return LossWhereLines(); }
    // The loss the minimum wages divide.
    virtual double LossTotal() const;
    QString MinWageLine() const;

    const TBuildClassCalc &C;
    const TBuildClassReportData &D;
    const TBuildClassObject &O;
    const TBcTexts &X;

private:
    const QString FAmountPattern;
    const char16_t *const *FLevels;
    const int FLevelCount;
};

using TBcValues = std::vector<std::pair<QString, QString>>;

// The per-object properties of a single object's block that both norms
// give, from the object's name (twice with secondName) to its loss amount.
TBcValues BcObjectValues(const TBcObjectTexts &t, bool secondName);
// The document properties of the first object, in the norm's order: the
// headers, the people (classesFirst: the three classes, then the three
// categories; else each class with its category), culture, transport,
// kinds, civil defence, high danger, repair, the economic loss formula,
// then lossExtra, the composition, the minimum-wage line, the loss class,
// category and amount, the ratio of the main amount, then costExtra, the
// number of single objects, the category and the class.
TBcValues BcDocumentValues(const TBcObjectTexts &t, const TCollBuildClass &list, bool classesFirst,
                           const TBcValues &lossExtra, const TBcValues &costExtra);

// The numbered lists of the objects: the single objects' names (under a
// complex object only), their loss expressions summed up, and the lines
// of the loss formula of a lone single object (first's texts).
struct TBcLossLists {
    QStringList Objects;
    QStringList Losses;
    QStringList Where;
};
TBcLossLists BcLossLists(const TBcObjectTexts &first, const TCollBuildClass &list);
