/*
 * Turns a print request and the chooser's answer into a path, a document code and a sub-type, and
 * separately picks the report model for such a document. The functions keep no state and show
 * nothing themselves. PrintAsksChooser comes first, since DecidePrint applies the same test to
 * tell whether a negative sub-type means a cancelled chooser.
 */
#include "UPrintDispatch.h"

#include "UEditorSeam.h"
#include "UInterfaceSmeta.h"

namespace {

TPrintDecision Preview(int typeDoc)
{
    return {TPrintPath::Preview, typeDoc, 0, false};
}

// The report engine's model follows the estimate's DSTU type: 0 the ДБН
// model, 1-5 the model of the estimate's class; others have no model.
TPrintDecision Engine(const TPrintRequest &r, int document, int subType)
{
    // The project itself has no estimate kind, so its DSTU type is not looked at and the ДБН flag
    // stays off.
    if (r.SmetaKind < 0)
        return {TPrintPath::Engine, document, subType, false};
    if (r.DstuType < 0 || r.DstuType > 5)
        return {};
    // A consequence-class calculation has no report model.
    if (r.DstuType != 0 && r.SmetaKind == tdCategory)
        return {};
    return {TPrintPath::Engine, document, subType, r.DstuType == 0};
}

bool IsEngineKind(int kind)
{
    return kind == tdSMR || kind == tdExpertiza || kind == tdASUTP || kind == tdObserve || kind == tdAuto;
}

// Sub-types printed under their own number; 2 and 5 are left out because DecidePrint replaces or
// rejects them.
bool IsPlainSubType(int subType)
{
    return subType == 0 || subType == 1 || subType == 3 || subType == 4 || subType == 6;
}

} // namespace

bool PrintAsksChooser(const TPrintRequest &r)
{
    if (r.TypeDoc == pdProject)
        return r.Method >= 1;
    return r.TypeDoc != pdCategory;
}

TPrintDecision DecidePrint(const TPrintRequest &r, int subType)
{
    // A chooser that was not confirmed prints nothing, whatever the path.
    if (PrintAsksChooser(r) && subType < 0)
        return {};
    if (r.TypeDoc == pdProject)
        return r.Method >= 1 ? Engine(r, pdProject, subType) : Preview(pdProject);

    // Any one condition is enough. Method 1 alone is not: with DSTU type 0 and a kind other than
    // tdSMR, the document goes to its own preview.
    const bool engine = r.DstuType == 1 || (r.Method >= 2 && r.Method <= 5) || (r.SmetaKind == tdSMR && r.DstuType == 0);
    const TPrintDecision own = r.TypeDoc == pdCategory ? TPrintDecision{TPrintPath::WordReport, pdCategory, 0, false}
                                                       : Preview(r.TypeDoc);
    if (!engine || r.TypeDoc == pdCategory)
        return own;
    switch (r.TypeDoc) {
    case pd2P:
        // The sub-type also selects the document here: 3 becomes pdCheck2P, 4 to 6 become pd3Na,
        // and the rest stay pd2P.
        if (subType == 3)
            return Engine(r, pdCheck2P, subType);
        if (subType >= 4 && subType <= 6)
            return Engine(r, pd3Na, subType);
        return Engine(r, pd2P, subType);
    case pd3P:
        if (IsPlainSubType(subType))
            return Engine(r, pd3P, subType);
        // Sub-type 5 is printed as sub-type 1 of the same form.
        if (subType == 5)
            return Engine(r, pd3P, 1);
        return own;
    case pdSMR:
    case pdObserve:
    case pdASUTP:
    case pdExpertiza:
    case pdAuto:
        if (IsPlainSubType(subType))
            return IsEngineKind(r.SmetaKind) ? Engine(r, r.TypeDoc, subType) : own;
        // For construction works, sub-type 2 is printed as sub-type 0; the other kinds fall back
        // to the preview.
        if (subType == 2)
            return r.SmetaKind == tdSMR ? Engine(r, r.TypeDoc, 0) : own;
        return own;
    default:
        return {};
    }
}

std::optional<TReportModel> ReportModelFor(int document, int smetaKind, int dstuType)
{
    if (smetaKind < 0)
        return TReportModel::Print1P;
    // Tested before the kind, so under DSTU type 0 every estimate kind gets the ДБН model,
    // whatever the document code.
    if (dstuType == 0)
        return TReportModel::Print2PDBN;
    if (dstuType < 1 || dstuType > 5)
        return std::nullopt;
    switch (smetaKind) {
    case tdBase:
        // Only this kind needs the document code, as its three printed forms have separate models.
        if (document == pdCheck2P)
            return TReportModel::Print2PP;
        if (document == pd3Na)
            return TReportModel::Print2P3Na;
        return TReportModel::Print2P;
    case tdASUTP: return TReportModel::PrintASUTP;
    case tdManual: return TReportModel::Print3P;
    case tdSMR: return TReportModel::PrintSMR;
    case tdExpertiza: return TReportModel::PrintExp;
    case tdAuto: return TReportModel::PrintAuto;
    case tdObserve: return TReportModel::PrintObserve;
    default: return std::nullopt;
    }
}
