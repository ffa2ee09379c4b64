// The per-kind coefficient rules of the kinds-of-design-works window.

#include "UVidProektRabotRules.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TKoefficent> K(const char *code)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = QString::fromLatin1(code);
    return k;
}

void Fill(TCollKoefficent &list, const std::vector<const char *> &codes)
{
    for (const char *c : codes)
        list.Add(K(c));
}

// Kind 1: A B C; kind 2: B C D; kind 3: no list.
void Lists(TCollKoefProc &lists)
{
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
    lists.Item(1)->Koef.Item(0)->StateVid = 2;
    const std::vector<std::pair<QString, int>> expected{{QStringLiteral("B"), 1}, {QStringLiteral("D"), 2}};
    EXPECT_EQ(KoefDelListOf(lists), expected);
}
