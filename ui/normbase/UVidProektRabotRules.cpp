#include "UVidProektRabotRules.h"

namespace {

std::unique_ptr<TCollKoefficent> NewList()
{
    return std::make_unique<TCollKoefficent>(QStringLiteral("К"));
}

void DropIfEmpty(TCollKoefProc &lists, int procId)
{
    const int i = lists.IndexOfProc(procId);
    if (i >= 0 && lists.Item(i)->Koef.Count() == 0)
        lists.Delete(i);
}

} // namespace

std::unique_ptr<TCollKoefficent> CommonKoefOfKinds(const TCollKoefProc &lists, const std::vector<int> &ids)
{
    auto common = NewList();
    if (ids.empty())
        return common;
    if (const int first = lists.IndexOfProc(ids.front()); first >= 0)
        common->AssignCopy(lists.Item(first)->Koef, 0);
    for (size_t n = 1; n < ids.size(); ++n) {
        const int i = lists.IndexOfProc(ids[n]);
        if (i < 0) {
            common->Clear();
            break;
        }
        const TCollKoefficent &kind = lists.Item(i)->Koef;
        for (int j = common->Count() - 1; j >= 0; --j)
            if (kind.GetInedxByGuid(common->Item(j)->Code) < 0)
                common->Delete(j);
    }
    return common;
}

void ApplyKoefToKinds(TCollKoefProc &lists, const std::vector<int> &ids, const TCollKoefficent &result,
                      const TCollKoefficent &common)
{
    for (const int id : ids) {
        const int i = lists.IndexOfProc(id);
        if (i < 0) {
            auto item = std::make_unique<TKoefProc>();
            item->ProcID = id;
            item->Koef.AssignCopy(result, 0);
            lists.Add(std::move(item));
            continue;
        }
        TCollKoefficent &kind = lists.Item(i)->Koef;
        if (ids.size() == 1) {
            kind.AssignCopy(result, 0);
        } else if (result.Count() > 0) {
            for (int j = 0; j < result.Count(); ++j)
                if (kind.GetInedxByGuid(result.Item(j)->Code) < 0)
                    kind.AddCopy(*result.Item(j));
        } else {
            for (int j = 0; j < common.Count(); ++j)
                if (const int k = kind.GetInedxByGuid(common.Item(j)->Code); k >= 0)
                    kind.Delete(k);
        }
        DropIfEmpty(lists, id);
    }
}

std::vector<std::pair<QString, int>> KoefDelListOf(const TCollKoefProc &lists)
{
    std::vector<std::pair<QString, int>> marked;
    for (int i = 0; i < lists.Count(); ++i) {
        const TKoefProc &kind = *lists.Item(i);
        for (int j = 0; j < kind.Koef.Count(); ++j)
            if (kind.Koef.Item(j)->StateVid == 1)
                marked.emplace_back(kind.Koef.Item(j)->Code, kind.ProcID);
    }
    return marked;
}
