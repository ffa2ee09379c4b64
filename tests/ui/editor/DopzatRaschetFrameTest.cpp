// The calculation frame: which parameters it lists, and an edited value
// kept or rolled back.

#include "UfrDopzatRaschet.h"

#include "TestSupport.h"
#include "UClassDopzatrati.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// One line with three inputs and one result: П1 keeps its defaults, П2 cannot be edited, and П3 is
// not to be shown. The list owns the line, and the line pointer only refers to it, so it is valid
// for as long as the fixture's list keeps that entry.
struct Fixture {
    TCollDopZatrati list;
    TDopZatrati *line = nullptr;
    Fixture()
    {
        auto d = std::make_unique<TDopZatrati>();
        d->SetNameVar(QStringLiteral("INTERNAL_TRANSPORT1"));
        d->TypeZ = 1;
        d->v1.AddNew(QStringLiteral("П1"), QStringLiteral("Расстояние"), QStringLiteral("Відстань"), QStringLiteral("10"));
        d->v1.AddNew(QStringLiteral("П2"), QStringLiteral("Стоимость"), QString(), QStringLiteral("5")).CanEdit = false;
        d->v1.AddNew(QStringLiteral("П3"), QStringLiteral("Скрытый"), QString(), QStringLiteral("1")).CanShow = false;
        d->v2.AddNew(QStringLiteral("INTERNAL_TRANSPORT1"), QStringLiteral("Итог"), QString(), QStringLiteral("П1 * 2"));
        // The address is taken before the move, because d gives the object up to the list on the
        // next line.
        line = d.get();
        list.Add(std::move(d));
    }
};

// Flattens the tree in iterator order, parents before their children. Headings go in brackets, so
// one list comparison checks grouping, order and the absence of extra rows together.
QStringList Rows(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << ((*it)->parent() ? (*it)->text(3) : QStringLiteral("[") + (*it)->text(3) + QStringLiteral("]"));
    return out;
}

// Looks only at child rows, so a heading cannot match. The result is null when the variable is not
// listed.
QTreeWidgetItem *RowOf(QTreeWidget *tree, const QString &var)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->parent() && (*it)->text(3) == var)
            return *it;
    return nullptr;
}

TEST(DopzatRaschetFrame, ListsByTheOptions)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    Fixture f;
    TfrDopzatRaschet frame;
    TfrDopzatRaschet::TOptions all;
    frame.Init(f.line, all);
    // П3 is left out even with the default options because of its CanShow, while П2 is listed
    // although it cannot be edited.
    EXPECT_EQ(Rows(frame.Tree()), (QStringList{QStringLiteral("[Исходные данные]"), QStringLiteral("П1"),
                                               QStringLiteral("П2"), QStringLiteral("[Расчет]"),
                                               QStringLiteral("INTERNAL_TRANSPORT1")}));
    EXPECT_EQ(RowOf(frame.Tree(), QStringLiteral("П1"))->text(4), QStringLiteral("Расстояние"));
    EXPECT_EQ(RowOf(frame.Tree(), QStringLiteral("INTERNAL_TRANSPORT1"))->text(4), QStringLiteral("Итог\nП1 * 2"));

    // The chooser's settings: inputs only, editable only, formulas.
    TfrDopzatRaschet::TOptions chooser;
    // ShowV2 removes the calculation heading along with its rows, and ShowCantEdit removes П2,
    // which leaves П1 alone. Lang 1 picks the Ukrainian name, although the scoped language is
    // Russian.
    chooser.ShowV2 = false;
    chooser.ShowCantEdit = false;
    chooser.ShowValues = false;
    chooser.Lang = 1;
    frame.Init(f.line, chooser);
    EXPECT_EQ(Rows(frame.Tree()), (QStringList{QStringLiteral("[Исходные данные]"), QStringLiteral("П1")}));
    EXPECT_EQ(RowOf(frame.Tree(), QStringLiteral("П1"))->text(4), QStringLiteral("Відстань"));
    EXPECT_EQ(RowOf(frame.Tree(), QStringLiteral("П1"))->text(5), QStringLiteral("10"));
    // A null line is a valid argument: it empties the tree, headings included.
    frame.SetDopzat(nullptr);
    EXPECT_EQ(frame.Tree()->topLevelItemCount(), 0);
}

TEST(DopzatRaschetFrame, AnEditIsKeptOrRolledBack)
{
    Fixture f;
    TfrDopzatRaschet frame;
    QStringList messages;
    frame.OnMessage = [&](const QString &m) { messages << m; };
    int refreshed = 0, modified = 0;
    TfrDopzatRaschet::TOptions options;
    options.ShowValues = false;
    options.List = &f.list;
    options.RefreshMain = [&] { ++refreshed; };
    options.ModifyMain = [&] { ++modified; };
    frame.Init(f.line, options);
    frame.show();

    struct Case {
        const char16_t *text;
        bool kept;
        const char16_t *formula;
    };
    // The order matters, since the cases share one line: the two refusals must leave the starting
    // 10, and 25 then replaces it. 25,5 is over the limit that 25 still meets, and (П1 has an
    // unclosed bracket.
    const Case cases[] = {{u"25,5", false, u"10"}, {u"(П1", false, u"10"}, {u"25", true, u"25"}};
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        messages.clear();
        const int before = modified;
        EXPECT_EQ(frame.CommitValue(RowOf(frame.Tree(), QStringLiteral("П1")), text), c.kept) << text.toStdString();
        EXPECT_EQ(messages.isEmpty(), c.kept);
        EXPECT_EQ(modified - before, c.kept ? 1 : 0);
        EXPECT_EQ(f.line->v1.Item(0)->Formula(), QString::fromUtf16(c.formula));
        EXPECT_EQ(RowOf(frame.Tree(), QStringLiteral("П1"))->text(5), QString::fromUtf16(c.formula));
    }
    EXPECT_EQ(frame.Tree()->currentItem(), RowOf(frame.Tree(), QStringLiteral("П1")));
    EXPECT_EQ(refreshed, 2); // Init and the accepted edit
    // A parameter that is not editable takes nothing.
    EXPECT_FALSE(frame.CommitValue(RowOf(frame.Tree(), QStringLiteral("П2")), QStringLiteral("7")));
    EXPECT_EQ(f.line->v1.Item(1)->Formula(), QStringLiteral("5"));
}

} // namespace
