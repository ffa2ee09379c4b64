#include "UReportModelTable.h"

#include "ClassPrint1P.h"
#include "ClassPrint3P.h"
#include "ClassPrintExp.h"
#include "ClassPrintSMR.h"
#include "UReportParam.h"

#include <map>

namespace {

using TReportModelMap = std::map<TReportModel, TReportModelFactory>;

// The factories of the printed forms whose models are built. Each form's
// unit adds its entry here.
TReportModelMap BuiltReportModels()
{
    TReportModelMap table;
    // The summary estimate: the sub-form is the chooser's; batch printing
    // passes its own list of estimates.
    table[TReportModel::Print1P] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Project ? CreateClassPrint1P(r.Project, r.SubType, nullptr) : nullptr;
    };
    table[TReportModel::Print3P] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrint3P(r.Smeta, r.SubType) : nullptr;
    };
    table[TReportModel::PrintSMR] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrintSMR(r.Smeta) : nullptr;
    };
    table[TReportModel::PrintExp] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrintExp(r.Smeta) : nullptr;
    };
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
