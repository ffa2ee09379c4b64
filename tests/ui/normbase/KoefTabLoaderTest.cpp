// A coefficient tab read from KOEFF rows of a real (embedded) database.

#include "IBSQL.h"
#include "KoefTestSupport.h"
#include "UKoefTabLoader.h"
#include "UKoeffBase.h"

namespace {

class KoefTabLoaderTest : public KoefDbTest {
protected:
    // Walks depth first, a parent before its children, with one space per level before the code.
    // F1 holding F2 holding C gives "F1", " F2", "  C", so one string list checks both order and
    // nesting.
    static QStringList Flatten(const std::vector<TKoefTabNode> &nodes, const QString &indent = QString())
    {
        QStringList out;
        for (const TKoefTabNode &n : nodes) {
            out << indent + n.Koef->Code;
            out << Flatten(n.Children, indent + QLatin1Char(' '));
        }
        return out;
    }
    QStringList Load(int tab, const QString &folder = QString(), bool deleted = false)
    {
        TIBSQL q(dm.DB);
        return Flatten(LoadKoefTab(q, *KoefTabRows(tab, folder), deleted));
    }
};

TEST_F(KoefTabLoaderTest, TreeOrderKindFilterAndDeletedRows)
{
    // Under F1 the expected order follows NUM, then the higher KIND, then Sbornik: F2, B and A
    // share NUM 1, so the folder F2 leads, and B with "A" stands before A with "B". At the top U2
    // precedes F1 by NUM 1 against 2.
    Add("F1", 1, KoeffRootCode, 2);
    Add("U2", 0, KoeffRootCode, 1);
    Add("A", 0, "F1", 1, "B");
    Add("B", 0, "F1", 1, "A");
    Add("F2", 1, "F1", 1, "A"); // same NUM: folder (higher KIND) first
    Add("C", 0, "F2", 0);
    Add("D", 0, "F1", 0, "", 1); // deleted
    Add("K100", 100, KoeffRootCode, 0);
    Add("SET", 201, KoeffRootCode, 0);
    Add("I1", 200, "SET", 0);
    Add("N1", 321, KoefNormativeRoot, 0);
    Add("N2", 320, "N1", 0);
    Add("DB", 301, KoefNormativeRoot, 1); // wrong pair for the normative tab's top level

    EXPECT_EQ(Load(ktUser), (QStringList{"U2", "F1", " F2", "  C", " B", " A"}));
    EXPECT_EQ(Load(ktUser, QString(), true), (QStringList{"U2", "F1", " D", " F2", "  C", " B", " A"}));
    // Given a folder, the result holds what lies below it without the folder's own row. The next
    // call names no folder and shows SET as the parent.
    EXPECT_EQ(Load(ktIndex, QStringLiteral("SET")), (QStringList{"I1"}));
    EXPECT_EQ(Load(ktIndex), (QStringList{"SET", " I1"}));
    EXPECT_EQ(Load(ktNormative), (QStringList{"N1", " N2"}));
}

} // namespace

namespace {

TEST_F(KoefTabLoaderTest, IndexSetOfTheProjectWalksUpToTheRoot)
{
    Add("SET", 201, KoeffRootCode, 0);
    Add("SUB", 201, "SET", 0);
    Add("I1", 200, "SUB", 0);
    TIBSQL q(dm.DB);
    TCollKoefficent list(QStringLiteral("К"));
    EXPECT_TRUE(KoefIndexSetOfList(q, list).isEmpty());
    struct Case {
        const char *Code;
        const char *Set;
    };
    // For I1 the walk goes I1, SUB, SET and ends at the set directly under KoeffRootCode. GONE has
    // no row to walk from, so its own code is the answer.
    for (const Case &c : {Case{"I1", "SET"}, Case{"GONE", "GONE"}}) {
        TCollKoefficent coll(QStringLiteral("К"));
        // Stands first in the list with its default Level, so a lookup that simply took the first
        // coefficient would answer USER.
        auto other = std::make_unique<TKoefficent>();
        other->Code = QStringLiteral("USER");
        coll.Add(std::move(other));
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(c.Code);
        k->Level = 2000;
        coll.Add(std::move(k));
        EXPECT_EQ(KoefIndexSetOfList(q, coll), QString::fromUtf8(c.Set)) << c.Code;
    }
}

} // namespace
