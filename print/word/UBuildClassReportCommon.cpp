/*
 * Holds what the two consequence-class reports share: number and formula text, the wording of one
 * object, the sets of property values, and the operations that place them in a Word document. A
 * report builder wraps an object in a class derived from TBcObjectTexts, passes it to
 * BcObjectValues, BcDocumentValues or BcLossLists, and writes the resulting names and values as
 * document properties. Blocks are found by bookmarks named ObjectDescription plus an object id,
 * each marking where its block ends, so their order in the document matters. Properties and lists
 * are deleted before they are written, which lets a stored report be filled again.
 */
#include "UBuildClassReportCommon.h"

#include "ClassCalculatorU.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReport2013.h"
#include "Translation.h"
#include "UClassBuildClass.h"
#include "UClassPodpisi.h"
#include "Util.h"
#include "WordDocument.h"

#include <cmath>
#include <stdexcept>

namespace {

// A value that is no finite number never reaches a report: the report is
// refused instead of printing "inf" or "nan".
double BcFinite(double value)
{
    // The exception is not caught by either report builder, so it reaches their caller, possibly
    // after blocks have been merged.
    if (!std::isfinite(value))
        throw std::runtime_error(Tr(QStringLiteral("В расчете есть значение, которое не является числом."))
                                     .toStdString());
    return value;
}

} // namespace

// For amounts that follow the pattern of a report.
QString BcFormat(const QString &pattern, double value) { return FormatFloat(pattern, BcFinite(value)); }

// For coefficients, which have no fixed number of decimals.
QString BcGeneral(double value) { return FloatToStr(BcFinite(value)); }

void BcSplitLongText(const QString &text, QString &first, QString &rest)
{
    // A text of 255 characters stays whole, while one of 256 becomes 250 and 6. The cut ignores
    // word boundaries, so the parts have to be printed back to back; rest is not divided further,
    // however long it is.
    if (text.size() > 255) {
        first = text.left(250);
        rest = text.mid(250);
    } else {
        first = text;
        rest.clear();
    }
}

QStringList BcNames(const char *const *names, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(names[i]);
    return list;
}

// Trimming makes a formula of mere spaces count as empty, which is what the callers test for.
QString BcFormulaOf(TCollCalculator &set) { return TCalculator::GetFormula(&set, set.ResultVar, false).trimmed(); }

QString BcExpressionOf(TCollCalculator &set, bool &anyValues)
{
    QString error;
    // Reset first, so that the caller gets a defined answer whatever the call below does with it.
    anyValues = false;
    return TCalculator::GetExpression(BcFormulaOf(set), set.ResultVar, false, false, anyValues, error, &set);
}

QString BcFullFormula(TCollCalculator &set, const QString &value)
{
    bool any = false;
    // Has to run before any is tested, because this call sets it. With formula "a*b", expression
    // "2*5" and value "10" the text is "a*b = 2*5=10"; without values it is "a*b=10".
    const QString expression = BcExpressionOf(set, any);
    const QString formula = BcFormulaOf(set);
    if (any)
        return formula + QStringLiteral(" = ") + expression + QStringLiteral("=") + value;
    return formula + QStringLiteral("=") + value;
}

QString BcVariableLines(TCollCalculator &set, int lang)
{
    QString text, script;
    // Two texts come back, and just the descriptions of the variables are used.
    set.GetDiscriptVars(true, false, text, script, lang);
    return text;
}

namespace {

void SetPropList(TWordDocument &doc, const QString &name, const QStringList &lines)
{
    // Removes the numbered properties of an earlier run, so a list that shrinks from five lines to
    // three leaves no fourth and fifth behind.
    doc.DeletePropertyFamily(name);
    // Numbering starts at 1, as in Signatures1.
    for (int i = 0; i < lines.size(); ++i)
        doc.AddProperty(name + QString::number(i + 1), lines[i]);
    // The same name is given as bookmark and as property stem. An empty list inserts nothing, so
    // after a refill its old properties are simply gone.
    if (!lines.isEmpty())
        doc.InsertFieldList(name, name, int(lines.size()));
}

} // namespace

// Replaces several lists in two passes: the old fields of all the named families go first, then
// the lists are written one by one. Pass the lists of a report in one call to keep that order.
void SetMsReportPropLists(TWordDocument &doc, const std::vector<std::pair<QString, QStringList>> &lists)
{
    QStringList families;
    for (const auto &[name, lines] : lists)
        families << name;
    doc.DeleteFieldFamilies(families);
    for (const auto &[name, lines] : lists)
        SetPropList(doc, name, lines);
}

void SetMsReportPropListInBlock(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                                const QString &name, const QStringList &lines)
{
    // Just the fields between the two bookmarks are removed, but the properties are replaced
    // throughout the document. The list name must therefore be unique to the block.
    doc.DeleteFieldFamilyInBlock(blockFrom, blockTo, name);
    SetPropList(doc, name, lines);
}

void UpdateSingleObjectFields(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                              const std::vector<std::pair<QString, QString>> &values, int id)
{
    std::vector<std::pair<QString, QString>> renames;
    renames.reserve(values.size());
    for (const auto &[name, value] : values) {
        // Id 0 keeps the template's bare name; id 7 turns SingleAgeUse into SingleAgeUse7, so the
        // blocks do not share values.
        const QString property = id == 0 ? name : name + QString::number(id);
        // Deleting first lets a refill replace the value instead of adding the name a second time.
        doc.DeleteProperty(property);
        doc.AddProperty(property, value);
        renames.emplace_back(name, property);
    }
    // Fields in a newly pasted block still carry the template's names. They are switched to the
    // object's own names within this block alone, after the properties exist.
    doc.RenameFieldsInBlock(blockFrom, blockTo, renames);
}

QStringList SignatureLines(const TCollPodpis *signatures, int lang)
{
    QStringList lines;
    // Without a signature collection the list is empty, and SetPropList then clears the old
    // signatures.
    if (!signatures)
        return lines;
    const int l = lang == 1 ? 1 : 0;
    for (int i = 0; i < signatures->Count(); ++i) {
        const TPodpis *p = signatures->Item(i);
        // Entries not marked for printing are skipped. The tab separates post from name, and the
        // two carriage returns leave an empty paragraph after each signature.
        if (p && p->IsPrint)
            lines << p->Dolg[l] + QLatin1Char('\t') + p->Name[l] + QStringLiteral("\r\r");
    }
    return lines;
}

int CheckObjectDescriptionBookmark(const QString &name)
{
    static const QString prefix = QStringLiteral("ObjectDescription");
    // The prefix alone is no block mark. "ObjectDescription12" gives 12, while
    // "ObjectDescriptionX", the mark of a block just pasted, gives -1 because X is no number.
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return -1;
    bool ok = false;
    const int id = name.mid(prefix.size()).toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

// Makes the blocks match the list and then fills them. A block reaches from the mark of the one
// before it to its own, so both deleting and filling need a preceding mark. Blocks that already
// exist are kept and filled again; afterPaste runs for new ones only and may be null.
void MergeObjectDescription(TWordDocument &main, const TWordDocument &block, const TCollBuildClass &list,
                            const std::function<void(const TBuildClassObject &, int)> &afterPaste,
                            const std::function<void(const TBuildClassObject &, const QString &, const QString &)> &fill)
{
    const TBuildClassObject *first = list.First();
    // Decides below whether numbered blocks may stay: they are kept when the list opens with a
    // complex object.
    const bool complexFirst = first && first->IsComplex();
    // 1. Blocks of objects that are no longer there go, from the last one.
    const QStringList marks = main.BookmarkNames();
    QStringList descriptions;
    // The placeholder mark and unrelated bookmarks are left out, so neighbours in descriptions are
    // the limits of one block.
    for (const QString &m : marks)
        if (CheckObjectDescriptionBookmark(m) >= 0)
            descriptions << m;
    // Stops at 1 because the first mark has no predecessor to delimit a block and serves as the
    // start of the next one. With marks 0, 1, 2, 3 and objects 0 (complex), 1 and 3, mark 3 stays,
    // the stretch from 1 to 2 is deleted, and mark 1 stays.
    for (int i = int(descriptions.size()) - 1; i >= 1; --i) {
        const int id = CheckObjectDescriptionBookmark(descriptions[i]);
        const TBuildClassObject *o = list.FindById(id);
        if (id == 0 || (complexFirst && o && o->IsSingle()))
            continue;
        // The whole block: from the block before it (every later block is
        // still there, the earlier ones are not touched yet).
        main.DeleteBlock(descriptions[i - 1], descriptions[i]);
    }
    // 2, 3. A block for each single object after the first that has none,
    // after the block of the object before it in the list.
    const TWordBlock copy = block.CopyBody(QStringLiteral("ObjectDescriptionX"));
    // Starts at 1 because the first object is described by the main document's own properties.
    for (int i = 1; i < list.Count(); ++i) {
        const TBuildClassObject &o = *list.GetItem(i);
        if (!o.IsSingle())
            continue;
        // The neighbour in the list fixes the position. Going through the list in order means its
        // block has been handled before it is used as the anchor.
        const QString previous = ObjectDescriptionName(list.GetItem(i - 1)->Id);
        const QString own = ObjectDescriptionName(o.Id);
        if (!main.HasBookmark(own)) {
            // If the block could not be inserted there is nothing to rename or fill, so the object
            // is passed over.
            if (!main.InsertBlockAfter(previous, copy))
                continue;
            // Gives the pasted mark its final name at once: fill looks for it, and the next paste
            // brings the placeholder name again.
            main.RenameBookmark(QStringLiteral("ObjectDescriptionX"), own);
            if (afterPaste)
                afterPaste(o, o.Id);
        }
        // Runs for old and new blocks alike, so changed data also reach a block from an earlier
        // run.
        fill(o, previous, own);
    }
}

// ---------------------------------------------------------------------------
// The texts of one object

namespace {

// Russian first, Ukrainian second, matching the index used in the TBcObjectTexts constructor. The
// two Culture entries belong to the culture types 1 and 2.
const TBcTexts BcTexts[2] = {
    {u"не угрожает",
     u"может угрожать",
     {u" местного значения", u" национального значения"},
     u"В состав комплекса входят следующие сооружения:",
     u" по виду деятельности ",
     u" согласно Закону Украины \"Об объектах повышенной опасности\" ",
     u"где:\r"},
    {u"не загрожує",
     u"може загрожувати",
     {u" місцевого значення", u" національного значення"},
     u"До складу комплексу входять наступні споруди:",
     u" за видом діяльності ",
     u" згідно з Законом України \"Про об'єкти підвищеної небезпеки\"",
     u"де:\r"},
};

// One wording for both languages, hence outside the table.
const QString CivilDefenceClause = QStringLiteral(" (п. 4.16 ДСТУ-Н Б В.1.2-16:2013)");

} // namespace

QString BcText(const char16_t *text) { return QString::fromUtf16(text); }

// levels is kept as a pointer and the other sources as references, so the calculator, data, object
// and level table must outlive this object.
TBcObjectTexts::TBcObjectTexts(const TBuildClassCalc &calc, const TBuildClassReportData &data,
                               const TBuildClassObject &o, const QString &amountPattern,
                               const char16_t *const *levels, int levelCount)
    : C(calc), D(data), O(o), X(BcTexts[data.LangReport == 1 ? 1 : 0]), FAmountPattern(amountPattern),
      FLevels(levels), FLevelCount(levelCount)
{
}

QString TBcObjectTexts::ClassName(int code) const { return DecodeClassResultId(code); }

QString TBcObjectTexts::CategoryName(int code) const { return DecodeCategoryComplexityId(code); }

// Zero means no threat; other values, negative ones included, take the second wording.
QString TBcObjectTexts::Prefix(int value) const { return BcText(value == 0 ? X.NotThreatens : X.Threatens); }

QString TBcObjectTexts::CulturePostfix() const
{
    const int t = O.Lossculturetype;
    // Types other than 1 and 2 give an empty text, which also keeps the index inside the table.
    return t == 1 || t == 2 ? BcText(X.Culture[t - 1]).toLower() : QString();
}

QString TBcObjectTexts::LevelPostfix() const
{
    const int l = O.Suspendtransportlevel;
    // The limit comes from the derived class, so level 4 has a text in the 2019 report and none in
    // the 2013 one.
    return l >= 1 && l <= FLevelCount ? BcText(FLevels[l - 1]).toLower() : QString();
}

// Gates the kind texts of both reports. Codes outside 1 to 59 give the negative prefix and leave
// the name and resolution texts empty.
bool TBcObjectTexts::HasKind() const { return O.HiEcoDanger >= 1 && O.HiEcoDanger <= 59; }

QString TBcObjectTexts::KindPrefix() const { return HasKind() ? QString() : QStringLiteral("не "); }

QString TBcObjectTexts::KindNameText() const
{
    if (!HasKind())
        return QString();
    QString first, rest;
    KindParts(first, rest);
    // Quotes the first part alone, so a name of more than 255 characters appears here with its
    // first 250.
    return BcText(X.ByKind) + QLatin1Char('"') + first + QLatin1Char('"');
}

QString TBcObjectTexts::KindResolution() const
{
    if (!HasKind())
        return QString();
    QString first, rest;
    KindParts(first, rest);
    // Opens a bracket and a quotation mark that KindResolutionPlus closes. The two texts belong
    // next to each other, and for a short name the second one is just the closing marks.
    return QStringLiteral(" (\"") + first;
}

QString TBcObjectTexts::KindResolutionPlus() const
{
    if (!HasKind())
        return QString();
    QString first, rest;
    KindParts(first, rest);
    return rest + QStringLiteral("\")");
}

// Just the value 1 counts as set; anything else gets the negative prefix.
QString TBcObjectTexts::FlagPrefix(int flag) const { return flag == 1 ? QString() : QStringLiteral("не "); }

QString TBcObjectTexts::GoClause() const { return O.ObjectGO == 1 ? CivilDefenceClause : QString(); }

QString TBcObjectTexts::HighDangClause() const { return O.ObjectHighDang == 1 ? BcText(X.HighDangLaw) : QString(); }

QString TBcObjectTexts::SetFormula(TCollCalculator &set, double value, bool full) const
{
    // Without a formula the bare amount is the answer, whether or not the full form was asked for.
    // Otherwise full gives formula, values and result, and the short form gives the expression
    // alone.
    if (BcFormulaOf(set).isEmpty())
        return Amount(value);
    if (full)
        return BcFullFormula(set, Amount(value));
    bool any = false;
    return BcExpressionOf(set, any);
}

QString TBcObjectTexts::LossFormulaOf(const TBuildClassObject &o, bool full) const
{
    // An object with a cost uses the fixed formula. Ratio 0.5, cost 1000, count 2, age 10 and
    // amortization 0.02 read "0.5 * 2000 * (1 - 1/2 * 10 * 0.02)", which makes 900. The full form
    // appends the stored LosseconomicAmount rather than computing it. The object is a parameter,
    // so that BcLossLists can word other objects through the first one's texts.
    if (o.ObjectAmount != 0) {
        QString text = BcGeneral(o.RatioMainAmount) + QStringLiteral(" * ") + Amount(o.ObjectAmount * o.ObjectCount)
                       + QStringLiteral(" * (1 - 1/2 * ") + QString::number(o.AgeUse) + QStringLiteral(" * ")
                       + BcGeneral(o.RatioAmortize) + QStringLiteral(") ");
        if (full)
            text += QStringLiteral("= ") + Amount(o.LosseconomicAmount);
        return text;
    }
    return SetFormula(*o.LossEconomicAmountFormula, o.LosseconomicAmount, full);
}

QString TBcObjectTexts::WhereLines(TCollCalculator &set) const
{
    // A set without a formula has no variables to explain.
    return BcFormulaOf(set).isEmpty() ? QString() : BcVariableLines(set, D.LangReport);
}

QString TBcObjectTexts::WhereText(const QString &lines) const
{
    // The introductory word is added only when lines follow, so it does not stand alone.
    return lines.isEmpty() ? QString() : BcText(X.Where) + lines;
}

QString TBcObjectTexts::LossWhereLines() const
{
    // The fixed formula used for an object with a cost has no named variables, so it needs no
    // explanation. This test must agree with the one in LossFormulaOf.
    return O.ObjectAmount != 0 ? QString() : WhereLines(*O.LossEconomicAmountFormula);
}

double TBcObjectTexts::LossTotal() const { return O.LosseconomicAmount; }

QString TBcObjectTexts::MinWageLine() const
{
    // The quotient is the stored Losseconomicsize, not a division made here. LossTotal is virtual,
    // so the dividend includes the social loss in the 2019 report.
    return Amount(LossTotal()) + QStringLiteral(" / ") + Amount(O.MinimumWage) + QStringLiteral(" = ")
           + Amount(O.Losseconomicsize);
}

// ---------------------------------------------------------------------------
// Properties and lists

TBcValues BcObjectValues(const TBcObjectTexts &t, bool secondName)
{
    // People counts here are those of one object and are not multiplied by ObjectCount, unlike the
    // document values.
    const TBuildClassCalc &c = t.C;
    const TBuildClassObject &o = t.O;
    TBcValues values = {{QStringLiteral("ChildObjectName"), o.ObjectName}};
    if (secondName)
        values.emplace_back(QStringLiteral("ChildObjectNameSecond"), o.ObjectName);
    const std::pair<const char *, QString> common[] = {
        {"SingleAlwaysPeopleCount", QString::number(o.AlwaysPeople)},
        {"SingleOncePeopleCount", QString::number(o.OncePeople)},
        {"SingleOutsidePeopleCount", QString::number(o.OutsidePeople)},
        {"SingleAlwaysPeopleClassResult", t.ClassName(c.GetClassResultByAlwaysPeople(o.AlwaysPeople))},
        {"SingleOncePeopleClassResult", t.ClassName(c.GetClassResultByOncePeople(o.OncePeople))},
        {"SingleOutsidePeopleClassResult", t.ClassName(c.GetClassResultByOutsidePeople(o.OutsidePeople))},
        {"SingleCultureTypePrefix", t.Prefix(o.Lossculturetype)},
        {"SingleCultureTypePostfix", t.CulturePostfix()},
        {"SingleCultureTypeClassResult", t.ClassName(c.GetClassResultByLossCultureType(o.Lossculturetype))},
        {"SingleSuspendTransportLevelPrefix", t.Prefix(o.Suspendtransportlevel)},
        {"SingleSuspendTransportLevelPostfix", t.LevelPostfix()},
        {"SingleSuspendTransportLevelClassResult",
         t.ClassName(c.GetClassResultBySuspendTransportLevel(o.Suspendtransportlevel))},
        {"SingleHiEcoDanger", t.KindPrefix()},
        {"SingleHiEcoDangerName", t.KindNameText()},
        {"SingleHiEcoDangerResolution", t.KindResolution()},
        {"SingleHiEcoDangerResolutionPlus", t.KindResolutionPlus()},
        {"SingleHiEcoDangerClassResult", t.ClassName(t.KindClass())},
        {"SingleObjectGOPrefix", t.FlagPrefix(o.ObjectGO)},
        {"SingleObjectGOClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectGO))},
        {"SingleObjectGOResolutionPostfix", t.GoClause()},
        {"SingleObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang)},
        {"SingleObjectHighDangClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectHighDang))},
        {"SingleObjectHighDangResolutionPostfix", t.HighDangClause()},
        {"SingleRemontResolution", t.Repair(0)},
        {"SingleRemontResolutionPlus", t.Repair(1)},
        {"SingleRemontResolutionPlusPlus", t.Repair(2)},
        {"SingleLossEconomicAmountFormula", QStringLiteral("Ф = ") + t.LossFormula(true)},
        {"SingleLossEconomicAmountWhere", t.LossWhere()},
        {"SingleLossEconomicMinWageFormula", t.MinWageLine()},
        {"SingleLossEconomicClassResult", t.ClassName(c.GetClassResultByLossEconomicSize(o.Losseconomicsize))},
        {"SingleLossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount))},
    };
    for (const auto &[name, value] : common)
        values.emplace_back(QString::fromLatin1(name), value);
    return values;
}

// Collects the document-level values from one object and the result headers of the list. The
// reports differ in classesFirst, the order of classes and categories, and in the two extra sets,
// which are inserted after the loss amount and after the main ratio.
TBcValues BcDocumentValues(const TBcObjectTexts &t, const TCollBuildClass &list, bool classesFirst,
                           const TBcValues &lossExtra, const TBcValues &costExtra)
{
    const TBuildClassCalc &calc = t.C;
    const TBuildClassObject &o = t.O;
    const int lang = t.D.LangReport == 1 ? 1 : 0;
    // list.BuildClassResult is dereferenced here, so it must be set before a report is made.
    const TBuildClassParams &params = *list.BuildClassResult;
    // The class is judged by the total: 30 people in each of 4 objects count as 120.
    const int always = o.AlwaysPeople * o.ObjectCount;
    const int once = o.OncePeople * o.ObjectCount;
    const int outside = o.OutsidePeople * o.ObjectCount;
    const bool single = o.IsSingle();
    const bool complex = calc.FindComplexObject(list) != nullptr;
    TBcValues values;
    auto add = [&values](const char *name, const QString &value) {
        values.emplace_back(QString::fromLatin1(name), value);
    };
    auto addAll = [&values](const TBcValues &more) { values.insert(values.end(), more.begin(), more.end()); };

    add("LeftHeader", lang == 0 ? params.LeftHeader : params.LeftHeaderUA);
    add("RightHeader", lang == 0 ? params.RightHeader : params.RightHeaderUa);
    add("EstimNumber", params.EstimNumber);
    add("MainObjectName", o.ObjectName);
    add("AlwaysPeopleCount", QString::number(always));
    add("OncePeopleCount", QString::number(once));
    add("OutsidePeopleCount", QString::number(outside));
    const TBcValues classes = {
        {QStringLiteral("AlwaysPeopleClassResult"), t.ClassName(calc.GetClassResultByAlwaysPeople(always))},
        {QStringLiteral("OncePeopleClassResult"), t.ClassName(calc.GetClassResultByOncePeople(once))},
        {QStringLiteral("OutsidePeopleClassResult"), t.ClassName(calc.GetClassResultByOutsidePeople(outside))},
    };
    const TBcValues categories = {
        {QStringLiteral("AlwaysPeopleCategoryComplexity"),
         t.CategoryName(calc.GetCategoryComplexityByAlwaysPeople(always))},
        {QStringLiteral("OncePeopleCategoryComplexity"), t.CategoryName(calc.GetCategoryComplexityByOncePeople(once))},
        {QStringLiteral("OutsidePeopleCategoryComplexity"),
         t.CategoryName(calc.GetCategoryComplexityByOutsidePeople(outside))},
    };
    if (classesFirst) {
        addAll(classes);
        addAll(categories);
    } else {
        // The two sets are joined by index, so they must keep the same length and order.
        for (size_t i = 0; i < classes.size(); ++i) {
            values.push_back(classes[i]);
            values.push_back(categories[i]);
        }
    }
    add("CultureTypePrefix", t.Prefix(o.Lossculturetype));
    add("CultureTypePostfix", t.CulturePostfix());
    add("CultureTypeClassResult", t.ClassName(calc.GetClassResultByLossCultureType(o.Lossculturetype)));
    add("CultureTypeCategoryComplexity",
        t.CategoryName(calc.GetCategoryComplexityByLossCultureType(o.Lossculturetype)));
    add("SuspendTransportLevelPrefix", t.Prefix(o.Suspendtransportlevel));
    add("SuspendTransportLevelPostfix", t.LevelPostfix());
    add("SuspendTransportLevelClassResult",
        t.ClassName(calc.GetClassResultBySuspendTransportLevel(o.Suspendtransportlevel)));
    add("SuspendTransportLevelCategoryComplexity",
        t.CategoryName(calc.GetCategoryComplexityBySuspendTransportLevel(o.Suspendtransportlevel)));
    add("HiEcoDanger", t.KindPrefix());
    add("HiEcoDangerName", t.KindNameText());
    add("HiEcoDangerResolution", t.KindResolution());
    add("HiEcoDangerResolutionPlus", t.KindResolutionPlus());
    add("HiEcoDangerClassResult", t.ClassName(t.KindClass()));
    add("HiEcoDangerCategoryComplexity", t.CategoryName(t.KindCategory()));
    add("ObjectGOPrefix", t.FlagPrefix(o.ObjectGO));
    add("ObjectGOClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectGO)));
    add("ObjectGOCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectGO)));
    add("ObjectGOResolutionPostfix", t.GoClause());
    add("ObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang));
    // The high-danger flag is classed by the same rule as the ObjectGO flag.
    add("ObjectHighDangClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectHighDang)));
    add("ObjectHighDangCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectHighDang)));
    add("ObjectHighDangResolutionPostfix", t.HighDangClause());
    add("RemontResolution", t.Repair(0));
    add("RemontResolutionPlus", t.Repair(1));
    add("RemontResolutionPlusPlus", t.Repair(2));
    // In spite of its name this property holds the plain amount; the formulas themselves are in
    // the list made by BcLossLists.
    add("LossEconomicAmountFormula", t.Amount(o.LosseconomicAmount));
    addAll(lossExtra);
    // Written empty when there is no complex object, so an older heading does not remain above an
    // empty object list.
    add("ObjectListPrefix", complex ? BcText(t.X.Composition) : QString());
    add("LossEconomicMinWageFormula", t.MinWageLine());
    add("LossEconomicClassResult", t.ClassName(calc.GetClassResultByLossEconomicSize(o.Losseconomicsize)));
    add("LossEconomicCategoryComplexity",
        t.CategoryName(calc.GetCategoryComplexityByLossEconomicSize(o.Losseconomicsize)));
    add("LossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount)));
    add("RatioMainAmount", single ? t.InBrackets(BcGeneral(o.RatioMainAmount)) : QString());
    addAll(costExtra);
    // Counts the entries of the single kind in the list.
    add("ObjectViewCount", t.InBrackets(QString::number(calc.GetObjectCount(list, BuildClassSingle))));
    add("CategoryComplexity", t.CategoryName(o.CategoryComplexityPrint));
    add("ClassResult", t.ClassName(o.ClassResultPrint));
    return values;
}

// Makes the lines of the object, loss and variable lists. The loss lines read as one sum: two
// single objects under a complex one give "Ф = a + " and "b", followed by an equals sign on a new
// line for the total.
TBcLossLists BcLossLists(const TBcObjectTexts &first, const TCollBuildClass &list)
{
    TBcLossLists lists;
    const bool complex = first.C.FindComplexObject(list) != nullptr;
    // Relies on the complex object standing first in the list, so that the first single one has
    // index 1.
    const int firstSingle = complex ? 1 : 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TBuildClassObject &s = *list.GetItem(i);
        if (!s.IsSingle())
            continue;
        if (complex)
            lists.Objects << QStringLiteral("- ") + s.ObjectName + QLatin1Char('\r');
        // Each object's own figures are worded through the first object's texts, in the short form
        // without a result.
        QString line = first.LossFormulaOf(s, false);
        if (i == firstSingle)
            line = QStringLiteral("Ф = ") + line;
        line += i == list.Count() - 1 ? QStringLiteral("\r = ") : QStringLiteral(" + \r");
        lists.Losses << line;
    }
    // Variables are explained just when the list consists of one single object; for several
    // objects the Where list stays empty.
    if (list.Count() == 1 && first.O.IsSingle()) {
        const QString lines = first.WhereText(first.LossWhereLines());
        if (!lines.isEmpty())
            lists.Where << lines + QLatin1Char('\r');
    }
    return lists;
}
