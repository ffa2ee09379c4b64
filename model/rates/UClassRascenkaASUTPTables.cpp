/*
 * Holds the price list's points, bracket limits and texts as constant tables and answers look-ups
 * by language, table, position and variant, all counted from 0. Two parallel structures carry the
 * data: the part definitions say which factor stands at a position and whether it is counted, and
 * the points arrays give its rows in the same order. The texts are derived from both on the first
 * text look-up and kept for the rest of the run. The public functions check their indices before
 * touching an array and answer an index outside the tables with a null pointer or an empty string.
 */
#include "UClassRascenkaASUTPTables.h"

#include <QStringList>

#include <array>

namespace {

// The table is tested first because it indexes ASUTP_RascCount in the last condition; the short
// circuit keeps a bad table from being read there.
bool InTables(int table, int position)
{
    return table >= 0 && table < ASUTP_TableCount && position >= 0 && position < ASUTP_RascCount[table];
}

// Every value other than 1 falls back to Russian, so the result can index the language dimension
// unchecked.
int TablesLangIndex(int lang) { return lang == 1 ? 1 : 0; }

// The second index is the result of TablesLangIndex: 0 Russian, 1 Ukrainian.
const char16_t *const TableNames[ASUTP_TableCount][2] = {
    {u"Техническое задание на создание АСУТП", u"Технічне завдання на створення АСУТП"},
    {u"Общесистемные решения. Организационное, информационное, математическое и програмное обеспечение",
     u"Загальносистемні рішення. Організаційне, інформаційне, математичне і програмне забезпечення"},
    {u"Техническое обеспечение АСУТП", u"Технічне забезпечення АСУТП"},
};

// The parts of tables 1 and 2.
constexpr TASUTPRascDef Parts12[ASUTP_FactorMax] = {
    {1, 0,
     {u"Характер протекания управляемого технологического процесса во времени (Ф2)",
      u"Характер перебігу керованого технологічного процесу в часі (Ф2)"},
     2},
    {2, 1,
     {u"Количество технологических операций, контролируемых или управляемых АСУТП (Ф5)",
      u"Кількість технологічних операцій, що контролюються або керуються АСУТП (Ф5)"},
     5},
    {3, 0,
     {u"Степень развитости информационных функций АСУТП (Ф6)", u"Ступінь розвиненості інформаційних функцій АСУТП (Ф6)"},
     6},
    {4, 0, {u"Степень развитости управляющих функций АСУТП (Ф7)", u"Ступінь розвиненості керуючих функцій АСУТП (Ф7)"},
     7},
    {5, 0, {u"Режим выполнения управляющих функций АСУТП (Ф8)", u"Режим виконання керуючих функцій АСУТП (Ф8)"}, 8},
    {6, 1,
     {u"Количество переменных, измеряемых или контролируемых АСУТП (Ф9)",
      u"Кількість змінних, що вимірюються або контролюються АСУТП (Ф9)"},
     9},
    {7, 1,
     {u"Количество управляющих воздействий, вырабатываемых АСУТП (Ф10)",
      u"Кількість керуючих впливів, що виробляються АСУТП (Ф10)"},
     10},
};

} // namespace

// A row gives the number from 1, the kind of input (1 for a counted factor), the two names and the
// factor number. The order must match Points0, Points1 and Points2, which are read with the same
// position. Tables 1 and 2 share their definitions but not their points. The zero rows fill table
// 0 up to the common width and have no counterpart in Points0.
const TASUTPRascDef ASUTP_Rasc[ASUTP_TableCount][ASUTP_FactorMax] = {
    {
        {1, 0,
         {u"Степень научно-технической новизны технологического объекта управления (Ф1)",
          u"Ступінь науково-технічної новизни технологічного об'єкта управління (Ф1)"},
         1},
        {2, 0,
         {u"Характер протекания управляемого технологического процесса во времени (Ф2)",
          u"Характер перебігу керованого технологічного процесу в часі (Ф2)"},
         2},
        {3, 1,
         {u"Количество технологических операций, выполняемых на ТОУ (Ф3)",
          u"Кількість технологічних операцій, що виконуються на ТОУ (Ф3)"},
         3},
        {4, 1, {u"Количество переменных, характеризующих ТОУ (Ф4)", u"Кількість змінних, що характеризують ТОУ (Ф4)"},
         4},
        {0, 0, {u"", u""}, 0},
        {0, 0, {u"", u""}, 0},
        {0, 0, {u"", u""}, 0},
    },
    {Parts12[0], Parts12[1], Parts12[2], Parts12[3], Parts12[4], Parts12[5], Parts12[6]},
    {Parts12[0], Parts12[1], Parts12[2], Parts12[3], Parts12[4], Parts12[5], Parts12[6]},
};

namespace {

// Points of the factors, table by table, in the order of the parts.

constexpr TASUTPFactorPoints Points0[] = {
    {4, {}, {{1}, {2}, {4}, {8}}, 0},                                       // Ф1
    {6, {}, {{1}, {2}, {4}, {5}, {4}, {3}}, 0},                             // Ф2
    {6, {5, 10, 20, 35, 50, 70}, {{1}, {2}, {4}, {5}, {7}, {9}}, 20},       // Ф3
    {13,
     {20, 50, 100, 170, 250, 350, 470, 600, 800, 1000, 1300, 1600, 2000},
     {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}},
     500}, // Ф4
};

// A row holds the number of brackets or variants, the upper limits (empty for a chosen variant),
// the points and the step above the top limit. Here the points come in fives, one value per
// sub-part. For example, 12 operations in Ф5 lie in the bracket above 10 up to 20, row 2, which
// gives 3, 2, 3, 3, 3.
constexpr TASUTPFactorPoints Points1[] = {
    {6, {}, {{1, 1, 1, 1, 1}, {2, 1, 2, 2, 2}, {3, 3, 3, 3, 3}, {4, 3, 4, 4, 4}, {3, 2, 3, 3, 3}, {2, 2, 2, 3, 3}},
     0}, // Ф2
    {6,
     {5, 10, 20, 35, 50, 70},
     {{1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 2, 3, 3, 3}, {4, 3, 4, 4, 4}, {5, 3, 5, 5, 5}, {6, 4, 6, 6, 6}},
     30}, // Ф5
    {4, {}, {{1, 1, 1, 1, 1}, {3, 2, 3, 3, 3}, {6, 2, 6, 6, 6}, {9, 3, 9, 9, 9}}, 0}, // Ф6
    {7,
     {},
     {{1, 1, 1, 1, 1},
      {3, 2, 3, 3, 3},
      {5, 2, 5, 5, 5},
      {6, 3, 7, 7, 7},
      {8, 4, 10, 11, 11},
      {9, 4, 11, 13, 13},
      {10, 5, 12, 14, 14}},
     0},                                                                                             // Ф7
    {5, {}, {{1, 1, 1, 1, 1}, {1, 1, 2, 2, 2}, {2, 2, 2, 3, 3}, {3, 2, 3, 4, 4}, {5, 3, 5, 7, 7}}, 0}, // Ф8
    {13,
     {20, 50, 100, 170, 250, 350, 470, 600, 800, 1000, 1300, 1600, 2000},
     {{1, 1, 1, 1, 1},
      {2, 1, 2, 2, 2},
      {2, 2, 3, 3, 3},
      {3, 2, 4, 4, 4},
      {3, 3, 5, 5, 5},
      {4, 3, 6, 6, 6},
      {4, 4, 7, 7, 7},
      {5, 4, 8, 8, 8},
      {5, 5, 9, 9, 9},
      {6, 5, 10, 10, 10},
      {7, 6, 11, 11, 11},
      {8, 6, 12, 12, 12},
      {9, 7, 13, 13, 13}},
     500}, // Ф9
    {13,
     {5, 10, 20, 40, 60, 90, 120, 160, 200, 250, 300, 350, 400},
     {{1, 1, 1, 1, 1},
      {2, 1, 2, 2, 2},
      {3, 2, 3, 3, 3},
      {3, 2, 4, 4, 4},
      {4, 3, 5, 5, 5},
      {4, 3, 6, 6, 6},
      {5, 4, 7, 7, 7},
      {5, 4, 8, 8, 8},
      {6, 5, 9, 9, 9},
      {7, 5, 10, 10, 10},
      {8, 6, 11, 11, 11},
      {9, 6, 12, 12, 12},
      {10, 7, 13, 13, 13}},
     70}, // Ф10
};

// One value per row, as this table is not split into sub-parts. The factors stand at the same
// positions as in table 1, but the brackets can differ: 12 operations in Ф5 lie here above 5 up to
// 20, row 1, which gives 2 points. A row number found for one table must not be used with the
// other.
constexpr TASUTPFactorPoints Points2[] = {
    {6, {}, {{1}, {1}, {3}, {3}, {2}, {2}}, 0},                     // Ф2
    {4, {5, 20, 50, 70}, {{1}, {2}, {3}, {4}}, 30},                 // Ф5
    {4, {}, {{1}, {3}, {5}, {8}}, 0},                               // Ф6
    {7, {}, {{1}, {3}, {5}, {7}, {9}, {10}, {11}}, 0},              // Ф7
    {5, {}, {{1}, {1}, {2}, {4}, {7}}, 0},                          // Ф8
    {13,
     {20, 50, 100, 170, 250, 350, 470, 600, 800, 1000, 1300, 1600, 2000},
     {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}},
     500}, // Ф9
    {13,
     {5, 10, 20, 40, 60, 90, 120, 160, 200, 250, 300, 350, 400},
     {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}},
     70}, // Ф10
};

// The pointers lose the array lengths, so a position has to be checked against ASUTP_RascCount
// before it is used here. Those counts must not exceed the 4, 7 and 7 entries of the arrays.
constexpr const TASUTPFactorPoints *PointsOfTable[ASUTP_TableCount] = {Points0, Points1, Points2};

// The short texts of the chosen-variant factors by factor number.
struct TVariantTexts {
    // Matched with the factor number of the part definition, not with a position, so one entry
    // serves every table that holds the factor.
    int32_t F_idx;
    // Seven places suffice for Ф7, the longest list. Shorter lists leave null pointers at the end,
    // which Fill does not reach because it stops at the number of variants in the points.
    std::array<const char16_t *, 7> Ru;
    std::array<const char16_t *, 7> Ua;
};

// Counted factors have no entry; their texts are made from the bracket limits. The spaces around
// the fourth variant of Ф2 are part of the text: variants are looked up by exact comparison, so
// trimming them here would change which input matches.
const TVariantTexts ShortTexts[] = {
    {1,
     {u"I степень", u"II степень", u"III степень", u"IV степень"},
     {u"I ступінь", u"II ступінь", u"III ступінь", u"IV ступінь"}},
    {2,
     {u"Непрерывный", u"Полунепрерывный", u"Непрерывно-дискретный-I", u" Непрерывно-дискретный-II ", u"Циклический",
      u"Дискретный"},
     {u"Безперервний", u"Напівбезперервний", u"Безперервно-дискретний-I", u" Безперервно-дискретний-II ",
      u"Циклічний", u"Дискретний"}},
    {6,
     {u"I степень", u"II степень", u"III степень", u"IV степень"},
     {u"I ступінь", u"II ступінь", u"III ступінь", u"IV ступінь"}},
    {7,
     {u"I степень", u"II степень", u"III степень", u"IV степень", u"V степень", u"VI степень", u"VII степень"},
     {u"I ступінь", u"II ступінь", u"III ступінь", u"IV ступінь", u"V ступінь", u"VI ступінь", u"VII ступінь"}},
    {8,
     {u"Автоматизированный (ручной режим)", u"Автоматизированный режим (советчика)",
      u"Автоматизированный диалоговый режим", u"Автоматический режим косвенного управления",
      u"Автоматический режим прямого цифрового управления"},
     {u"Автоматизований (ручний режим)", u"Автоматизований режим (порадника)", u"Автоматизований діалоговий режим",
      u"Автоматичний режим непрямого управління", u"Автоматичний режим прямого цифрового управління"}},
};

// The explanation of a variant that the price list gives beside its short
// text, where we know it.
const char16_t *FullTextOf(int32_t F_idx, int variant, int lang)
{
    // The variant counts from 0, so this is the first degree of Ф1.
    if (F_idx == 1 && variant == 0)
        return lang == 1 ? u"I ступінь - ТОУ має діючі аналоги в СРСР і, можливо, за кордоном"
                         : u"I степень - ТОУ имеет действующие аналоги в СССР и, возможно, за рубежом";
    // Null tells Fill to repeat the short text as the full one.
    return nullptr;
}

// Format 'f' with no decimals keeps large limits plain: 1300 becomes "1300", with no exponent. A
// fractional limit would be rounded in the text.
QString Number(double v) { return QString::number(v, 'f', 0); }

// Every text of the lists, built once.
struct TVariantTables {
    // Stays empty for counted factors and for variants past the end of a list.
    QString Short[2][ASUTP_TableCount][ASUTP_FactorMax][ASUTP_VariantMax];
    // A counted factor needs one place more than it has brackets, for the step text. With the 13
    // brackets of Ф4, Ф9 and Ф10, ASUTP_VariantMax must be at least 14.
    QString Full[2][ASUTP_TableCount][ASUTP_FactorMax][ASUTP_VariantMax];
    // The short texts in quotes, joined by commas, as one string; empty for counted factors.
    QString List[2][ASUTP_TableCount][ASUTP_FactorMax];
    QString ListFull[2][ASUTP_TableCount][ASUTP_FactorMax];

    // Visits the positions below each table's count, so the padding rows of table 0 need no texts.
    TVariantTables()
    {
        for (int t = 0; t < ASUTP_TableCount; ++t)
            for (int f = 0; f < ASUTP_RascCount[t]; ++f)
                for (int l = 0; l < 2; ++l)
                    Fill(l, t, f);
    }

    // Builds the texts of one factor in one language. A counted factor gets bracket descriptions
    // in Full alone; a chosen-variant factor gets Short, Full and both lists.
    void Fill(int l, int t, int f)
    {
        const TASUTPRascDef &def = ASUTP_Rasc[t][f];
        const TASUTPFactorPoints &points = PointsOfTable[t][f];
        // Ф3 with the limits 5, 10, 20, 35, 50, 70 and the step 20 gives "до 5", "свыше 5 до 10"
        // and so on, then "За каждые 20 свыше 70" at index 6.
        if (def.tpCalc == 1) {
            // The brackets, then the step above the top.
            for (int k = 0; k < points.Count; ++k) {
                const QString upper = Number(points.Upper[k]);
                // The first bracket has no lower limit, and reading the limit at k - 1 would leave
                // the array.
                if (k == 0)
                    Full[l][t][f][k] = QStringLiteral("до ") + upper;
                else
                    Full[l][t][f][k] = (l == 1 ? QStringLiteral("понад ") : QStringLiteral("свыше ")) +
                                       Number(points.Upper[k - 1]) + QStringLiteral(" до ") + upper;
            }
            const QString top = Number(points.Upper[points.Count - 1]);
            Full[l][t][f][points.Count] = l == 1 ? QStringLiteral("за кожні ") + Number(points.Step) +
                                                       QStringLiteral(" понад ") + top
                                                 : QStringLiteral("За каждые ") + Number(points.Step) +
                                                       QStringLiteral(" свыше ") + top;
            // Leaves Short and the lists empty, since a quantity is entered and not picked from a
            // list.
            return;
        }
        // The scan goes on after a match, which is harmless as long as a factor number occurs once
        // in ShortTexts.
        for (const TVariantTexts &texts : ShortTexts) {
            if (texts.F_idx != def.F_idx)
                continue;
            // The number of variants comes from the points, so a variant added there needs its
            // text in both languages as well.
            for (int v = 0; v < points.Count; ++v) {
                const char16_t *s = (l == 1 ? texts.Ua : texts.Ru)[size_t(v)];
                Short[l][t][f][v] = QString::fromUtf16(s);
                const char16_t *full = FullTextOf(def.F_idx, v, l);
                Full[l][t][f][v] = full ? QString::fromUtf16(full) : Short[l][t][f][v];
            }
        }
        QStringList items;
        QStringList itemsFull;
        for (int v = 0; v < ASUTP_VariantMax; ++v) {
            // Skips the unused places at the end. Trimming serves this test alone; the list keeps
            // the text with its spaces.
            if (Short[l][t][f][v].trimmed().isEmpty())
                continue;
            items << QChar('"') + Short[l][t][f][v] + QChar('"');
            // Chosen by the same test on the short text, so both lists hold the same variants in
            // the same order.
            itemsFull << QChar('"') + Full[l][t][f][v] + QChar('"');
        }
        List[l][t][f] = items.join(QChar(','));
        ListFull[l][t][f] = itemsFull.join(QChar(','));
    }
};

const TVariantTables &Variants()
{
    // A local static is built on the first call, once even if several threads arrive together, and
    // the returned reference stays valid until the program ends.
    static const TVariantTables tables;
    return tables;
}

// The first index is the kind of name: 0 full, 1 abbreviated words, 2 capital letters, 3 small
// letters. Then come the language and the sub-part from 0.
const char16_t *const PartNames[4][2][ASUTP_SubPartCount] = {
    {{u"Разработка общесистемных решений", u"Разработка организационного обеспечения",
      u"Разработка информационного обеспечения", u"Разработка математического обеспечения",
      u"Разработка программного обеспечения"},
     {u"Розробка загальносистемних рішень", u"Розробка організаційного забезпечення",
      u"Розробка інформаційного забезпечення", u"Розробка математичного забезпечення",
      u"Розробка програмного забезпечення"}},
    {{u"Общесистемные реш.", u"Организационное обесп.", u"Информационное обесп.", u"Математическое обесп.",
      u"Программное обесп."},
     {u"Загальносистемні ріш.", u"Організаційне забезп.", u"Інформаційне забезп.", u"Математичне забезп.",
      u"Програмне забезп."}},
    {{u"ОР", u"ОО", u"ИО", u"МО", u"ПО"}, {u"ЗР", u"ОЗ", u"ІЗ", u"МЗ", u"ПЗ"}},
    {{u"ор", u"оо", u"ио", u"мо", u"по"}, {u"зр", u"оз", u"із", u"мз", u"пз"}},
};

// Checks the sub-part but not the kind, which must be 0 to 3; the four functions at the end pass
// constants.
QString PartName(int kind, int lang, int index)
{
    if (index < 0 || index >= ASUTP_SubPartCount)
        return QString();
    return QString::fromUtf16(PartNames[kind][TablesLangIndex(lang)][index]);
}

} // namespace

// The position counts from 0, so a caller that holds a factor position from 1 has to subtract 1.
// The pointer leads into constant data: it must not be freed, and null means the table or position
// does not exist.
const TASUTPFactorPoints *ASUTP_Points(int table, int position)
{
    return InTables(table, position) ? &PointsOfTable[table][position] : nullptr;
}

QString ASUTP_TableName(int lang, int table)
{
    return table >= 0 && table < ASUTP_TableCount ? QString::fromUtf16(TableNames[table][TablesLangIndex(lang)])
                                                  : QString();
}

// The variant is checked against the array size, not the factor's own number of variants; a number
// between the two finds an empty string. Counted factors give an empty string for every variant.
QString ASUTP_TableVariants(int lang, int table, int position, int variant)
{
    if (!InTables(table, position) || variant < 0 || variant >= ASUTP_VariantMax)
        return QString();
    return Variants().Short[TablesLangIndex(lang)][table][position][variant];
}

// Unlike the short text, this also answers for counted factors: the variant is then the bracket,
// and the number just past the last bracket gives the step text. For Ф3, 0 to 5 are brackets and 6
// is the step.
QString ASUTP_TableVariantsFULL(int lang, int table, int position, int variant)
{
    if (!InTables(table, position) || variant < 0 || variant >= ASUTP_VariantMax)
        return QString();
    return Variants().Full[TablesLangIndex(lang)][table][position][variant];
}

// Empty both for a position outside the table and for a counted factor, so an empty result does
// not tell the two apart.
QString ASUTP_TableVariantsList(int lang, int table, int position)
{
    return InTables(table, position) ? Variants().List[TablesLangIndex(lang)][table][position] : QString();
}

QString ASUTP_TableVariantsListFULL(int lang, int table, int position)
{
    return InTables(table, position) ? Variants().ListFull[TablesLangIndex(lang)][table][position] : QString();
}

// The four functions differ just in the row of PartNames they select; a sub-part outside the range
// gives an empty string.
QString NameASUTPPatrsFull(int lang, int index) { return PartName(0, lang, index); }
QString NameASUTPPatrsMidShort(int lang, int index) { return PartName(1, lang, index); }
QString NameASUTPPatrsShort(int lang, int index) { return PartName(2, lang, index); }
QString NameASUTPPatrsShortSmall(int lang, int index) { return PartName(3, lang, index); }
