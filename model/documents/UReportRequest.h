#pragma once
// A printed document for the report engine, as the print paths ask for it
// and the report window makes it: which report model, which template.
// Below the windows and the report models alike, so that both name it.

class TCollSmetaDocument;
class TFolder;
class TSmetaDocument;

// The report models of the report engine, one per printed form.
enum class TReportModel {
    Print1P,       // summary estimate, form 1-П
    Print2PDBN,    // any estimate of a ДБН project (DSTU type 0)
    Print2P,       // form 2-П
    Print2PP,      // checking form 2-П
    Print2P3Na,    // form 3-На from a form-2-П estimate
    Print3P,       // form 3-П (sub-type: simplified)
    PrintASUTP,
    PrintSMR,
    PrintExp,
    PrintAuto,
    PrintObserve,
    PrintFolder, // cost summary of a project folder (document type 11)
};

// One printed document for the report engine: the model made of the
// project or estimate (or of the folder's cost summary), the template of
// TypeDoc in its ДБН or ДСТУ variant.
struct TReportRequest {
    TReportModel Model = TReportModel::Print1P;
    int TypeDoc = 0;
    int SubType = 0;
    bool Dbn = false;
    TCollSmetaDocument *Project = nullptr;
    TSmetaDocument *Smeta = nullptr;
    TFolder *Folder = nullptr;
};
