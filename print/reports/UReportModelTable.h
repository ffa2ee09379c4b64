#pragma once
// The report models by kind: the unit of each printed form enters the
// factory of its model here (RegisterReportModels), and the report window
// makes the model of a print request from it. A kind without a factory has
// no model yet: its request prints nothing through the report engine.

#include "UReportRequest.h"

#include <functional>
#include <memory>

class TReportParam;

// Makes the model of the request (project, estimate or folder, document
// type and sub-type); none when the request has nothing to print.
using TReportModelFactory = std::function<std::unique_ptr<TReportParam>(const TReportRequest &request)>;

// Enters (or, with an empty factory, removes) the factory of a kind.
void SetReportModelFactory(TReportModel model, TReportModelFactory factory);
bool HasReportModelFactory(TReportModel model);
// The model of the request; none without a factory for its kind.
std::unique_ptr<TReportParam> CreateReportModel(const TReportRequest &request);
