/*
 * Resolves names by language with a fallback that may itself be blank, and extracts the book from
 * the code.
 */
#include "UClassSbornikInfo.h"

#include "UClassObosnovVEZ.h"

bool TSbornikInfo::IsNameExistByLang(int lang) const
{
    return (lang == 0 || lang == 1) && !Name[lang].trimmed().isEmpty();
}

QString TSbornikInfo::GetNameByLang(int lang) const
{
    return IsNameExistByLang(lang) ? Name[lang] : Name[AltLang(lang)];
}

QString TSbornikInfo::Razdel() const { return TObosnovVEZ::GetBook(obosnov_full); }
