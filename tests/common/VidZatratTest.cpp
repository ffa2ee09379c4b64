/*
 * Checks the lookup tables that tie numeric codes to Russian and Ukrainian names: kinds of costs
 * and surveys, project stages, calculation and tax types, and the properties of an estimate. Most
 * tests go from code to name and back, so a name shared by two codes in one table would fail.
 * Others fix the edges: how strictly a name is compared, and what an unknown name or a code out of
 * range gives. These differ from table to table, so one function's rule must not be assumed for
 * the next.
 */
#include "UClassTypeAndConst.h"
#include "UClassVidZatrat.h"
#include "Win1251.h"

#include <gtest/gtest.h>

TEST(VidZatrat, SetsHoldTheirMembers)
{
    struct Case { TVidZatratSet set; uint16_t bits; };
    // The code of a member is the number of its bit. vzGeodezGroup and vzGeodezGroupDSTU differ in
    // bit 7 alone. vzEmpty is not a set without members: it holds code 0, so its bits are 1 and
    // not 0.
    const Case cases[] = {
        {vzProektGroup, 0b0000000000100010},
        {vzIziskGroup, 0b0000000011011100},
        {vzIziskOnlyGroup, 0b0000000000001100},
        {vzGeodezGroup, 0b0000000001010000},
        {vzGeodezGroupDSTU, 0b0000000011010000},
        {vzInspOnlyGroup, 0b0000001100000000},
        {vzPolevGroup, 0b0000000000010100},
        {vzKamerGroup, 0b0000000001001000},
        {vzVidzatrat, 0b0000000001111111},
        {vzEmpty, 0b0000000000000001},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.set.Bits(), c.bits);
    EXPECT_TRUE(vzIziskGroup.Contains(vzEngGeoDSTU));
    EXPECT_FALSE(vzGeodezGroup.Contains(vzEngGeoDSTU));
    TVidZatratSet s;
    s.Include(vzinspTool);
    s.Include(vzProj);
    s.Exclude(vzProj);
    // A new set starts with no bits. vzProj goes in and out again, and what remains is vzinspTool,
    // whose code 9 gives bit 9.
    EXPECT_EQ(s, TVidZatratSet::FromBits(1u << 9));
}

TEST(VidZatrat, EveryNameLooksUpInBothLanguages)
{
    // The table is walked by position, but lookup goes by item.Code, since the two orders differ.
    for (const TVidZatratItem &item : ListVidZatrat) {
        for (int lang = 0; lang < 2; ++lang) {
            EXPECT_EQ(GetVidZatratName(item.Code, lang), item.Name[lang]);
            EXPECT_EQ(GetVidZatratVal(item.Name[lang]), item.Code) << item.Name[lang].toStdString();
        }
    }
    // Surrounding spaces and case are ignored, for Cyrillic letters too. A name not in the table
    // gives vzNone.
    EXPECT_EQ(GetVidZatratVal(QStringLiteral("  проєктні роботи ")), vzProj);
    EXPECT_EQ(GetVidZatratVal(QStringLiteral("ИНЖЕНЕРНО-ГЕОДЕЗИЧЕСКИЕ РАБОТЫ")), vzEngGeoDSTU);
    EXPECT_EQ(GetVidZatratVal(QStringLiteral("Изыскательские работы  (камеральные)")), vzIziskKamer);
    EXPECT_EQ(GetVidZatratVal(QStringLiteral("Геология")), vzNone);
    // 5 is a code and not a position in the table. Language 2 falls back to Russian, and a code
    // without an entry gives an empty string.
    EXPECT_EQ(GetVidZatratName(5, 1), QStringLiteral("Проєктно-планувальні роботи"));
    EXPECT_EQ(GetVidZatratName(5, 2), QStringLiteral("Проектно-планировочные работы"));
    EXPECT_EQ(GetVidZatratName(12, 0), QString());
    // Display order keeps the planning works right after the design works.
    EXPECT_EQ(ListVidZatrat[2].Code, vzProjPlan);
}

TEST(VidZatrat, SuffixTablesAreIndexedByKind)
{
    // The suffix is joined straight to a variable's name and brings its own dot, so callers must
    // not add one.
    EXPECT_EQ(QStringLiteral("TOTAL_ESTIMATE") + dzNameSuf[vzProj], QStringLiteral("TOTAL_ESTIMATE.ПР"));
    EXPECT_EQ(dzNameSuf[vzProjPlan], QStringLiteral(".ПРП"));
    EXPECT_EQ(dzNameSuf[vzinspTool], QStringLiteral(".ОИ"));
    EXPECT_TRUE(dzHintSuf[vzNone].isEmpty());
    // The survey suffixes are indexed by kind of survey, not by kind of cost. The hints take the
    // language as first index and the kind as second.
    EXPECT_EQ(dzNameSufIzsk[viEngGeodez], QStringLiteral(".ГД"));
    EXPECT_EQ(dzHintSufIzsk[1][viEngGeol], QStringLiteral("Геологічні роботи"));
    for (const QString &s : dzNameSuf)
        EXPECT_TRUE(CanEncodeWin1251(s));
}

TEST(VidIzisk, NamesAndShortNames)
{
    // Here the code is also the index in the table, so inserting a name in the middle would shift
    // the codes after it.
    for (int code = 0; code < VidIziskCount; ++code)
        for (int lang = 0; lang < 2; ++lang) {
            EXPECT_EQ(GetVidIziskVal(ListVidIzisk[lang][code]), code);
            EXPECT_EQ(GetVidIziskName(code, lang), ListVidIzisk[lang][code]);
        }
    EXPECT_EQ(GetVidIziskVal(QStringLiteral(" геодезія та інше ")), viEngGeodez);
    // The whole name has to match: "Геодезия" alone gives viNone, though a longer name starting
    // with the Ukrainian word for it is known.
    EXPECT_EQ(GetVidIziskVal(QStringLiteral("Геодезия")), viNone);
    EXPECT_EQ(GetVidIziskName(4, 0), QString());
    EXPECT_EQ(GetVidIziskNameShort(2, 0), QStringLiteral("геофиз."));
    EXPECT_EQ(GetVidIziskNameShort(3, 1), QStringLiteral("Инженерно-геодезические"));
    // Language 2 gives an empty string here, with no fallback to Russian as in GetVidZatratName.
    EXPECT_EQ(GetVidIziskNameShort(3, 2), QString());
}

TEST(TypeIzisk, OnlyRussianNamesAreRecognised)
{
    // Names can be had in both languages, but only table 0 is searched on the way back. A
    // Ukrainian name therefore gives tpIzskNone, and code that stores the shown text cannot
    // recover the type from it.
    for (int code = 0; code < IziskTypeCount; ++code) {
        EXPECT_EQ(GetTypeIziskVal(ListTypeizisk[0][code]), code);
        EXPECT_EQ(GetTypeIziskName(code, 1), ListTypeizisk[1][code]);
    }
    EXPECT_EQ(GetTypeIziskVal(QStringLiteral(" лабораторные")), tpIzskLab);
    EXPECT_EQ(GetTypeIziskVal(QStringLiteral("Лабораторні")), tpIzskNone);
}

TEST(VidIzisk, KindOfCostsOfSurvey)
{
    struct Case { TVidIzisk vi; bool polev; bool ok; TVidZatrat vz; };
    // The flag chooses between field work and its desk counterpart: viEngGeodez gives vzEngGeo
    // with true and vzEngGeoKamer with false.
    const Case cases[] = {
        {viEngGeol, true, true, vzIzisk},        {viEngGeol, false, true, vzIziskKamer},
        {viEngGeophiz, true, true, vzIzisk},     {viEngGeodez, true, true, vzEngGeo},
        {viEngGeodez, false, true, vzEngGeoKamer}, {viNone, true, false, vzNone},
    };
    for (const Case &c : cases) {
        // Starts from a value that no row expects, so the test fails if GetVzByVi leaves the
        // argument untouched. On failure it must return false and also set vzNone.
        TVidZatrat vz = vzinspTool;
        EXPECT_EQ(GetVzByVi(c.vi, c.polev, vz), c.ok);
        EXPECT_EQ(vz, c.vz);
    }
}

TEST(Stadii, NamesAndValues)
{
    for (int lang = 0; lang < 2; ++lang) {
        for (const TStadiitView &st : ListStadiiView[lang]) {
            EXPECT_EQ(GetStadiyaName(st.id, lang), st.Name);
            EXPECT_EQ(GetStadiyaVal(st.Name), st.id);
        }
        // The older names must resolve in both directions as well. An id that stood in both tables
        // would need the same name in each, or one of the two loops would fail.
        for (const TStadiitView &st : ListStadiiView_Old[lang]) {
            EXPECT_EQ(GetStadiyaName(st.id, lang), st.Name);
            EXPECT_EQ(GetStadiyaVal(st.Name), st.id);
        }
    }
    EXPECT_EQ(GetStadiyaVal(QStringLiteral("ТЭО и эскизный проект")), 8);
    // Spaces at the ends and case are ignored, and that includes the Ukrainian letter "Ґ" in the
    // middle of the word.
    EXPECT_EQ(GetStadiyaVal(QStringLiteral(" технико-економічне обҐрунтування ")), 5);
    EXPECT_EQ(GetStadiyaVal(QStringLiteral("стадия")), 3);
    EXPECT_EQ(GetStadiyaName(8, 0), QStringLiteral("ТЭО и эскизный проект"));
    EXPECT_EQ(GetStadiyaName(11, 0), QString());
}

TEST(Stadii, AddToStrings)
{
    // The list starts with an entry of its own, to show that stages are appended and nothing is
    // cleared: 1 + 9 gives the 10 entries below.
    TTextWithIdList list{{QStringLiteral("x"), 99}};
    EXPECT_EQ(AddStadiiToStrings(list, 0, 1), 6);
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list[1], (TTextWithId{QStringLiteral("Ескізний проєкт"), 4}));
    EXPECT_EQ(list[9], (TTextWithId{QStringLiteral("Передпроєктні роботи"), 10}));

    TTextWithIdList paste;
    // The return value is -1 although three stages were added to an empty list, so -1 must not be
    // read as "nothing added".
    EXPECT_EQ(AddStadiiToStringsForPasteVidRabot(paste, 4, 0), -1);
    ASSERT_EQ(paste.size(), 3);
    EXPECT_EQ(paste[2], (TTextWithId{QStringLiteral("Рабочая документация"), 0}));
    EXPECT_EQ(AddStadiiToStringsForPasteVidRabot(paste, 1, 0), 4);
}

TEST(TypeAndConst, CalculationTypesInBothLanguages)
{
    // Function pointers let one loop check three pairs of functions that follow the same rules.
    // The valid ids run from 0 to count - 1.
    struct Table { QString (*name)(int, int); int (*val)(const QString &); int count; };
    const Table tables[] = {
        {GetTypeCalc3PName, GetTypeCalc3PVal, 4},
        {GetTypeCalcSMRName, GetTypeCalcSMRVal, 2},
        {GetTypeZatrat2PName, GetTypeZatrat2PVal, 3},
    };
    for (const Table &t : tables) {
        for (int id = 0; id < t.count; ++id)
            for (int lang = 0; lang < 2; ++lang) {
                const QString n = t.name(id, lang);
                EXPECT_FALSE(n.isEmpty());
                EXPECT_EQ(t.val(n), id);
            }
        // The first id past the end and -1 both give an empty name, while an unknown name gives
        // 255 and not -1. Callers have to test for that number.
        EXPECT_EQ(t.name(t.count, 0), QString());
        EXPECT_EQ(t.name(-1, 1), QString());
        EXPECT_EQ(t.val(QStringLiteral("???")), 255);
    }
    EXPECT_EQ(GetTypeCalc3PName(1, 1), QStringLiteral("За усередненим показником кошторисної вартості"));
    EXPECT_EQ(GetTypeCalcSMRName(0, 1), QStringLiteral("Від вартості БМР"));
    // Exact comparison: case matters.
    EXPECT_EQ(GetTypeZatrat2PVal(QStringLiteral("проектные")), 255);
}

TEST(TypeAndConst, Koef91)
{
    // 0.909 and 0.91 both count as set, and 1.0 as not set; 0.95 is neither and gives an empty
    // string. The way back yields 0.91, so 0.909 does not survive a trip through its name.
    EXPECT_EQ(GetSMRKoef91Name(0, 0.909), QStringLiteral("Установлен"));
    EXPECT_EQ(GetSMRKoef91Name(1, 0.91), QStringLiteral("Встановлено"));
    EXPECT_EQ(GetSMRKoef91Name(0, 1.0), QStringLiteral("Не установлен"));
    EXPECT_EQ(GetSMRKoef91Name(1, 1.0), QStringLiteral("не встановлено"));
    EXPECT_EQ(GetSMRKoef91Name(0, 0.95), QString());
    EXPECT_EQ(GetSMRKoef91Val(QStringLiteral("Встановлено")), 0.91);
    EXPECT_EQ(GetSMRKoef91Val(QStringLiteral("Не установлен")), 1.0);
    // The comparison is exact: a lower-case first letter is enough to get -1.0, which stands for
    // an unknown name.
    EXPECT_EQ(GetSMRKoef91Val(QStringLiteral("установлен")), -1.0);
}

TEST(TypeAndConst, NalogTypeByName)
{
    struct Case { const char16_t *name; int type; };
    // Words and rates are matched without regard to case, but the ending "с ВС" is not: in
    // capitals the 3% name gives 4, the type without the ending, instead of 8. A name without a
    // rate, or with a rate not in the table, gives 255.
    const Case cases[] = {
        {u"Не определена", 0},        {u"нет", 0},
        {u"Не визначена", 0},         {u"НДС 20%", 1},
        {u"пдв 20%", 1},              {u"Единый налог 10%", 3},
        {u"Единый налог 6%", 2},      {u"Единый налог 3%", 4},
        {u"Единый налог 3% с ВС", 8}, {u"Єдиний податок 3% з ВЗ", 8},
        {u"ЕДИНЫЙ НАЛОГ 3% С ВС", 4}, {u"єдиний податок 5%", 5},
        {u"Єдиний податок 5% з ВЗ", 9}, {u"Единый налог 2%", 6},
        {u"Единый налог 4%", 7},      {u"Единый налог", 255},
        {u"УСН", 255},                {u"НДС 7%", 255},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetNalogTypeByName(QString::fromUtf16(c.name)), c.type) << QString::fromUtf16(c.name).toStdString();
}

TEST(TypeAndConst, YesNoTexts)
{
    // Yes is accepted in both languages and in either case, but spaces are not trimmed, so " Да"
    // counts as no. Unknown text cannot be told apart from a real "no".
    EXPECT_TRUE(GetBooleanByTextRu(QStringLiteral("да")));
    EXPECT_TRUE(GetBooleanByTextRu(QStringLiteral("Так")));
    EXPECT_FALSE(GetBooleanByTextRu(QStringLiteral(" Да")));
    EXPECT_FALSE(GetBooleanByTextRu(QStringLiteral("Ні")));
    EXPECT_EQ(GetTextRuByBoolean(true, 0), QStringLiteral("Да"));
    EXPECT_EQ(GetTextRuByBoolean(false, 1), QStringLiteral("Ні"));
    EXPECT_EQ(GetTextRuByBoolean(true, 2), QString());

    for (int lang = 0; lang < 2; ++lang)
        for (bool v : {false, true})
            EXPECT_EQ(GetBooleanByTextRuIsPokazStoimost(GetTextRuByBooleanIsPokazStoimost(v, lang)), v);
    EXPECT_EQ(GetTextRuByBooleanIsPokazStoimost(true, 1), QStringLiteral("за усередненими показниками"));
    // Only Latin letters ignore case; these texts have none.
    EXPECT_FALSE(GetBooleanByTextRuIsPokazStoimost(QStringLiteral("По усредненому показателю")));
}

TEST(SmetaProp, CaptionsPickListsAndOrder)
{
    // Both captions of property 17 are Russian and differ in wording, so the second table is not
    // simply a translation of the first.
    EXPECT_EQ(ListSmetaProp[0][17], QStringLiteral("Тип расчета сметы от СМР"));
    EXPECT_EQ(ListSmetaProp[1][17], QStringLiteral("Тип расчета сметы, СМР"));
    EXPECT_EQ(ListSmetaProp[1][31], QStringLiteral("Минимальная заработная плата, грн"));

    // Every number appears once in the display order.
    std::vector<int> seen(SmetaPropCount, 0);
    // Using at() makes a number outside the range throw instead of writing past the vector. A
    // count of exactly 1 for every number then means that none is missing or repeated.
    for (int n : SPOrder)
        ++seen.at(n);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), SmetaPropCount);
    EXPECT_EQ(SPOrder[3], 22);

    // A pick list is one string of quoted items with commas between them. The loop at the end
    // splits it at the commas and cuts off the quotes with mid(1, size - 2): "Так" with its quotes
    // has 5 characters, and 3 remain. This works only as long as no tax name contains a comma.
    EXPECT_EQ(VariantSmetaProp(0, 10), QStringLiteral("\"0\",\"1\",\"2\",\"3\",\"4\""));
    EXPECT_EQ(VariantSmetaProp(1, 23), QStringLiteral("\"Так\",\"Ні\""));
    EXPECT_EQ(VariantSmetaProp(1, 11), QStringLiteral("\"Російська\",\"Українська\""));
    EXPECT_EQ(VariantSmetaProp(0, 28), QStringLiteral("\"по фактическим данным\",\"по усредненому показателю\""));
    EXPECT_TRUE(VariantSmetaProp(0, 9).startsWith(QStringLiteral("\"Не определен\",\"Проектные работы\",\"Проектно-")));
    EXPECT_TRUE(VariantSmetaProp(1, 12).endsWith(QStringLiteral(",\"Єдиний податок 5% з ВЗ\"")));
    EXPECT_TRUE(VariantSmetaProp(1, 25).endsWith(QStringLiteral("(наказ №281)\"")));
    // Properties without a pick list, and numbers past the end, both give an empty string.
    EXPECT_EQ(VariantSmetaProp(0, 0), QString());
    EXPECT_EQ(VariantSmetaProp(0, 33), QString());
    // Every tax name of the pick list is recognised.
    for (int lang = 0; lang < 2; ++lang)
        for (const QString &item : VariantSmetaProp(lang, 12).split(QLatin1Char(',')))
            EXPECT_NE(GetNalogTypeByName(item.mid(1, item.size() - 2)), 255) << item.toStdString();
}

TEST(SmetaProp, ConstructionWorksProperties)
{
    // Indexing starts at -1, which is a real entry here and not a sign of "not found". The first
    // indexes outside the range, -2 and 6, give an empty string.
    EXPECT_EQ(ListSmetaSMRProp(-1, 0), QStringLiteral("Общая площадь, м2"));
    EXPECT_EQ(ListSmetaSMRProp(1, 1), QStringLiteral("Кількість учнівськіх місць"));
    EXPECT_EQ(ListSmetaSMRProp_EdIzm(4, 1), QStringLiteral("ліжко-місця"));
    EXPECT_EQ(ListSmetaSMRProp_EdIzm(5, 0), QStringLiteral("м2"));
    EXPECT_EQ(ListSmetaSMRProp(6, 0), QString());
    EXPECT_EQ(ListSmetaSMRProp_EdIzm(-2, 0), QString());
}

TEST(TypeAndConst, AllTextsHaveWin1251Form)
{
    for (int l = 0; l < 2; ++l) {
        // Some properties have no pick list, so an empty string also passes through
        // CanEncodeWin1251 here and must be accepted.
        for (int p = 0; p < SmetaPropCount; ++p) {
            EXPECT_TRUE(CanEncodeWin1251(ListSmetaProp[l][p]));
            EXPECT_TRUE(CanEncodeWin1251(VariantSmetaProp(l, p)));
        }
        for (const TStadiitView &st : ListStadiiView[l])
            EXPECT_TRUE(CanEncodeWin1251(st.Name));
        for (const QString &s : TypeSmetaNameArr[l])
            EXPECT_TRUE(CanEncodeWin1251(s));
    }
}
