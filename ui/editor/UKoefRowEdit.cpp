/*
 * Turns coefficient rows into cell texts and takes typed values and names back into the row. A
 * value passes through the row's formula and is evaluated before it becomes the fact value, so a
 * failed formula leaves the fact value alone.
 */
#include "UKoefRowEdit.h"

#include "Calculator.h"
#include "UClassKoefPopr.h"
#include "Util.h"

namespace {

const QString FmtKoefValue = QStringLiteral("#0.00###");

} // namespace

QString KoefRowNumberText(double value) { return FormatFloat(FmtKoefValue, value); }

QString KoefRowValueText(const IKoefPopr &item)
{
    return item.get_FaktI() != item.get_DefValI() ? KoefRowNumberText(item.get_FaktI()) : QString();
}

bool SetKoefRowValue(IKoefPopr &item, const QString &text, QString &error)
{
    error.clear();
    const QString old = item.get_FormulaI();
    const QString typed = text.trimmed();
    if (typed == old)
        return false;
    // The formula is set first because the evaluation below reads it back from the row; old is
    // kept for the rollback.
    item.set_FormulaI(typed.isEmpty() ? KoefRowNumberText(item.get_DefValI()) : typed);
    double value = 0;
    error = GetFloatStr(item.get_FormulaI(), value);
    if (!error.isEmpty()) {
        item.set_FormulaI(old);
        return false;
    }
    item.set_FaktI(value);
    return true;
}

bool SetKoefRowNames(IKoefPopr &item, int lang, const QString &name, const QString &namePrn)
{
    // Compared before the setters run, as afterwards both sides would be equal.
    const bool changed = item.get_NameI(lang) != name || item.get_NamePrnI(lang) != namePrn;
    item.set_NameI(lang, name);
    item.set_NamePrnI(lang, namePrn);
    return changed;
}
