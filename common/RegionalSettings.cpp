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
    if (dec.size() == 1)
        s.DecimalSeparator = dec[0];
    if (grp.size() == 1)
        s.ThousandSeparator = grp[0];
    return s;
}

const TRegionalSettings &TRegionalSettings::Current() { return current(); }
void TRegionalSettings::Set(const TRegionalSettings &settings) { current() = settings; }
void TRegionalSettings::ResetToSystem() { current() = FromSystem(); }
