#pragma once
// Kinds of costs and kinds of survey: every sum of the cost model is split by
// kind of costs, and survey works further by kind of survey. Codes, their
// Russian and Ukrainian names, the sets the calculations test against and the
// suffixes of the per-kind formula variables.

#include <QString>

#include <cstdint>
#include <initializer_list>

// Kind of costs; one byte, indexes every array of 10 sums.
enum TVidZatrat : uint8_t {
    vzNone = 0,
    vzProj = 1,
    vzIzisk = 2,
    vzIziskKamer = 3,
    vzEngGeo = 4,
    vzProjPlan = 5,
    vzEngGeoKamer = 6,
    vzEngGeoDSTU = 7,
    vzinspVisual = 8,
    vzinspTool = 9,
};
inline constexpr int VidZatratCount = 10;

// A set of kinds of costs: 16 bits, bit n for code n.
class TVidZatratSet {
public:
    constexpr TVidZatratSet() = default;
    constexpr TVidZatratSet(std::initializer_list<TVidZatrat> items)
    {
        for (TVidZatrat v : items)
            FBits |= bitOf(v);
    }
    static constexpr TVidZatratSet FromBits(uint16_t bits)
    {
        TVidZatratSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint16_t Bits() const { return FBits; }
    constexpr bool Contains(TVidZatrat v) const { return (FBits & bitOf(v)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TVidZatrat v) { FBits |= bitOf(v); }
    constexpr void Exclude(TVidZatrat v) { FBits &= static_cast<uint16_t>(~bitOf(v)); }
    constexpr TVidZatratSet operator|(TVidZatratSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TVidZatratSet operator&(TVidZatratSet o) const { return FromBits(FBits & o.FBits); }
    constexpr bool operator==(const TVidZatratSet &) const = default;

private:
    static constexpr uint16_t bitOf(TVidZatrat v) { return v < 16 ? static_cast<uint16_t>(1u << v) : 0; }
    uint16_t FBits = 0;
};

inline constexpr TVidZatratSet vzProektGroup{vzProj, vzProjPlan};
inline constexpr TVidZatratSet vzIziskGroup{vzIzisk, vzIziskKamer, vzEngGeo, vzEngGeoKamer, vzEngGeoDSTU};
inline constexpr TVidZatratSet vzIziskOnlyGroup{vzIzisk, vzIziskKamer};
inline constexpr TVidZatratSet vzGeodezGroup{vzEngGeo, vzEngGeoKamer};
inline constexpr TVidZatratSet vzGeodezGroupDSTU{vzEngGeo, vzEngGeoKamer, vzEngGeoDSTU};
inline constexpr TVidZatratSet vzInspOnlyGroup{vzinspVisual, vzinspTool};
inline constexpr TVidZatratSet vzPolevGroup{vzIzisk, vzEngGeo};       // field works
inline constexpr TVidZatratSet vzKamerGroup{vzIziskKamer, vzEngGeoKamer}; // office works
inline constexpr TVidZatratSet vzVidzatrat{vzNone, vzProj, vzIzisk, vzIziskKamer, vzEngGeo, vzProjPlan, vzEngGeoKamer};
inline constexpr TVidZatratSet vzEmpty{vzNone};

// One entry of the kinds of costs: its code and its name by language
// (0 Russian, 1 Ukrainian).
struct TVidZatratItem {
    TVidZatrat Code;
    QString Name[2];
};

// The kinds of costs in display order.
inline const TVidZatratItem ListVidZatrat[VidZatratCount] = {
    {vzNone, {QStringLiteral("Не определен"), QStringLiteral("Не визначений")}},
    {vzProj, {QStringLiteral("Проектные работы"), QStringLiteral("Проєктні роботи")}},
    {vzProjPlan, {QStringLiteral("Проектно-планировочные работы"), QStringLiteral("Проєктно-планувальні роботи")}},
    {vzIzisk, {QStringLiteral("Изыскательские работы (полевые)"), QStringLiteral("Вишукувальні роботи (польові)")}},
    {vzIziskKamer, {QStringLiteral("Изыскательские работы  (камеральные)"), QStringLiteral("Вишукувальні роботи (камеральні)")}},
    {vzEngGeo, {QStringLiteral("Инженерно-геодезические работы (полевые)"), QStringLiteral("Інженерно-геодезичні роботи (польові)")}},
    {vzEngGeoKamer, {QStringLiteral("Инженерно-геодезические работы (камеральные)"), QStringLiteral("Інженерно-геодезичні роботи (камеральні)")}},
    {vzEngGeoDSTU, {QStringLiteral("Инженерно-геодезические работы"), QStringLiteral("Інженерно-геодезичні роботи")}},
    {vzinspVisual, {QStringLiteral("Обследование - визуальный метод"), QStringLiteral("Обстеження - візуальний метод")}},
    {vzinspTool, {QStringLiteral("Обследование - инструментальний метод"), QStringLiteral("Обстеження - інструментальний метод")}},
};

// Suffixes of the per-kind formula variables ("TOTAL_ESTIMATE.ПР" is the total
// of the design works) and their captions, indexed by TVidZatrat.
inline const QString dzNameSuf[VidZatratCount] = {
    QStringLiteral(".___"), QStringLiteral(".ПР"), QStringLiteral(".ИП"), QStringLiteral(".ИК"),
    QStringLiteral(".ИГП"), QStringLiteral(".ПРП"), QStringLiteral(".ИГК"), QStringLiteral(".ИГ"),
    QStringLiteral(".ОВ"), QStringLiteral(".ОИ"),
};
inline const QString dzHintSuf[VidZatratCount] = {
    QString(),
    QStringLiteral("Проектные работы"),
    QStringLiteral("Изыскательские работы (полевые)"),
    QStringLiteral("Изыскательские работы (камеральные)"),
    QStringLiteral("Инженерно-геодезические работы (полевые)"),
    QStringLiteral("Проектно-планировочные работ"),
    QStringLiteral("Инженерно-геодезические работы (камеральные)"),
    QStringLiteral("Инженерно-геодезические работы"),
    QStringLiteral("Обследование - визуальный метод"),
    QStringLiteral("Обследование - инструментальний метод"),
};

// Kind of survey.
enum TVidIzisk : uint8_t {
    viNone = 0,
    viEngGeol = 1,
    viEngGeophiz = 2,
    viEngGeodez = 3,
};
inline constexpr int VidIziskCount = 4;

// Names of the kinds of survey by language, then code.
inline const QString ListVidIzisk[2][VidIziskCount] = {
    {QStringLiteral("Не определен"), QStringLiteral("Геология"), QStringLiteral("Геофизика"), QStringLiteral("Геодезия и др.")},
    {QStringLiteral("Не визначений"), QStringLiteral("Геологія"), QStringLiteral("Геофізика"), QStringLiteral("Геодезія та інше")},
};
// Short names (first row) and group adjectives (second row), by code.
inline const QString ListVidIziskShort[2][VidIziskCount] = {
    {QStringLiteral("Не определен"), QStringLiteral("геол."), QStringLiteral("геофиз."), QStringLiteral("геодез.")},
    {QStringLiteral("Не определен"), QStringLiteral("Инженерно-геологические"), QStringLiteral("Геофизические"),
     QStringLiteral("Инженерно-геодезические")},
};

// Suffixes of the survey-group formula variables and their captions (by
// language, then kind of survey).
inline const QString dzNameSufIzsk[VidIziskCount] = {
    QStringLiteral(".___"), QStringLiteral(".ГЛ"), QStringLiteral(".ГФ"), QStringLiteral(".ГД"),
};
inline const QString dzHintSufIzsk[2][VidIziskCount] = {
    {QString(), QStringLiteral("Геологические работы"), QStringLiteral("Геофизические работы"),
     QStringLiteral("Инженерно-геодезические работы")},
    {QString(), QStringLiteral("Геологічні роботи"), QStringLiteral("Геофізичні роботи"),
     QStringLiteral("Інженерно-геодезичні роботи")},
};

// Type of survey work; indexes arrays of 4.
enum TIziskType : uint8_t {
    tpIzskNone = 0,
    tpIzskPolev = 1,
    tpIzskKamer = 2,
    tpIzskLab = 3,
};
inline constexpr int IziskTypeCount = 4;

// Names of the types of survey work by language, then code.
inline const QString ListTypeizisk[2][IziskTypeCount] = {
    {QStringLiteral("Не определен"), QStringLiteral("Полевые"), QStringLiteral("Камеральные"), QStringLiteral("Лабораторные")},
    {QStringLiteral("Не визначений"), QStringLiteral("Польові"), QStringLiteral("Камеральні"), QStringLiteral("Лабораторні")},
};

// Kind of a line of an estimate; one byte.
enum TRascenkaClassType : uint8_t {
    tpNone = 0,
    tpBase = 1,
    tpManual = 2,
    tpNote = 3,
    tpTextPos = 4,
    tpRazdel = 5,
    tpN2 = 6,
    tpCalc = 7,
    tpObserveNew = 8,
    tpRazdelCalc = 9,
    tpBaseAx = 10,
    tpCalcObserveNew = 11,
};

// Kind of an inspection list.
enum TVidInspection : uint8_t {
    vinspProj = 0,
    vinspVisual = 1,
    vinspTool = 2,
    vinspIzysk = 3,
};

// Names and the main indicator in hryvnias of the first three kinds of
// inspection lists.
struct TVidInspectionItem {
    QString Name[2];
    double SumZP;
};
inline const TVidInspectionItem VidInspectionArr[3] = {
    {{QStringLiteral("проектные работы"), QStringLiteral("проєктні роботи")}, 1780.0},
    {{QStringLiteral("Обследование - визуальный метод"), QStringLiteral("Обстеження - візуальний метод")}, 1996.0},
    {{QStringLiteral("Обследование - инструментальний метод"), QStringLiteral("Обстеження - інструментальний метод")}, 2315.0},
};

// The code of the first kind of costs (display order) whose Russian or
// Ukrainian name equals the trimmed name, letter case ignored; vzNone when none.
TVidZatrat GetVidZatratVal(const QString &name);
// The name of a kind of costs in a language (1 Ukrainian, else Russian);
// empty for an unknown code.
QString GetVidZatratName(int code, int lang);

TVidIzisk GetVidIziskVal(const QString &name);
QString GetVidIziskName(int code, int lang);
// The ListVidIziskShort text of a row (0 or 1); empty outside the table.
QString GetVidIziskNameShort(int code, int row);

// Only the Russian names are recognised.
TIziskType GetTypeIziskVal(const QString &name);
QString GetTypeIziskName(int code, int lang);

// The kind of costs of survey works of a kind of survey, field or office.
// False (and vzNone) for kinds without survey works.
bool GetVzByVi(TVidIzisk vi, bool polev, TVidZatrat &vz);
