/*
 * Builds a coefficient tree from a flat query result. LoadKoefTab reads the rows once, putting
 * each either in the top level or in a map keyed by parent code, then sorts every group and moves
 * the groups from the map under their parents. KoefIndexSetOfList goes the other way, from one
 * coefficient up through its parents, one query per step. Both close the query they are handed
 * before giving it new SQL, so a result the caller still has open on it is lost.
 */
#include "UKoefTabLoader.h"

#include "IBSQL.h"
#include "UKoeffBase.h"
#include "Win1251.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using TChildren = std::map<QString, std::vector<TKoefTabNode>>;

// Within a parent: NUM, then KIND descending, then OBOSNOV in the bytes of
// the database's character set.
void SortLevel(std::vector<TKoefTabNode> &level)
{
    // With equal NUM, a row of KIND 1 comes before one of KIND 0. Rows equal in all three keys
    // keep the order in which they were read, because the sort is stable.
    std::stable_sort(level.begin(), level.end(), [](const TKoefTabNode &a, const TKoefTabNode &b) {
        const TKoefficent &x = *a.Koef, &y = *b.Koef;
        if (x.Num != y.Num)
            return x.Num < y.Num;
        if (x.BaseKind != y.BaseKind)
            return x.BaseKind > y.BaseKind;
        if (a.Obosnov == b.Obosnov)
            return false;
        return ToWin1251Lossy(a.Obosnov) < ToWin1251Lossy(b.Obosnov);
    });
}

void Attach(std::vector<TKoefTabNode> &level, TChildren &byParent, std::set<QString> &placed)
{
    for (TKoefTabNode &node : level) {
        // A code is placed once even when damaged data makes the tree cyclic.
        if (!placed.insert(node.Koef->Code).second)
            continue;
        // The children are taken out of the map before the descent, so each group is attached
        // once. Groups still in the map at the end have no placed parent and are dropped: without
        // showDeleted, live rows under a deleted folder vanish with it.
        const auto it = byParent.find(node.Koef->Code);
        if (it == byParent.end())
            continue;
        node.Children = std::move(it->second);
        byParent.erase(it);
        Attach(node.Children, byParent, placed);
    }
}

} // namespace

std::vector<TKoefTabNode> LoadKoefTab(TIBSQL &query, const TKoefTabRows &rows, bool showDeleted)
{
    query.Close();
    TCloseQuery closer{query};
    // The order is made here: the server's sort of rows that carry their
    // blobs costs several times the read itself.
    query.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB from KOEFF "
                                "where KIND between :KFROM and :KTO") +
                 (showDeleted ? QString() : QStringLiteral(" and STATE = 0")));
    // One range has to cover both levels. With kinds 0 to 1 below and 200 to 200 on top, the
    // statement reads 0 to 200, and the tests in the loop discard 2 to 199.
    query.ParamByName(QStringLiteral("KFROM")).SetInteger(std::min(rows.KindFrom, rows.TopKindFrom));
    query.ParamByName(QStringLiteral("KTO")).SetInteger(std::max(rows.KindTo, rows.TopKindTo));
    query.ExecQuery();
    std::vector<TKoefTabNode> top;
    TChildren byParent;
    while (!query.Eof()) {
        auto koef = CreateKoeffFromBase(query);
        koef->set_StateI(query.FieldByName(QStringLiteral("STATE")).AsInteger());
        const int kind = koef->BaseKind;
        const QString obosnov = query.FieldByName(QStringLiteral("OBOSNOV")).AsString();
        // A row directly under TopParent is judged by the top range alone; when it fails there, it
        // is not tried as a child.
        if (koef->CodeParent == rows.TopParent) {
            if (kind >= rows.TopKindFrom && kind <= rows.TopKindTo)
                top.push_back(TKoefTabNode{std::move(koef), {}, obosnov});
        } else if (kind >= rows.KindFrom && kind <= rows.KindTo) {
            // Copied first, because koef is moved into the node in the next statement.
            const QString parent = koef->CodeParent;
            byParent[parent].push_back(TKoefTabNode{std::move(koef), {}, obosnov});
        }
        query.Next();
    }
    SortLevel(top);
    for (auto &[parent, children] : byParent)
        SortLevel(children);
    std::set<QString> placed;
    Attach(top, byParent, placed);
    return top;
}

QString KoefIndexSetOfList(TIBSQL &query, const TCollKoefficent &list)
{
    const int first = list.GetIndexFirstByLevel(2000);
    if (first < 0)
        return {};
    QString code = list.Item(first)->Code;
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select CODEPAR from KOEFF where CODE = :CODE"));
    std::set<QString> visited;
    // For A under B under the root, the walk starts at A, moves to B and stops there with B as the
    // result. A code met a second time ends the loop, so a cycle cannot run forever.
    while (visited.insert(code).second) {
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        const bool found = !query.Eof();
        const QString parent = found ? query.Fields(0).AsString() : QString();
        query.Close();
        if (!found || parent == KoeffRootCode)
            break;
        code = parent;
    }
    return code;
}
