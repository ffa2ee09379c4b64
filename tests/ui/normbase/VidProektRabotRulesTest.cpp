// The per-kind coefficient rules of the kinds-of-design-works window.

#include "UVidProektRabotRules.h"

#include "TestSupport.h"
#include "Translation.h"
#include "URatesNames.h"

#include <gtest/gtest.h>

namespace {

// Only the code is set here. The tests in this file tell coefficients apart by code, and a test
// that needs a value or a state sets it afterwards.
std::unique_ptr<TKoefficent> K(const char *code)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = QString::fromLatin1(code);
    return k;
}

// Codes go in one by one in the order given, and CodesOf reads them back in the same order, so the
// expected strings also check where a coefficient ends up in its list.
void Fill(TCollKoefficent &list, const std::vector<const char *> &codes)
{
    for (const char *c : codes)
        list.Add(K(c));
}

// Kind 1: A B C; kind 2: B C D; kind 3: no list.
void Lists(TCollKoefProc &lists)
{
    // Kind 1 sits at index 0 and kind 2 at index 1. Tests that call lists.Item(0) or lists.Item(1)
    // directly rely on this order.
    const std::vector<std::pair<int, std::vector<const char *>>> kinds{{1, {"A", "B", "C"}}, {2, {"B", "C", "D"}}};
    for (const auto &[id, codes] : kinds) {
        auto item = std::make_unique<TKoefProc>();
        item->ProcID = id;
        Fill(item->Koef, codes);
        lists.Add(std::move(item));
    }
}

QString CodesOf(const TCollKoefficent &list)
{
    QStringList codes;
    for (int i = 0; i < list.Count(); ++i)
        codes << list.Item(i)->Code;
    return codes.join(QLatin1Char(' '));
}

// "-" for a kind without a list.
QString CodesOf(const TCollKoefProc &lists, int id)
{
    // A negative index means the kind has no list at all. Keeping "-" apart from the empty string
    // lets a test notice an empty list left behind where the list itself should be gone.
    const int i = lists.IndexOfProc(id);
    return i < 0 ? QStringLiteral("-") : CodesOf(lists.Item(i)->Koef);
}

} // namespace

TEST(VidProektRabotRules, TheCommonSetHoldsOnlyWhatEverySelectedKindHolds)
{
    TCollKoefProc lists;
    Lists(lists);
    struct TCase {
        std::vector<int> Ids;
        const char *Common;
    };
    // Kinds 1 and 2 share B and C, and the order of the ids makes no difference. Kind 3 has no
    // list, so it shares nothing and empties the common set, whether it comes first or last.
    for (const TCase &c : {TCase{{1}, "A B C"}, TCase{{1, 2}, "B C"}, TCase{{2, 1}, "B C"},
                           TCase{{1, 3}, ""}, TCase{{3, 1}, ""}}) {
        EXPECT_EQ(CodesOf(*CommonKoefOfKinds(lists, c.Ids)), QString::fromLatin1(c.Common));
    }
}

TEST(VidProektRabotRules, TheWindowsResultGoesToTheSelectedKindsByTheFourCases)
{
    struct TCase {
        const char *Title;
        std::vector<int> Ids;
        std::vector<const char *> Result;
        const char *Kind1, *Kind2, *Kind3;
    };
    // With kinds 1 and 2 the common set is B C. The result B E adds E to both and removes nothing,
    // so C stays although the result lacks it. An empty result takes B and C out of each list,
    // which leaves A and D.
    const TCase cases[] = {
        {"one kind takes the result", {1}, {"B", "E"}, "B E", "B C D", "-"},
        {"one kind, empty result: its list goes", {1}, {}, "-", "B C D", "-"},
        {"a kind without a list gets one", {3}, {"E"}, "A B C", "B C D", "E"},
        {"several kinds gain what they lack, keep the rest", {1, 2}, {"B", "E"}, "A B C E", "B C D E", "-"},
        {"several kinds, empty result: the common ones go", {1, 2}, {}, "A", "D", "-"},
    };
    for (const TCase &c : cases) {
        TCollKoefProc lists;
        Lists(lists);
        // The common set has to be taken before the lists change, because ApplyKoefToKinds needs
        // to know what the kinds shared when the selection was made.
        const auto common = CommonKoefOfKinds(lists, c.Ids);
        TCollKoefficent result(QStringLiteral("К"));
        Fill(result, c.Result);
        ApplyKoefToKinds(lists, c.Ids, result, *common);
        EXPECT_EQ(CodesOf(lists, 1), QString::fromLatin1(c.Kind1)) << c.Title;
        EXPECT_EQ(CodesOf(lists, 2), QString::fromLatin1(c.Kind2)) << c.Title;
        EXPECT_EQ(CodesOf(lists, 3), QString::fromLatin1(c.Kind3)) << c.Title;
    }
}

TEST(VidProektRabotRules, OnlyCoefficientsMarkedForDeletionAreListedWithTheirKind)
{
    TCollKoefProc lists;
    Lists(lists);
    lists.Item(0)->Koef.Item(1)->StateVid = 1;
    lists.Item(1)->Koef.Item(2)->StateVid = 1;
    // State 2 is not a deletion mark. B of kind 2 therefore stays out of the result, although B of
    // kind 1 is in it: the mark belongs to the coefficient in one list, not to the code.
    lists.Item(1)->Koef.Item(0)->StateVid = 2;
    const std::vector<std::pair<QString, int>> expected{{QStringLiteral("B"), 1}, {QStringLiteral("D"), 2}};
    EXPECT_EQ(KoefDelListOf(lists), expected);
}

TEST(VidProektRabotRules, OwnerKindAndSectionCommandFollowTheLineKind)
{
    struct TCase {
        int Kind, Owner;
        bool Section;
    };
    // Line kinds 1, 4, 7, 8 and 11 give owner 30 with the section command. Kind 5 gives 20 and the
    // others tried give 0, both without the command.
    for (const TCase &c : {TCase{1, 30, true}, TCase{4, 30, true}, TCase{7, 30, true}, TCase{8, 30, true},
                           TCase{11, 30, true}, TCase{5, 20, false}, TCase{10, 0, false}, TCase{2, 0, false}}) {
        EXPECT_EQ(VidRabOwnerKindOfLine(c.Kind), c.Owner) << c.Kind;
        EXPECT_EQ(VidRabSectionOfLine(c.Kind), c.Section) << c.Kind;
    }
}

TEST(VidProektRabotRules, TheSectionCaptionNamesTheKindCutAfterThirtyCharacters)
{
    TNamedObjects<TProcentName> names;
    auto add = [&](int id, const QString &ru, const QString &ua) {
        auto n = std::make_unique<TProcentName>();
        n->NameRU = ru;
        n->NameUa = ua;
        // The key is the decimal text of the id, so a caption for id 3 is looked up as "3".
        names.Add(QString::number(id), std::move(n));
    };
    add(3, QStringLiteral("Сметы"), QStringLiteral("Кошториси"));
    // The two lengths sit on either side of the limit. 31 characters are cut to 25 plus "...",
    // while 30 are kept whole.
    add(4, QString(31, QChar(u'Ж')), QString(30, QChar(u'Ї')));
    struct TCase {
        int Id, Lang;
        QString Name;
    };
    // Id -2 has no entry in the names and takes the fixed translated caption. Id 9 is unknown and
    // leaves the quotes empty. Language 0 takes NameRU and language 1 takes NameUa.
    for (const TCase &c : {TCase{-2, 0, Tr(QStringLiteral("Сметная документация"))}, TCase{3, 0, QStringLiteral("Сметы")},
                           TCase{3, 1, QStringLiteral("Кошториси")},
                           TCase{4, 0, QString(25, QChar(u'Ж')) + QStringLiteral("...")},
                           TCase{4, 1, QString(30, QChar(u'Ї'))}, TCase{9, 0, QString()}})
        EXPECT_EQ(VidRabSectionCaption(c.Id, c.Lang, names), Tr(QStringLiteral("Расчет раздела")) + QStringLiteral(" \"") + c.Name + u'"')
            << c.Id;
}

TEST(VidProektRabotRules, TheSectionCoefficientCheckedAndUncheckedMarksItForDeletionOrBack)
{
    // The counter shows how often the coefficient is fetched. Checking the box again should revive
    // the marked coefficient instead of reading a second one.
    int reads = 0;
    auto read = [&reads] {
        ++reads;
        return K("C0600BB2-B084-4D38-91FB-DA5E002A860F");
    };
    TCollKoefProc lists;
    Lists(lists);
    // -2 means that no kind is the section; unchecking brings the id back to this value.
    int32_t listId = -2;
    // A kind without a list gets a new one with the coefficient.
    VidRabSetSection(lists, listId, 5, true, read);
    EXPECT_EQ(listId, 5);
    EXPECT_TRUE(VidRabSectionChecked(lists, listId));
    ASSERT_EQ(CodesOf(lists, 5), KoefIdSmetaCode);
    EXPECT_EQ(lists.Item(lists.IndexOfProc(5))->Koef.Item(0)->FormulaInit, QStringLiteral("=ВР_ПРОЦ_СУМ / ВР_ПРОЦ_100"));

    // Unchecking does not remove the coefficient. It stays in the list of kind 5 with a deletion
    // mark, so KoefDelListOf can still report it.
    VidRabSetSection(lists, listId, 5, false, read);
    EXPECT_EQ(listId, -2);
    EXPECT_FALSE(VidRabSectionChecked(lists, listId));
    EXPECT_EQ(KoefDelListOf(lists), (std::vector<std::pair<QString, int>>{{KoefIdSmetaCode, 5}}));
    VidRabSetSection(lists, listId, 5, true, read);
    EXPECT_TRUE(KoefDelListOf(lists).empty());
    // Still one read after check, uncheck and check: the last step only cleared the mark.
    EXPECT_EQ(reads, 1);

    // A kind with a list gains it as read, FormulaInit untouched.
    VidRabSetSection(lists, listId, 1, true, read);
    EXPECT_EQ(CodesOf(lists, 1), QStringLiteral("A B C ") + KoefIdSmetaCode);
    EXPECT_TRUE(lists.Item(0)->Koef.GetKoefByGuid(KoefIdSmetaCode)->FormulaInit.isEmpty());

    // Unreadable: an error for a new list, nothing for an existing one.
    auto none = [] { return std::unique_ptr<TKoefficent>(); };
    // The throw must not leave an empty list for kind 7, hence the "-" expected next.
    EXPECT_THROW(VidRabSetSection(lists, listId, 7, true, none), std::runtime_error);
    EXPECT_EQ(CodesOf(lists, 7), QStringLiteral("-"));
    VidRabSetSection(lists, listId, 2, true, none);
    EXPECT_EQ(CodesOf(lists, 2), QStringLiteral("B C D"));
}

TEST(VidProektRabotRules, TheCoefficientColumnCreatesUpdatesOrRefuses)
{
    // Cell texts are formatted with these separators, so "1,25" below depends on the decimal
    // comma.
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollKoefProc lists;
    Lists(lists);
    auto one = std::make_unique<TKoefProc>();
    one->ProcID = 4;
    one->Koef.Add(K("X"));
    one->Koef.Item(0)->set_FaktI(1.25);
    lists.Add(std::move(one));

    QString text;
    EXPECT_FALSE(VidRabKoefCellText(lists, 1, text)); // several coefficients
    // Kind 3 has no coefficients and shows the neutral factor "1". False is returned for several
    // coefficients, which one number cannot stand for.
    ASSERT_TRUE(VidRabKoefCellText(lists, 3, text));
    EXPECT_EQ(text, QStringLiteral("1"));
    ASSERT_TRUE(VidRabKoefCellText(lists, 4, text));
    EXPECT_EQ(text, QStringLiteral("1,25"));

    // Comma and point are both accepted whatever the regional separator, and the formula keeps the
    // text as typed. A fresh collection on each pass makes the cell create its coefficient both
    // times.
    for (const char *typed : {"1,5", "1.5"}) {
        TCollKoefProc fresh;
        ASSERT_TRUE(VidRabSetKoefCell(fresh, 3, QString::fromLatin1(typed), QStringLiteral("NEW")));
        ASSERT_EQ(CodesOf(fresh, 3), QStringLiteral("NEW"));
        const TKoefficent &k = *fresh.Item(0)->Koef.Item(0);
        EXPECT_DOUBLE_EQ(k.get_Value(), 1.5);
        EXPECT_EQ(k.Formula, QString::fromLatin1(typed));
        EXPECT_TRUE(k.Name[0].isEmpty());
    }
    // Text that is not a number returns false and creates no list.
    EXPECT_FALSE(VidRabSetKoefCell(lists, 3, QStringLiteral("слово"), QStringLiteral("NEW")));
    EXPECT_EQ(CodesOf(lists, 3), QStringLiteral("-"));

    // The single coefficient keeps its code X and only takes the value; the code passed in is used
    // when a coefficient has to be created.
    ASSERT_TRUE(VidRabSetKoefCell(lists, 4, QStringLiteral("2"), QStringLiteral("NEW")));
    EXPECT_EQ(CodesOf(lists, 4), QStringLiteral("X"));
    EXPECT_DOUBLE_EQ(lists.Item(lists.IndexOfProc(4))->Koef.Item(0)->get_Value(), 2);
    // Several coefficients: nothing changes.
    ASSERT_TRUE(VidRabSetKoefCell(lists, 1, QStringLiteral("3"), QStringLiteral("NEW")));
    EXPECT_EQ(CodesOf(lists, 1), QStringLiteral("A B C"));
}

TEST(VidProektRabotRules, TheTopSumIsTheWholeSumOnlyWithoutPercentagesOrForASection)
{
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    struct TCase {
        bool Section;
        double SumProcent;
        double Expected;
    };
    // The whole sum is 1000 and the sum without percentages 600. The second is chosen only when
    // the percentages are not zero and the line is not a section.
    for (const TCase &c : {TCase{false, 0, 1000}, TCase{false, 40, 600}, TCase{true, 40, 1000}})
        EXPECT_EQ(VidRabSummaOrig(c.Section, c.SumProcent, 1000, 600), c.Expected);
    EXPECT_EQ(VidRabSumText(1234.5678, 2), QStringLiteral("1 234,57"));
    // With no decimals the half is rounded up: 1234.5 becomes 1 235.
    EXPECT_EQ(VidRabSumText(1234.5, 0), QStringLiteral("1 235"));
}
