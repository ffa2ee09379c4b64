/*
 * Checks TCollDopZatrati, the ordered list that owns calculation lines: inserting, moving,
 * sorting, name lookup, formula checking, storing, and adding the total and VAT-exempt lines.
 * Order matters throughout, because a line's formula may use only names from lines above it, and
 * Level decides which group a line stands in. Tests fill a list with the helper Line or with
 * FillLevels, call one operation, and compare the names or levels in list order. Adding and
 * removing a line also sets and clears its Parent.
 */
#include "CostsTestSupport.h"
#include "DopzatTestSupport.h"
#include "Translation.h"

namespace {

// Adds nothing to DopzatTest; it only gives the list tests a suite name of their own.
class DopzatListTest : public DopzatTest {};

// A list of lines named by their levels: "L<level>_<n>".
void FillLevels(TCollDopZatrati &list, std::initializer_list<int> levels)
{
    // The counter puts the starting position in the name, so lines of the same level can be told
    // apart after a move: levels {10, 10} give L10_0 and L10_1.
    int n = 0;
    for (int level : levels)
        list.Add(Line(QStringLiteral("L%1_%2").arg(level).arg(n++), QString(), level));
}

QList<int> Levels(const TCollDopZatrati &list)
{
    QList<int> levels;
    for (int i = 0; i < list.GetCount(); ++i)
        levels << list.GetItem(i)->Level;
    return levels;
}

TEST_F(DopzatListTest, InsertOutsideTheRangeAppends)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QString()));
    // Insert returns the index the line really got. An index below zero or past the end means
    // append, so 9 in a list of three gives 3.
    EXPECT_EQ(list.Insert(-1, Line(QStringLiteral("B"), QString())), 1);
    EXPECT_EQ(list.Insert(2, Line(QStringLiteral("C"), QString())), 2);
    EXPECT_EQ(list.Insert(9, Line(QStringLiteral("D"), QString())), 3);
    EXPECT_EQ(list.Insert(0, Line(QStringLiteral("E"), QString())), 0);
    EXPECT_EQ(VarNames(list), (QStringList{"E", "A", "B", "C", "D"}));
    EXPECT_EQ(list.GetItem(0)->Parent, &list);
    // Num is set when a line goes in and is not updated by later insertions. D went in at 3 and
    // still says 3, although E at the front has pushed it to index 4.
    EXPECT_EQ(list.GetItem(0)->Num, 0); // the index at insertion
    EXPECT_EQ(list.GetItem(4)->Num, 3);
    EXPECT_EQ(list.GetItem(5), nullptr);

    // Remove hands the line back to the caller and clears its Parent, so it no longer points at
    // the list. A bad index gives null.
    std::unique_ptr<TDopZatrati> out = list.Remove(1);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->NameVar(), QStringLiteral("A"));
    EXPECT_EQ(out->Parent, nullptr);
    EXPECT_EQ(list.Remove(7), nullptr);
    EXPECT_TRUE(list.DeleteByVarName(QStringLiteral("C")));
    EXPECT_FALSE(list.DeleteByVarName(QStringLiteral("C")));
    // Deleting outside the range does nothing.
    list.Delete(-1);
    EXPECT_EQ(VarNames(list), (QStringList{"E", "B", "D"}));
}

TEST_F(DopzatListTest, NextFreeVariableName)
{
    TCollDopZatrati list;
    EXPECT_EQ(list.GetNextVarName(), QStringLiteral("ПП1"));
    list.Add(Line(QStringLiteral("ПП1"), QString()));
    list.Add(Line(QStringLiteral("ПП3"), QString()));
    // The lowest free number is used, so the gap between ПП1 and ПП3 is filled before ПП4 is
    // tried.
    EXPECT_EQ(list.GetNextVarName(), QStringLiteral("ПП2"));
    EXPECT_FALSE(list.IsVarNameValide(QStringLiteral("ПП3")));
}

TEST_F(DopzatListTest, MovesStayInsideTheirLevelGroups)
{
    // The result is the line's new index, or -1 if it may not move. For {10, 120, 130, 500} the
    // line at 0 moves down past 120 and 130, stops at index 2 and takes level 500, which gives
    // {120, 130, 500, 500}. With nothing below the survey group it still becomes 500. The move up
    // reverses this, and the line takes level 10.
    struct Case {
        std::initializer_list<int> levels;
        int index;
        bool down;
        int result;
        QList<int> after;
    } cases[] = {
        // the last line, and a line right above the total line
        {{10, 10}, 1, true, -1, {10, 10}},
        {{10, 10, 1000}, 1, true, -1, {10, 10, 1000}},
        {{10, 10, 1000}, 0, true, 1, {10, 10, 1000}},
        // jumps the survey group and takes the level below / above it
        {{10, 120, 130, 500}, 0, true, 2, {120, 130, 500, 500}},
        {{120, 130, 500, 500}, 2, false, 0, {10, 120, 130, 500}},
        {{10, 120, 130}, 0, true, 2, {120, 130, 500}},
        // survey lines and lines above 1000 never move; level 100 does
        {{10, 120, 10}, 1, true, -1, {10, 120, 10}},
        {{10, 120, 10}, 1, false, -1, {10, 120, 10}},
        {{10, 1001, 10}, 1, false, -1, {10, 1001, 10}},
        {{100, 100}, 0, true, 1, {100, 100}},
        {{10, 10}, 0, false, -1, {10, 10}},
    };
    for (const Case &c : cases) {
        TCollDopZatrati list;
        FillLevels(list, c.levels);
        const int result = c.down ? list.MoveDown(c.index) : list.MoveUp(c.index);
        EXPECT_EQ(result, c.result) << "index " << c.index << (c.down ? " down" : " up");
        EXPECT_EQ(Levels(list), c.after);
        // After a move Num matches the index again for each line, unlike after a plain insertion.
        if (result >= 0) {
            for (int i = 0; i < list.GetCount(); ++i)
                EXPECT_EQ(list.GetItem(i)->Num, i);
        }
    }
    // The moved line is the one that was at the index.
    TCollDopZatrati list;
    FillLevels(list, {10, 120, 130, 500});
    // Levels alone cannot show which of two equal lines moved, so names are compared here. L10_0
    // keeps its name although its level is now 500, and moving it up from index 2 restores the
    // first order.
    list.MoveDown(0);
    EXPECT_EQ(VarNames(list), (QStringList{"L120_1", "L130_2", "L10_0", "L500_3"}));
    list.MoveUp(2);
    EXPECT_EQ(VarNames(list), (QStringList{"L10_0", "L120_1", "L130_2", "L500_3"}));
}

TEST_F(DopzatListTest, SortByLevelThenNumber)
{
    TCollDopZatrati list;
    FillLevels(list, {1000, 10, 500, 10});
    // The two lines of level 10 start with Num 1 and 3. Raising the first to 9 puts it behind the
    // other, which shows that Num, not the old position, decides between equal levels.
    list.GetItem(1)->Num = 9;
    list.SortByLevel2();
    EXPECT_EQ(VarNames(list), (QStringList{"L10_3", "L10_1", "L500_2", "L1000_0"}));
}

TEST_F(DopzatListTest, VariablesALineMayUse)
{
    TCollDopZatrati list;
    auto a = Line(QStringLiteral("A"), QString());
    a->Name[0] = QStringLiteral("Первая");
    a->Name[1] = QStringLiteral("Перша");
    list.Add(std::move(a));
    // A line without a variable name cannot be used in a formula, so it is missing from the
    // results below.
    list.Add(Line(QString(), QString()));
    list.Add(Line(QStringLiteral("B"), QString()));
    QStringList vars;
    // The flag says whether the line itself is included, and the last argument picks the caption
    // language. The two estimate variables always come first, even for the top line, and lines
    // below the named one are left out.
    EXPECT_TRUE(list.GetListVars(QStringLiteral("A"), &vars, false, 0));
    EXPECT_EQ(vars, (QStringList{"SUM_ESTIMATE = Сумма по смете", "TOTAL_ESTIMATE = Итого по смете"}));
    vars.clear();
    EXPECT_TRUE(list.GetListVars(QStringLiteral("B"), &vars, true, 1));
    EXPECT_EQ(vars, (QStringList{"SUM_ESTIMATE = Сума за кошторисом", "TOTAL_ESTIMATE = Разом за кошторисом",
                                 "A = Перша", "B = "}));
    EXPECT_FALSE(list.GetListVars(QStringLiteral("Z"), &vars, true, 0));
    // There is nowhere to put the names, so the call reports failure.
    EXPECT_FALSE(list.GetListVars(QStringLiteral("A"), nullptr, true, 0));
}

TEST_F(DopzatListTest, CheckSpellSeesOnlyTheLinesAbove)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QStringLiteral("A = TOTAL_ESTIMATE * 0,1")));
    // C is assigned and not read, A.ПР counts as a form of A, and the unknown Z stands behind a
    // comment mark, so this formula has to pass.
    list.Add(Line(QStringLiteral("B"), QStringLiteral("B = A + A.ПР; C = B * 2; // D = Z")));
    // F exists but only in the line below, so using it here must be reported as an unknown name.
    list.Add(Line(QStringLiteral("E"), QStringLiteral("E = A + F")));
    list.Add(Line(QStringLiteral("F"), QStringLiteral("F = 1")));
    EXPECT_EQ(list.CheckSpell(QStringLiteral("B"), QString()), QString());
    const QString forward = list.CheckSpell(QStringLiteral("E"), QString());
    QString expected;
    // The expected text is taken from SyntaxCheck itself, so the test does not depend on the
    // wording. It is trimmed because CheckSpell returns it without outer white space.
    SyntaxCheck(QStringLiteral("F"), nullptr, true, expected); // the unknown-name message
    EXPECT_EQ(forward, expected.trimmed());
    EXPECT_TRUE(forward.contains(QStringLiteral("F")));
    EXPECT_EQ(list.CheckSpell(QStringLiteral("Z"), QString()), Tr(QStringLiteral("Ошибка в имени переменной")));
    EXPECT_EQ(list.CheckSpell(9, QString()), Tr(QStringLiteral("Ошибка проверки синтаксиса формулы")));

    // A calculation line: the inputs up to the edited one, else every
    // parameter in order.
    auto calc = std::make_unique<TDopZatrati>();
    calc->SetNameVar(QStringLiteral("Р"));
    calc->TypeZ = 1;
    calc->v1.AddNew(QStringLiteral("П1"), QString(), QString(), QStringLiteral("A"));
    // Q is defined nowhere. Checking up to П1 stops before this formula and passes; checking up to
    // П2, or the whole line with an empty parameter name, reaches it and fails.
    calc->v1.AddNew(QStringLiteral("П2"), QString(), QString(), QStringLiteral("П1 + Q"));
    calc->v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("П1 * П2"));
    list.Add(std::move(calc));
    EXPECT_EQ(list.CheckSpell(QStringLiteral("Р"), QStringLiteral("П1")), QString());
    EXPECT_FALSE(list.CheckSpell(QStringLiteral("Р"), QStringLiteral("П2")).isEmpty());
    EXPECT_FALSE(list.CheckSpell(QStringLiteral("Р"), QString()).isEmpty());
}

TEST_F(DopzatListTest, StreamReadsEmptyZeroAndDamagedLists)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QStringLiteral("A = 1")));
    list.Add(Line(QStringLiteral("B"), QStringLiteral("B = 2")));
    const QByteArray bytes = Saved(list);

    // A stream with no bytes leaves the list alone, while a stored count of zero, further down,
    // empties it.
    TMemoryStream empty;
    list.LoadFromStream(empty);
    EXPECT_EQ(list.GetCount(), 2); // nothing to read: kept

    TCollDopZatrati copy;
    copy.SetDigCount(3);
    TMemoryStream s(bytes);
    copy.LoadFromStream(s);
    EXPECT_EQ(VarNames(copy), (QStringList{"A", "B"}));
    // Loaded lines must belong to the list that read them, since they take settings such as the
    // number of decimals from their owner.
    EXPECT_EQ(copy.GetItem(1)->Parent, &copy);

    TMemoryStream zero(Hex("00 00 00 00"));
    copy.LoadFromStream(zero);
    EXPECT_EQ(copy.GetCount(), 0);

    // The five missing bytes belong to the last line, so A is read whole and B raises the error.
    // The list was empty before the call, so the A found afterwards comes from this stream.
    TMemoryStream cut(bytes.left(bytes.size() - 5));
    EXPECT_THROW(copy.LoadFromStream(cut), EDopZatratiRead);
    EXPECT_EQ(VarNames(copy), (QStringList{"A"})); // the lines before the damage stay

    list.SetDigCount(4);
    copy.Assign(list);
    EXPECT_EQ(copy.DigCount(), 4);
    EXPECT_EQ(Saved(copy), Saved(list));
}

TEST_F(DopzatListTest, RenameVarRewritesEveryFormula)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("X"), QStringLiteral("X = 1")));
    list.Add(Line(QStringLiteral("A"), QStringLiteral("A = X + XX; B = X.ПР")));
    // The formulas change in all lines, including the one that defines X, but NameVar does not.
    // Until the caller renames that line too, its name and its formula disagree.
    list.RenameVar(QStringLiteral("X"), QStringLiteral("Y"));
    EXPECT_EQ(list.GetItem(0)->Formula(), QStringLiteral("Y = 1"));
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("X")); // the caller renames the line
    EXPECT_EQ(list.GetItem(1)->Formula(), QStringLiteral("A = Y + XX; B = Y.ПР"));
}

TEST_F(DopzatListTest, TotalLineIsAddedOnceAndUpdatedInPlace)
{
    TCollDopZatrati list;
    list.Add(Line(QStringLiteral("A"), QString()));
    // Empty captions are replaced by the built-in ones for both languages.
    list.AddVsego(QString(), QString());
    ASSERT_EQ(list.GetCount(), 2);
    const TDopZatrati &total = *list.GetItem(1);
    EXPECT_EQ(total.NameVar(), QStringLiteral("TOTAL_ESTIMATE_"));
    EXPECT_EQ(total.Level, 1000);
    EXPECT_EQ(total.Name[0], QStringLiteral("Итого"));
    EXPECT_EQ(total.Name[1], QStringLiteral("Всього"));
    EXPECT_EQ(total.Formula(), QStringLiteral("TOTAL_ESTIMATE_ = TOTAL_ESTIMATE;"));
    EXPECT_EQ(total.TypeWizard, 2);
    EXPECT_TRUE(list.IsVarVsegoExist());

    list.Add(Line(QStringLiteral("B"), QString()));
    // The existing total line is found by its variable name, so its captions change and its
    // position does not, even though B now stands below it.
    list.AddVsego(QStringLiteral("Всего по смете"), QStringLiteral("Всього за кошторисом"));
    EXPECT_EQ(VarNames(list), (QStringList{"A", "TOTAL_ESTIMATE_", "B"}));
    EXPECT_EQ(list.GetItem(1)->Name[1], QStringLiteral("Всього за кошторисом"));
}

TEST_F(DopzatListTest, VatExemptLineStandsBeforeTheFirstTaxLine)
{
    // The tax lines are looked for in a fixed order, not by position. In the second case ЕН6 is
    // found first, so the new line goes before it although НДС stands higher. With no tax line it
    // goes to the end. НДС is listed as VAT afterwards because its name is translated when the
    // line is made.
    struct Case {
        QStringList lines;
        QStringList after;
    } cases[] = {
        {{"A", "ЕН3", "НДС", "ВСЕГО_"}, {"A", "EXCLUS_VAT_", "ЕН3", "VAT", "TOTAL_ESTIMATE_"}},
        {{"A", "НДС", "ЕН6"}, {"A", "VAT", "EXCLUS_VAT_", "ЕН6"}}, // ЕН6 is tried first
        {{"A"}, {"A", "EXCLUS_VAT_"}},
    };
    for (const Case &c : cases) {
        TCollDopZatrati list;
        for (const QString &name : c.lines)
            list.Add(Line(name, QString()));
        Dopzat_NeoblagNDS_Add(list);
        EXPECT_EQ(VarNames(list), c.after);
        // The reference is used again after the second call, which works because that call updates
        // the same line instead of replacing it. It must not be used after the deletion below.
        const TDopZatrati &line = LineOf(list, QStringLiteral("EXCLUS_VAT_"));
        EXPECT_EQ(line.Formula(), QStringLiteral("EXCLUS_VAT_ = EXCLUS_VAT;"));
        EXPECT_EQ(line.Name[0], QStringLiteral("Сумма, необлагаемая НДС"));
        // Again: updated where it stands.
        Dopzat_NeoblagNDS_Add(list, QStringLiteral("Без НДС"), QStringLiteral("Без ПДВ"));
        EXPECT_EQ(VarNames(list), c.after);
        EXPECT_EQ(line.Name[1], QStringLiteral("Без ПДВ"));
        Dopzat_NeoblagNDS_Del(list);
        EXPECT_EQ(list.GetIndexByNameVar(QStringLiteral("EXCLUS_VAT_")), -1);
    }
}

} // namespace
