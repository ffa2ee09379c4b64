#pragma once
// The user's regional settings as the program sees them: read once from the
// system locale, overridable by the user (and pinned by tests).

#include <QChar>
#include <QString>

struct TRegionalSettings {
    QChar DecimalSeparator = QChar(',');
    // May be a blank or a no-break space, as the system locale gives it.
    QChar ThousandSeparator = QChar(' ');
    // Between hours, minutes and seconds.
    QChar TimeSeparator = QChar(':');

    // The settings in force.
    static const TRegionalSettings &Current();
    // Replaces the settings in force (user override, tests).
    static void Set(const TRegionalSettings &settings);
    // Back to the system locale.
    static void ResetToSystem();
    static TRegionalSettings FromSystem();
};
