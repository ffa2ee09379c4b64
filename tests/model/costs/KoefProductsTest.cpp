// Products of coefficient lists, the typical-project switch, index
// coefficients by kind of costs, formula coefficients and inheritance from
// the list above.

#include "Calculator.h"
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UKoeffTables.h"

#include <gtest/gtest.h>

namespace {

const QString Switch = KoeffTypicalProjSwitch;
const QString Typical = QStringLiteral("07D5992E-20A8-48C1-8237-6D8094742302");

// The example of the additive rule: 1.2 ordinary, 1.15, 1.1 and 0.9
// complicating factors.
void FillExample(TCollKoefficent &list)
{
    list.Add(NewKoef(QStringLiteral("A"), 1.2));
    list.Add(NewKoef(QStringLiteral("B"), 1.15, 1, 500));
    list.Add(NewKoef(QStringLiteral("C"), 1.1, 1, 500));
    list.Add(NewKoef(QStringLiteral("D"), 0.9, 1, 500));
}

} // namespace

TEST(KoefProducts, AdditiveRuleAndBase)
{
    TCollKoefficent list(QStringLiteral("К"));
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzNone, true, 1, false), 1);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzNone, true, 1.5, false), 1.5);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff_Avto(vzNone, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(list.GetMultTrud(), 1);

    FillExample(list);
    EXPECT_NEAR(list.GetMultAllKoeff(vzNone, false, 1, false), 1.35, 1e-12);
    EXPECT_NEAR(list.GetMultAddKoef(1), 1.125, 1e-12);
    // The base adds to the increments before the factors below 1 multiply.
    EXPECT_NEAR(list.GetMultAddKoef(2), (2 + 0.15 + 0.1) * 0.9, 1e-12);

    // A complicating factor of exactly 1 multiplies (by 1) and adds nothing.
    TCollKoefficent one(QStringLiteral("К"));
    one.Add(NewKoef(QStringLiteral("E"), 1, 1, 500));
    EXPECT_DOUBLE_EQ(one.GetMultAddKoef(1.5), 1.5);
}

TEST(KoefProducts, WhatEntersAProduct)
{
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(NewKoef(QStringLiteral("A"), 2));
    auto excluded = NewKoef(QStringLiteral("X"), 3);
    excluded->IsCalculate = false;
    list.Add(std::move(excluded));
    auto excludedFactor = NewKoef(QStringLiteral("Y"), 1.5, 1, 500);
    excludedFactor->IsCalculate = false;
    list.Add(std::move(excludedFactor));
    list.Add(NewKoef(QStringLiteral("I"), 5, 0, 2000));
    list.Add(NewKoef(QStringLiteral("L"), 1.1, 2));
    list.Add(NewKoef(KoeffPointCountCode, 2, 0, 1000));
    // Bound to another kind of costs than the one asked for.
    list.Add(NewKoef(QStringLiteral("V"), 7, 0, 0, vzIzisk));

    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzProj, false, 1, false), 2);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzProj, true, 1, false), 10);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzIzisk, false, 1, false), 14);
    // The audit product: no index level, the point-count coefficient in.
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff_Avto(vzProj, 1), 4);
    EXPECT_DOUBLE_EQ(list.GetMultTrud(), 1.1);

    // A coefficient bound to a kind of costs shows only in a list without
    // a price collection.
    list.Sbornik = QStringLiteral("1234");
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzIzisk, false, 1, false), 2);
}

TEST(KoefProducts, CorrectionCoefficientsLeaveTheAuditProduct)
{
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(NewKoef(PoprKoefDBN.front().toString(), 2));
    // Looked up without regard to letter case.
    list.Add(NewKoef(PoprKoefDSTU.back().toString().toLower(), 3));
    list.Add(NewKoef(QStringLiteral("A"), 5));
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff_Avto(vzNone, 1), 5);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzNone, false, 1, false), 30);
}

TEST(KoefProducts, TypicalProjectSwitch)
{
    TCollKoefficent list(QStringLiteral("К"));
    EXPECT_EQ(list.IsKoeffForTypicalProjectsEnable(), -1);
    list.Add(NewKoef(Switch, 1));
    list.Add(NewKoef(Typical, 0.8));
    list.Add(NewKoef(QStringLiteral("A"), 2));

    // The switch is included but has the plain value 1: the typical-project
    // coefficients (the switch among them) stay out of the rate of the
    // normative base, and count elsewhere.
    EXPECT_EQ(list.IsKoeffForTypicalProjectsEnable(), 0);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeffForRascBase(vzNone, false, 1), 2);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzNone, false, 1, false), 1.6);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff_Avto(vzNone, 1), 2);

    list.GetKoefByGuid(Switch)->Formula = QStringLiteral("=1");
    EXPECT_EQ(list.IsKoeffForTypicalProjectsEnable(), 1);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeffForRascBase(vzNone, false, 1), 1.6);

    // An excluded switch switches the others off again.
    list.GetKoefByGuid(Switch)->IsCalculate = false;
    EXPECT_EQ(list.IsKoeffForTypicalProjectsEnable(), 0);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeffForRascBase(vzNone, false, 1), 2);
    EXPECT_DOUBLE_EQ(list.GetMultAllKoeff(vzNone, false, 1, false), 1.6);
}

TEST(KoefProducts, TypicalProjectLookUps)
{
    EXPECT_EQ(TCollKoefficent::IsKoeffTypicalProj(Switch), 0);
    EXPECT_EQ(TCollKoefficent::IsKoeffTypicalProj(QStringLiteral("83D9522F-35A2-42F1-86FD-D41FA5C9DE9C")), 3);
    EXPECT_EQ(TCollKoefficent::IsKoeffTypicalProj(Typical), 3);
    EXPECT_EQ(TCollKoefficent::IsKoeffTypicalProj(Typical.toLower()), -1);
    EXPECT_EQ(TCollKoefficent::IsKoeffTypicalProj(QStringLiteral("A")), -1);

    TCollKoefficent list(QStringLiteral("К"));
    auto off = NewKoef(Typical, 0.8);
    off->IsCalculate = false;
    list.Add(std::move(off));
    EXPECT_FALSE(list.IsKoeffTypicalProj());
    list.Add(NewKoef(QStringLiteral("545C5EB4-7C19-48C6-BA30-372BA5660F29"), 0.9));
    EXPECT_TRUE(list.IsKoeffTypicalProj());
    // The method's list is searched first.
    EXPECT_EQ(list.GetKoeffTypicalProj(true)->Code, QStringLiteral("545C5EB4-7C19-48C6-BA30-372BA5660F29"));
    EXPECT_EQ(list.GetKoeffTypicalProj(false)->Code, Typical);
    EXPECT_EQ(TCollKoefficent(QStringLiteral("К")).GetKoeffTypicalProj(true), nullptr);
}

TEST(KoefProducts, IndexCoefficientByKindOfCosts)
{
    TCollKoefficent list(QStringLiteral("К"));
    EXPECT_EQ(list.GetIndexByVidzat(vzIzisk), -1);
    EXPECT_DOUBLE_EQ(list.GetKtByVidzat(vzIzisk), 0);

    list.Add(NewKoef(QStringLiteral("A"), 1.2));
    list.Add(NewKoef(QStringLiteral("I1"), 4, 0, 2000, vzIzisk));
    list.Add(NewKoef(QStringLiteral("I2"), 5, 0, 2000, vzIzisk)); // goes in front of I1
    ASSERT_EQ(Codes(list), (QStringList{"A", "I2", "I1"}));
    EXPECT_EQ(list.GetIndexByVidzat(vzIzisk), 1);
    EXPECT_DOUBLE_EQ(list.GetKtByVidzat(vzIzisk), 4);
    EXPECT_EQ(list.GetIndexByVidzat(vzProj), -1);
    EXPECT_DOUBLE_EQ(list.GetKtByVidzat(vzProj), 0);

    // An index coefficient of no kind of costs shows for every kind.
    list.Add(NewKoef(QStringLiteral("I0"), 6, 0, 2000));
    EXPECT_DOUBLE_EQ(list.GetKtByVidzat(vzProj), 6);
    EXPECT_EQ(list.GetIndexByVidzat(vzNone), 1);
}

TEST(KoefProducts, FormulaCoefficientsFromVariables)
{
    ScopedRegionalSettings rs(QChar(','));
    TCollKoefficent list(QStringLiteral("К"));
    auto f = NewKoef(QStringLiteral("F"), 1);
    f->Formula = QStringLiteral("=S*0.1");
    f->VarList = {QStringLiteral("S=")};
    list.Add(std::move(f));
    auto plain = NewKoef(QStringLiteral("P"), 1.5);
    plain->Formula = QStringLiteral("=2*3");
    list.Add(std::move(plain));
    TKoefficent &k = *list.GetKoefByGuid(QStringLiteral("F"));

    // No value for S yet: the formula does not evaluate, nothing changes.
    Parametr empty;
    list.UpdateVar(empty);
    EXPECT_DOUBLE_EQ(k.get_Value(), 1);
    EXPECT_EQ(k.VarList, QStringList{QStringLiteral("S=")});

    Parametr table;
    table.add(QStringLiteral("S"), false, 12.345);
    list.UpdateVar(table);
    EXPECT_DOUBLE_EQ(k.get_DefVal(), 1.235);
    EXPECT_DOUBLE_EQ(k.get_Value(), 1.235);
    EXPECT_EQ(k.VarList, QStringList{QStringLiteral("S=12,345")});

    // Without S the line keeps its last value and is evaluated again.
    k.FValue = 9;
    list.UpdateVar(empty);
    EXPECT_DOUBLE_EQ(k.get_Value(), 1.235);

    // A coefficient without variable lines keeps its values.
    EXPECT_DOUBLE_EQ(list.GetKoefByGuid(QStringLiteral("P"))->get_Value(), 1.5);
}

// --- Inheritance -----------------------------------------------------------

namespace {

class KoefInherit : public ::testing::Test {
protected:
    KoefInherit() : Parent(QStringLiteral("К")), Child(QStringLiteral("К")) {}
    TKoefficent *ChildKoef(const QString &code) const { return Child.GetKoefByGuid(code); }

    TCollKoefficent Parent;
    TCollKoefficent Child;
};


TEST_F(KoefInherit, FollowsTheParentOrKeepsTheUsersValue)
{
    ScopedRegionalSettings rs(QChar(','));
    Parent.Add(NewKoef(QStringLiteral("B"), 1.2));
    Parent.GetItem(0)->Name[0] = QStringLiteral("Имя");
    EXPECT_TRUE(Child.AssignKoefFromParent(&Parent, -1, true));
    TKoefficent *k = ChildKoef(QStringLiteral("B"));
    ASSERT_NE(k, nullptr);
    EXPECT_DOUBLE_EQ(k->get_Value(), 1.2);
    EXPECT_DOUBLE_EQ(k->get_DefVal(), 1.2);
    EXPECT_TRUE(k->flKoefIsPar);
    EXPECT_EQ(k->KoefIsParType, 1);
    EXPECT_EQ(k->KoefIsParNum, QStringLiteral("К1"));
    EXPECT_EQ(k->Name[0], QStringLiteral("Имя"));
    // Nothing new the second time.
    EXPECT_FALSE(Child.AssignKoefFromParent(&Parent, -1, true));

    // A child still at its default follows.
    Parent.GetItem(0)->FValue = 1.3;
    Parent.GetItem(0)->Name[0] = QStringLiteral("Новое");
    EXPECT_TRUE(Child.AssignKoefFromParent(&Parent, -1, true));
    EXPECT_DOUBLE_EQ(k->get_Value(), 1.3);
    EXPECT_DOUBLE_EQ(k->get_DefVal(), 1.3);
    EXPECT_EQ(k->Formula, QStringLiteral("1,30"));
    EXPECT_EQ(k->Name[0], QStringLiteral("Новое"));

    // The user's own value stays while the default follows; that alone is
    // no change.
    k->FValue = 1.25;
    Parent.GetItem(0)->FValue = 1.4;
    EXPECT_FALSE(Child.AssignKoefFromParent(&Parent, -1, true));
    EXPECT_DOUBLE_EQ(k->get_Value(), 1.25);
    EXPECT_DOUBLE_EQ(k->get_DefVal(), 1.4);

    EXPECT_FALSE(Child.AssignKoefFromParent(nullptr, -1, true));
}

TEST_F(KoefInherit, ExcludedAndMissingParentCoefficients)
{
    Parent.Add(NewKoef(QStringLiteral("A"), 1.1));
    Parent.Add(NewKoef(QStringLiteral("B"), 1.2));
    Child.Add(NewKoef(QStringLiteral("OWN"), 1.5));
    ASSERT_TRUE(Child.AssignKoefFromParent(&Parent, -1, true));
    ASSERT_EQ(Codes(Child), (QStringList{"OWN", "A", "B"}));

    // Excluded in the parent: the inherited one goes, nothing is created.
    Parent.GetItem(0)->IsCalculate = false;
    Parent.Delete(1);
    Parent.Add(NewKoef(QStringLiteral("C"), 1.3));
    Parent.GetItem(1)->IsCalculate = false;
    EXPECT_TRUE(Child.AssignKoefFromParent(&Parent, -1, true));
    EXPECT_EQ(Codes(Child), QStringList{"OWN"});

    // Own coefficients are never deleted.
    TCollKoefficent empty(QStringLiteral("К"));
    EXPECT_FALSE(Child.AssignKoefFromParent(&empty, -1, true));
    EXPECT_EQ(Codes(Child), QStringList{"OWN"});
}

TEST_F(KoefInherit, IndexCoefficientsAndMarksOfTheGrandparent)
{
    Parent.vzColl = vzProj;
    Parent.CollName = QStringLiteral("КП");
    Parent.Add(NewKoef(QStringLiteral("A"), 1.1));
    Parent.Add(NewKoef(QStringLiteral("I"), 7.77, 0, 2000, vzProj));
    auto inherited = NewKoef(QStringLiteral("G"), 1.05);
    inherited->flKoefIsPar = true;
    inherited->KoefIsParNum = QStringLiteral("К3");
    Parent.Add(std::move(inherited));

    EXPECT_TRUE(Child.AssignKoefFromParent(&Parent, -1, false));
    EXPECT_EQ(Codes(Child), (QStringList{"A", "G"}));
    EXPECT_EQ(ChildKoef(QStringLiteral("A"))->KoefIsParNum, QStringLiteral("КП1"));
    EXPECT_EQ(ChildKoef(QStringLiteral("G"))->KoefIsParType, 2);
    EXPECT_EQ(ChildKoef(QStringLiteral("G"))->KoefIsParNum, QStringLiteral("К3"));

    EXPECT_TRUE(Child.AssignKoefFromParent(&Parent, -1, true));
    ASSERT_NE(ChildKoef(QStringLiteral("I")), nullptr);
    EXPECT_EQ(ChildKoef(QStringLiteral("I"))->Level, 2000);
    EXPECT_EQ(ChildKoef(QStringLiteral("I"))->KoefIsParNum, QStringLiteral("КП3"));
}

} // namespace
