/*
 * Translates between the stored ids of estimate properties and their Russian or Ukrainian texts,
 * and supplies captions, units and pick lists for them. Going from id to text, the language picks
 * a column, where 1 is Ukrainian and other values nearly everywhere mean Russian. Going from text
 * to id, both languages are tried, and an unknown text gives a special value such as 255, -1 or
 * StadiyaNotDefined. In several tables the row position is itself the id, so the order of rows is
 * part of the stored data. The pick lists are built for both languages at the first request and
 * afterwards only read.
 */
#include "UClassTypeAndConst.h"

#include "StrUtilsQV.h"
#include "UClassVidZatrat.h"
#include "Util.h"
#include "Win1251.h"

#include <array>
#include <initializer_list>

namespace {

bool typeValidIndex(int i, int count) { return i >= 0 && i < count; }
// Anything but 1 becomes 0, so the result can index the two-row language tables without a further
// check.
int langIndex(int lang) { return lang == 1 ? 1 : 0; }

// Is accepts the name in either language, so a text is recognised whatever language it was chosen
// in. The match is exact, including case.
struct TTwoNames {
    QString Ru, Ua;
    const QString &Get(int lang) const { return lang == 1 ? Ua : Ru; }
    bool Is(const QString &name) const { return name == Ru || name == Ua; }
};

// The row number is the id that GetTypeCalc3PName takes and GetTypeCalc3PVal returns, so a new row
// belongs at the end; one put in between would change the meaning of the ids after it.
const TTwoNames TypeCalc3PNames[] = {
    {QStringLiteral("От заработной платы"), QStringLiteral("За фактичними даними")},
    {QStringLiteral("От основного показателя сметной стоимости"),
     QStringLiteral("За усередненим показником кошторисної вартості")},
    {QStringLiteral("От заработной платы с учетом количества исполнителей"),
     QStringLiteral("За фактичними даними з урахуванням кількості виконавців")},
    {QStringLiteral("От основного показателя сметной стоимости с учетом количества исполнителей"),
     QStringLiteral("За усередненим показником кошторисної вартості з урахуванням кількості виконавців")},
};

// Here too the row number is the id: 0 for the first text, 1 for the second.
const TTwoNames TypeCalcSMRNames[] = {
    {QStringLiteral("От стоимости СМР"), QStringLiteral("Від вартості БМР")},
    {QStringLiteral("От усредненной стоимости сооружений жилья"),
     QStringLiteral("Від усередненої вартості спорудження житла")},
};

const TTwoNames Koef91Set{QStringLiteral("Установлен"), QStringLiteral("Встановлено")};
const TTwoNames Koef91NotSet{QStringLiteral("Не установлен"), QStringLiteral("не встановлено")};

// Row numbers are the ids of GetTypeZatrat2PName and GetTypeZatrat2PVal, so "Геодезические" is 2.
const TTwoNames TypeZatrat2PNames[] = {
    {QStringLiteral("Проектные"), QStringLiteral("Проєктні")},
    {QStringLiteral("Геологические"), QStringLiteral("Геологічні")},
    {QStringLiteral("Геодезические"), QStringLiteral("Геодезичні")},
};

const TTwoNames YesText{QStringLiteral("Да"), QStringLiteral("Так")};
const TTwoNames NoText{QStringLiteral("Нет"), QStringLiteral("Ні")};

const TTwoNames PokazStoimostTrue{QStringLiteral("по усредненому показателю"),
                                  QStringLiteral("за усередненими показниками")};
const TTwoNames PokazStoimostFalse{QStringLiteral("по фактическим данным"), QStringLiteral("за фактичними даними")};

// Names of the tax systems, in the order of the pick list.
const QString NalogNames[2][7] = {
    {QStringLiteral("Не определена"), QStringLiteral("НДС 20%"), QStringLiteral("Единый налог 3%"),
     QStringLiteral("Единый налог 5%"), QStringLiteral("Единый налог 2%"), QStringLiteral("Единый налог 3% с ВС"),
     QStringLiteral("Единый налог 5% с ВС")},
    {QStringLiteral("Не визначена"), QStringLiteral("ПДВ 20%"), QStringLiteral("Єдиний податок 3%"),
     QStringLiteral("Єдиний податок 5%"), QStringLiteral("Єдиний податок 2%"), QStringLiteral("Єдиний податок 3% з ВЗ"),
     QStringLiteral("Єдиний податок 5% з ВЗ")},
};

// Properties of estimates from construction works, index -1 to 5:
// name Russian, name Ukrainian, unit Russian, unit Ukrainian.
const QString SmetaSMRProp[7][4] = {
    {QStringLiteral("Общая площадь, м2"), QStringLiteral("Загальна площа, м2"), QStringLiteral("м2"), QStringLiteral("м2")},
    {QStringLiteral("Общая площадь здания, м2"), QStringLiteral("Загальна площа, м2"), QStringLiteral("м2"),
     QStringLiteral("м2")},
    {QStringLiteral("Количество ученических мест"), QStringLiteral("Кількість учнівськіх місць"),
     QStringLiteral("ученического места"), QStringLiteral("учнівського місця")},
    {QStringLiteral("Количество мест, ед."), QStringLiteral("Кількість місць, од."), QStringLiteral("места"),
     QStringLiteral("місця")},
    {QStringLiteral("Количество посещений в смену"), QStringLiteral("Кількість відвідувань в зміну"),
     QStringLiteral("посещения в смену"), QStringLiteral("відвідування в зміну")},
    {QStringLiteral("Количество койко-мест"), QStringLiteral("Кількість ліжко-місць"), QStringLiteral("койко-места"),
     QStringLiteral("ліжко-місця")},
    {QStringLiteral("Общая площадь здания, м2"), QStringLiteral("Загальна площа, м2"), QStringLiteral("м2"),
     QStringLiteral("м2")},
};

// Shifts the index by one, because the table starts at -1: index 1 reads row 2, "Количество
// ученических мест". Columns 0 and 1 hold the name, 2 and 3 the unit. An index outside -1 to 5
// gives an empty text.
QString smetaSMRProp(int index, int column)
{
    if (!typeValidIndex(index + 1, 7))
        return QString();
    return SmetaSMRProp[index + 1][column];
}

// Items quoted with '"' (inner quotes doubled) and joined by ",".
class TQuotedList {
public:
    void Add(const QString &item)
    {
        // The test works even after an empty item, because each item adds at least its two quotes:
        // two empty items give "","".
        if (!FText.isEmpty())
            FText += QLatin1Char(',');
        QString q = item;
        // Doubling must happen before the outer quotes are added, or those would be doubled as
        // well. The item a "b" becomes "a ""b""".
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        FText += QLatin1Char('"') + q + QLatin1Char('"');
    }
    const QString &Text() const { return FText; }

private:
    QString FText;
};

QString quoted(std::initializer_list<QString> items)
{
    TQuotedList l;
    for (const QString &s : items)
        l.Add(s);
    return l.Text();
}

// The array size is deduced from the argument, so a list grows with its table and needs no
// separate count.
template <typename T, size_t N, typename F>
QString quotedEach(const T (&items)[N], F name)
{
    TQuotedList l;
    for (const T &item : items)
        l.Add(name(item));
    return l.Text();
}

// The case numbers are positions in ListSmetaProp, for example 9 for "Вид затрат" and 12 for
// "Система налогообложения". lang indexes arrays directly and must be 0 or 1, which the loop in
// VariantSmetaProp ensures. A property without a fixed choice gives an empty text.
QString buildVariantSmetaProp(int lang, int propNo)
{
    auto two = [lang](const TTwoNames &n) { return n.Get(lang); };
    switch (propNo) {
    case 9:
        return quotedEach(ListVidZatrat, [lang](const TVidZatratItem &i) { return i.Name[lang]; });
    case 10:
        return quoted({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                       QStringLiteral("4")});
    case 11:
        return quoted({LangArr[lang][0], LangArr[lang][1]});
    case 12:
        // The position in this list is not the id from GetNalogTypeByName: "Единый налог 3%"
        // stands at position 2 but has id 4, and "Единый налог 3% с ВС" stands at 5 with id 8.
        return quotedEach(NalogNames[lang], [](const QString &s) { return s; });
    case 16:
        return quotedEach(TypeCalc3PNames, two);
    case 17:
        return quotedEach(TypeCalcSMRNames, two);
    case 20:
        return quoted({Koef91Set.Get(lang), Koef91NotSet.Get(lang)});
    case 21:
        return quotedEach(TypeZatrat2PNames, two);
    case 23:
    case 30:
    case 32:
        // The text for true comes first in these lists.
        return quoted({YesText.Get(lang), NoText.Get(lang)});
    case 25:
        return quotedEach(TypeSmetaNameArr[lang], [](const QString &s) { return s; });
    case 28:
        // Unlike the yes/no lists, this one starts with the text for false.
        return quoted({PokazStoimostFalse.Get(lang), PokazStoimostTrue.Get(lang)});
    default:
        return QString();
    }
}

bool sameText(const QString &a, const QString &b) { return CompareTextWin1251(a, b) == 0; }

// Appends all the stages and returns where the wanted id landed in the whole list, not in the
// table, or -1 when it is absent.
template <size_t N>
int addStages(TTextWithIdList &list, int id, const TStadiitView (&stages)[N])
{
    int found = -1;
    for (const TStadiitView &st : stages) {
        // The size is taken before the append, so it is the index the stage is about to get: with
        // two entries already in the list, the first stage gets index 2.
        if (st.id == id)
            found = static_cast<int>(list.size());
        list.append({st.Name, st.id});
    }
    return found;
}

template <size_t N>
QString nameById(const TTwoNames (&names)[N], int id, int lang)
{
    return typeValidIndex(id, static_cast<int>(N)) ? names[id].Get(lang) : QString();
}

template <size_t N>
int valByName(const TTwoNames (&names)[N], const QString &name)
{
    for (size_t i = 0; i < N; ++i)
        if (names[i].Is(name))
            return static_cast<int>(i);
    // No table used here has a row 255, so nameById answers this value with an empty text.
    return 255;
}

} // namespace

// The first index is not a language, although there are two rows: row 0 holds the project's
// captions and row 1 the estimates'. The second index is the property number used by
// buildVariantSmetaProp and SPOrder.
const std::array<std::array<QString, SmetaPropCount>, 2> ListSmetaProp = [] {
    std::array<std::array<QString, SmetaPropCount>, 2> t{{{
        QStringLiteral("Стадия проектирования"),
        QStringLiteral("Наименование объекта строительства"),
        QStringLiteral("Наименование проектной организации"),
        QStringLiteral("Наименование организации заказчика"),
        QStringLiteral("Приложение"),
        QStringLiteral("Номер договора"),
        QStringLiteral("Дата договора"),
        QStringLiteral("Номер заказа"),
        QStringLiteral("Адрес объекта"),
        QStringLiteral("Вид затрат"),
        QStringLiteral("Количество знаков после запятой"),
        QStringLiteral("Язык печатных документов"),
        QStringLiteral("Система налогообложения"),
        QStringLiteral("Категория сложности"),
        QStringLiteral("Набор стадий проектирования"),
        QStringLiteral("Стоимость СМР, тыс. грн."),
        QStringLiteral("Тип расчета сметы"),
        QStringLiteral("Тип расчета сметы от СМР"),
        QStringLiteral("Площадь, здания м2"),
        QStringLiteral("Стоимость одного м2, грн"),
        QStringLiteral("Коэффициент 0.91 (ДСТУ Б Д.1.1-7:2013 п.5.2.1)"),
        QStringLiteral("Вид выполняемых работ"),
        QStringLiteral("Имя локальной сметы (вида проектных или изыскательских работ)"),
        QStringLiteral("Не является объектом НДС (п.186.3 НКУ). Исключить из расчета НДС."),
        QStringLiteral("Стоимость оборудования, тыс.грн."),
        QStringLiteral("Правила определения стоимости"),
        QStringLiteral("Класс последствий"),
        QStringLiteral("Категория сложности"),
        QStringLiteral("Тип расчета"),
        QStringLiteral("Показатель стоимости за 1 чел.-день, грн."),
        QStringLiteral("Суммировать округленные значения по базовой цене"),
        QStringLiteral("Минимальная заработная плата"),
        QStringLiteral("Учитывать стоимость экспертизы в сводной смете"),
    }}};
    // The estimates' captions differ from the project's in a few places.
    t[1] = t[0];
    // These changes must follow the copy of row 0, which would overwrite them. A caption changed
    // in row 0 also reaches row 1 unless it is replaced here.
    t[1][1] = QStringLiteral("Наименование объекта строительства, стадии проектирования, вида проектных или "
                             "изыскательских работ");
    t[1][17] = QStringLiteral("Тип расчета сметы, СМР");
    t[1][18] = QStringLiteral("Площадь здания, м2");
    t[1][19] = QStringLiteral("Стоимость одного м2, грн.");
    t[1][22] = QStringLiteral("Наименование сметы (вида проектных или изыскательских работ)");
    t[1][24] = QStringLiteral("Стоимость оборудования, тыс. грн.");
    t[1][31] = QStringLiteral("Минимальная заработная плата, грн");
    return t;
}();

// Holds each property number from 0 to 32 exactly once. When SmetaPropCount grows, the new number
// must be added here, because a missing element is silently set to 0 and would repeat property 0.
const int SPOrder[SmetaPropCount] = {0,  9,  1,  22, 17, 2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14,
                                     15, 24, 16, 18, 19, 20, 21, 23, 25, 26, 27, 28, 29, 30, 31, 32};

QString VariantSmetaProp(int lang, int propNo)
{
    // propNo is used as an array index below, so it has to be checked; the language needs no test
    // because langIndex maps it.
    if (!typeValidIndex(propNo, SmetaPropCount))
        return QString();
    // Built once; the tables it reads are initialised before any call.
    static const auto table = [] {
        std::array<std::array<QString, SmetaPropCount>, 2> t;
        for (int l = 0; l < 2; ++l)
            for (int p = 0; p < SmetaPropCount; ++p)
                t[l][p] = buildVariantSmetaProp(l, p);
        return t;
    }();
    return table[langIndex(lang)][propNo];
}

QString ListSmetaSMRProp(int index, int lang) { return smetaSMRProp(index, langIndex(lang)); }
// Adding 2 moves from the name columns to the unit columns, so language 1 reads column 3.
QString ListSmetaSMRProp_EdIzm(int index, int lang) { return smetaSMRProp(index, 2 + langIndex(lang)); }

// The current stages are searched before the old ones, so an id present in both gets its current
// name, and an id found only in the old list can still be shown.
QString GetStadiyaName(int id, int lang)
{
    const int l = langIndex(lang);
    for (const TStadiitView &st : ListStadiiView[l])
        if (st.id == id)
            return st.Name;
    for (const TStadiitView &st : ListStadiiView_Old[l])
        if (st.id == id)
            return st.Name;
    return QString();
}

int GetStadiyaVal(const QString &name)
{
    const QString s = name.trimmed();
    // Both languages are compared at the same position and the id is read from row 0, so the two
    // language rows must list their stages in the same order.
    for (int i = 0; i < StadiiViewCount; ++i)
        if (sameText(ListStadiiView[0][i].Name, s) || sameText(ListStadiiView[1][i].Name, s))
            return ListStadiiView[0][i].id;
    for (int i = 0; i < 2; ++i)
        if (sameText(ListStadiiView_Old[0][i].Name, s) || sameText(ListStadiiView_Old[1][i].Name, s))
            return ListStadiiView_Old[0][i].id;
    return StadiyaNotDefined;
}

// Offers the current stages only. An id known just to the old list gives -1, although
// GetStadiyaName still finds its name.
int AddStadiiToStrings(TTextWithIdList &list, int id, int lang)
{
    return addStages(list, id, ListStadiiView[langIndex(lang)]);
}

// Works like AddStadiiToStrings but draws on a separate set of stages.
int AddStadiiToStringsForPasteVidRabot(TTextWithIdList &list, int id, int lang)
{
    return addStages(list, id, ListStadiiViewForPasteVidRabot[langIndex(lang)]);
}

QString GetTypeCalc3PName(int id, int lang) { return nameById(TypeCalc3PNames, id, lang); }
int GetTypeCalc3PVal(const QString &name) { return valByName(TypeCalc3PNames, name); }
QString GetTypeCalcSMRName(int id, int lang) { return nameById(TypeCalcSMRNames, id, lang); }
int GetTypeCalcSMRVal(const QString &name) { return valByName(TypeCalcSMRNames, name); }
QString GetTypeZatrat2PName(int id, int lang) { return nameById(TypeZatrat2PNames, id, lang); }
int GetTypeZatrat2PVal(const QString &name) { return valByName(TypeZatrat2PNames, name); }

QString GetSMRKoef91Name(int lang, double koef)
{
    // Rounding to whole hundredths absorbs floating-point noise, so 0.9100001 still counts as
    // 0.91. The value 1 below is compared exactly, and any other factor, such as 0.95, gives an
    // empty text.
    if (RoundF(0, koef * 100) == 91)
        return Koef91Set.Get(lang);
    if (koef == 1)
        return Koef91NotSet.Get(lang);
    return QString();
}

double GetSMRKoef91Val(const QString &name)
{
    if (Koef91Set.Is(name))
        return 0.91;
    if (Koef91NotSet.Is(name))
        return 1;
    // Marks an unknown text; it cannot be confused with the two real factors, 0.91 and 1.
    return -1;
}

// The first two groups need the whole text to match, while the single tax is recognised by its
// words and then by the rate found in the text. Rates of 10%, 6% and 4% get ids too, although
// NalogNames does not offer them. Any other text gives 255.
int GetNalogTypeByName(const QString &name)
{
    const QString s = UpperWin1251(name);
    if (s == u"НЕ ОПРЕДЕЛЕНА" || s == u"НЕТ" || s == u"НЕ ВИЗНАЧЕНА")
        return 0;
    if (s == u"НДС 20%" || s == u"ПДВ 20%")
        return 1;
    if (!s.contains(u"ЕДИНЫЙ НАЛОГ") && !s.contains(u"ЄДИНИЙ ПОДАТОК"))
        return 255;
    if (s.contains(u"10%"))
        return 3;
    if (s.contains(u"6%"))
        return 2;
    if (s.contains(u"3%"))
        return name.contains(u"Единый налог 3% с ВС") || name.contains(u"Єдиний податок 3% з ВЗ") ? 8 : 4;
    if (s.contains(u"5%"))
        return name.contains(u"Единый налог 5% с ВС") || name.contains(u"Єдиний податок 5% з ВЗ") ? 9 : 5;
    if (s.contains(u"2%"))
        return 6;
    if (s.contains(u"4%"))
        return 7;
    return 255;
}

bool GetBooleanByTextRu(const QString &text)
{
    const QString s = UpperWin1251(text);
    // Any other text, an empty one included, counts as false.
    return s == u"ДА" || s == u"ТАК";
}

QString GetTextRuByBoolean(bool value, int lang)
{
    // Stricter than the other name functions here: a language other than 0 or 1 gives an empty
    // text instead of the Russian one.
    if (lang != 0 && lang != 1)
        return QString();
    return value ? YesText.Get(lang) : NoText.Get(lang);
}

QString GetTextRuByBooleanIsPokazStoimost(bool value, int lang)
{
    return value ? PokazStoimostTrue.Get(lang) : PokazStoimostFalse.Get(lang);
}

// Only the text for true is looked for, so an unknown text gives the same false as
// PokazStoimostFalse.
bool GetBooleanByTextRuIsPokazStoimost(const QString &text)
{
    return CompareTextLatin(text, PokazStoimostTrue.Ru) == 0 || CompareTextLatin(text, PokazStoimostTrue.Ua) == 0;
}
