#pragma once
// Small enumerations of an estimate with their Russian and Ukrainian texts:
// stages of design, calculation types, tax systems, normative variants,
// yes/no texts, and the captions, pick lists and order of the estimate
// properties that the property grids show. Language codes: 0 Russian,
// 1 Ukrainian; any other code reads as Russian.

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// Captions of the two languages (by interface language, then language).
inline const QString LangArr[2][2] = {
    {QStringLiteral("Русский"), QStringLiteral("Украинский")},
    {QStringLiteral("Російська"), QStringLiteral("Українська")},
};

// The Ukrainian captions naming the contractor or the customer of a document
// (print and workbook title blocks) are built on this one genitive: typed
// anew in each caption it kept coming back misspelt.
inline QString OrganizationUa() { return QStringLiteral("організації"); }

// A stage of design.
struct TStadiitView {
    uint8_t id;
    QString Name;
};

inline constexpr int StadiiViewCount = 9;
inline constexpr int StadiyaNotDefined = 3;

// Current stages by language, in display order.
inline const TStadiitView ListStadiiView[2][StadiiViewCount] = {
    {
        {4, QStringLiteral("Эскизный проект")},
        {5, QStringLiteral("Технико-экономическое обоснование")},
        {6, QStringLiteral("Технико-экономический расчет")},
        {2, QStringLiteral("Проект")},
        {1, QStringLiteral("Рабочий проект")},
        {0, QStringLiteral("Рабочая документация")},
        {3, QStringLiteral("Не определена")},
        {9, QStringLiteral("Повторная экспертиза")},
        {10, QStringLiteral("Предпроектные работы")},
    },
    {
        {4, QStringLiteral("Ескізний проєкт")},
        {5, QStringLiteral("Технико-економічне обґрунтування")},
        {6, QStringLiteral("Технико-економічний розрахунок")},
        {2, QStringLiteral("Проєкт")},
        {1, QStringLiteral("Робочий проєкт")},
        {0, QStringLiteral("Робоча документація")},
        {3, QStringLiteral("Не визначена")},
        {9, QStringLiteral("Повторна експертиза")},
        {10, QStringLiteral("Передпроєктні роботи")},
    },
};

// Retired stages that old documents may hold.
inline const TStadiitView ListStadiiView_Old[2][2] = {
    {{7, QStringLiteral("Рабочая документация без проекта")}, {8, QStringLiteral("ТЭО и эскизный проект")}},
    {{7, QStringLiteral("Робоча документація без проєкту")}, {8, QStringLiteral("ТЕО і ескізний проєкт")}},
};

// The stages offered when kinds of works are pasted.
inline const TStadiitView ListStadiiViewForPasteVidRabot[2][3] = {
    {{2, QStringLiteral("Проект")}, {1, QStringLiteral("Рабочий проект")}, {0, QStringLiteral("Рабочая документация")}},
    {{2, QStringLiteral("Проєкт")}, {1, QStringLiteral("Робочий проєкт")}, {0, QStringLiteral("Робоча документація")}},
};

// Normative variants (estimating methods) by language, then method.
inline constexpr int TypeSmetaCount = 6;
inline const QString TypeSmetaNameArr[2][TypeSmetaCount] = {
    {
        QStringLiteral("ДБН Д 1.1-7-2000"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №1"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №2"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №3"),
        QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)"),
    },
    {
        QStringLiteral("ДБН Д 1.1-7-2000"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №1"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №2"),
        QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №3"),
        QStringLiteral("КНУ Настанова з визначення вартості ПВР (наказ №281)"),
    },
};

// Estimate properties: captions (interface texts, two variants), pick lists
// and display order.
inline constexpr int SmetaPropCount = 33;
// Row 0 names the project's properties, row 1 the estimates'.
extern const std::array<std::array<QString, SmetaPropCount>, 2> ListSmetaProp;
extern const int SPOrder[SmetaPropCount];
// The pick list of a property in a language, as a comma text of quoted
// items; empty for properties without a pick list or outside 0-32.
QString VariantSmetaProp(int lang, int propNo);

// Properties of estimates computed from construction works (index -1 to 5)
// and their units; empty outside the range.
QString ListSmetaSMRProp(int index, int lang);
QString ListSmetaSMRProp_EdIzm(int index, int lang);

// A text with an id attached, as list boxes keep them.
struct TTextWithId {
    QString Text;
    int Id = 0;
    bool operator==(const TTextWithId &) const = default;
};
using TTextWithIdList = QList<TTextWithId>;

// The name of a stage (current stages, then retired ones); empty when unknown.
QString GetStadiyaName(int id, int lang);
// The id of the stage named, letter case ignored; StadiyaNotDefined when none.
int GetStadiyaVal(const QString &name);
// Appends the nine stage names with their ids; the index in the list of the
// given id, or -1.
int AddStadiiToStrings(TTextWithIdList &list, int id, int lang);
int AddStadiiToStringsForPasteVidRabot(TTextWithIdList &list, int id, int lang);

// Calculation types of estimates by labour (0-3); 255 for an unknown name.
QString GetTypeCalc3PName(int id, int lang);
int GetTypeCalc3PVal(const QString &name);
// Calculation types of estimates from construction works (0-1).
QString GetTypeCalcSMRName(int id, int lang);
int GetTypeCalcSMRVal(const QString &name);
// The coefficient 0.91 of construction-works estimates: set or not set.
QString GetSMRKoef91Name(int lang, double koef);
// 0.91, 1, or -1 for an unknown name.
double GetSMRKoef91Val(const QString &name);
// Kinds of works of estimates by price collections (0-2).
QString GetTypeZatrat2PName(int id, int lang);
int GetTypeZatrat2PVal(const QString &name);

// Tax type of a tax-system name: 0 none, 1 VAT 20%, 2-9 single-tax
// variants, 255 unknown.
int GetNalogTypeByName(const QString &name);

bool GetBooleanByTextRu(const QString &text);
QString GetTextRuByBoolean(bool value, int lang);
QString GetTextRuByBooleanIsPokazStoimost(bool value, int lang);
bool GetBooleanByTextRuIsPokazStoimost(const QString &text);
