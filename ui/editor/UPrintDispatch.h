#pragma once
// Which printed document the project window produces for a document of the
// project and by which path: the report engine (a report model and its
// template), the own preview of the page recorder, the Word report of a
// consequence-class calculation, or nothing.

#include <optional>

// Codes of the printed documents (they also index a project's print
// options).
enum TPrintDocCode : int {
    pdProject = 0,    // summary estimate, form 1-П
    pd2P = 1,         // estimate on form 2-П
    pd3P = 2,         // estimate by labour, form 3-П
    pdSMR = 3,        // estimate from the cost of construction works
    pdObserve = 6,    // inspection of buildings
    pdASUTP = 7,      // automation systems
    pdExpertiza = 8,  // state expertise
    pdCategory = 9,   // consequence-class calculation
    pdFolder = 11,    // cost summary of a project folder (report engine only)
    pdAuto = 12,      // road-safety audit
    pdCheck2P = 90,   // checking estimate on form 2-П (report engine only)
    pd3Na = 91,       // form 3-На from a form-2-П estimate (report engine only)
};

enum class TPrintPath { None, Engine, Preview, WordReport };

// What is to be printed.
struct TPrintRequest {
    int TypeDoc = pdProject;
    // The project's estimating method (0 ДБН, 1-5 the ДСТУ variants).
    int Method = 0;
    // The estimate's kind (TTypeDoc) and DSTU type; -1 for the project.
    int SmetaKind = -1;
    int DstuType = 0;
};

struct TPrintDecision {
    TPrintPath Path = TPrintPath::None;
    // For the report engine: the document code, the chooser's sub-type and
    // whether the ДБН model and template are used.
    int Document = 0;
    int SubType = 0;
    bool Dbn = false;
    bool operator==(const TPrintDecision &) const = default;
};

// Whether the printed-document chooser is asked before printing.
bool PrintAsksChooser(const TPrintRequest &request);
// The decision once the chooser answered (subType -1: not confirmed;
// ignored when the chooser is not asked).
TPrintDecision DecidePrint(const TPrintRequest &request, int subType);

enum class TReportModel;

// The report model the report engine builds for a printed document of an
// estimate of that kind (-1: the project) and DSTU type: the ДБН model for
// DSTU type 0, the model of the estimate's class for 1-5; none for a
// consequence-class calculation under 1-5 or another DSTU type.
std::optional<TReportModel> ReportModelFor(int document, int smetaKind, int dstuType);
