#include "UKoefTabLoader.h"

#include "IBSQL.h"
#include "UKoeffBase.h"

#include <map>
#include <set>

namespace {

void Attach(std::vector<TKoefTabNode> &level, std::multimap<QString, std::unique_ptr<TKoefficent>> &byParent,
            std::set<QString> &placed)
{
    for (TKoefTabNode &node : level) {
        const QString code = node.Koef->Code;
        // A code is placed once even when damaged data makes the tree cyclic.
        if (!placed.insert(code).second)
            continue;
        auto [first, last] = byParent.equal_range(code);
        for (auto it = first; it != last; ++it)
            node.Children.push_back(TKoefTabNode{std::move(it->second), {}});
        byParent.erase(first, last);
        Attach(node.Children, byParent, placed);
    }
}

} // namespace

std::vector<TKoefTabNode> LoadKoefTab(TIBSQL &query, const TKoefTabRows &rows, bool showDeleted)
{
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB from KOEFF "
                                "where KIND between :KFROM and :KTO") +
                 (showDeleted ? QString() : QStringLiteral(" and STATE = 0")) +
                 QStringLiteral(" order by NUM, KIND desc, OBOSNOV"));
    query.ParamByName(QStringLiteral("KFROM")).SetInteger(std::min(rows.KindFrom, rows.TopKindFrom));
    query.ParamByName(QStringLiteral("KTO")).SetInteger(std::max(rows.KindTo, rows.TopKindTo));
    query.ExecQuery();
    std::vector<TKoefTabNode> top;
    // Children in the statement's order, keyed by parent.
    std::multimap<QString, std::unique_ptr<TKoefficent>> byParent;
    while (!query.Eof()) {
        auto koef = CreateKoeffFromBase(query);
        koef->set_StateI(query.FieldByName(QStringLiteral("STATE")).AsInteger());
        const int kind = koef->BaseKind;
        if (koef->CodeParent == rows.TopParent) {
            if (kind >= rows.TopKindFrom && kind <= rows.TopKindTo)
                top.push_back(TKoefTabNode{std::move(koef), {}});
        } else if (kind >= rows.KindFrom && kind <= rows.KindTo) {
            const QString parent = koef->CodeParent;
            byParent.emplace(parent, std::move(koef));
        }
        query.Next();
    }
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
