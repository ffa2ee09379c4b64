#pragma once
// Pieces that the calculation strings and formulas of the rate lines share.

#include <QString>
#include <QStringBuilder>

// The correction part: " * ", the product text and the hard-fact text
// after it; the hard-fact text alone without a product; empty when nothing
// is left but the sign.
inline QString CorrectionPart(const QString &product, const QString &hardFakt)
{
    const QString text = product.isEmpty() ? hardFakt : QStringLiteral(" * ") % product.trimmed() % hardFakt;
    return text.trimmed() == u"*" ? QString() : text;
}

// " + " and the text of the additive corrections; empty without one.
inline QString AdditionPart(const QString &text)
{
    const QString r = QStringLiteral(" + ") + text;
    return r.trimmed() == u"+" ? QString() : r;
}
