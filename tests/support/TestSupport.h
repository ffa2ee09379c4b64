#pragma once
// Shared fixtures of the unit tests.

#include "RegionalSettings.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// Pins the regional settings for the lifetime of the object.
class ScopedRegionalSettings {
public:
    explicit ScopedRegionalSettings(QChar decimal = QChar(','), QChar thousand = QChar(' '));
    ~ScopedRegionalSettings();

private:
    TRegionalSettings FSaved;
};

// Pins the interface language for the lifetime of the object.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString &language);
    ~ScopedLanguage();

private:
    QString FSaved;
};

// Sets an environment variable (a null text: removes it) for the lifetime
// of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// "01 ff 20" -> bytes; blanks are ignored.
QByteArray Hex(const char *text);

// Readable QString values in test failure messages.
void PrintTo(const QString &text, std::ostream *os);
