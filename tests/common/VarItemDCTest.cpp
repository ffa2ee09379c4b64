/*
 * Checks variables kept as JSON properties, groups that hold child variables inside their own JSON
 * document, and the lists that calculate and save them. Small builders make variables and groups,
 * which are then moved into a TCollCalculatorDCPokaz; the tests read them back through the list,
 * run their scripts with TCalculator, or send them through a memory stream. Items reached through
 * a group are wrappers over the group's document, so a value set by a calculation is found there
 * later. The last test covers the contract variable, which has plain fields and its own stream
 * format.
 */
#include "Foundation.h"
#include "TestSupport.h"
#include "UtilSaveStream.h"
#include "VarItemContractU.h"
#include "VarItemDCU.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TVarItemDC> plain(const char *name, double value, const char *script, uint8_t digits = DigCountNotSet)
{
    // The null owner means that the variable belongs to no list yet, so a count of decimals taken
    // from a list has nothing to refer to.
    auto v = std::make_unique<TVarItemDC>(nullptr, digits, QStringLiteral("Extended"));
    v->SetVarName(QString::fromUtf8(name));
    v->SetValue(value);
    v->SetScript(QString::fromUtf8(script));
    return v;
}

// A group of the given children, as the contract price builds it.
std::unique_ptr<TCollVarItemDC> group(const char *name, std::vector<std::unique_ptr<TVarItemDC>> children)
{
    // The group gets a count of 2 decimals of its own; each child keeps the count it was built
    // with.
    auto g = std::make_unique<TCollVarItemDC>(nullptr, 2);
    g->SetVarName(QString::fromUtf8(name));
    // Add takes each child over by move, so the pointers in the vector are empty afterwards and
    // must not be used.
    for (auto &c : children)
        g->Add(std::move(c));
    return g;
}

// Takes plain tuples because an initializer list hands out its elements as constants, and a
// unique_ptr cannot be moved from there. The count of decimals is given as an int and narrowed
// here, so it has to fit in a byte.
std::vector<std::unique_ptr<TVarItemDC>> children(std::initializer_list<std::tuple<const char *, double, const char *, int>> defs)
{
    std::vector<std::unique_ptr<TVarItemDC>> out;
    for (const auto &[name, value, script, digits] : defs)
        out.push_back(plain(name, value, script, static_cast<uint8_t>(digits)));
    return out;
}

// Works through the common interface, so one helper serves lists and groups alike. The names come
// in list order, and the tests rely on that to check order as well as content.
QStringList namesOf(ICollCalculator &list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItemVar(i)->GetVarName();
    return names;
}

} // namespace

TEST(VarItemDC, DefaultsOfANewVariable)
{
    TVarItemDC v(nullptr, 4, QStringLiteral("Extended"));
    EXPECT_EQ(v.GetVarType(), QStringLiteral("Extended"));
    EXPECT_EQ(v.GetValue(), 0);
    EXPECT_TRUE(v.GetVisible());
    EXPECT_FALSE(v.GetIsFact());
    EXPECT_EQ(v.GetLevel(), 0);
    EXPECT_EQ(v.GetKind(), kvConst);
    EXPECT_EQ(v.GetDigCount(), 4);
    EXPECT_EQ(v.TypeItemDC, 0);

    // Even with the property removed the type still reads "Extended", so a document without this
    // key remains readable.
    v.Properties().erase("VarType");
    EXPECT_EQ(v.GetVarType(), QStringLiteral("Extended"));

    v.SetVarName(QStringLiteral("S.A")); // the type does not follow the name
    EXPECT_EQ(v.GetVarType(), QStringLiteral("Extended"));
    v.SetKind(kvKoef);
    v.SetNumStr(QStringLiteral("1.1"));
    v.SetVisible(false);
    v.SetIsFact(true);
    v.SetIndxBegYear(QStringLiteral("2024"));
    v.SetIndxEndMonth(11);
    v.SetDiscript(0, QStringLiteral("рус"));
    v.SetDiscript(1, QStringLiteral("укр"));
    EXPECT_EQ(v.GetKind(), kvKoef);
    EXPECT_EQ(v.GetNumStr(), QStringLiteral("1.1"));
    EXPECT_FALSE(v.GetVisible());
    EXPECT_TRUE(v.GetIsFact());
    EXPECT_EQ(v.GetIndxBegYear(), QStringLiteral("2024"));
    EXPECT_EQ(v.GetIndxEndMonth(), 11);
    EXPECT_EQ(v.GetDiscript(1), QStringLiteral("укр"));
    // An unknown language number falls back to the description for language 0.
    EXPECT_EQ(v.GetDiscript(5), QStringLiteral("рус"));
    // Numbers and flags are JSON numbers, texts JSON strings.
    const auto doc = nlohmann::json::parse(v.JsonText().toStdString());
    // is_number_integer is false for JSON true and false, so this also proves that Visible and
    // IsFact are written as numbers and not as booleans.
    for (const char *key : {"DigCount", "Kind", "Visible", "IsFact", "IndxEndMonth"})
        EXPECT_TRUE(doc[key].is_number_integer()) << key;
    for (const char *key : {"VarName", "NumStr", "IndxBegYear", "DiscriptRu", "DiscriptUa"})
        EXPECT_TRUE(doc[key].is_string()) << key;
}

TEST(VarItemDC, CountOfDecimalsOfTheList)
{
    TCollCalculatorDCPokaz list;
    // DigCountOfList is a marker and not a count: with an owner it resolves to that list's
    // FDigCount, here 3. Without an owner the marker itself comes back, so callers must be ready
    // to see it.
    list.FDigCount = 3;
    TVarItemDC v(&list, DigCountOfList, QStringLiteral("Extended"));
    EXPECT_EQ(v.GetDigCount(), 3);
    TVarItemDC alone(nullptr, DigCountOfList, QStringLiteral("Extended"));
    EXPECT_EQ(alone.GetDigCount(), DigCountOfList);
}

TEST(VarItemDC, GroupHoldsItsChildrenInItsDocument)
{
    auto g = group("G", children({{"A", 1, "", 2}, {"X", 2, "", 254}, {"B", 3, "", 1}}));
    EXPECT_EQ(g->TypeItemDC, 1);
    EXPECT_EQ(g->GetCount(), 3);
    // An index outside the group gives null on both sides of the range and does not throw.
    EXPECT_EQ(g->GetItemVar(3), nullptr);
    EXPECT_EQ(g->GetItemVar(-1), nullptr);
    // The lookup ignores case and surrounding spaces, so " x " finds "X". An unknown name gives
    // null.
    IVarItem *x = g->GetVarByName(QStringLiteral(" x "));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetVarName(), QStringLiteral("X"));
    EXPECT_EQ(x->GetValue(), 2);
    EXPECT_EQ(g->GetVarByName(QStringLiteral("Y")), nullptr);
    EXPECT_EQ(g->GetItemVar(0)->GetDigCount(), 2);

    // A wrapper writes into the group's document.
    g->GetItemVar(2)->SetValue(7.5);
    const auto doc = nlohmann::json::parse(g->JsonText().toStdString());
    EXPECT_EQ(doc["List"][2]["Value"].get<double>(), 7.5);
    EXPECT_EQ(doc["List"][2]["VarName"].get<std::string>(), "B");

    // A child without a count is wrapped with 254.
    g->Properties().at("List")[1].erase("DigCount");
    // The wrapper must supply the default itself, as the key is no longer in the document.
    EXPECT_EQ(g->GetItemVar(1)->GetDigCount(), DigCountNotSet);
    // A group takes only variables of its own kind.
    EXPECT_EQ(g->Add(std::make_unique<TVarItem>()), -1);
    EXPECT_EQ(g->GetCount(), 3);
}

TEST(VarItemDC, FlatListAndItsRun)
{
    InitFoundation();
    TCollCalculatorDCPokaz list(QStringLiteral("ИТОГ"));
    // C1 needs P, which stands outside the group and after it. The calculation therefore works
    // only when the group's children and the outer variables are in one list.
    list.Add(group("G", children({{"C1", 0, "C1 = P * 2", 2}, {"C2", 0, "C2 = C1 + 0,555", 2}})));
    list.Add(plain("P", 10, "", DigCountNotSet));
    list.Add(std::make_unique<TVarItem>(&list)); // another class: left out
    list.GetItemVar(2)->SetVarName(QStringLiteral("Other"));

    std::unique_ptr<TCollCalculatorDCPokaz> flat = list.GetList();
    // The group is replaced by its children, in its place. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(namesOf(*flat), (QStringList{"C1", "C2", "P"}));
    EXPECT_EQ(flat->GetDigCount(), 3);
    EXPECT_EQ(flat->ResultVar, QStringLiteral("ИТОГ"));

    QString error, pos;
    // P is 10, so C1 = 10 * 2 = 20 and C2 = 20 + 0.555 = 20.555, which is rounded to the child's 2
    // decimals, 20.56. Scripts use a decimal comma.
    ASSERT_TRUE(TCalculator::Run(flat.get(), error, pos)) << error.toStdString();
    // Dropped before the results are read, to show that they were written into the group and not
    // into copies held by the flat list.
    flat.reset(); // the flat list owns nothing
    auto *g = dynamic_cast<TCollVarItemDC *>(list.GetItemVar(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetVarByName(QStringLiteral("C1"))->GetValue(), 20);
    EXPECT_EQ(g->GetVarByName(QStringLiteral("C2"))->GetValue(), 20.56);
}

TEST(VarItemDC, NestedGroupRunsBeforeTheOuterList)
{
    InitFoundation();
    TCollCalculatorDCPokaz list;
    // K = 3 / 4 is 0.75, which becomes 0.8 with 1 decimal. Running the outer list has to calculate
    // this child too.
    list.Add(group("G", children({{"K", 0, "K = 3 / 4", 1}})));
    list.Add(plain("R", 0, "R = G + 1"));
    QString error, pos;
    ASSERT_TRUE(TCalculator::Run(&list, error, pos)) << error.toStdString();
    auto *g = dynamic_cast<TCollVarItemDC *>(list.GetItemVar(0));
    EXPECT_EQ(g->GetItemVar(0)->GetValue(), 0.8);
    // R comes to 1, so G counts as 0 in the outer formula: a group does not pass the result of its
    // children up as its own value.
    EXPECT_EQ(list.GetVarByName(QStringLiteral("R"))->GetValue(), 1);
}

TEST(VarItemDC, ListStreamRoundTrip)
{
    TCollCalculatorDCPokaz list(QStringLiteral("Res"));
    list.KoefByUser = 1.25;
    list.CheckKoefByUser = true;
    // The items differ on purpose: with and without a script, a group in the middle, a Cyrillic
    // name, a negative value and several counts of decimals.
    list.Add(plain("A", 1.5, "A = 1,5", 2));
    list.Add(group("G", children({{"C1", 2, "", 1}, {"C2", 3, "C2 = A", 254}})));
    list.Add(plain("Б", -4, "", 255));

    TMemoryStream ms;
    list.SaveToStream(ms);
    // Writing leaves the position at the end, so loading needs the stream rewound first.
    ms.Rewind();
    TCollCalculatorDCPokaz copy;
    copy.LoadFromStream(ms);
    // Nothing may be left over: loading must consume exactly what saving wrote, or data stored
    // after the list would be read from the wrong place.
    EXPECT_EQ(ms.Remaining(), 0);
    EXPECT_EQ(copy.ResultVar, QStringLiteral("Res"));
    EXPECT_EQ(copy.KoefByUser, 1.25);
    EXPECT_TRUE(copy.CheckKoefByUser);
    ASSERT_EQ(namesOf(copy), (QStringList{"A", "G", "Б"}));
    auto *g = dynamic_cast<TCollVarItemDC *>(copy.GetItemVar(1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(namesOf(*g), (QStringList{"C1", "C2"}));
    EXPECT_EQ(g->GetItemVar(1)->GetScript(), QStringLiteral("C2 = A"));
    EXPECT_EQ(copy.GetItemVar(0)->GetScript(), QStringLiteral("A = 1,5"));
    EXPECT_EQ(copy.GetItemVar(0)->GetDigCount(), 2);
    EXPECT_EQ(copy.GetItemVar(2)->GetValue(), -4);

    // Saved again, the same bytes.
    TMemoryStream again;
    // Comparing bytes also catches fields that the checks above do not name, as long as saving
    // writes them.
    copy.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), ms.Bytes());

    // An empty stream changes nothing.
    TMemoryStream empty;
    copy.LoadFromStream(empty);
    EXPECT_EQ(copy.GetCount(), 3);
}

TEST(VarItemContract, StreamKeepsEveryFieldButChildCountAndIndex)
{
    TVarItemContract v;
    v.SetVarName(QStringLiteral("І_п"));
    v.SetScript(QStringLiteral("І_п = П_б * 1,1"));
    v.SetValue(1.234);
    v.SetDigCount(3);
    v.SetDiscript(0, QStringLiteral("индекс"));
    v.SetDiscript(1, QStringLiteral("індекс"));
    // FIndx and ChildCount get values other than zero so that their loss shows: after loading both
    // must be 0, while the other fields set here are written to the stream.
    v.FIndx = 7;
    v.Guid = QStringLiteral("0C2EB306-7701-452A-91DA-7A3F0FD604D7");
    v.GuidParent = QStringLiteral("P");
    v.ChildCount = 5;
    v.Kind = kvFormula;
    v.Size = QStringLiteral("10%");
    v.Visible = false;
    v.IsFact = true;
    v.IndxBegYear = QStringLiteral("2023");
    v.IndxBegMonth = 2;
    v.IndxEndYear = QStringLiteral("2025");
    v.IndxEndMonth = 12;
    EXPECT_EQ(v.GetVarType(), QStringLiteral("Extended"));
    EXPECT_EQ(v.GetFormulaForPrint(), v.GetScript());

    TMemoryStream ms;
    v.SaveToStream(ms);
    // Property 4, IsFact, then the end marker.
    EXPECT_EQ(ms.Bytes().right(9), Hex("04 00 01 00 00 00 01 ff ff"));
    ms.Rewind();
    TVarItemContract r;
    r.LoadFromStream(ms);
    EXPECT_EQ(r.GetVarName(), v.GetVarName());
    EXPECT_EQ(r.GetScript(), v.GetScript());
    EXPECT_EQ(r.GetValue(), 1.234);
    EXPECT_EQ(r.GetDigCount(), 3);
    EXPECT_EQ(r.GetDiscript(1), QStringLiteral("індекс"));
    EXPECT_EQ(r.Guid, v.Guid);
    EXPECT_EQ(r.GuidParent, v.GuidParent);
    EXPECT_EQ(r.Kind, kvFormula);
    EXPECT_EQ(r.Size, v.Size);
    EXPECT_FALSE(r.Visible);
    EXPECT_TRUE(r.IsFact);
    EXPECT_EQ(r.IndxBegYear, v.IndxBegYear);
    EXPECT_EQ(r.IndxBegMonth, 2);
    EXPECT_EQ(r.IndxEndYear, v.IndxEndYear);
    EXPECT_EQ(r.IndxEndMonth, 12);
    EXPECT_EQ(r.ChildCount, 0);
    EXPECT_EQ(r.FIndx, 0);

    // Lists of such variables keep them through their own stream.
    TCollCalculator list(QStringLiteral("І_п"), VarItemContractCreate);
    // The variable is moved into the list, so r must not be read afterwards; the final check
    // compares with v.
    list.Add(std::make_unique<TVarItemContract>(std::move(r)));
    TCollCalculator copy(QString(), VarItemContractCreate);
    // The copy has to create items of the right class, which is why both lists are given
    // VarItemContractCreate. With items of another class the cast below would give null.
    copy.AssingFrom(list);
    auto *c = dynamic_cast<TVarItemContract *>(copy.GetItemVar(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Guid, v.Guid);
}
