#include "UBuildClassReportCommon.h"

#include "ClassCalculatorU.h"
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
    if (!std::isfinite(value))
        throw std::runtime_error(Tr(QStringLiteral("В расчете есть значение, которое не является числом."))
                                     .toStdString());
    return value;
}

} // namespace

QString BcFormat(const QString &pattern, double value) { return FormatFloat(pattern, BcFinite(value)); }

QString BcGeneral(double value) { return FloatToStr(BcFinite(value)); }

void BcSplitLongText(const QString &text, QString &first, QString &rest)
{
    if (text.size() > 255) {
        first = text.left(250);
        rest = text.mid(250);
    } else {
        first = text;
        rest.clear();
    }
}

QString BcFormulaOf(TCollCalculator &set) { return TCalculator::GetFormula(&set, set.ResultVar, false).trimmed(); }

QString BcExpressionOf(TCollCalculator &set, bool &anyValues)
{
    QString error;
    anyValues = false;
    return TCalculator::GetExpression(BcFormulaOf(set), set.ResultVar, false, false, anyValues, error, &set);
}

QString BcFullFormula(TCollCalculator &set, const QString &value)
{
    bool any = false;
    const QString expression = BcExpressionOf(set, any);
    const QString formula = BcFormulaOf(set);
    if (any)
        return formula + QStringLiteral(" = ") + expression + QStringLiteral("=") + value;
    return formula + QStringLiteral("=") + value;
}

QString BcVariableLines(TCollCalculator &set, int lang)
{
    QString text, script;
    set.GetDiscriptVars(true, false, text, script, lang);
    return text;
}

namespace {

void SetPropList(TWordDocument &doc, const QString &name, const QStringList &lines)
{
    doc.DeletePropertyFamily(name);
    for (int i = 0; i < lines.size(); ++i)
        doc.AddProperty(name + QString::number(i + 1), lines[i]);
    if (!lines.isEmpty())
        doc.InsertFieldList(name, name, int(lines.size()));
}

} // namespace

void SetMsReportPropList(TWordDocument &doc, const QString &name, const QStringList &lines)
{
    doc.DeleteFieldFamily(name);
    SetPropList(doc, name, lines);
}

void SetMsReportPropListInBlock(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                                const QString &name, const QStringList &lines)
{
    doc.DeleteFieldFamilyInBlock(blockFrom, blockTo, name);
    SetPropList(doc, name, lines);
}

void UpdateSingleObjectField(TWordDocument &doc, const QString &blockFrom, const QString &blockTo,
                             const QString &value, const QString &name, int id)
{
    const QString property = id == 0 ? name : name + QString::number(id);
    doc.DeleteProperty(property);
    doc.AddProperty(property, value);
    doc.RenameFieldInBlock(blockFrom, blockTo, name, property);
}

QStringList SignatureLines(const TCollPodpis *signatures, int lang)
{
    QStringList lines;
    if (!signatures)
        return lines;
    const int l = lang == 1 ? 1 : 0;
    for (int i = 0; i < signatures->Count(); ++i) {
        const TPodpis *p = signatures->Item(i);
        if (p && p->IsPrint)
            lines << p->Dolg[l] + QLatin1Char('\t') + p->Name[l] + QStringLiteral("\r\r");
    }
    return lines;
}

int CheckObjectDescriptionBookmark(const QString &name)
{
    static const QString prefix = QStringLiteral("ObjectDescription");
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return -1;
    bool ok = false;
    const int id = name.mid(prefix.size()).toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

void MergeObjectDescription(TWordDocument &main, const TWordDocument &block, const TCollBuildClass &list,
                            const std::function<void(const TBuildClassObject &, int)> &afterPaste,
                            const std::function<void(const TBuildClassObject &, const QString &, const QString &)> &fill)
{
    const TBuildClassObject *first = list.First();
    const bool complexFirst = first && first->IsComplex();
    // 1. Blocks of objects that are no longer there go, from the last one.
    const QStringList marks = main.BookmarkNames();
    QStringList descriptions;
    for (const QString &m : marks)
        if (CheckObjectDescriptionBookmark(m) >= 0)
            descriptions << m;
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
    for (int i = 1; i < list.Count(); ++i) {
        const TBuildClassObject &o = *list.GetItem(i);
        if (!o.IsSingle())
            continue;
        const QString previous = ObjectDescriptionName(list.GetItem(i - 1)->Id);
        const QString own = ObjectDescriptionName(o.Id);
        if (!main.HasBookmark(own)) {
            if (!main.InsertBlockAfter(previous, copy))
                continue;
            main.RenameBookmark(QStringLiteral("ObjectDescriptionX"), own);
            if (afterPaste)
                afterPaste(o, o.Id);
        }
        fill(o, previous, own);
    }
}
