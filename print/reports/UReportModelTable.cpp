#include "UReportModelTable.h"

#include "ClassPrint1P.h"
#include "ClassPrint2P.h"
#include "ClassPrint2P3Na.h"
#include "ClassPrint2PP.h"
#include "ClassPrint2PUDBN.h"
#include "ClassPrintASUTP.h"
#include "ClassPrintAuto.h"
#include "ClassPrintObserve.h"
#include "ClassPrint3P.h"
#include "ClassPrintExp.h"
#include "ClassPrintFolderU.h"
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
    // An estimate by price collections: form 2-П, its checking form, and
    // form 3-На by the chooser's sub-form; any estimate of a ДБН project.
    table[TReportModel::Print2P] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrint2P(r.Smeta) : nullptr;
    };
    table[TReportModel::Print2PP] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrint2PP(r.Smeta) : nullptr;
    };
    table[TReportModel::Print2P3Na] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrint2P3Na(r.Smeta, r.TypeDoc, r.SubType) : nullptr;
    };
    table[TReportModel::Print2PDBN] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrint2PDBN(r.Smeta) : nullptr;
    };
    table[TReportModel::PrintObserve] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrintObserve(r.Smeta) : nullptr;
    };
    table[TReportModel::PrintASUTP] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrintASUTP(r.Smeta) : nullptr;
    };
    table[TReportModel::PrintAuto] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return r.Smeta ? CreateClassPrintAuto(r.Smeta) : nullptr;
    };
    // The cost summary of a project folder (without one: an empty summary,
    // so that the template can be looked for before a folder is gathered).
    table[TReportModel::PrintFolder] = [](const TReportRequest &r) -> std::unique_ptr<TReportParam> {
        return CreateClassPrintFolder(r.Folder);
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
