// The printed texts of coefficient lists: coefficient lines, calculation
// strings and formulas.

#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UKoeffTables.h"

#include <gtest/gtest.h>

namespace {

// The fixed texts make the source of a printed name visible: " укр" marks the second language and
// "Имя " the full name. Name[1] is not set here, so a full name asked for in language 1 prints the
// text of language 0.
std::unique_ptr<TKoefficent> Named(const QString &code, double value, int kind, int level, const QString &prn)
{
    auto k = NewKoef(code, value, kind, level);
    k->PrnName[0] = prn;
    k->PrnName[1] = prn + QStringLiteral(" укр");
    k->Name[0] = QStringLiteral("Имя ") + code;
    return k;
}

class KoefPrint : public ::testing::Test {
protected:
    KoefPrint() : List(QStringLiteral("К")) {}
    // 1.2 ordinary, 1.15 and 0.9 complicating, 4.07 index.
    void FillExample()
    {
        List.Add(Named(QStringLiteral("A"), 1.2, 0, 0, QStringLiteral("ДБН")));
        List.Add(Named(QStringLiteral("B"), 1.15, 1, 500, QStringLiteral("П2")));
        List.Add(Named(QStringLiteral("C"), 0.9, 1, 500, QStringLiteral("П3")));
        List.Add(Named(QStringLiteral("I"), 4.07, 0, 2000, QStringLiteral("Индекс")));
    }
    // Drops the labour text that the call collects in its first argument; tests that need it call
    // the list directly.
    QString Mult(const QString &plus = QString()) const
    {
        QString labour;
        return List.GetListMult(labour, plus);
    }
    QString Formula(const QString &plus = QString()) const
    {
        QString labour;
        return List.GetFormulaKoefs(labour, plus);
    }

    ScopedRegionalSettings Rs{QChar('.')};
    TCollKoefficent List;
};


// The opening text is dropped too when there are no coefficients, so no bracket is left open.
TEST_F(KoefPrint, EmptyListGivesEmptyTexts)
{
    const QString plus = QStringLiteral(" * (1 + 0.2");
    QString labour;
    EXPECT_EQ(Mult(plus), QString());
    EXPECT_EQ(Formula(plus), QString());
    EXPECT_EQ(List.GetListMultForRascBase(vzNone, true, plus), QString());
    EXPECT_EQ(List.GetFormulaKoefsForRascBase(true, plus), QString());
    EXPECT_EQ(List.GetListKoef(vzNone, 0, true, true, false, true, 0, false, 30), QString());
    EXPECT_EQ(List.GetFormulaTypicalProj(), QString());
}

TEST_F(KoefPrint, CalculationStringAndFormula)
{
    FillExample();
    // Two blanks after the 1: the opening ends with a blank, the increment
    // begins with one.
    EXPECT_EQ(Mult(), QStringLiteral(" * 1.2 * ( 1  + 0.15 ) * 0.9 * 4.07"));
    EXPECT_EQ(Formula(), QStringLiteral(" * К1 * ( 1  + К2 ) * К3 * К4"));
    // The second argument decides about the index coefficient: false leaves 4.07 out here, true in
    // the formula below keeps К4.
    EXPECT_EQ(List.GetListMultForRascBase(vzNone, false, QString()), QStringLiteral(" * 1.2 * ( 1  + 0.15 ) * 0.9"));
    EXPECT_EQ(List.GetFormulaKoefsForRascBase(true, QString()), QStringLiteral(" * К1 * ( 1  + К2 ) * К3 * К4"));
}

TEST_F(KoefPrint, OpeningTextAndLoneFactors)
{
    // The opening group of the corrections is closed even without a
    // complicating factor of the list.
    List.Add(Named(QStringLiteral("A"), 1.1, 0, 0, QString()));
    EXPECT_EQ(Mult(QStringLiteral(" * (1 + 0.2")), QStringLiteral(" * 1.1 * (1 + 0.2 )"));
    EXPECT_EQ(Formula(QStringLiteral(" * (1 + 0.2")), QStringLiteral(" * К1 * (1 + 0.2 )"));

    // A lone factor below 1 writes no empty group; its formula nothing.
    TCollKoefficent lone(QStringLiteral("К"));
    lone.Add(Named(QStringLiteral("F"), 0.8, 1, 500, QString()));
    QString labour;
    EXPECT_EQ(lone.GetListMult(labour, QString()), QStringLiteral(" * 0.8"));
    EXPECT_EQ(lone.GetFormulaKoefs(labour, QString()), QString());
}

TEST_F(KoefPrint, LabourPointCountAndRatesOfTheBase)
{
    List.Add(Named(QStringLiteral("A"), 1.2, 0, 0, QString()));
    List.Add(Named(QStringLiteral("T"), 1.3, 2, 0, QString()));
    List.Add(Named(KoeffPointCountCode, 2, 0, 1000, QString()));
    QString labour = QStringLiteral("L");
    EXPECT_EQ(List.GetListMult(labour, QString()), QStringLiteral(" * 1.2"));
    // Labour coefficients (kind 2) go to the first argument, appended to what is there, and stay
    // out of the returned text. The text has to be cleared before it is used again, as done below.
    EXPECT_EQ(labour, QStringLiteral("L * 1.3"));
    labour.clear();
    // The formula names the point-count coefficient.
    EXPECT_EQ(List.GetFormulaKoefs(labour, QString()), QStringLiteral(" * К1 * К3"));
    EXPECT_EQ(labour, QStringLiteral(" * К2"));
    // For a rate of the normative base a labour coefficient counts as a
    // complicating factor.
    EXPECT_EQ(List.GetListMultForRascBase(vzNone, true, QString()), QStringLiteral(" * 1.2 * ( 1  + 0.3 )"));
    EXPECT_EQ(List.GetFormulaKoefsForRascBase(true, QString()), QStringLiteral(" * К1 * ( 1  + К2 )"));
}

TEST_F(KoefPrint, TypicalProjectCoefficients)
{
    const QString typical = QStringLiteral("07D5992E-20A8-48C1-8237-6D8094742302");
    List.Add(Named(QStringLiteral("A"), 1.2, 0, 0, QString()));
    List.Add(Named(KoeffTypicalProjSwitch, 1, 0, 0, QString()));
    List.Add(Named(typical, 0.5, 0, 0, QString()));
    // The switch has no formula: both are passed over for a rate of the base.
    EXPECT_EQ(List.GetListMultForRascBase(vzNone, true, QString()), QStringLiteral(" * 1.2"));
    EXPECT_EQ(Mult(), QStringLiteral(" * 1.2 * 1 * 0.5"));
    // The switch governs the pair for rates of the base: once it has a formula, its own 1 and the
    // 0.5 both appear. Mult above prints them without asking the switch.
    List.GetKoefByGuid(KoeffTypicalProjSwitch)->Formula = QStringLiteral("=1");
    EXPECT_EQ(List.GetListMultForRascBase(vzNone, true, QString()), QStringLiteral(" * 1.2 * 1 * 0.5"));
    // The formula of a rate of the base always leaves them out.
    EXPECT_EQ(List.GetFormulaKoefsForRascBase(true, QString()), QStringLiteral(" * К1"));
    // The first typical-project coefficient found is the switch (index 1).
    EXPECT_EQ(List.GetFormulaTypicalProj(), QStringLiteral(" K2"));
    // Deleting the switch moves the second typical-project coefficient from index 2 to index 1, so
    // the number stays 2 but names another coefficient.
    List.Delete(1);
    EXPECT_EQ(List.GetFormulaTypicalProj(), QStringLiteral(" K2"));
}

TEST_F(KoefPrint, CoefficientLines)
{
    List.Add(Named(QStringLiteral("A"), 1.2, 0, 0, QStringLiteral("П1")));
    List.Add(Named(QStringLiteral("B"), 1.1, 0, 0, QStringLiteral("П2")));
    List.Add(Named(QStringLiteral("C"), 1.15, 0, 0, QStringLiteral("ДБН")));
    List.Add(Named(QStringLiteral("D"), 1.3, 1, 500, QStringLiteral("П4")));
    List.Add(Named(QStringLiteral("E"), 1.5, 0, 1000, QStringLiteral("П5")));
    List.Add(Named(QStringLiteral("I1"), 4.07, 0, 2000, QStringLiteral("И1")));
    List.Add(Named(QStringLiteral("I2"), 5, 0, 2000, QStringLiteral("И2")));
    auto f = Named(QStringLiteral("F"), 6, 0, 0, QStringLiteral("Ф"));
    f->Formula = QStringLiteral("=S*2");
    f->VarList = {QStringLiteral("S=3")};
    // F goes in behind index 2, so it becomes К4 and pushes the following ones up: D is К5, E is
    // К6 and the two index coefficients share К7.
    List.InsertAfter(std::move(f), List.GetItem(2));

    // A coefficient with a formula prints it with the values put in, then the result: "=S*2" with
    // S=3 and the value 6 gives "3*2 = 6.00". The others print just their value with 2 decimals.
    EXPECT_EQ(List.GetListKoef(0, 0, vzNone, true, false, false, true, 0, false, 30),
              QStringLiteral("К1=1.20 (П1).\nК2=1.10 (П2).\nК3=1.15 (ДБН).\nК4=3*2 = 6.00 (Ф).\n"));
    EXPECT_EQ(List.GetListKoef(500, 0, vzNone, false, false, false, true, 0, false, 30), QStringLiteral("1.30 (П4).\n"));
    // All index coefficients share the number of the first.
    EXPECT_EQ(List.GetListKoef(2000, 1, vzNone, true, false, false, true, 0, false, 30),
              QStringLiteral("К7=5.00 (И2 укр).\nК7=4.07 (И1 укр).\n"));
    EXPECT_EQ(List.GetListKoef(2000, 1, vzNone, true, false, false, false, 0, false, 30), QString());
    EXPECT_EQ(Formula(), QStringLiteral(" * К1 * К2 * К3 * К4 * ( 1  + К5 ) * К6 * К7 * К7"));

    // All levels in order, with full names.
    const QString all = List.GetListKoef(vzNone, 0, true, true, true, true, 0, false, 30);
    EXPECT_TRUE(all.startsWith(QStringLiteral("К1=1.20 (Имя A. П1).\n")));
    EXPECT_TRUE(all.endsWith(QStringLiteral("К7=4.07 (Имя I1. И1).\n")));
    EXPECT_EQ(all.count(u'\n'), 8);
    EXPECT_EQ(List.GetListKoef(vzNone, 0, true, false, true, true, 0, false, 30).count(u'\n'), 6);

    // Without numbering the prefix stays and just the number goes: "К=" instead of "К6=".
    List.IsPrintNomer = false;
    EXPECT_EQ(List.GetListKoef(1000, 0, vzNone, true, false, false, true, 0, false, 30), QStringLiteral("К=1.50 (П5).\n"));
}

// Each coefficient stands for one filter: U is plain, N has a base kind, P is inherited, X is
// excluded from the calculation and V is bound to vzIzisk. X is missing from every expected text.
TEST_F(KoefPrint, LineFilters)
{
    auto user = Named(QStringLiteral("U"), 1.1, 0, 0, QStringLiteral("U"));
    auto base = Named(QStringLiteral("N"), 1.2, 0, 0, QStringLiteral("N"));
    base->BaseKind = 200;
    auto inherited = Named(QStringLiteral("P"), 1.3, 0, 0, QStringLiteral("P"));
    inherited->flKoefIsPar = true;
    auto excluded = Named(QStringLiteral("X"), 1.4, 0, 0, QStringLiteral("X"));
    excluded->IsCalculate = false;
    auto bound = Named(QStringLiteral("V"), 1.5, 0, 0, QStringLiteral("V"));
    bound->vzK = vzIzisk;
    for (auto *k : {&user, &base, &inherited, &excluded, &bound})
        List.Add(std::move(*k));
    const auto lines = [&](uint8_t filter, bool noParent, TVidZatrat vz, int owner) {
        return List.GetListKoef(-1, 0, vz, false, false, false, true, filter, noParent, owner);
    };
    EXPECT_EQ(lines(0, false, vzNone, 30), QStringLiteral("1.10 (U).\n1.20 (N).\n1.30 (P).\n"));
    EXPECT_EQ(lines(1, false, vzNone, 30), QStringLiteral("1.20 (N).\n"));
    EXPECT_EQ(lines(2, true, vzNone, 30), QStringLiteral("1.10 (U).\n"));
    EXPECT_EQ(lines(0, false, vzIzisk, 30), QStringLiteral("1.10 (U).\n1.20 (N).\n1.30 (P).\n1.50 (V).\n"));
    // Owner kind 0 shows everything included.
    EXPECT_EQ(lines(0, true, vzNone, 0), QStringLiteral("1.10 (U).\n1.20 (N).\n1.50 (V).\n"));
}

TEST_F(KoefPrint, CommonCoefficient)
{
    FillExample();
    TKoefficent other;
    other.Code = QStringLiteral("C");
    QString text = QStringLiteral("old");
    // The coefficient is looked up by Code and printed from this list, not from other, which is
    // given no names. The old text is overwritten, and К3 is the place in this list.
    EXPECT_TRUE(List.GetCommonKoef(&other, 500, text, true, 1));
    EXPECT_EQ(text, QStringLiteral("К3=0.90 (Имя C. П3 укр).\n"));
    other.Code = QStringLiteral("I");
    EXPECT_TRUE(List.GetCommonKoef(&other, 2000, text, false, 0));
    EXPECT_EQ(text, QStringLiteral("К4=4.07 (Индекс).\n"));

    List.GetKoefByGuid(QStringLiteral("C"))->IsCalculate = false;
    other.Code = QStringLiteral("C");
    // An excluded coefficient counts as not found, and the text is emptied as well, so nothing of
    // the earlier match is left behind.
    EXPECT_FALSE(List.GetCommonKoef(&other, 500, text, true, 1));
    EXPECT_EQ(text, QString());
    other.Code = QStringLiteral("Z");
    EXPECT_FALSE(List.GetCommonKoef(&other, 0, text, true, 1));
    EXPECT_FALSE(List.GetCommonKoef(nullptr, 0, text, true, 1));
}

} // namespace
