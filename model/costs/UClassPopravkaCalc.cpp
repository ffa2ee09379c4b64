// What a correction list adds to the price of a rate, and the texts that show
// that calculation with values and with labels. Only corrections that take
// part in the calculation count, always in list order.

#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "Util.h"

#include <cmath>
#include <initializer_list>

namespace {

bool IsKind(const TPopravka &p, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (p.TypeCalc == k)
            return true;
    return false;
}

bool IsMultiplying(const TPopravka &p) { return IsKind(p, {0, 1, 2, 9, 20}); }

bool IsBookSOU3(const TPopravka &p) { return TObosnovVEZ::GetBook(p.Code) == QStringLiteral("СОУ3"); }

// The formula text is not a plain number.
bool IsStrFormula(const QString &formula)
{
    double v = 0;
    return !ConvertFloatStr2(formula, v);
}

// Deletes everything up to and including the first occurrence of the sign.
QString RemoveToFirst(const QString &text, QChar sign)
{
    const qsizetype pos = text.indexOf(sign);
    return pos < 0 ? text : text.mid(pos + 1);
}

QString Koef(double v) { return FormatFloat(fmtKoef, v); }
QString EasyCent(double v) { return FormatFloat(fmtEasyCent, v); }
// Values of the complicating-factor texts.
QString Fakt(double v) { return FormatFloat(QStringLiteral("#0.#####"), RoundF(5, v)); }

// The label of the correction at 0-based position i.
QString Label(const TCollPopravka &list, int i) { return list.CollName + QString::number(i + 1); }

} // namespace

// ---------------------------------------------------------------------------
// Values

double TCollPopravka::GetCalcHardFakt(double &plus) const
{
    plus = 1;
    double c = 1, s8 = 1, s10 = 1, s14 = 0;
    for (const auto &p : FItem) {
        if (!p->IsCalculate)
            continue;
        const double v = p->FValue;
        switch (p->TypeCalc) {
        case 4:
            if (IsBookSOU3(*p) || v > 1)
                plus += v - 1;
            else
                c *= v;
            break;
        case 8:
            s8 += v;
            break;
        case 10:
            s10 += v;
            break;
        case 14:
            s14 += v * 0.5;
            break;
        default:
            break;
        }
    }
    // Kind 10 acts as the factor of its sum when that is positive, else as
    // 1 + the sum.
    if (s10 > 1)
        s10 -= 1;
    return (s8 + s14) * c * s10;
}

double TCollPopravka::CalcPopr(bool withHardFakt) const
{
    double r = 1;
    for (const auto &p : FItem) {
        if (!p->IsCalculate || !IsMultiplying(*p))
            continue;
        r = IsDigCountKoef && DigCountKoef > 0 ? RoundF(DigCountKoef, p->FValue * r) : p->FValue * r;
    }
    if (withHardFakt) {
        double plus = 0;
        const double h = GetCalcHardFakt(plus);
        r = DigCountKoef > 0 ? RoundF(DigCountKoef, h * r) : h * r;
    }
    return r;
}

double TCollPopravka::CalcPoprAddins() const
{
    double s = 0;
    for (const auto &p : FItem)
        if (p->IsCalculate && p->TypeCalc == 3)
            s += p->FValue;
    return s;
}

namespace {

// The sum of the values of one kind, rounded to 5 decimals after every
// addition and at the end.
double RoundedSum(const TCollPopravka &list, int kind)
{
    double s = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TPopravka &p = *list.GetItem(i);
        if (p.IsCalculate && p.TypeCalc == kind)
            s = RoundF(5, s + p.FValue);
    }
    return RoundF(5, s);
}

} // namespace

double TCollPopravka::CalcPoprB0() const { return RoundedSum(*this, 11); }

double TCollPopravka::CalcPoprBAdd() const { return RoundedSum(*this, 12); }

double TCollPopravka::CalcPoprBMult() const
{
    double r = 1;
    for (const auto &p : FItem)
        if (p->IsCalculate && p->TypeCalc == 13)
            r = RoundF(5, r * p->FValue);
    return RoundF(5, r);
}

double TCollPopravka::CalcPoprSouAdd() const
{
    double s = 0;
    for (const auto &p : FItem)
        if (p->IsCalculate && p->TypeCalc == 15)
            s += p->FValue;
    return RoundF(5, s);
}

double TCollPopravka::CalcPoprObserve() const
{
    double r = 1;
    for (const auto &p : FItem)
        if (p->IsCalculate && p->TypeCalc == 5)
            r *= p->FValue;
    return r;
}

// ---------------------------------------------------------------------------
// Texts

QString TCollPopravka::HardFaktText(bool labels, QString &plus) const
{
    QString minus, g8, g10, g14;
    plus.clear();
    int j = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const TPopravka &p = *FItem[static_cast<size_t>(i)];
        if (!p.IsCalculate || !IsKind(p, {4, 8, 10, 14}))
            continue;
        const double v = p.FValue;
        const QString label = Label(*this, i);
        switch (p.TypeCalc) {
        case 4:
            if (!IsBookSOU3(p)) {
                if (v > 1)
                    plus += QStringLiteral(" + ") + (labels ? label : Fakt(v - 1));
                else
                    minus += QStringLiteral(" * ") + (labels ? label : Fakt(v));
            } else if (v - 1 > 0) {
                plus += QStringLiteral(" + ") + (labels ? label : Fakt(v - 1));
            } else {
                plus += labels ? QStringLiteral(" + ( ") + label + QStringLiteral(" - 1 )")
                               : QStringLiteral(" - ") + Fakt(std::fabs(v - 1));
            }
            break;
        case 8:
            g8 += QStringLiteral(" + ") + (labels ? label : Fakt(v));
            break;
        case 10:
            if (j == 0)
                g10 = labels ? label : Fakt(v);
            else
                g10 += QStringLiteral(" + ") + (labels ? label : Fakt(v));
            ++j;
            break;
        case 14:
            g14 += QStringLiteral(" + ") + (labels ? label : Fakt(v));
            break;
        default:
            break;
        }
    }
    // Left open: the coefficient list appends its additive coefficients and
    // closes the parenthesis.
    if (!plus.isEmpty())
        plus = QStringLiteral(" * (1") + plus;
    if (!g14.isEmpty())
        g14 = (labels ? QStringLiteral(" + Кпл*(") : QStringLiteral(" + 0.5*(")) + RemoveToFirst(g14, u'+') +
              QStringLiteral(")");
    if (!g8.isEmpty() || !g14.isEmpty())
        g8 = QStringLiteral(" * (1") + g8 + g14 + QStringLiteral(")");
    if (!g10.isEmpty())
        g10 = QStringLiteral(" * (") + g10 + QStringLiteral(")");
    return g8 + g10 + minus;
}

QString TCollPopravka::GetRaschetStringHardFakt(QString &plus) const { return HardFaktText(false, plus); }

QString TCollPopravka::GetRaschetFormulaHardFakt(QString &plus) const { return HardFaktText(true, plus); }

QString TCollPopravka::ProductText(bool labels, bool withHardFakt) const
{
    QString s;
    for (int i = 0; i < GetCount(); ++i) {
        const TPopravka &p = *FItem[static_cast<size_t>(i)];
        if (p.IsCalculate && IsMultiplying(p))
            (s += QStringLiteral(" * ")) += labels ? Label(*this, i) : Koef(p.FValue);
    }
    if (withHardFakt) {
        // The open additive part is not in CalcPopr, so not in its text.
        QString plus;
        s = (HardFaktText(labels, plus) + s).trimmed();
    }
    return RemoveToFirst(s, u'*');
}

QString TCollPopravka::GetRaschetString(bool withHardFakt) const { return ProductText(false, withHardFakt); }

QString TCollPopravka::GetRaschetFormula(bool withHardFakt) const { return ProductText(true, withHardFakt); }

namespace {

// The terms of the active corrections of one kind, each the separator and
// the piece that `term` gives for the correction and its 0-based position.
template <class F>
QString Terms(const TCollPopravka &list, int kind, const QString &separator, F term)
{
    QString s;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TPopravka &p = *list.GetItem(i);
        if (p.IsCalculate && p.TypeCalc == kind)
            (s += separator) += term(p, i);
    }
    return s;
}

// " + " or " * " (the texts are made for every rate line at every
// recalculation: no text is built for the two signs in use).
QString Separator(QChar sign)
{
    if (sign == u'+')
        return QStringLiteral(" + ");
    if (sign == u'*')
        return QStringLiteral(" * ");
    return QStringLiteral(" ") + sign + QStringLiteral(" ");
}

// " + 1.10 + 1.20" (values in fmtKoef).
QString KoefTerms(const TCollPopravka &list, int kind, QChar sign)
{
    return Terms(list, kind, Separator(sign), [](const TPopravka &p, int) { return Koef(p.FValue); });
}

// The labels joined by the sign, with the blank before the first label
// (trimmed, then removed to the first sign).
QString LabelFormula(const TCollPopravka &list, int kind, QChar sign)
{
    const QString s = Terms(list, kind, Separator(sign), [&list](const TPopravka &, int i) { return Label(list, i); });
    return RemoveToFirst(s.trimmed(), sign);
}

} // namespace

QString TCollPopravka::GetRaschetStringAddins() const
{
    const QString s = Terms(*this, 3, Separator(u'+'), [](const TPopravka &p, int) {
        return IsStrFormula(p.Formula) ? EasyCent(p.FValue) : p.Formula;
    });
    return RemoveToFirst(s, u'+').trimmed();
}

QString TCollPopravka::GetRaschetFormulaAddins() const { return LabelFormula(*this, 3, u'+').trimmed(); }

QString TCollPopravka::GetRaschetStringB0() const { return RemoveToFirst(KoefTerms(*this, 11, u'+'), u'+'); }

QString TCollPopravka::GetRaschetFormulaB0() const { return LabelFormula(*this, 11, u'+'); }

QString TCollPopravka::GetRaschetStringBAdd() const
{
    // A negative value's own sign serves as the operator.
    return Terms(*this, 12, QString(), [](const TPopravka &p, int) {
        return (p.FValue >= 0 ? QStringLiteral(" + ") : QStringLiteral(" ")) + Koef(p.FValue);
    });
}

QString TCollPopravka::GetRaschetFormulaBAdd() const { return LabelFormula(*this, 12, u'+'); }

QString TCollPopravka::GetRaschetStringBMult() const { return RemoveToFirst(KoefTerms(*this, 13, u'*'), u'*'); }

QString TCollPopravka::GetRaschetFormulaBMult() const { return LabelFormula(*this, 13, u'*'); }

QString TCollPopravka::GetRaschetStringSouAdd() const { return KoefTerms(*this, 15, u'+'); }

QString TCollPopravka::GetRaschetFormulaSouAdd() const { return LabelFormula(*this, 15, u'+'); }

QString TCollPopravka::GetRaschetStringObserve() const
{
    return Terms(*this, 5, Separator(u'*'), [](const TPopravka &p, int) {
        return IsStrFormula(p.Formula) ? QStringLiteral("(") + p.Formula + QStringLiteral(")") : p.Formula;
    });
}

QString TCollPopravka::GetListPopr(int lang) const
{
    const int l = lang == 1 ? 1 : 0;
    QString s;
    for (const auto &p : FItem)
        if (p->IsCalculate)
            s += EasyCent(p->FValue) + QStringLiteral(" (") + p->PrnName[l] + QStringLiteral(")\n");
    return s;
}

QString TCollPopravka::get_PoprList(int lang, bool fullNames) const
{
    const int l = lang == 1 ? 1 : 0;
    QString lines;
    bool kpl = false;
    for (int i = 0; i < GetCount(); ++i) {
        const TPopravka &p = *FItem[static_cast<size_t>(i)];
        if (!p.IsCalculate)
            continue;
        const QString formula = p.GetIsFormulaPresent() ? p.GetFormulaDigits() + u'=' : QString();
        const QString name = fullNames ? p.get_NameLangI(l) + QStringLiteral(". ") + p.get_NamePrnLangI(l)
                                       : p.get_NamePrnLangI(l);
        lines += Label(*this, i) + u'=' + formula + EasyCent(p.FValue) + QStringLiteral(" (") + name + QStringLiteral(").\n");
        kpl = kpl || p.TypeCalc == 14;
    }
    if (kpl)
        lines += u'\n' + PoprListKplNote[l];
    return lines.isEmpty() ? QString() : PoprListTitle + lines;
}
