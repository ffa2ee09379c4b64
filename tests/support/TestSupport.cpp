#include "TestSupport.h"
#include "Translation.h"

ScopedRegionalSettings::ScopedRegionalSettings(QChar decimal, QChar thousand)
    : FSaved(TRegionalSettings::Current())
{
    TRegionalSettings s;
    s.DecimalSeparator = decimal;
    s.ThousandSeparator = thousand;
    TRegionalSettings::Set(s);
}

ScopedRegionalSettings::~ScopedRegionalSettings() { TRegionalSettings::Set(FSaved); }

ScopedLanguage::ScopedLanguage(const QString &language) : FSaved(CurrentLanguage())
{
    UseLanguage(language);
}

ScopedLanguage::~ScopedLanguage() { UseLanguage(FSaved); }

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
