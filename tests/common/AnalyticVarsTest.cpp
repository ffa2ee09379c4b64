/*
 * Exercises the records that describe formula variables and the name lists kept for them. Init
 * functions load built-in variables into a TCollRascAnalytic, which is written to and read from a
 * stream of numbered, length-prefixed sections closed by an ffff marker. The clear list is
 * compared, name by name and in order, with the collections it has to match.
 * TAnalyticVariablesList files upper-cased names under basis or market and is checked through
 * adding, delimited text, streaming and assignment.
 */
#include "Foundation.h"
#include "TestSupport.h"
#include "UClassAnalyticVariablesList.h"
#include "UClassRascAnalytic.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <gtest/gtest.h>

TEST(RascAnalytic, BuiltInSurveyVariables)
{
    TCollRascAnalytic coll;
    QStringList list;
    // An empty collection gives false. Later the same call on 58 built-in variables gives true and
    // still leaves the list empty, so the result does not tell whether names were written.
    EXPECT_FALSE(coll.GetVarNamesList(&list));
    InitIziskVarsALL(coll);
    ASSERT_EQ(coll.Count(), 58);
    EXPECT_EQ(coll.GetItemA(0)->FVarName, QStringLiteral("СУМ_ПОЛЕВ.Б"));
    EXPECT_EQ(coll.GetItemA(57)->FVarName, QStringLiteral("СУМ_П62_28.Б"));
    EXPECT_EQ(coll.GetItemA(58), nullptr);
    EXPECT_EQ(coll.GetItemA(-1), nullptr);
    for (int i = 0; i < coll.Count(); ++i) {
        EXPECT_EQ(coll.GetItemA(i)->FKindVar, vKind_System) << i;
        EXPECT_FALSE(coll.GetItemA(i)->FDiscr.isEmpty()) << i;
        EXPECT_FALSE(coll.GetItemA(i)->FDiscrshort.isEmpty()) << i;
        // Descriptions are stored one byte per character in Windows-1251 (Б is c1 in the stored
        // bytes below), so each one must be encodable.
        EXPECT_TRUE(CanEncodeWin1251(coll.GetItemA(i)->FDiscr)) << i;
    }
    EXPECT_TRUE(coll.GetVarNamesList(&list));
    EXPECT_TRUE(list.isEmpty());

    // Table 310: the six basis names, then the six market names.
    EXPECT_EQ(coll.GetItemA(6)->FVarName, QStringLiteral("СУМ_И310_1.Б"));
    EXPECT_EQ(coll.GetItemA(11)->FVarName, QStringLiteral("СУМ_И310_6.Б"));
    EXPECT_EQ(coll.GetItemA(12)->FVarName, QStringLiteral("СУМ_И310_1.Р"));
    EXPECT_EQ(coll.GetItemA(12)->FDiscrshort, QStringLiteral("кустовые откачки"));
    EXPECT_EQ(coll.GetItemA(18)->FVarName, QStringLiteral("СУМ_И294_9.Б"));
    EXPECT_EQ(coll.GetItemA(21)->FDiscrshort, QStringLiteral("камер. обраб. электроразвед. и геоф. исселд. скважин"));
    EXPECT_EQ(coll.GetItemA(32)->FVarName, QStringLiteral("СУМ_П10_1_47.Б"));
    EXPECT_EQ(coll.GetItemA(32)->FDiscrshort, QStringLiteral("Предприятия производства серы, хлористого калия и соли"));
    const QString satr = coll.GetItemA(40)->FDiscr;
    EXPECT_EQ(satr.at(0), QChar('C')); // Latin, as stored for years
    EXPECT_EQ(satr.mid(1), QStringLiteral("истемы автоматизации теплового режима"));
    EXPECT_EQ(coll.GetItemA(40)->FDiscrshort, QStringLiteral("САТР"));
}

TEST(RascAnalytic, ClearListIsTheNormativeTableGroups)
{
    // Made at its first use: no start-up call is needed (ctest runs this in
    // a process of its own).
    EXPECT_TRUE(InClearList(QStringLiteral("СУМ_П62_28.Б")));
    ASSERT_EQ(ClearList().size(), 36);
    EXPECT_EQ(&ClearList(), &ClearList());
    TCollRascAnalytic p10, p62;
    // The order of these functions matters: the names are compared as a sequence, with the П10
    // groups first and the П62 group last.
    for (auto init : {InitNowStVars10_1, InitNowStVars10_2, InitNowStVars10_3, InitNowStVars10_4, InitNowStVars10_5,
                      InitNowStVars10_1_single})
        init(p10);
    InitNowStVarsP62(p62);
    QStringList expected;
    for (int i = 0; i < p10.Count(); ++i)
        expected << p10.GetItemA(i)->FVarName;
    for (int i = 0; i < p62.Count(); ++i)
        expected << p62.GetItemA(i)->FVarName;
    EXPECT_EQ(ClearList(), expected);
    EXPECT_EQ(ClearList().front(), QStringLiteral("СУМ_П10_1.Б"));
    EXPECT_EQ(ClearList().at(10), QStringLiteral("СУМ_П10_1_47.Б"));
    EXPECT_TRUE(InClearList(QStringLiteral("СУМ_П62_28.Б")));
    // The lookup is exact: a lower-case spelling or a name without its mark is not found.
    EXPECT_FALSE(InClearList(QStringLiteral("сум_п62_28.б")));
    EXPECT_FALSE(InClearList(QStringLiteral("СУМ_ПОЛЕВ.Б")));
    EXPECT_FALSE(InClearList(QStringLiteral("СУМ_П62_28")));
}

TEST(RascAnalytic, StreamRoundTripAppendsUserVariables)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    TCollRascAnalytic coll;
    InitIziskVars(coll);
    coll.GetItemA(0)->FValue = 12.345;
    coll.GetItemA(0)->FListPositions << QStringLiteral("п.1");
    coll.GetItemA(0)->FFormula = QStringLiteral("X");
    EXPECT_EQ(coll.GetItemA(0)->GetValueSt(), QStringLiteral("12,35"));

    TMemoryStream ms;
    coll.SaveToStream(ms);
    ms.Rewind();
    TCollRascAnalytic loaded;
    // An item already present shows that loading appends: 1 + 6 from the stream makes 7, with the
    // old one still at index 0.
    loaded.AddA(std::make_unique<TRascAnalytic>(QStringLiteral("МОЯ")));
    loaded.LoadFromStream(ms);
    ASSERT_EQ(loaded.Count(), 7);
    EXPECT_EQ(loaded.GetItemA(0)->FVarName, QStringLiteral("МОЯ"));
    const TRascAnalytic *v = loaded.GetItemA(1);
    EXPECT_EQ(v->FVarName, QStringLiteral("СУМ_ПОЛЕВ.Б"));
    EXPECT_EQ(v->FDiscr, QStringLiteral("Стоимость полевых работ (базис 91 г.)"));
    // The stream carries name, description and short description, so a system variable comes back
    // as a user one with value, positions and formula at their defaults. This is also why
    // GetVarNamesList now lists it.
    EXPECT_EQ(v->FKindVar, vKind_User);
    EXPECT_EQ(v->FValue, 0);
    EXPECT_TRUE(v->FListPositions.isEmpty());
    EXPECT_TRUE(v->FFormula.isEmpty());

    QStringList list;
    EXPECT_TRUE(loaded.GetVarNamesList(&list));
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list[0], QStringLiteral("МОЯ="));
    EXPECT_EQ(list[1], QStringLiteral("СУМ_ПОЛЕВ.Б=Стоим. полев. раб. (базис 91 г.)"));
}

TEST(RascAnalytic, StoredBytes)
{
    TRascAnalytic v(QStringLiteral("A"));
    v.FDiscr = QStringLiteral("Б");
    TMemoryStream ms;
    // The length 8 is 3 + 3 + 2: each string has a two-byte length, low byte first, then its
    // characters; the empty short description is just 0000.
    v.SaveToStream(ms);
    // Property 1 of three strings, then the end marker.
    EXPECT_EQ(ms.Bytes(), Hex("0100 08000000 0100 41 0100 c1 0000 ffff"));

    TCollRascAnalytic cut;
    // The section header and end marker are well formed, but the eight bytes between them cannot
    // be read as a collection, so loading must throw.
    TMemoryStream damaged(Hex("0100 08000000 ffffff7f 00000000 ffff"));
    EXPECT_THROW(cut.LoadFromStream(damaged), EReadError);
}

TEST(RascAnalytic, ClearKeepsNameValueAndPositions)
{
    TRascAnalytic v(QStringLiteral("X"));
    v.FDiscr = v.FDiscrshort = v.FFormula = v.FFormulaDig = QStringLiteral("t");
    v.FKindVar = vKind_System;
    v.FValue = 3;
    v.FListPositions << QStringLiteral("п.2");
    // Clear empties the four texts and puts the kind back to vKind_User; code that wants a blank
    // item has to reset value and positions itself.
    v.Clear();
    EXPECT_TRUE(v.FDiscr.isEmpty() && v.FDiscrshort.isEmpty() && v.FFormula.isEmpty() && v.FFormulaDig.isEmpty());
    EXPECT_EQ(v.FKindVar, vKind_User);
    EXPECT_EQ(v.FVarName, QStringLiteral("X"));
    EXPECT_EQ(v.FValue, 3);
    EXPECT_EQ(v.FListPositions.size(), 1);
}

TEST(AnalyticVariablesList, FilingByBasisMark)
{
    TAnalyticVariablesList l;
    l.AddVar(QStringLiteral("сум_полев.б"));
    l.AddVar(QStringLiteral("СУМ_ПОЛЕВ.Р"));
    l.AddVar(QStringLiteral("X.БАЗА"));
    l.AddVar(QStringLiteral("X.Р"));
    l.AddVar(QStringLiteral("СУМ_ПОЛЕВ.Б"));
    l.AddVar(QStringLiteral("сум_полев.р"));
    // The mark .Б need not end the name: X.БАЗА is filed under basis. The second spelling of a
    // name is dropped whatever its case, and the lists keep the order of adding, not alphabetical
    // order.
    EXPECT_EQ(l.FVar_Basis, (QStringList{QStringLiteral("СУМ_ПОЛЕВ.Б"), QStringLiteral("X.БАЗА")}));
    EXPECT_EQ(l.FVar_Rinok, (QStringList{QStringLiteral("СУМ_ПОЛЕВ.Р"), QStringLiteral("X.Р")}));
    EXPECT_TRUE(l.IsVarExists(QStringLiteral("x.база")));
    EXPECT_TRUE(l.IsVarRinokExists(QStringLiteral("x.р")));
    EXPECT_FALSE(l.IsVarBasisExists(QStringLiteral("X.Р")));
    l.DelVar_Rinok(QStringLiteral("x.р"));
    EXPECT_FALSE(l.IsVarExists(QStringLiteral("X.Р")));
}

TEST(AnalyticVariablesList, DelimitedText)
{
    TAnalyticVariablesList l;
    l.AddVar_Rinok(QStringLiteral("OLD"));
    l.SetVarList_Rinok(QStringLiteral("A;B"));
    EXPECT_EQ(l.GetVar_RinokString(), QStringLiteral("A;B"));
    // Here b repeats B and is dropped, the space splits c d into two names, the empty field is
    // skipped, and quotes protect a space or a semicolon, with a doubled quote standing for one.
    l.AddVarList_Rinok(QStringLiteral("b; c d;;\"E F\";\"G;\"\"H\"\"\";"));
    EXPECT_EQ(l.FVar_Rinok, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                         QStringLiteral("D"), QStringLiteral("E F"), QStringLiteral("G;\"H\"")}));
    EXPECT_EQ(l.GetVar_RinokString(), QStringLiteral("A;B;C;D;\"E F\";\"G;\"\"H\"\"\""));
    l.SetVarList_Basis(l.GetVar_RinokString());
    EXPECT_EQ(l.FVar_Basis, l.FVar_Rinok);
    l.SetVarList_Basis(QString());
    EXPECT_TRUE(l.FVar_Basis.isEmpty());
}

TEST(AnalyticVariablesList, StreamAndAssign)
{
    TAnalyticVariablesList l;
    l.AddVar(QStringLiteral("A"));
    l.AddVar(QStringLiteral("B.Б"));
    TMemoryStream ms;
    l.SaveToStream(ms);
    // Market names, then basis names, as CR LF lines.
    EXPECT_EQ(ms.Bytes(), Hex("0100 03000000 410d0a 0200 05000000 422ec10d0a ffff"));

    TAnalyticVariablesList copy;
    copy.AddVar(QStringLiteral("GONE"));
    copy.Assign(l);
    EXPECT_EQ(copy.FVar_Rinok, l.FVar_Rinok);
    EXPECT_EQ(copy.FVar_Basis, l.FVar_Basis);

    // Lines may end in CR, LF or CR LF; the last one needs no end.
    TMemoryStream other(Hex("0100 07000000 410a420d430d44 0900 01000000 00 ffff"));
    TAnalyticVariablesList read;
    // Section 9 is unknown and is passed over by its length, 1 byte. No section 2 is present, so
    // the basis list stays empty.
    read.LoadFromStream(other);
    EXPECT_EQ(read.FVar_Rinok, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("D")}));
    EXPECT_TRUE(read.FVar_Basis.isEmpty());
    read.Clear();
    EXPECT_TRUE(read.FVar_Rinok.isEmpty());
}
