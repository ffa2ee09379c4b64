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

ScopedEnv::ScopedEnv(const char *name, const QString &value)
    : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
