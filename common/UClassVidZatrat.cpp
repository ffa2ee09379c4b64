/*
 * Turns the codes of costs and survey kinds into names and back, using the header's tables. Name
 * lookups trim the input, take the first match and fall back to the zero code, while code lookups
 * give an empty string for an unknown code. No state is kept between calls, and GetVzByVi links
 * the two families of codes.
 */
#include "UClassVidZatrat.h"

#include "Util.h"
#include "Win1251.h"

namespace {

bool sameName(const QString &a, const QString &trimmedName)
{
    return CompareTextWin1251(a, trimmedName) == 0;
}

bool validIndex(int i, int count) { return i >= 0 && i < count; }

} // namespace

TVidZatrat GetVidZatratVal(const QString &name)
{
    const QString s = name.trimmed();
    for (const TVidZatratItem &item : ListVidZatrat)
        if (sameName(item.Name[0], s) || sameName(item.Name[1], s))
            return item.Code;
    return vzNone;
}

QString GetVidZatratName(int code, int lang)
{
    // The table is in display order, so the code is searched for, not used as an index: vzProjPlan
    // is code 5 but sits at index 2.
    for (const TVidZatratItem &item : ListVidZatrat)
        if (item.Code == code)
            return GetLangString(lang, item.Name[0], item.Name[1]);
    return QString();
}

TVidIzisk GetVidIziskVal(const QString &name)
{
    const QString s = name.trimmed();
    // Here the index is the code; the name of entry 0 gives viNone, just as an unknown name does.
    for (int i = 0; i < VidIziskCount; ++i)
        if (sameName(ListVidIzisk[0][i], s) || sameName(ListVidIzisk[1][i], s))
            return static_cast<TVidIzisk>(i);
    return viNone;
}

QString GetVidIziskName(int code, int lang)
{
    if (!validIndex(code, VidIziskCount))
        return QString();
    return GetLangString(lang, ListVidIzisk[0][code], ListVidIzisk[1][code]);
}

QString GetVidIziskNameShort(int code, int row)
{
    if (!validIndex(code, VidIziskCount) || !validIndex(row, 2))
        return QString();
    return ListVidIziskShort[row][code];
}

TIziskType GetTypeIziskVal(const QString &name)
{
    const QString s = name.trimmed();
    for (int i = 0; i < IziskTypeCount; ++i)
        if (sameName(ListTypeizisk[0][i], s))
            return static_cast<TIziskType>(i);
    return tpIzskNone;
}

QString GetTypeIziskName(int code, int lang)
{
    if (!validIndex(code, IziskTypeCount))
        return QString();
    return GetLangString(lang, ListTypeizisk[0][code], ListTypeizisk[1][code]);
}

bool GetVzByVi(TVidIzisk vi, bool polev, TVidZatrat &vz)
{
    // Geology and geophysics share their kinds of costs: viEngGeophiz with polev false gives
    // vzIziskKamer.
    switch (vi) {
    case viEngGeol:
    case viEngGeophiz:
        vz = polev ? vzIzisk : vzIziskKamer;
        return true;
    case viEngGeodez:
        vz = polev ? vzEngGeo : vzEngGeoKamer;
        return true;
    default:
        vz = vzNone;
        return false;
    }
}
