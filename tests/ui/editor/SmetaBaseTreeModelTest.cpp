// The rate tree's item model over an estimate's nested lines.

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"
#include "URatesContext.h"
#include "USmetaBaseTreeModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFont>

namespace {

// Builds a small nested estimate, gives it to the tree model and checks the mapping both ways:
// from an index to its line through LineAt, and from a line back to its index through IndexOf.
// Line makes detached lines, which are then moved into the estimate or into a section's own
// collection. The model gets a plain pointer to the estimate, so the estimate is declared first
// and outlives it.
std::unique_ptr<TRascenkaParent> Line(const QString &name, TRascenkaClassType kind = tpBase)
{
    std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
    line->NameUser = name;
    return line;
}

TEST(SmetaBaseTreeModel, SectionsHoldTheirLinesAndIndexesFindTheirLines)
{
    ResetRatesContext();
    TCollRascenkaParent estimate;
    estimate.Add(Line(QStringLiteral("1")));
    auto section = Line(QStringLiteral("S"), tpRazdel);
    section->GetCollRasc()->Add(Line(QStringLiteral("s1")));
    auto inner = Line(QStringLiteral("S2"), tpRazdel);
    inner->GetCollRasc()->Add(Line(QStringLiteral("s2.1")));
    section->GetCollRasc()->Add(std::move(inner));
    estimate.Add(std::move(section));
    estimate.Add(Line(QStringLiteral("2")));

    TSmetaBaseTreeModel model;
    // Watches the model's signals and answers until the end of the test. In Warning mode a broken
    // model rule is logged and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.SetLines(&estimate, 1);

    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex s = model.index(1, 0);
    EXPECT_EQ(model.rowCount(s), 2);
    const QModelIndex s2 = model.index(1, 0, s);
    EXPECT_EQ(model.rowCount(s2), 1);
    const QModelIndex deep = model.index(0, TSmetaBaseTreeModel::colHaracter, s2);
    EXPECT_EQ(model.data(deep).toString(), QStringLiteral("s2.1"));
    EXPECT_EQ(model.parent(deep), s2);
    EXPECT_EQ(model.parent(s2), s);
    EXPECT_FALSE(model.parent(s).isValid());

    TRascenkaParent *line = model.LineAt(deep);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(model.IndexOf(line, TSmetaBaseTreeModel::colHaracter), deep);
    EXPECT_TRUE(model.data(s, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::FontRole).isValid());

    // Deleting a line and reloading shows the list as it is.
    estimate.Delete(0);
    // The model must be told of the deletion. Afterwards "S" is row 0 and "2" has moved from row 2
    // to row 1; indexes taken before are stale.
    model.Reload();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, TSmetaBaseTreeModel::colHaracter)).toString(), QStringLiteral("2"));
}

} // namespace
