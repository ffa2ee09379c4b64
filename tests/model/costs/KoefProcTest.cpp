// Coefficient lists per kind of design works.

#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefProc.h"
#include "UDbnDstuCollKoeff.h"

#include <gtest/gtest.h>

namespace {

// Exercises sets of coefficient lists keyed by ProcID: stored bytes, text, products, merging,
// copying and inheritance from a parent set. Kind builds one entry from code and value pairs, and
// its ownership passes to a set through Add or AddEx. KindCodes then reads the codes back in list
// order, so the checks cover order as well as content. Within a test the steps build on each
// other: each inheritance call works on the child the previous call left behind.
std::unique_ptr<TKoefProc> Kind(int id, std::initializer_list<std::pair<const char *, double>> koefs)
{
    auto item = std::make_unique<TKoefProc>();
    item->ProcID = id;
    for (const auto &[code, value] : koefs)
        item->Koef.Add(NewKoef(QString::fromUtf8(code), value));
    return item;
}

QStringList KindCodes(const TCollKoefProc &set, int id)
{
    const TKoefProc *item = set.GetItem(set.IndexOfProc(id));
    return item ? Codes(item->Koef) : QStringList{QStringLiteral("<none>")};
}

} // namespace

TEST(KoefProc, StoredForm)
{
    TCollKoefProc empty;
    EXPECT_EQ(Saved(empty), Hex("0100 04000000 FFFFFFFF FFFF"));
    TMemoryStream s(Hex("0100 04000000 FFFFFFFF FFFF"));
    TCollKoefProc read;
    // Added before the load to show that loading replaces the contents; if it appended, the count
    // below would be 1.
    read.Add(Kind(1, {{"A", 1.1}}));
    read.LoadFromStream(s);
    EXPECT_EQ(read.GetCount(), 0);

    TCollKoefProc set;
    set.Add(Kind(7, {{"A", 1.1}, {"B", 1.2}}));
    set.Add(Kind(3, {}));
    const QByteArray bytes = Saved(set);
    // The set writes a single property however many kinds it holds, while one entry writes two of
    // its own.
    EXPECT_EQ(PropertyCodes(bytes), QList<uint16_t>{1});
    EXPECT_EQ(PropertyCodes(Saved(*set.GetItem(0))), (QList<uint16_t>{1, 2}));

    // A reader must pass over a property it does not know and still find both kinds. Saving again
    // gives the original bytes, so the unknown property is dropped.
    TMemoryStream in(WithUnknownProperty(bytes));
    read.LoadFromStream(in);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetItem(0)->ProcID, 7);
    EXPECT_EQ(Codes(read.GetItem(0)->Koef), (QStringList{"A", "B"}));
    EXPECT_EQ(read.GetItem(1)->ProcID, 3);
    EXPECT_EQ(Saved(read), bytes);

    TMemoryStream item(WithUnknownProperty(Saved(*set.GetItem(0))));
    TKoefProc one;
    one.LoadFromStream(item);
    EXPECT_EQ(one.ProcID, 7);
    EXPECT_EQ(one.Koef.GetCount(), 2);

    // Data that ends early has to raise an error; it must not pass for a shorter set.
    TMemoryStream cut(bytes.left(bytes.size() - 5));
    EXPECT_THROW(read.LoadFromStream(cut), EReadError);
}

TEST(KoefProc, TextProductAndLookUps)
{
    // Fixes the decimal separator, since the expected texts contain "1,10" whatever the machine's
    // locale is.
    ScopedRegionalSettings rs(QChar(','));
    TKoefProc item;
    EXPECT_EQ(item.GetKoefList(0), QString());
    item.Koef.Add(NewKoef(QStringLiteral("A"), 1.1));
    item.Koef.GetItem(0)->PrnName[0] = QStringLiteral("X");
    // Numbering starts at 1. Values get at least two decimals, so 1.1 becomes 1,10, but further
    // digits are kept, as in 1,23456.
    EXPECT_EQ(item.GetKoefList(0), QStringLiteral("К1=1,10 (X)"));
    item.Koef.Add(NewKoef(QStringLiteral("B"), 1.23456));
    item.Koef.GetItem(1)->PrnName[1] = QStringLiteral("Y");
    // The print name of the language only, no fall-back.
    EXPECT_EQ(item.GetKoefList(1), QStringLiteral("К1=1,10 (), К2=1,23456 (Y)"));

    TCollKoefProc set;
    // A kind without an entry gives the neutral factor 1, so a caller can multiply without testing
    // for it first.
    EXPECT_DOUBLE_EQ(set.GetMultKoefByProc(5), 1);
    set.Add(Kind(5, {{"A", 2}}));
    set.GetItem(0)->Koef.Add(NewKoef(QStringLiteral("I"), 3, 0, 2000));
    set.GetItem(0)->Koef.Add(NewKoef(QStringLiteral("H"), 1.5, 1, 500));
    // Bound to a kind of costs: not in a product for every kind.
    set.GetItem(0)->Koef.Add(NewKoef(QStringLiteral("P"), 5, 0, 2000, vzProj));
    // 2 * 3 * 1.5 = 9: the level 2000 and level 500 coefficients both enter, and P with its 5
    // stays out.
    EXPECT_DOUBLE_EQ(set.GetMultKoefByProc(5), 9);
    EXPECT_DOUBLE_EQ(set.GetMultKoefByProc(6), 1);
    EXPECT_EQ(set.IndexOfProc(5), 0);
    EXPECT_EQ(set.IndexOfProc(6), -1);
    EXPECT_EQ(set.GetItem(1), nullptr);
    // An index past the end is ignored; the single entry survives.
    set.Delete(3);
    EXPECT_EQ(set.GetCount(), 1);
}

TEST(KoefProc, AddExMergesByKind)
{
    TCollKoefProc set;
    set.AddEx(Kind(1, {{"A", 1.1}}));
    auto more = Kind(1, {{"B", 1.2}});
    more->Koef.Add(NewKoef(QStringLiteral("H"), 1.3, 1, 500));
    // Put in front on purpose: with level 2000 it must still end up last after the merge, behind H
    // with level 500.
    more->Koef.AddFirst(NewKoef(QStringLiteral("I"), 4, 0, 2000));
    set.AddEx(std::move(more));
    set.AddEx(Kind(2, {{"C", 1.3}}));
    ASSERT_EQ(set.GetCount(), 2);
    // Merged by level: the index coefficient after the others.
    EXPECT_EQ(KindCodes(set, 1), (QStringList{"A", "B", "H", "I"}));
    // A merged coefficient must point at the list that now holds it, not at the list of the entry
    // it arrived in.
    EXPECT_EQ(set.GetItem(0)->Koef.GetItem(3)->Parent, &set.GetItem(0)->Koef);
    EXPECT_EQ(KindCodes(set, 2), QStringList{"C"});
}

TEST(KoefProc, CopyKeepsInheritedMarks)
{
    TCollKoefProc source;
    source.Add(Kind(1, {{"A", 1.1}, {"B", 1.2}}));
    source.GetItem(0)->Koef.GetItem(1)->flKoefIsPar = true;
    TCollKoefProc copy;
    copy.Add(Kind(9, {{"Z", 2}}));
    // Assigning replaces the contents, so kind 9 disappears. The inherited marks have to come
    // along, because inheritance removes only marked coefficients.
    copy.AssignFrom(source);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(KindCodes(copy, 1), (QStringList{"A", "B"}));
    EXPECT_FALSE(copy.GetItem(0)->Koef.GetItem(0)->flKoefIsPar);
    EXPECT_TRUE(copy.GetItem(0)->Koef.GetItem(1)->flKoefIsPar);
}

TEST(KoefProc, InheritanceByKind)
{
    TCollKoefProc parent;
    parent.Add(Kind(1, {{"A", 1.1}}));
    parent.Add(Kind(2, {{"B", 1.2}, {"C", 1.3}}));
    TCollKoefProc child;
    child.Add(Kind(2, {{"OWN", 1.5}}));
    child.Add(Kind(3, {{"KEEP", 1.6}}));

    EXPECT_FALSE(child.AssignKoefProcFromParent(nullptr, -1));
    // Kind 1 is created, kind 2 gets the parent's coefficients after its own, and kind 3, unknown
    // to the parent, is left alone.
    EXPECT_TRUE(child.AssignKoefProcFromParent(&parent, -1));
    EXPECT_EQ(KindCodes(child, 1), QStringList{"A"});
    EXPECT_EQ(KindCodes(child, 2), (QStringList{"OWN", "B", "C"}));
    EXPECT_EQ(KindCodes(child, 3), QStringList{"KEEP"});
    EXPECT_TRUE(child.GetItem(child.IndexOfProc(1))->Koef.GetItem(0)->flKoefIsPar);
    // The result tells whether anything changed, so repeating the call with the same parent gives
    // false.
    EXPECT_FALSE(child.AssignKoefProcFromParent(&parent, -1));

    // A coefficient the parent's kind no longer holds goes.
    parent.GetItem(1)->Koef.Delete(0);
    EXPECT_TRUE(child.AssignKoefProcFromParent(&parent, -1));
    EXPECT_EQ(KindCodes(child, 2), (QStringList{"OWN", "C"}));

    // An empty parent set removes every inherited coefficient, and the kinds
    // left empty by that; own coefficients stay.
    TCollKoefProc empty;
    EXPECT_TRUE(child.AssignKoefProcFromParent(&empty, -1));
    // Kinds 2 and 3 remain. Kind 1 held nothing but the inherited A, so it goes together with it.
    EXPECT_EQ(child.GetCount(), 2);
    EXPECT_EQ(KindCodes(child, 1), QStringList{"<none>"});
    EXPECT_EQ(KindCodes(child, 2), QStringList{"OWN"});
    EXPECT_FALSE(child.AssignKoefProcFromParent(&empty, -1));
}

TEST(KoefProc, InheritanceSwapsTwinsByKind)
{
    const QString dbn = QStringLiteral("0A94C817-99FC-456C-941C-6EF79B0FF73E");
    const QString dstu = QStringLiteral("F3E63C9E-DA8A-4B95-AB33-54EDA26B728D");
    TCollKoefProc parent;
    parent.Add(Kind(4, {}));
    parent.GetItem(0)->Koef.Add(NewKoef(dbn, 1.4));
    TCollKoefProc child;
    child.Add(Kind(4, {}));
    auto k = NewKoef(dstu, 1.2);
    k->flKoefIsPar = true;
    child.GetItem(0)->Koef.Add(std::move(k));

    // The inherited coefficient gives way to the twin the parent holds: code and value both
    // change, 1.2 becoming 1.4, and the list still has one entry.
    TDbnDstuCollKoeff::GetInstance().Update(child, 1, &parent);
    EXPECT_EQ(KindCodes(child, 4), QStringList{dbn});
    EXPECT_DOUBLE_EQ(child.GetItem(0)->Koef.GetItem(0)->get_Value(), 1.4);

    child.GetItem(0)->Koef.GetItem(0)->Code = dstu;
    // The twin is swapped here too, yet the result is false: with the value already 1.4, a change
    // of code alone is not reported.
    EXPECT_FALSE(child.AssignKoefProcFromParent(&parent, 1));
    EXPECT_EQ(KindCodes(child, 4), QStringList{dbn});
}
