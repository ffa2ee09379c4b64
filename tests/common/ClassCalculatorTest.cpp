/*
 * Exercises a list of named variables with scripts, and the static functions that rewrite formula
 * text around such a list. Lists are mostly built by fill, which uses Add and so skips the merging
 * that AddVar does, and namesOf reads the names back in list order. Many cases run several calls
 * on one list, so an expectation can depend on the edits before it and the order of calls matters.
 * Text with printed numbers is compared with a decimal comma, so those cases first hold the
 * regional settings in a scoped object.
 */
#include "ClassCalculatorU.h"
#include "TestSupport.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// A list of plain variables: name, value, script.
struct VarDef {
    // UTF-8 bytes, decoded with fromUtf8, because many of the names are Cyrillic.
    const char *name;
    double value;
    const char *script;
};

// Appends to whatever the list already holds, in the order given. Names are not checked for
// duplicates: "X" and "x" passed together become two items, which the look-up case relies on. Each
// item gets the list as its parent and is then moved into it, so the list owns it.
void fill(TCollCalculator &list, std::initializer_list<VarDef> vars)
{
    for (const VarDef &d : vars) {
        auto v = std::make_unique<TVarItem>(&list);
        // No type was given to the constructor, so this first naming also settles the type of the
        // variable.
        v->SetVarName(QString::fromUtf8(d.name));
        v->SetValue(d.value);
        v->SetScript(QString::fromUtf8(d.script));
        list.Add(std::move(v));
    }
}

// Keeps list order, so comparing the result checks the positions of the variables as well as which
// ones are there.
QStringList namesOf(TCollCalculator &list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItemVar(i)->GetVarName();
    return names;
}

} // namespace

TEST(VarItem, TypeFollowsTheNameUnlessGiven)
{
    struct Case { const char *name; const char *type; };
    // A dot gives TRascScript and a bracket gives Array. "M[S.A]" has both, and the bracket wins.
    const Case cases[] = {{"S.A", "TRascScript"}, {"M[1]", "Array"}, {"S", "Extended"}, {"M[S.A]", "Array"}};
    for (const Case &c : cases) {
        TVarItem v;
        v.SetVarName(QString::fromUtf8(c.name));
        EXPECT_EQ(v.GetVarType(), QString::fromUtf8(c.type)) << c.name;
        v.SetVarName(QStringLiteral("Other")); // the type stays once set
        EXPECT_EQ(v.GetVarType(), QString::fromUtf8(c.type)) << c.name;
    }
    // A type passed to the constructor beats the name: "S.A" alone would have given TRascScript.
    TVarItem typed(nullptr, QStringLiteral("String"));
    typed.SetVarName(QStringLiteral("S.A"));
    EXPECT_EQ(typed.GetVarType(), QStringLiteral("String"));
}

TEST(VarItem, CountOfDecimalsAndDescriptions)
{
    TCollCalculator list;
    list.FDigCount = 3;
    TVarItem inList(&list), alone;
    EXPECT_EQ(alone.GetDigCount(), DigCountNotSet);
    // DigCountOfList is resolved when the count is read. The item with a parent answers with
    // FDigCount, 3, while the item without one has no list to ask and gives 255.
    inList.SetDigCount(DigCountOfList);
    alone.SetDigCount(DigCountOfList);
    EXPECT_EQ(inList.GetDigCount(), 3);
    EXPECT_EQ(alone.GetDigCount(), 255);
    // A count of the item's own overrides that of the list.
    inList.SetDigCount(2);
    EXPECT_EQ(inList.GetDigCount(), 2);

    TVarItem v;
    v.SetDiscript(0, QStringLiteral("объём"));
    // A description of blanks counts as missing, so language 1 falls back to the text of language
    // 0 below. Index 2 is out of range: the call is ignored and must not disturb the other two.
    v.SetDiscript(1, QStringLiteral("  "));
    v.SetDiscript(2, QStringLiteral("ignored"));
    EXPECT_FALSE(v.IsDiscriptExistByLang(1));
    EXPECT_FALSE(v.IsDiscriptExistByLang(2));
    EXPECT_EQ(v.GetDiscriptByLang(1), QStringLiteral(" (объём)"));
    EXPECT_EQ(v.GetDiscriptByLang(0), QStringLiteral(" (объём)"));
    v.SetDiscript(1, QStringLiteral("обсяг"));
    EXPECT_EQ(v.GetDiscriptByLang(1), QStringLiteral(" (обсяг)"));
    // With no description at all the result is empty, not a pair of empty brackets.
    EXPECT_EQ(TVarItem().GetDiscriptByLang(0), QString());
}

TEST(CollCalculator, LookUpByName)
{
    TCollCalculator list;
    fill(list, {{"X", 1, ""}, {"СУММА", 2, ""}, {"Y", 3, ""}, {"x", 4, ""}});
    // The look-up trims the name and ignores the case of Latin letters. Both "X" at 0 and "x" at 3
    // match, and the first one wins.
    EXPECT_EQ(list.GetVarByName(QStringLiteral(" x ")), list.GetItemVar(0));
    EXPECT_EQ(list.IndxByName, 0);
    // Case is not ignored for Cyrillic letters here, so the lower-case spelling finds nothing.
    EXPECT_EQ(list.GetVarByName(QStringLiteral("сумма")), nullptr);
    EXPECT_EQ(list.IndxByName, 0); // only a successful look-up sets it
    EXPECT_EQ(list.GetVarByName(QStringLiteral("СУММА")), list.GetItemVar(1));
    EXPECT_EQ(list.IndxByName, 1);
    // An index equal to the count yields null, so callers can test the pointer.
    EXPECT_EQ(list.GetItemVar(4), nullptr);

    IVarItem *item = nullptr;
    EXPECT_TRUE(list.VarExist(QStringLiteral("y"), item));
    EXPECT_EQ(item->GetValue(), 3);
    TVarItem *object = nullptr;
    EXPECT_TRUE(list.VarExistObject(QStringLiteral("Y"), object));
    EXPECT_EQ(object, list.GetItemVar(2));
    // The failed search must overwrite the pointer, which still holds item 2 from the call before.
    EXPECT_FALSE(list.VarExistObject(QStringLiteral("Z"), object));
    EXPECT_EQ(object, nullptr);
}

TEST(CollCalculator, AddVarResultAndScripts)
{
    TCollCalculator list(QStringLiteral("B"));
    list.AddVar(QStringLiteral("A"), QStringLiteral("A=1"));
    list.AddVar(QStringLiteral("B"), QStringLiteral("B=A*2"));
    // "a" matches the existing "A", so its script is replaced and the count stays 2. The scripts
    // are joined with "; ", and as this one already ends in ";" the formula shows "A=1;; B=A*2".
    list.AddVar(QStringLiteral("a"), QStringLiteral("A=1;"));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemVar(1)->GetVarType(), QStringLiteral("Extended"));
    EXPECT_EQ(list.GetFormulaCalc(), QStringLiteral("A=1;; B=A*2"));
    // A script that already ends in "; " gets no second separator.
    list.AddVar(QStringLiteral("A"), QStringLiteral("A=1; "));
    EXPECT_EQ(list.GetFormulaCalc(), QStringLiteral("A=1; B=A*2"));
    list.AddVar(QStringLiteral("A"), QStringLiteral("A=1"));
    EXPECT_EQ(list.GetFormulaCalc(), QStringLiteral("A=1; B=A*2"));
    // A variable with an empty script adds neither text nor a separator to the formula.
    list.AddVar(QStringLiteral("C"), QString());
    EXPECT_EQ(list.GetFormulaCalc(), QStringLiteral("A=1; B=A*2"));

    // The total is the current value of the variable named by ResultVar: 0 until B is set, then 5,
    // and 0 again once ResultVar names a variable that is not in the list.
    EXPECT_EQ(list.GetVsego(), 0);
    list.GetVarByName(QStringLiteral("B"))->SetValue(5);
    EXPECT_EQ(list.GetVsego(), 5);
    list.ResultVar = QStringLiteral("NONE");
    EXPECT_EQ(list.GetVsego(), 0);

    // The leading "B=" is cut off and the expression after it is returned.
    EXPECT_EQ(list.GetScriptWoVar(QStringLiteral("B")), QStringLiteral("A*2"));
    EXPECT_EQ(list.GetScriptWoVar(QStringLiteral("NONE")), QString());
    EXPECT_TRUE(list.FindVarInScripts(QStringLiteral("a")));
    // The search is for a variable name, not for a piece of text: "A*2" does occur in the script
    // of B but is no name.
    EXPECT_FALSE(list.FindVarInScripts(QStringLiteral("A*2")));
    EXPECT_FALSE(list.FindVarInScripts(QStringLiteral("C")));
}

TEST(CollCalculator, OwnershipOfVariables)
{
    auto shared = std::make_unique<TCollCalculator>();
    fill(*shared, {{"A", 1, ""}, {"B", 2, ""}});
    IVarItem *a = shared->GetItemVar(0);

    {
        TCollCalculator view;
        // AddRef lists a variable without taking it over, so the same item can stand in two lists
        // while only shared frees it.
        view.AddRef(a);
        view.AddRef(shared->GetItemVar(1));
        EXPECT_EQ(view.GetVarByName(QStringLiteral("B"))->GetValue(), 2);
    } // destroying the view leaves the variables to their list
    EXPECT_EQ(a->GetValue(), 1);

    // Taken out of the list, a variable stays usable while the list lives.
    EXPECT_TRUE(shared->Remove(a));
    EXPECT_EQ(shared->GetCount(), 1);
    a->SetValue(7);
    EXPECT_EQ(a->GetValue(), 7);
    shared->Clear();
    EXPECT_EQ(shared->GetCount(), 0);
    shared->ClearAll();
    EXPECT_EQ(shared->GetCount(), 0);
}

TEST(CollCalculator, StreamRoundTrip)
{
    TCollCalculator list(QStringLiteral("Х"));
    fill(list, {{"А", 2.5, ""}, {"Р.X", 3, ""}, {"Х", 0, "Х = А*2"}});
    auto *a = dynamic_cast<TVarItem *>(list.GetItemVar(0));
    a->SetDigCount(255);
    a->SetDiscript(0, QStringLiteral("ширина"));
    a->SetDiscript(1, QStringLiteral("ширина, м"));

    TCollCalculator copy;
    fill(copy, {{"OLD", 1, ""}});
    // The copy replaces the old content, so "OLD" is gone, and ResultVar comes along with the
    // variables.
    copy.AssingFrom(list);
    ASSERT_EQ(namesOf(copy), (QStringList{QStringLiteral("А"), QStringLiteral("Р.X"), QStringLiteral("Х")}));
    EXPECT_EQ(copy.ResultVar, QStringLiteral("Х"));
    auto *ca = dynamic_cast<TVarItem *>(copy.GetItemVar(0));
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->GetValue(), 2.5);
    EXPECT_EQ(ca->GetDiscript(1), QStringLiteral("ширина, м"));
    EXPECT_EQ(ca->GetDiscript(0), QStringLiteral("ширина"));
    // The loaded item must belong to the copy. Its stored count of 255 means "ask the list", so
    // setting FDigCount of the copy to 4 is seen through the item; a Parent still pointing to the
    // source would give another answer.
    EXPECT_EQ(ca->Parent, &copy);
    copy.FDigCount = 4;
    EXPECT_EQ(ca->GetDigCount(), 4);
    EXPECT_EQ(copy.GetItemVar(1)->GetVarType(), QStringLiteral("TRascScript"));
    EXPECT_EQ(copy.GetItemVar(2)->GetScript(), QStringLiteral("Х = А*2"));

    // An empty stream changes nothing; an empty list empties the target.
    TMemoryStream empty;
    copy.LoadFromStream(empty);
    EXPECT_EQ(copy.GetCount(), 3);
    TCollCalculator none;
    copy.AssingFrom(none);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.ResultVar, QString());
}

TEST(CollCalculator, StoredBytesAndCutShortRecords)
{
    TVarItem v;
    v.SetVarName(QStringLiteral("A"));
    v.SetValue(1.5);
    TMemoryStream ms;
    v.SaveToStream(ms);
    // The record is pinned byte for byte. A change in the order, width or length of a stored field
    // fails here even when saving and loading still agree with each other.
    EXPECT_EQ(ms.Bytes(), Hex("0100 1a000000 000000000000f83f 0100 41 0000 fe 0800 457874656e646564 0000"
                              "0200 02000000 0000 ffff"));

    // Extra bytes after the known fields and unknown properties are passed over.
    TMemoryStream longer(Hex("0100 1c000000 000000000000f83f 0100 41 0000 fe 0800 457874656e646564 0000 abcd"
                             "0700 01000000 00 ffff"));
    TVarItem read;
    read.LoadFromStream(longer);
    EXPECT_EQ(read.GetVarName(), QStringLiteral("A"));
    // The saved item never had a count set, and this value is how that state travels: it is the
    // byte fe of the record.
    EXPECT_EQ(read.GetDigCount(), 254);

    // A list whose second record is cut short: the first stays, the error is raised.
    TVarItem b;
    b.SetVarName(QStringLiteral("B"));
    TMemoryStream recordB;
    b.SaveToStream(recordB);
    TMemoryStream payload;
    // The list payload is the number of records followed by the records themselves. It promises 2,
    // so the reader goes on to the second one after the first succeeds.
    payload.WriteInt32(2);
    payload.WriteBytes(ms.Bytes());
    // Ten bytes cover the 6 bytes of property number and length and 4 of the 8 bytes of the value,
    // so reading stops in the middle of a number.
    payload.WriteBytes(recordB.Bytes().left(10));
    TMemoryStream damaged;
    // The outer property and its end mark are complete, so the error can come only from the record
    // inside.
    SetPropertyS(payload, damaged, 1);
    SetPropertyEnd(damaged);
    // Writing left the position at the end, and loading starts from the current position.
    damaged.Rewind();
    TCollCalculator target;
    EXPECT_THROW(target.LoadFromStream(damaged), EReadError);
    // A failed load is not rolled back: what was read before the error remains in the list.
    ASSERT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target.GetItemVar(0)->GetValue(), 1.5);
}

TEST(CollCalculator, PrintedFormulaOfAMainIndicator)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    TCollCalculator list(QStringLiteral("Х"));
    fill(list, {{"А", 2.5, ""}, {"В", 1, ""}, {"Х", 0, "Х = А*В"}});
    dynamic_cast<TVarItem *>(list.GetItemVar(0))->SetDiscript(0, QStringLiteral("длина"));

    QString text, script;
    // The result variable is left out of the list of values, since its script is returned
    // separately. Entries are joined by ";" and a carriage return, and a description follows the
    // value only where there is one.
    list.GetDiscriptVars(true, true, text, script, 1);
    EXPECT_EQ(text, QStringLiteral("  А = 2,5 (длина);\r  В = 1"));
    EXPECT_EQ(script, QStringLiteral("Х = А*В"));
    // With both flags off the two strings must be emptied, as they still hold the text of the
    // previous call.
    list.GetDiscriptVars(false, false, text, script, 0);
    EXPECT_TRUE(text.isEmpty() && script.isEmpty());

    // The formula with its values comes first, then the variables, all in one pair of brackets.
    // The factor 1 is kept here, giving "2,5*1".
    EXPECT_EQ(list.GetFormulaObem(true, true, 0, true),
              QStringLiteral("( Х = 2,5*1\n  А = 2,5 (длина);\r  В = 1 ) "));
    EXPECT_EQ(list.GetFormulaObem(false, false, 0, true), QStringLiteral("Х = А*В"));
    EXPECT_EQ(list.GetFormulaObem(true, false, 0, false), QStringLiteral("(   А = 2,5 (длина);\r  В = 1 ) "));
    // A list without variables prints nothing, not even the brackets.
    EXPECT_EQ(TCollCalculator().GetFormulaObem(true, true, 0, true), QString());
}

TEST(CollCalculator, RemoveVariableFromFormula)
{
    TCollCalculator list(QStringLiteral("B"));
    fill(list, {{"X", 1, ""}, {"K", 2, ""}, {"Y", 3, ""}, {"B", 0, "B=X*K*Y"}, {"C", 0, "C=K+1"}});
    IVarItem *k = list.GetVarByName(QStringLiteral("K"));
    // With no third argument the script of ResultVar, B, is edited. K goes together with one of
    // its operators, so X*K*Y becomes X*Y. The script of C still mentions K afterwards, although K
    // has left the list.
    list.RemoveVariableFromFormula(QStringLiteral("K"), u"*+-/:;=");
    EXPECT_EQ(list.GetVarByName(QStringLiteral("B"))->GetScript(), QStringLiteral("B=X*Y"));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("K")), nullptr);
    EXPECT_EQ(k->GetValue(), 2); // out of the list, not freed

    // Whole words only: KY stays when K goes.
    fill(list, {{"K", 2, ""}, {"D", 0, "D=X*K*KY"}, {"E", 0, "E=K*X+KY"}});
    list.RemoveVariableFromFormula(QStringLiteral("K"), u"*+-/:;=", QStringLiteral("D"));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("D"))->GetScript(), QStringLiteral("D=X*KY"));
    // K opens the expression, so the operator that goes with it is the one after it; otherwise
    // "E=*X+KY" would remain.
    list.RemoveVariableFromFormula(QStringLiteral("K"), u"*+-/:;=", QStringLiteral("E"));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("E"))->GetScript(), QStringLiteral("E=X+KY"));

    list.RemoveVariableFromFormula(QStringLiteral("Q"), u"*+-/:;=", QStringLiteral("C"));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("C"))->GetScript(), QStringLiteral("C=K+1"));
    // If there is no script of the given name to edit, the variable must stay in the list too.
    list.RemoveVariableFromFormula(QStringLiteral("X"), u"*+-/:;=", QStringLiteral("NONE"));
    EXPECT_NE(list.GetVarByName(QStringLiteral("X")), nullptr);
}

TEST(Calculator, AddResultToFormula)
{
    struct Case { const char *formula; const char *text; const char *result; bool changed; };
    // Only the last statement matters. If it has no target, the given result name is put before
    // it; if it has one, as in "Y = A; Z = Y*2", the text stays and the result becomes Z. An empty
    // last statement changes nothing.
    const Case cases[] = {
        {"A+B", "X  = A+B", "X", true},
        {"=A*2", "X =A*2", "X", true},
        {"Y = A; Z = Y*2", "Y = A; Z = Y*2", "Z", false},
        {"Y = A; B*2", "Y = A;X  =  B*2", "X", true},
        {"Y = A;", "Y = A;", "X", false},
        {"", "", "X", false},
    };
    for (const Case &c : cases) {
        QString result = QStringLiteral("X"), text;
        // Starts as the opposite of the expected answer, so a function that fails to write the
        // flag is caught.
        bool changed = !c.changed;
        TCalculator::AddResultToFormula(QString::fromUtf8(c.formula), result, text, changed);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.formula;
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.formula;
        EXPECT_EQ(changed, c.changed) << c.formula;
    }
}

TEST(Calculator, GetVariableListPreparesTheList)
{
    TCollCalculator list;
    QString text, result = QStringLiteral("X"), error = QStringLiteral("old");
    // Only variables are collected: the function name and the number 2 are passed over. The result
    // is added to the list as well, and the old error text must be cleared on success.
    ASSERT_TRUE(TCalculator::GetVariableList(QStringLiteral("X = A*ОКРУГЛ(B,2)"), &list, true, false, text, result,
                                             error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")}));
    EXPECT_EQ(list.GetItemVar(0)->GetValue(), 0);
    EXPECT_EQ(list.GetVarByName(QStringLiteral("X"))->GetScript(), QStringLiteral("X = A*ОКРУГЛ(B,2)"));
    EXPECT_EQ(list.ResultVar, QStringLiteral("X"));

    TCollCalculator plain;
    ASSERT_TRUE(TCalculator::GetVariableList(QStringLiteral("A+B"), &plain, false, false, text, result, error));
    EXPECT_EQ(text, QStringLiteral("X  = A+B"));
    EXPECT_EQ(namesOf(plain), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")}));
    // The third argument was false, so the variables are listed but the formula is not stored as
    // the script of X.
    EXPECT_EQ(plain.GetVarByName(QStringLiteral("X"))->GetScript(), QString());

    // Drop what the text no longer uses (not freed), keep values of the rest.
    fill(plain, {{"C", 5, ""}});
    plain.GetVarByName(QStringLiteral("A"))->SetValue(3);
    IVarItem *c = plain.GetVarByName(QStringLiteral("C"));
    // B and C are both missing from the new text and leave the list. The quoted 'x' is a string
    // and adds no name.
    ASSERT_TRUE(TCalculator::GetVariableList(QStringLiteral("X = A*2 + 'x'"), &plain, true, true, text, result, error));
    EXPECT_EQ(namesOf(plain), (QStringList{QStringLiteral("A"), QStringLiteral("X")}));
    EXPECT_EQ(plain.GetVarByName(QStringLiteral("A"))->GetValue(), 3);
    EXPECT_EQ(c->GetValue(), 5);

    EXPECT_FALSE(TCalculator::GetVariableList(QStringLiteral("A"), nullptr, true, true, text, result, error));
    EXPECT_TRUE(error.startsWith(QChar('\n')));
}

TEST(Calculator, GetVariableList1KeepsTheInputsOfEveryStatement)
{
    TCollCalculator list(QStringLiteral("Ц"));
    fill(list, {{"A", 2, ""}, {"UNUSED", 1, ""}});
    QString text, result = QStringLiteral("Ц"), error;
    // Each statement becomes the script of its own target, without the semicolon, and text returns
    // just the last one with its leading blank. Inputs of the earlier statement stay listed, so A
    // keeps its value 2, while UNUSED is dropped.
    ASSERT_TRUE(TCalculator::GetVariableList1(QStringLiteral("А1 = A*2; Ц = А1 + B;"), &list, true, true, text,
                                              result, error));
    EXPECT_EQ(result, QStringLiteral("Ц"));
    EXPECT_EQ(text, QStringLiteral(" Ц = А1 + B"));
    EXPECT_EQ(namesOf(list), (QStringList{QStringLiteral("A"), QStringLiteral("А1"), QStringLiteral("B"),
                                          QStringLiteral("Ц")}));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("A"))->GetValue(), 2);
    EXPECT_EQ(list.GetVarByName(QStringLiteral("А1"))->GetScript(), QStringLiteral("А1 = A*2"));
    EXPECT_EQ(list.GetVarByName(QStringLiteral("Ц"))->GetScript(), QStringLiteral(" Ц = А1 + B"));
    EXPECT_EQ(list.ResultVar, QStringLiteral("Ц"));
}

TEST(Calculator, NamesAndWords)
{
    TCollCalculator list;
    fill(list, {{"Ф1", 0, ""}, {"Ф2", 0, ""}});
    // The number follows those already used with that prefix, and counting starts at 1 when there
    // are none.
    EXPECT_EQ(TCalculator::GetNextVarName(&list, QStringLiteral("Ф")), QStringLiteral("Ф3"));
    EXPECT_EQ(TCalculator::GetNextVarName(&list, QStringLiteral("С")), QStringLiteral("С1"));

    // The stretch from one "$$" to the next goes, marks included: here "$$+B$$", which leaves
    // "A+C". A mark without a partner stays, and only the outer blanks are trimmed.
    EXPECT_EQ(TCalculator::RemoveVariableInDollarSigns(QStringLiteral("A$$+B$$+C")), QStringLiteral("A+C"));
    EXPECT_EQ(TCalculator::RemoveVariableInDollarSigns(QStringLiteral(" A$$+B ")), QStringLiteral("A$$+B"));
    // Whole words only, each with the operator that binds it.
    EXPECT_EQ(TCalculator::RemoveVariableFromFormula(QStringLiteral("K*X = K1+Y"), QStringLiteral("K"), DelimConst),
              QStringLiteral("X = K1+Y"));
    // The first K stands between "+" and "*". The "*" goes with it, so the "+" remains to join A
    // and B. The last one, matched regardless of case, takes its minus along.
    EXPECT_EQ(TCalculator::RemoveVariableFromFormula(QStringLiteral("X = A + K * B - k"), QStringLiteral("K"), DelimConst),
              QStringLiteral("X = A + B"));

    // Unlike GetVarByName, this search ignores the case of Cyrillic letters as well.
    EXPECT_TRUE(TCalculator::FindVarInFormula(QStringLiteral("X = сумма*2"), QStringLiteral("СУММА")));
    EXPECT_TRUE(TCalculator::FindVarInFormula(QStringLiteral("X = їжак*2"), QStringLiteral("ЇЖАК")));
    EXPECT_FALSE(TCalculator::FindVarInFormula(QStringLiteral("X = СУММА2*2"), QStringLiteral("СУММА")));

    TCollCalculator f(QStringLiteral("X"));
    fill(f, {{"X", 0, "X = A+1"}});
    EXPECT_EQ(TCalculator::GetFormula(&f, QStringLiteral("X"), true), QStringLiteral("X = A+1"));
    // Without the target, the text after "=" is returned as it stands, leading blank included.
    EXPECT_EQ(TCalculator::GetFormula(&f, QStringLiteral("X"), false), QStringLiteral(" A+1"));
    EXPECT_EQ(TCalculator::GetFormula(&f, QStringLiteral("Y"), true), QString());
}

TEST(Calculator, ChangeCommaToPointForReal)
{
    struct Case { const char *in; const char *out; };
    // A comma becomes a point only directly between digits. In "1,5,3,7" the second comma follows
    // a number that already has its decimals, so it separates. "ОКРУГЛ(1,2)" becomes one number; a
    // blank after the comma, as in "(X, 2)", keeps arguments apart.
    const Case cases[] = {
        {"2,5", "2.5"},
        {"1,5,3,7", "1.5,3.7"},
        {"X = 0,5*A", "X = 0.5*A"},
        {"ОКРУГЛ(X, 2)", "ОКРУГЛ(X, 2)"},
        {"ОКРУГЛ(X,2)", "ОКРУГЛ(X,2)"},
        {"ОКРУГЛ(1,2)", "ОКРУГЛ(1.2)"},
        {"ОКРУГЛ(2,5*A, 2)", "ОКРУГЛ(2.5*A, 2)"},
        {"A,5", "A,5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCalculator::ChangeCommaToPointForReal(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Calculator, ChangeFuncDeprRus)
{
    struct Case { const char *in; bool changed; const char *out; };
    // Operators are applied from left to right, so "(A+B)^2#0" nests the first rounding inside the
    // second. An operator takes just the operand next to it: in "A*B^2" only B is rounded. For "|"
    // the factor 1-2*(A<0) is -1 for a negative A, which turns -3 into 3 before rounding.
    const Case cases[] = {
        // The classic statement: expression, operator, count of decimals.
        {"X = (A+B)^2", true, "X = ОКРУГЛ( (A+B),2)"},
        {"=A#0", true, "X= ОКРУГЛВНИЗ(A,0)"},
        // A count other than 0 rounds half away from zero with "$" too.
        {"A$1", true, "= ОКРУГЛ(A,1)"},
        {"X = A+B", false, "X = A+B"},
        {"X = ОКРУГЛ(A,2)", false, "X = ОКРУГЛ(A,2)"},
        // Every other statement keeps the value of the old operator form.
        {"X = A^2 + B", true, "X = ОКРУГЛ(A,2) + B"},
        {"X = (A^3)", true, "X = (ОКРУГЛ(A,3))"},
        {"X = 1234,5^-2*K", true, "X = ОКРУГЛ(1234.5,-2)*K"},
        {"X = (A+B)^2#0", true, "X = ОКРУГЛВНИЗ(ОКРУГЛ((A+B),2),0)"},
        {"Y = B$1; X = Y^2", true, "Y = ОКРУГЛ(B,1); X = ОКРУГЛ(Y,2)"},
        {"X = A*B^2", true, "X = A*ОКРУГЛ(B,2)"},
        {"X = A|2", true, "X = ОКРУГЛ(A*(1-2*(A<0)),2)"},
        {"X = 2^3", true, "X = ОКРУГЛ( 2, 3)"},
        {"X = F(A)^N", true, "X = ОКРУГЛ(F(A),N)"},
        // What cannot be read that way stays as it is.
        {"X = ^2 + A^", false, "X = ^2 + A^"},
        {"X = A^(2", false, "X = A^(2"},
    };
    for (const Case &c : cases) {
        QString out;
        // The output is filled in even when nothing changes; it then equals the input.
        EXPECT_EQ(TCalculator::ChangeFuncDeprRus(QString::fromUtf8(c.in), out, QStringLiteral("X")), c.changed) << c.in;
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(Calculator, GetExpressionPutsTheValuesIn)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    TCollCalculator list(QStringLiteral("X"));
    fill(list, {{"A", 2, ""}, {"B", 1, ""}, {"D", 0.000015, ""}, {"C", 0, ""}, {"X", 0, ""}});
    bool any = false;
    QString error = QStringLiteral("old");
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = A*B"), QStringLiteral("X"), true, true, any, error, &list),
              QStringLiteral("X = 2"));
    EXPECT_TRUE(any);
    EXPECT_TRUE(error.isEmpty());
    // With the first flag off the factor of 1 is kept.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = A*B"), QStringLiteral("X"), false, true, any, error, &list),
              QStringLiteral("X = 2*1"));
    // With the second flag off the target and "=" are left out, but the blank after "=" stays.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = A*B"), QStringLiteral("X"), false, false, any, error, &list),
              QStringLiteral(" 2*1"));
    // A factor of 1 leaves with its own sign; a 0 that is no term of its
    // own stays.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = A+B*C*D"), QStringLiteral("X"), true, true, any, error,
                                         &list),
              QStringLiteral("X = 2+0*0,000015"));
    // B is 1 and drops out both as first and as last factor, and C, a whole term of 0, goes with
    // its sign. The small value is printed in plain decimals, not with an exponent.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = B*A + C - D*B"), QStringLiteral("X"), true, true, any,
                                         error, &list),
              QStringLiteral("X = 2 - 0,000015"));
    TCollCalculator words(QStringLiteral("X"));
    fill(words, {{"A", 1, ""}, {"B", 2, ""}, {"K", 1, ""}, {"KM", 5, ""}, {"N", -3, ""}});
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = A*B"), QStringLiteral("X"), true, true, any, error,
                                         &words),
              QStringLiteral("X = 2"));
    // K is 1 and goes with its operator, while KM is a word of its own and gets its value 5.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = K*KM*2"), QStringLiteral("X"), true, true, any, error,
                                         &words),
              QStringLiteral("X = 5*2"));
    // Negative values are put in brackets so that two signs never meet. X has no value in this
    // list and stays as a name.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = B-N; Y = X*N"), QStringLiteral("Y"), false, true, any,
                                         error, &words),
              QStringLiteral("X = 2-(-3); Y = X*(-3)"));
    // The E of 1E20 belongs to the number and must not be taken for a name.
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("X = D/1E20"), QStringLiteral("X"), false, true, any, error,
                                         &list),
              QStringLiteral("X = 0,000015/1E20"));
    EXPECT_EQ(TCalculator::GetExpression(QStringLiteral("Y = 3"), QStringLiteral("X"), false, true, any, error, &list),
              QStringLiteral("Y = 3"));
    // No value was put in, so the flag has to be reset from the true left by earlier calls.
    EXPECT_FALSE(any);
}

TEST(Calculator, GetVariableListForPrint)
{
    ScopedRegionalSettings rs(QChar(','), QChar(' '));
    TCollCalculator source, print(QStringLiteral("Ц"));
    fill(source, {{"А", 1.23456, ""}, {"В", 2, ""}});
    fill(print, {{"А", 0, ""}, {"В", 0, ""}, {"Н", 9, ""}, {"Ц", 0, ""}});
    // An empty short name means that the value is printed without brackets, as for В.
    auto shortName = [](const QString &name) { return name == QStringLiteral("А") ? QStringLiteral("длина") : QString(); };
    // Values are taken from source by name. The text rounds 1.23456 to 1,2346, but print receives
    // the full value. Н is not in source, so it keeps its 9 and is not printed, and neither is the
    // result Ц.
    EXPECT_EQ(TCalculator::GetVariableListForPrint(&source, &print, shortName, QStringLiteral("Ц")),
              QStringLiteral(" А=1,2346 ( длина ) ;  В=2; "));
    EXPECT_EQ(print.GetVarByName(QStringLiteral("А"))->GetValue(), 1.23456);
    EXPECT_EQ(print.GetVarByName(QStringLiteral("Н"))->GetValue(), 9);
}
