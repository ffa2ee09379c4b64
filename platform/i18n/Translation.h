#pragma once
// The translation layer. The program's texts are written in Russian and are
// looked up, per domain, in the catalogue of the current language:
// "default" for interface texts, "dz" for the names of formula variables.
// A catalogue is <locale folder>/<language>/<domain>.mo; a text that has no
// translation there (or a language without catalogues, such as Russian
// itself) is returned as it stands. Safe to call from any thread.

#include <QString>

inline const QString DomainDefault = QStringLiteral("default");
inline const QString DomainDz = QStringLiteral("dz");

// The interface text in the current language.
QString Tr(const QString &text);
QString TrDomain(const QString &domain, const QString &text);

// Switches the language at run time ("uk", "ru"); catalogues are read again
// on their next use. The language at start is Ukrainian. Once the
// application object exists, Qt's own texts (its standard dialogs) follow.
void UseLanguage(const QString &language);
QString CurrentLanguage();
// Installs Qt's own translation of the current language (the system's
// qtbase catalogue); false without an application object or a catalogue.
bool InstallQtTranslations();

// The file of a domain's catalogue in the current language (it may be
// missing).
QString CatalogueFile(const QString &domain);

// The folder that holds the catalogues: by default "locale" beside the
// executable.
void SetLocaleDir(const QString &dir);
QString LocaleDir();
