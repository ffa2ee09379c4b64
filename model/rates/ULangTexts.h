#pragma once
// Texts kept in both languages, [0] Russian and [1] Ukrainian: whether a
// language has a text of its own, and the text shown in a language, which
// is the other language's text when that language has none.

#include <QString>

// The language is 0 or 1 and its trimmed text is not empty.
inline bool LangTextExists(const QString (&texts)[2], int lang)
{
    return (lang == 0 || lang == 1) && !texts[lang].trimmed().isEmpty();
}

// The text of the language when it exists, else the other language's (for
// a code other than 0 and 1: the text of its lowest inverted bit).
inline QString LangTextOrOther(const QString (&texts)[2], int lang)
{
    return LangTextExists(texts, lang) ? texts[lang] : texts[~lang & 1];
}
