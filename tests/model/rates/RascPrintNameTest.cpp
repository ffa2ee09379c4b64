// The printed basis reference of a rate line in both languages, for each
// family of price collections and the books with names of their own, and
// the work column of the printed forms.

#include "RatesTestSupport.h"
#include "TestSupport.h"
#include "UClassObosnovVEZ.h"

#include <gtest/gtest.h>

namespace {

// Compares the printed texts of a rate line with golden strings. Reference() runs one code through
// get_NameForPrint, which returns the full reference and hands back its table part through a
// by-reference argument; the tests check both and that they agree. Later tests cover a table text
// set by hand, the shortened second reference of an interpolation, line kinds that print nothing,
// and the assembly of the work column from name, main indicator, formula, note and quantity.
class RascPrintNameTest : public RatesTest {};

// One golden row: the short code and the text expected for language 0 (Ru) and language 1 (Ua).
// The strings are UTF-8 and go through fromUtf8 before use. Blanks count: most table texts begin
// with one, which after the ", " separator gives the double blank seen in the rows.
struct TReference {
    const char *Code;
    const char *Ru;
    const char *Ua;
};

// Golden references: book text, ", ", table text.
const TReference References[] = {
    // Design works.
    {"П1-5-3", "СЦПРС-90 Раздел 1,  табл.1-5 п.3", "ЗЦПРБ-90 Розділ 1,  табл.1-5 п.3"},
    {"П1-15-3-2", "СЦПРС-90 Раздел 1,  табл.1-15 п.3-2", "ЗЦПРБ-90 Розділ 1,  табл.1-15 п.3-2"},
    {"П1-16-3-2", "СЦПРС-90 Раздел 1,  табл.1-16 п.3", "ЗЦПРБ-90 Розділ 1,  табл.1-16 п.3"},
    {"П1-7А-2-1", "СЦПРС-90 Раздел 1,  табл.1-7А п.2", "ЗЦПРБ-90 Розділ 1,  табл.1-7А п.2"},
    {"П62-1-4-1", "СЦПРС-90 Раздел 62,  табл.62-1 п.4", "ЗЦПРБ-90 Розділ 62,  табл.62-1 п.4"},
    {"П72-2-3", "ВСЦНПР-91,  табл.72-2 п.3", "ТЗЦНПР-91,  табл.72-2 п.3"},
    {"П90-1-1", "БПСПП-91 с доп. 98г.,  табл.90-1 п.1", "БПВПП-91 с доп. 98г.,  табл.90-1 п.1"},
    {"ПЭ1-3-4", "СЦПР, включ. в гл. 1 свод. смет. расчета по электросетевым объектам,  табл.3 п.4",
     "ЗЦПР, що включ. в гл. 1 звед. кошторис. розрахунку по електромережевим об'єктам,  табл.3 п.4"},
    {"ППЭ1-2-1", "Ценник на предпроект. работы для электросетевого стр-ва,  табл.2 п.1",
     "Цінник на передпроєкт. роботи для електромережевого буд-ва,  табл.2 п.1"},
    {"Л1-4-2", "РД12.18.068-88,  табл.1 п.2", "РД12.18.068-88,  табл.1 п.2"},
    // Capital repair.
    {"К2-3-4", "СЦПРКапРем(В)-90 Часть 2,  табл.2-3 п.4", "ЗЦПРКапРем(Т)-90 Частина 2,  табл.2-3 п.4"},
    {"К1-1-А-11", "СЦПРКапРем(В)-90,  Общая часть п.11 ", "ЗЦПРКапРем(Т)-90,  Загальна частина п.11 "},
    // Survey works.
    {"И1-2-3", "СЦИР-82 с изм. 90г. Часть 1,  табл.1-2 п.3", "ЗЦВР-82 зі змін. 90р. Частина 1,  табл.1-2 п.3"},
    {"И64-1-1", "СЦИР-90 Часть 64,  табл.64-1 п.1", "ЗЦВР-90 Частина 64,  табл.64-1 п.1"},
    {"И4-308-9", "СЦИР-82 с изм. 90г. Часть 4,  табл.308 прим. п.4 ",
     "ЗЦВР-82 зі змін. 90р. Частина 4,  табл.308 прим. п.4"},
    {"И4-211-4", "СЦИР-82 с изм. 90г. Часть 4,  прим. к табл.4-211 п.1",
     "ЗЦВР-82 зі змін. 90р. Частина 4,  прим. до табл.4-211 п.1"},
    {"И4-218-5", "СЦИР-82 с изм. 90г. Часть 4,  прим. к табл.4-218 п.3",
     "ЗЦВР-82 зі змін. 90р. Частина 4,  прим. до табл.4-218 п.3"},
    {"И4-233-3-2", "СЦИР-82 с изм. 90г. Часть 4,  прим. к табл.4-233 п.2",
     "ЗЦВР-82 зі змін. 90р. Частина 4,  прим. до табл.4-233 п.2"},
    {"И4-246-5", "СЦИР-82 с изм. 90г. Часть 4,  табл.4-246 прим.1", "ЗЦВР-82 зі змін. 90р. Частина 4,  табл.4-246 прим.1"},
    {"И4-293-10", "СЦИР-82 с изм. 90г. Часть 4,  п/р \"Камер.геофиз.раб.\" ",
     "ЗЦВР-82 зі змін. 90р. Частина 4,  п/р \"Камер.геофиз.раб.\" "},
    {"В2-1-3",
     "Ценник на произв. полев. и камер. работ по наблюд. методом регистрации ЕИЭМПЗ при изучении ОГП,  табл.1",
     "Цінник на викон. польов. та камер. робіт із спост. методом реєстрації ПІЕПЗ при вивченні НГП,  табл.1"},
    {"В18-4-1", "Ценник на произв. водолаз. обслед. гидротехнич. сооруж. и улож. трубопров.,  табл.4",
     "Цінник на вик. водолаз. обстеж. гідротехніч. споруд і проклад. трубопров.,  табл.4"},
    {"И9-5-2-1", "СЦИР-82 с изм. 90г. Приложение 3,  табл.5 п.2", "ЗЦВР-82 зі змін. 90р. Додаток 3,  табл.5 п.2"},
    // Family 4.
    {"Н1-2-3", "ЦРКДНО-87 Раздел 1,  табл.1-2 п.3", "ЦРКДНУ-87 Розділ 1,  табл.1-2 п.3"},
    // Topographic and land-cadastre works (tables in two parts).
    {"ТК1-1-2-3", "Сб. укруп. смет. расц. на топографо-геодез. и картограф. раб. , табл.1-2 п.3",
     "Зб. укруп. кошт. розц. на топографо-геодез. та картограф. роб. , табл.1-2 п.3"},
    {"ЗК1-1-2-3", "Размер опл. зем.-кадастр. работ и усл. , табл.1-2 п.3",
     "Розмір опл. зем.-кадастр. робіт та посл. , табл.1-2 п.3"},
    // Departmental collections.
    {"В4-1-2", "НЗТС-90,  табл.1 п.2", "НВПВ-90,  табл.1 п.2"},
    {"В5-1-2", "Ведомственный сборник цен на разработку схем газоснабжения,  табл.1 п.2", "НВПВ-90,  табл.1 п.2"},
    {"В14-3-4", "СЦПРС-90 Отраслевой раздел - авиапром. ,  табл.14-3 п.4",
     "ЗЦПРБ-90 Галузевий розділ - авіапром. ,  табл.14-3 п.4"},
    {"В17-1-2-3", "СЦН ОТС-91,  табл.1-2 п.3", "СЦН ОТС-91,  табл.1-2 п.3"},
    {"В38-2-1", "Приложение к Разделу 38 СЦПР,  табл.2 п.1", "Додаток до Розділу 38 ЗЦПР,  табл.2 п.1"},
    {"В79-2-3-1", "ЦВПР-89 Ценник на внестадийные проектные работы ,  табл.2 п.3",
     "ЦППР-89 Цінник на позастадійні проєктні роботи ,  табл.2 п.3"},
    {"В15-14-2",
     "Сб.№181 Сборник цен на проектные и обследовательские работы для капитального ремонта искусственных "
     "сооружений ,  табл.5.8 п.2",
     "Зб.№181 Збірник цін на проєктні та обстежувальні роботи для капітального ремонту штучних споруд ,  "
     "табл.5.8 п.2"},
    {"ОР91-18-3", " СЦ на обмер.-обс. и проект. раб. для кап. ремонта ,  табл.18 п.3",
     " ЗЦ на обмір.-обс. и проєкт. раб. для кап. ремонту ,  табл.18 п.3"},
    {"ОР91-21-3", " СЦ на обмер.-обс. и проект. раб. для кап. ремонта ,  табл.21",
     " ЗЦ на обмір.-обс. и проєкт. раб. для кап. ремонту ,  табл.21"},
    {"В6-1-2", ", 1", ", 1"},
    // Land management, energy, family 15.
    {"ЗУ1-2-3", "Цены на проект. и изыск. работы по землеустройству и зем. кадастру,  табл.2 п.3",
     "Ціни на проєкт. та вишук. роботи по землеустрою та зем. кадастру,  табл.2 п.3"},
    {"СОУ5-1-2-3", "СОУ-Н МЕВ 45.2-37471933-44:2011,  табл.1.2 п.3", "СОУ-Н МЕВ 45.2-37471933-44:2011,  табл.1.2 п.3"},
    {"ЭС1-2-3", "Прил. к письму УКРСЕЛЬЭНЕРГОПРОЕКТ от 20.10.2008 №04-01/760 ,  табл.2 п.3",
     "Додат. до листа УКРСІЛЬЕНЕРГОПРОЕКТ від 20.10.2008 №04-01/760 ,  табл.2 п.3"},
    {"ПЛ1-2-4", "Сб.П1,  табл.2 п.4", "Зб.П1,  табл.2 п.4"},
    // No naming rule: the code itself.
    {"ГНЧ1-2-3", "ГНЧ1-2-3", "ГНЧ1-2-3"},
};

// The code is written straight into FObosnov of a temporary line. The table argument is both input
// and output: some kinds leave it as it was, so what the caller put there beforehand matters to
// the checks.
QString Reference(TRascenkaClassType kind, const QString &code, int lang, QString &table)
{
    TTestLine line(kind);
    line.FObosnov = code;
    return line.get_NameForPrint(lang, false, table);
}

TEST_F(RascPrintNameTest, ReferencesOfEveryFamilyInBothLanguages)
{
    for (const TReference &r : References) {
        const QString code = QString::fromUtf8(r.Code);
        for (int lang : {0, 1}) {
            // The marker makes an untouched table visible, because no expected reference ends in
            // ", stale".
            QString table = QStringLiteral("stale");
            const QString expected = QString::fromUtf8(lang == 0 ? r.Ru : r.Ua);
            EXPECT_EQ(Reference(tpBase, code, lang, table), expected) << r.Code << " " << lang;
            // A book without a naming rule prints its bare code, which has no separator to look
            // for. For the others the text must end in the table part; В6-1-2 shows the extreme
            // case, where the book text is empty and ", 1" leaves "1" as the table.
            if (expected != code) {
                EXPECT_TRUE(expected.endsWith(QStringLiteral(", ") + table)) << r.Code << " " << table.toStdString();
            }
        }
    }
    // Formula lines and rates with Latin names print like standard rates.
    QString table;
    EXPECT_EQ(Reference(tpCalc, QStringLiteral("П1-5-3"), 0, table), QStringLiteral("СЦПРС-90 Раздел 1,  табл.1-5 п.3"));
    EXPECT_EQ(Reference(tpBaseAx, QStringLiteral("П1-5-3"), 1, table), QStringLiteral("ЗЦПРБ-90 Розділ 1,  табл.1-5 п.3"));
    EXPECT_EQ(Reference(tpBase, QStringLiteral("ГНЧ1-2-3"), 0, table), QStringLiteral("ГНЧ1-2-3"));
    // Without a naming rule the table argument still receives the table number from the code, the
    // 2 of ГНЧ1-2-3, although the reference does not set it apart.
    EXPECT_EQ(table, QStringLiteral("2"));
}

TEST_F(RascPrintNameTest, TablesOfBookV15AndItemsOfFamily15)
{
    // Printed numbers here do not follow from the code by a plain rule. In В15 table 3 prints as
    // 1.5 and table 26 as 6.3, while table 27 prints no number at all. In ПЛ1 the fourth part can
    // change the whole text: 1-5 gives table 1 item 5, 1-5-1 gives item 21 with no table, 1-5-3
    // gives table 8 item 2, but 1-7-2 merely adds sub-item 2.
    const std::pair<const char *, const char *> tables[] = {
        {"В15-1-2", " табл.1.2 п.2"},  {"В15-3-1", " табл.1.5 п.1"},   {"В15-5-3-1", " табл.2.5"},
        {"В15-5-2-1", " табл.2.4"},    {"В15-9-1", " табл.5.2 п.1"},   {"В15-26-4", " табл.6.3 п.4"},
        {"В15-27-1", " табл. п.1"},    {"ПЛ1-1-5-1", " п.21"},         {"ПЛ1-1-5-3", " табл.8 п.2"},
        {"ПЛ1-1-7-2", " табл.1 п.7 пп.2"}, {"ПЛ1-1-5", " табл.1 п.5"},
    };
    for (const auto &[code, expected] : tables) {
        QString table;
        const QString text = Reference(tpBase, QString::fromUtf8(code), 0, table);
        EXPECT_EQ(table, QString::fromUtf8(expected)) << code;
        // Ties the returned table text to the printed one, so that a special case added to one of
        // them cannot go unnoticed in the other.
        EXPECT_TRUE(text.endsWith(QStringLiteral(", ") + QString::fromUtf8(expected))) << code;
    }
}

TEST_F(RascPrintNameTest, OwnTableTextTableOnlyAndKindsWithoutReference)
{
    TTestLine line(tpBase);
    line.FObosnov = QStringLiteral("П1-5-3");
    // The text set by hand belongs to one language. Slot 0 replaces the derived table part for
    // language 0, the book part stays, and language 1 is still worked out from the code.
    line.FObosnovPrint[0] = QStringLiteral(" табл.особая");
    QString table;
    EXPECT_EQ(line.get_NameForPrint(0, false, table), QStringLiteral("СЦПРС-90 Раздел 1,  табл.особая"));
    EXPECT_EQ(table, QStringLiteral(" табл.особая"));
    EXPECT_EQ(line.get_NameForPrint(1, false, table), QStringLiteral("ЗЦПРБ-90 Розділ 1,  табл.1-5 п.3"));

    // The second rate of an interpolation: nothing when its table text is
    // the one printed before, else the table text alone.
    QString previous = QStringLiteral(" табл.1-5 п.3");
    // get_NameForPrintLoc is given the full form of the code here, not the short one stored in
    // FObosnov.
    const QString key = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-5-3"));
    // The table text for П1-5-3 equals the previous one, so the result is empty and the previous
    // text stays as it was.
    EXPECT_EQ(line.get_NameForPrintLoc(1, false, previous, key, true), QString());
    EXPECT_EQ(previous, QStringLiteral(" табл.1-5 п.3"));
    previous = QStringLiteral(" табл.1-4 п.3");
    // With 1-4 printed before, 1-5 differs and is returned without the book name, which the first
    // rate has already shown.
    EXPECT_EQ(line.get_NameForPrintLoc(1, false, previous, key, true), QStringLiteral(" табл.1-5 п.3"));

    // A text position prints its code as stored; sections, notes,
    // non-standard equipment and inspection lines print nothing.
    table.clear();
    EXPECT_EQ(Reference(tpTextPos, QStringLiteral("П1-5-3"), 0, table), QStringLiteral("П1-5-3"));
    // The 5 is the table number of П1-5-3. The loop below relies on it as a known earlier value.
    EXPECT_EQ(table, QStringLiteral("5"));
    for (TRascenkaClassType kind : {tpNote, tpRazdel, tpN2, tpObserveNew}) {
        EXPECT_EQ(Reference(kind, QStringLiteral("П1-5-3"), 0, table), QString()) << int(kind);
        // These kinds return before the table argument is written, so the 5 left by the text
        // position must survive. A caller that reuses the variable has to expect this.
        EXPECT_EQ(table, QStringLiteral("5")) << int(kind);
    }
    // Blank and invalid codes give nothing.
    for (const QString &code : {QString(), QStringLiteral("!?")}) {
        // Unlike the kinds above, a blank or unreadable code does clear the table argument: it
        // still holds "5" when the first of the two is tried.
        EXPECT_EQ(Reference(tpBase, code, 0, table), QString());
        EXPECT_EQ(table, QString());
    }
    // Code, an empty line, then the reference in the language asked for. The table text set by
    // hand at the top of the test appears here too.
    EXPECT_EQ(line.GetObosnovShifr(0), QStringLiteral("П1-5-3\n\nСЦПРС-90 Раздел 1,  табл.особая"));
}

// Fixes the main indicator at a known text, so the work column can be checked without setting up
// the calculation behind GetObem.
class TObemLine : public TTestLine {
public:
    using TTestLine::TTestLine;
    QString GetObem() override { return QStringLiteral("12,5"); }
};

TEST_F(RascPrintNameTest, WorkColumn)
{
    TObemLine line(tpBase);
    line.FObosnov = QStringLiteral("И1-2-3");
    line.NameUser = QStringLiteral(" Бурение скважин ");
    line.Size = QStringLiteral(" м ");
    // With nothing to follow, the name loses the blanks at both ends. Once more lines follow, as
    // in the next check, a blank stays between the name and the line break; the unit is trimmed in
    // either case.
    EXPECT_EQ(line.get_HarakterForPrint(0, true, false), QStringLiteral("Бурение скважин"));
    EXPECT_EQ(line.get_HarakterForPrint(0, true, true),
              QStringLiteral("Бурение скважин \nОсновной показатель:\n12,5 (м)"));
    // The second argument of get_HarakterForPrint switches the note and the third the main
    // indicator, as the next two calls show by turning both on and then both off.
    line.Prim = QStringLiteral("в мерзлых грунтах");
    // The quantity line depends on RascN and not on the two flags: it is still printed when both
    // are false.
    line.RascN = 3;
    EXPECT_EQ(line.get_HarakterForPrint(1, true, true),
              QStringLiteral("Бурение скважин \nРозрахунковий показник:\n12,5 (м)\nПрим.: в мерзлых грунтах\n"
                             "Кількість (N): 3"));
    EXPECT_EQ(line.get_HarakterForPrint(0, false, false), QStringLiteral("Бурение скважин \nКоличество (N): 3"));

    // A formula line of a survey collection shows no main indicator.
    TObemLine formula(tpCalc);
    formula.FObosnov = QStringLiteral("И1-2-3");
    formula.NameUser = QStringLiteral("Формула");
    // The indicator is asked for but left out, because a formula line with an И code has none to
    // show. Changing the code to a П one brings it back on the same line.
    EXPECT_EQ(formula.get_HarakterForPrint(0, true, true), QStringLiteral("Формула"));
    formula.FObosnov = QStringLiteral("П1-2-3");
    EXPECT_TRUE(formula.get_HarakterForPrint(0, true, true).contains(QStringLiteral("Основной показатель:")));

    // The main-indicator formula follows the indicator.
    line.ObemFormula->AddVar(QStringLiteral("Д"), QString());
    line.ObemFormula->AddVar(QStringLiteral("Х"), QStringLiteral("Х = Д * 2"));
    const QString formulaText = line.GetFormulaObem(true, false, 0);
    // An empty text would leave the next check with no formula to find, so the test stops here in
    // that case.
    ASSERT_FALSE(formulaText.isEmpty());
    // Fixes the order indicator, formula, quantity. The note is still set on the line but stays
    // out, since its flag is false.
    EXPECT_TRUE(line.get_HarakterForPrint(0, false, true).endsWith(QStringLiteral("12,5 (м)\n") + formulaText +
                                                                   QStringLiteral("\nКоличество (N): 3")));
}

} // namespace
