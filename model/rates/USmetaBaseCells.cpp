/*
 * Builds the multi-line text of an estimate cell for one rate line. Both public functions share
 * Details and differ in the heading they give it and in the formula that one of them appends.
 */
#include "USmetaBaseCells.h"

#include "Translation.h"
#include "UClassRascenkaParent.h"

namespace {

QString Details(TRascenkaParent &line, const QString &head)
{
    QString text = head;
    const QString prim = line.GetPrim().trimmed();
    // Each optional part is tested after trimming, so a label never appears without its value.
    if (!prim.isEmpty())
        text += QLatin1Char('\n') + Tr(QStringLiteral("Прим.:")) + QLatin1Char(' ') + prim;
    const QString calc = line.GetRaschetString().trimmed();
    if (!calc.isEmpty())
        text += QStringLiteral("\n\n") + calc + QStringLiteral(" = ") + line.get_Summa();
    const QString obem = line.GetObem().trimmed();
    if (!obem.isEmpty())
        text += QLatin1Char('\n') + Tr(QStringLiteral("Основной показатель")) + QStringLiteral(" = ") + obem;
    // A quantity of 1 is left out; any other is printed.
    if (line.RascN != 1)
        text += QLatin1Char('\n') + Tr(QStringLiteral("Количество")) + QStringLiteral(" = ") + line.GetRascN();
    return text;
}

} // namespace

QString HaracterCellText(TRascenkaParent &line, int lang)
{
    QString text = Details(line, line.GetHaracter());
    const QString formula = line.GetFormulaObem(false, false, lang);
    // Appended without a line break, so the brackets follow whichever part Details put last.
    if (!formula.isEmpty())
        text += QStringLiteral(" ( ") + formula + QStringLiteral(" )");
    return text;
}

QString HaracterMeasureText(TRascenkaParent &line) { return Details(line, line.NameUser); }
