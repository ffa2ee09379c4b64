// The rules of the one-line dialog and the calculation frame: proposed and
// typed names, the percentage formula, writing a renamed line back and
// rolling back a parameter that fails its check.

#include "TestSupport.h"
#include "UDopzatratiEditRules.h"

#include <gtest/gtest.h>

namespace {

// The reference stays usable after the move, because the list takes over the same heap object;
// tests change the line through it later.
TDopZatrati &AddPlain(TCollDopZatrati &list, const QString &var, const QString &formula)
{
    auto d = std::make_unique<TDopZatrati>();
    d->SetNameVar(var);
    d->SetFormula(formula);
    TDopZatrati &ref = *d;
    list.Add(std::move(d));
    return ref;
}

TEST(DopzatratiEditRules, ProposedNameFillsTheFirstGap)
{
    TCollDopZatrati list;
    AddPlain(list, QStringLiteral("ПП1"), QStringLiteral("ПП1 = 1"));
    AddPlain(list, QStringLiteral("ПП3"), QStringLiteral("ПП3 = 3"));
    // With ПП1 and ПП3 taken the answer is ПП2, not ПП4: the lowest free number is used, not the
    // one after the highest.
    EXPECT_EQ(list.GetNextVarName(), QStringLiteral("ПП2"));
}

TEST(DopzatratiEditRules, TypedCharacters)
{
    struct Case {
        char16_t typed;
        bool empty;
        char16_t result; // 0: refused
    };
    // Letters are raised to upper case and a space becomes an underscore. A digit is refused as
    // the first character and accepted later; ё is refused although ж passes. A refusal is
    // returned as the null character.
    const Case cases[] = {
        {u'a', true, u'A'}, {u'ж', true, u'Ж'}, {u'_', true, u'_'}, {u' ', true, u'_'},
        {u'5', true, 0},    {u'5', false, u'5'}, {u'-', false, 0},  {u'.', false, 0}, {u'ё', true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DzVarNameTypedChar(QChar(c.typed), c.empty), QChar(c.result)) << char(c.typed);
}

TEST(DopzatratiEditRules, NameChecks)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    TCollDopZatrati list;
    AddPlain(list, QStringLiteral("ПП1"), QStringLiteral("ПП1 = 1"));
    // The new line is already in the list while its name is checked, so the check has to leave
    // that line out when it looks for duplicates.
    TDopZatrati &fresh = AddPlain(list, QStringLiteral("ПП2"), QStringLiteral("ПП2 = 2")); // the new line, add mode
    struct Case {
        const char16_t *name;
        bool addMode;
        TDzVarNameCheck expected;
    };
    // Blanks at the ends and letter case do not count: пп1 collides with ПП1, and ПП2 with blanks
    // around it is read as ПП2. The line's own name is accepted in add mode but unchanged in edit
    // mode. An empty name counts as unchanged.
    const Case cases[] = {
        {u"пп1", true, dvnDuplicate},  {u" ПП2 ", true, dvnAccepted}, {u"ПП2", false, dvnUnchanged},
        {u"", true, dvnUnchanged},     {u"12", true, dvnNumber},      {u"1,5", false, dvnNumber},
        {u"НОВАЯ", false, dvnAccepted},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckDzVarName(list, fresh, QString::fromUtf16(c.name), c.addMode), c.expected)
            << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(DzVarNameMessage(dvnDuplicate), QStringLiteral("Переменная с таким именем уже существует.Введите другое имя"));
    EXPECT_EQ(DzVarNameMessage(dvnNumber), QStringLiteral("Имя переменной не может быть числом!\nВведите другое имя"));
}

TEST(DopzatratiEditRules, PercentFormulaTakesTheRegionalSeparator)
{
    {
        ScopedRegionalSettings comma(QChar(','));
        EXPECT_EQ(DzPercentFormula(QStringLiteral("ПП1"), QStringLiteral("СУММА_2П"), 7.5),
                  QStringLiteral("ПП1 = СУММА_2П * 7,5 / 100"));
        EXPECT_EQ(DzPercentFormula(QStringLiteral("ПП1"), QStringLiteral("СУММА_2П"), 10),
                  QStringLiteral("ПП1 = СУММА_2П * 10 / 100"));
    }
    ScopedRegionalSettings point(QChar('.'));
    // The absolute formula writes two decimals, 12.50, while the percentage is written without
    // padding, as 7.5 or 10.
    EXPECT_EQ(DzAbsoluteFormula(QStringLiteral("ПП1"), 12.5), QStringLiteral("ПП1 = 12.50"));
    EXPECT_EQ(DzPercentFormula(QStringLiteral("ПП1"), QStringLiteral("СУММА_2П"), 7.5),
              QStringLiteral("ПП1 = СУММА_2П * 7.5 / 100"));
}

TEST(DopzatratiEditRules, RenameCascadesOnlyOnAChange)
{
    TCollDopZatrati list;
    AddPlain(list, QStringLiteral("ПР"), QStringLiteral("ПР = TOTAL_ESTIMATE * 0,1"));
    AddPlain(list, QStringLiteral("ПП1"), QStringLiteral("ПП1 = ПР * 2"));

    // Edit mode, name changed: the uses follow and the line itself changes.
    TDopZatrati edited;
    // The edited copy is apart from the list, so its new name reaches the list only through
    // WriteBackDzLine, which finds the line by the old name passed beside it.
    edited.Assign(*list.GetItem(0));
    edited.SetNameVar(QStringLiteral("РИСК"));
    edited.SetFormula(QStringLiteral("РИСК = TOTAL_ESTIMATE * 0,2"));
    ASSERT_TRUE(WriteBackDzLine(list, QStringLiteral("ПР"), edited));
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("РИСК"));
    EXPECT_EQ(list.GetItem(0)->Formula(), QStringLiteral("РИСК = TOTAL_ESTIMATE * 0,2"));
    EXPECT_EQ(list.GetItem(1)->Formula(), QStringLiteral("ПП1 = РИСК * 2"));

    // Unchanged name: other formulas are left alone (a word that only looks
    // like the name stays).
    list.GetItem(1)->SetFormula(QStringLiteral("ПП1 = РИСК * 2; // РИСК"));
    TDopZatrati same;
    same.Assign(*list.GetItem(0));
    same.Name[0] = QStringLiteral("Риски");
    ASSERT_TRUE(WriteBackDzLine(list, QStringLiteral("РИСК"), same));
    EXPECT_EQ(list.GetItem(0)->Name[0], QStringLiteral("Риски"));
    EXPECT_EQ(list.GetItem(1)->Formula(), QStringLiteral("ПП1 = РИСК * 2; // РИСК"));
    EXPECT_FALSE(WriteBackDzLine(list, QStringLiteral("НЕТ"), same));

    // In the dialog: add mode renames only the line's own formula, edit mode
    // every formula of the dialog's list.
    TDopZatrati &fresh = AddPlain(list, QStringLiteral("ПП2"), QStringLiteral("ПП2 = РИСК"));
    // The typed name is put in upper case and replaces ПП2 at the start of the line's own formula;
    // РИСК on the right stays, because it names another line.
    RenameDzLine(list, fresh, QStringLiteral("нов"), true);
    EXPECT_EQ(fresh.NameVar(), QStringLiteral("НОВ"));
    EXPECT_EQ(fresh.Formula(), QStringLiteral("НОВ = РИСК"));
    // The same call in edit mode carries the new name into НОВ = РИСК, a formula of another line.
    RenameDzLine(list, *list.GetItem(0), QStringLiteral("Р2"), false);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("Р2"));
    EXPECT_EQ(fresh.Formula(), QStringLiteral("НОВ = Р2"));
}

TEST(DopzatratiEditRules, AFailedParameterCheckRollsBack)
{
    TCollDopZatrati list;
    TDopZatrati &line = AddPlain(list, QStringLiteral("INTERNAL_TRANSPORT1"), QString());
    line.TypeZ = 1;
    TItemParam &distance = line.v1.AddNew(QStringLiteral("П1"), QStringLiteral("Расстояние"), QString(),
                                          QStringLiteral("10"));
    line.v2.AddNew(QStringLiteral("INTERNAL_TRANSPORT1"), QString(), QString(), QStringLiteral("П1 * 2"));

    struct Case {
        const char16_t *formula;
        bool kept;
    };
    // Refusals go back to the last accepted formula, not to the starting one: after 25 is
    // accepted, 25,5 and (П1 both leave 25, and 12 is then accepted as usual.
    const Case cases[] = {{u"25", true}, {u"25,5", false}, {u"(П1", false}, {u"12", true}};
    QString current = QStringLiteral("10");
    for (const Case &c : cases) {
        const QString f = QString::fromUtf16(c.formula);
        // An empty message means the formula was accepted; a text means the parameter was put
        // back.
        const QString message = SetDzParamFormula(line, &list, distance, f);
        EXPECT_EQ(message.isEmpty(), c.kept) << f.toStdString() << ": " << message.toStdString();
        if (c.kept)
            current = f;
        EXPECT_EQ(distance.Formula(), current);
    }
}

} // namespace
