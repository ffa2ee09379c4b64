#include "UReportModelTable.h"

#include "UReportParam.h"

#include <map>

namespace {

using TReportModelMap = std::map<TReportModel, TReportModelFactory>;

// The factories of the printed forms whose models are built. Each form's
// unit adds its entry here.
TReportModelMap BuiltReportModels()
{
    TReportModelMap table;
    return table;
}

TReportModelMap &ReportModelMap()
{
    static TReportModelMap table = BuiltReportModels();
    return table;
}

} // namespace

void SetReportModelFactory(TReportModel model, TReportModelFactory factory)
{
    if (factory)
        ReportModelMap()[model] = std::move(factory);
    else
        ReportModelMap().erase(model);
}

bool HasReportModelFactory(TReportModel model) { return ReportModelMap().count(model) != 0; }

std::unique_ptr<TReportParam> CreateReportModel(const TReportRequest &request)
{
    const auto it = ReportModelMap().find(request.Model);
    if (it == ReportModelMap().end())
        return nullptr;
    return it->second(request);
}
