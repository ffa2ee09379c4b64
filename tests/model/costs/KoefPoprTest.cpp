/*
 * Checks the text side of the cost coefficients and corrections: recognising a formula, listing
 * its identifiers, putting values into it, choosing names by language and storing text lines. A
 * formula is plain text marked by a leading "=", and VarList holds its variables as "name=value"
 * lines, the same form in which substitution takes them. The type tests go from the shared
 * interface back to the concrete classes. The tests share no objects, and the decimal separator is
 * pinned where a number is written as text.
 */
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"

#include <gtest/gtest.h>

// Outer blanks are ignored when looking for the leading "=", and "A=B" is no formula. The display
// text still drops everything up to the "=" and shows "B".
TEST(KoefPopr, FormulaPresenceAndDisplay)
{
    struct Case {
        const char *Formula;
        bool Present;
        const char *Display;
    };
    const Case cases[] = {
        {"=1.2*K", true, "1.2*K"},
        {"  =1.2*K ", true, "1.2*K"},
        {"1.15", false, "1.15"},
        {"A=B", false, "B"},
        {"", false, ""},
    };
    TKoefficent k;
    for (const Case &c : cases) {
        k.Formula = QString::fromUtf8(c.Formula);
        EXPECT_EQ(k.GetIsFormulaPresent(), c.Present) << c.Formula;
        EXPECT_EQ(k.get_IsFormulaPresentI(), c.Present) << c.Formula;
        EXPECT_EQ(k.GetFormulaDisplay(), QString::fromUtf8(c.Display)) << c.Formula;
    }
}

// An identifier starts with a letter and may go on with digits and underscores: "_A1" yields "A1"
// while "a_b9" stays whole.
TEST(KoefPopr, IdentifiersOfAFormula)
{
    struct Case {
        const char *Formula;
        QStringList Idents;
    };
    const Case cases[] = {
        {"=К1*(ДЛИНА+2)", {"К1", "ДЛИНА"}},
        {"_A1+b", {"A1", "b"}},
        {"ЁЛКА", {"ЛКА"}},
        {"А1А", {"А1А"}},
        {"1.5*2", {}},
        {"x+x", {"x", "x"}}, // duplicates kept
        {"абвіг", {"абв", "г"}}, // a Ukrainian letter ends an identifier and starts none
        {"a_b9 c", {"a_b9", "c"}},
    };
    for (const Case &c : cases) {
        // The stale entry shows that the list is replaced and not appended to.
        QStringList list{QStringLiteral("stale")};
        TKoefPopr::GetVarListFromFormula(QString::fromUtf8(c.Formula), &list);
        EXPECT_EQ(list, c.Idents) << c.Formula;
    }
    TKoefPopr::GetVarListFromFormula(QStringLiteral("A"), nullptr); // nothing to fill
}

TEST(KoefPopr, SubstitutingValues)
{
    struct Case {
        const char *Formula;
        QStringList Vars;
        const char *Result;
    };
    const Case cases[] = {
        {"S*SS+S", {"S=12.5"}, "12.5*SS+12.5"},
        {"К10*К10", {"К10=2"}, "2*2"},
        {"A*B", {"A=", "=3", "B=4"}, "A*4"},        // empty value or name changes nothing
        {"A*B", {"B=A+1", "A=7"}, "7*7+1"},         // a later line substitutes in an earlier value
        {"K+1", {"K=K+1"}, "K+1+1"},                // no endless substitution
        {"k*K", {"K=3"}, "k*3"},                    // case-sensitive
        {"A1*A", {"A=2"}, "A1*2"},
        {"(A)/A-A", {"A=5"}, "(5)/5-5"},
        {"A.A", {"A=5"}, "A.A"},                    // "." is no delimiter
        {"A=A", {"A=5"}, "A=A"},                    // nor is "="
    };
    // The lines are applied one after another to the result so far: with "B=A+1" and "A=7", A*B
    // becomes A*A+1, then 7*7+1. Values go in without brackets, so a sum put into a product
    // changes the order of evaluation.
    for (const Case &c : cases)
        EXPECT_EQ(TKoefPopr::SetVarValues(QString::fromUtf8(c.Formula), c.Vars), QString::fromUtf8(c.Result))
            << c.Formula;

    TKoefficent k;
    k.Formula = QStringLiteral("=S*SS+S");
    k.VarList = {QStringLiteral("S=12.5")};
    EXPECT_EQ(k.GetFormulaDigits(), QStringLiteral("12.5*SS+12.5"));
}

TEST(KoefPopr, ValueOfTheFirstVariable)
{
    ScopedRegionalSettings rs(QChar(','));
    TKoefficent k;
    EXPECT_FALSE(k.SetValueInFristParam(1.5));
    EXPECT_TRUE(k.VarList.isEmpty());

    k.VarList = {QStringLiteral("L=0"), QStringLiteral("M=1")};
    EXPECT_TRUE(k.SetValueInFristParam(1.123456));
    // Just the first entry is rewritten, with its name kept, the number rounded and the decimal
    // comma of the pinned setting.
    EXPECT_EQ(k.VarList, (QStringList{QStringLiteral("L=1,12346"), QStringLiteral("M=1")}));
    EXPECT_TRUE(k.SetValueInFristParam(2.0));
    EXPECT_EQ(k.VarList[0], QStringLiteral("L=2"));
}

TEST(KoefPopr, NamesByLanguage)
{
    TPopravka p;
    p.Name[0] = QStringLiteral("Имя");
    p.Name[1] = QStringLiteral("   ");
    p.PrnName[1] = QStringLiteral("Друк");
    EXPECT_TRUE(p.IsNameExistByLang(0));
    EXPECT_FALSE(p.IsNameExistByLang(1));
    EXPECT_FALSE(p.IsNameExistByLang(2));
    EXPECT_FALSE(p.IsNamePrnExistByLang(0));
    EXPECT_TRUE(p.IsNamePrnExistByLang(1));
    EXPECT_FALSE(p.IsNamePrnExistByLang(7));
    EXPECT_EQ(p.get_NameLangI(1), QStringLiteral("Имя")); // blanks fall back to the other language
    EXPECT_EQ(p.get_NamePrnLangI(0), QStringLiteral("Друк"));

    p.set_NameI(5, QStringLiteral("x")); // no such language
    EXPECT_EQ(p.get_NameI(5), QString());
}

TEST(KoefPopr, TypeTestsAndAnalogParent)
{
    TKoefficent k;
    TPopravka p;
    IKoefPopr *ik = &k;
    TKoefPopr *item = nullptr;
    EXPECT_TRUE(TKoefPopr::GetThisObject(ik, item));
    EXPECT_EQ(item, &k);
    TPopravka *popr = &p;
    // A failed test sets the pointer to null; popr pointed at p before the call, so the old value
    // is lost.
    EXPECT_FALSE(TPopravka::GetThisObject(ik, popr));
    EXPECT_EQ(popr, nullptr);
    EXPECT_TRUE(TPopravka::GetThisObject(static_cast<IKoefPopr *>(&p), popr));
    EXPECT_EQ(popr, &p);
    EXPECT_EQ(TKoefficent::GetThisObjectEx(static_cast<TKoefPopr *>(&p)), nullptr);
    EXPECT_EQ(TPopravka::GetThisObjectEx(static_cast<IKoefPopr *>(&p)), &p);
    EXPECT_EQ(TKoefPopr::GetThisObjectEx(static_cast<IKoefPopr *>(nullptr)), nullptr);
    EXPECT_EQ(ik->GetObject(), &k);

    EXPECT_TRUE(k.GetAnalogParent());
    EXPECT_FALSE(k.CanShowFakt());
    k.set_FaktI(1.2);
    EXPECT_FALSE(k.GetAnalogParent());
    EXPECT_TRUE(k.CanShowFakt());
}

TEST(KoefPopr, TextLines)
{
    TMemoryStream s;
    TextLinesToStream(s, {QStringLiteral("А=1"), QString(), QStringLiteral("B=2")});
    // The Cyrillic А is written as the single byte C0, and 0D 0A follows each line, the empty and
    // the last one included. Reading takes the final break as an end and not as the start of
    // another line.
    EXPECT_EQ(s.Bytes(), Hex("C0 3D 31 0D 0A 0D 0A 42 3D 32 0D 0A"));
    EXPECT_EQ(TextLinesFromBytes(s.Bytes()), (QStringList{QStringLiteral("А=1"), QString(), QStringLiteral("B=2")}));
    EXPECT_EQ(TextLinesFromBytes("a\rb\nc"), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(TextLinesFromBytes(QByteArray()).isEmpty());
}
