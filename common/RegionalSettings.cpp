/*
 * Keeps one program-wide set of separators, taken from the system locale at the first call.
 * Current hands out a reference to that one object, and Set and ResetToSystem assign to it, so a
 * reference taken earlier shows the new values.
 */
#include "RegionalSettings.h"

#include <QLocale>

namespace {
TRegionalSettings &current()
{
    static TRegionalSettings s = TRegionalSettings::FromSystem();
    return s;
}
} // namespace

TRegionalSettings TRegionalSettings::FromSystem()
{
    const QLocale loc = QLocale::system();
    TRegionalSettings s;
    const QString dec = loc.decimalPoint();
    const QString grp = loc.groupSeparator();
    // A separator of any other length does not fit a QChar, so the member's default stays.
    if (dec.size() == 1)
        s.DecimalSeparator = dec[0];
    if (grp.size() == 1)
        s.ThousandSeparator = grp[0];
    // The first character after the hours in the locale's time pattern.
    const QString tf = loc.timeFormat(QLocale::ShortFormat);
    // For "HH:mm" the pass at 0 sees another H and goes on; the pass at 1 takes ":".
    for (qsizetype i = 0; i + 1 < tf.size(); ++i) {
        const QChar c = tf[i + 1];
        if ((tf[i] == QChar('h') || tf[i] == QChar('H')) && c != QChar('h') && c != QChar('H')) {
            if (!c.isLetterOrNumber() && !c.isSpace() && c != QChar('\''))
                s.TimeSeparator = c;
            break;
        }
    }
    return s;
}

const TRegionalSettings &TRegionalSettings::Current() { return current(); }
void TRegionalSettings::Set(const TRegionalSettings &settings) { current() = settings; }
void TRegionalSettings::ResetToSystem() { current() = FromSystem(); }
