/*
 * Translates a main-window operation and the current page into the names of the frame and action
 * that carry it out. All the knowledge sits in one constant table; the lookup walks it from the
 * top and gives back the first row whose operation and page both fit, and the span gives the same
 * rows for going through them as a whole. Nothing here finds a widget or triggers an action: the
 * result is a pair of names that the caller still has to resolve.
 */
#include "UProjectCommands.h"

#include <cstring>

namespace {

// The rows share these constants, so a renamed frame object needs its new name in one place.
constexpr const char *frBase = "frProjectBase";
constexpr const char *fr2P = "frSmetaBase";
constexpr const char *fr3P = "frSmetaManual";
constexpr const char *frObs = "frSmetaObserve";
constexpr const char *frAsu = "frSmetaASUTP";

// One operation may have several rows, one per page, and the action names then differ between
// frames: moving a line up is actRascMoveUp on page 2 but RascMoveUp on pages 3 and 4. Rows are
// tried in order, so a page 0 row placed above page-specific rows of the same operation would hide
// them. Operation strings must match the caller's spelling exactly, including forms such as
// SmateBase.
const TProjectCommandTarget Targets[] = {
    {"Project_SmetaBaseAdd", 0, frBase, "actSmetaBaseCreate"},
    // The survey kinds of form 2-П run the creation handler with their own
    // action as its sender.
    {"Project_SmetaBaseAddGL", 0, frBase, "actSmetaBaseIzCreate"},
    {"Project_SmetaBaseAddGD", 0, frBase, "actSmetaBaseIzGDCreate"},
    {"Project_SmetaManualAdd", 0, frBase, "actSmetaResCreate"},
    {"Project_SmetaSmrAdd", 0, frBase, "actSmetaSMRCreate"},
    {"Project_SmetaSmrAdd_7_15", 0, frBase, "actSmetaSMRCreate_7_15"},
    {"Project_SmetaExpertizaAdd", 0, frBase, "actSmetaExpertizaCreate"},
    {"Project_SmetaExpertizaAdd_7_15", 0, frBase, "actSmetaExpertizaCreate_7_15"},
    {"Project_SmetaCategoryAdd", 0, frBase, "actSmetaCategoryCreate"},
    {"Project_SmetaCategoryAdd8855", 0, frBase, "actSmetaCategoryCreate_8855"},
    {"Project_SmetaObsAdd", 0, frBase, "actSmetaObserve"},
    {"Project_SmetaASUTPAdd", 0, frBase, "actSmetaASUTPCreate"},
    {"Project_SmetaAutoAdd", 0, frBase, "actSmetaAutoCreate"},
    {"Project_Save", 0, frBase, "actProjectSave"},
    {"Project_Delete", 0, frBase, "actSmetaDel"},
    {"Project_DeleteAll", 0, frBase, "actSmetaDeleteAll"},
    {"Project_UnDelete", 0, frBase, "actSmetaCancDel"},
    {"Project_ShowDelDoc", 0, frBase, "actShowDelDocs"},
    {"Project_Calc", 0, frBase, "actProjectCalc"},
    {"PacketPrint", 0, frBase, "actPacketPrint"},
    {"Project_DopZat", 0, frBase, "actDopZat"},
    {"Project_Property", 0, frBase, "actPrintOpt"},
    {"Project_Raschet", 0, frBase, "actRaschet"},
    {"Project_DogovorCena", 0, frBase, "actDogovorCena"},
    {"Project_DogCena", 0, frBase, "actDogCena"},
    {"Project_DogCenaN", 0, frBase, "actDogovorCenaPokaz"},
    {"ManagProj_ProjectModify", 0, frBase, "actProjectModify"},
    {"ActTotal", 0, frBase, "actAct"},
    {"KoefficentSel", 1, frBase, "actKoefSel"},
    {"KoefficentSel", 2, fr2P, "actKoefSel"},
    {"KoefficentSel", 4, frObs, "actKoeff"},
    {"KoefficentSel", 5, frAsu, "actKoef"},
    {"SmetaAsuKoeffSel", 5, frAsu, "actKoef"},
    {"SmetaAsutpEdit", 5, frAsu, "actRascASUTPEdit"},
    {"SmetaRasc_Up", 2, fr2P, "actRascMoveUp"},
    {"SmetaRasc_Up", 3, fr3P, "RascMoveUp"},
    {"SmetaRasc_Up", 4, frObs, "RascMoveUp"},
    {"SmetaRasc_Down", 2, fr2P, "actRascMoveDown"},
    {"SmetaRasc_Down", 3, fr3P, "RascMoveDown"},
    {"SmetaRasc_Down", 4, frObs, "RascMoveDown"},
    {"SmetaRasc_ColorRasc", 0, fr2P, "actRascColor"},
    {"SmetaBase_RazdelAdd", 2, fr2P, "actRazdelAdd"},
    {"SmateBase_RascAdd", 2, fr2P, "actRascAdd"},
    {"SmateBase_RascAdd", 3, fr3P, "actRascAdd"},
    {"SmateBase_RascAdd", 4, frObs, "actRascAdd"},
    {"SmateBase_RascInsert", 0, fr2P, "actRascInsert"},
    {"SmetaBase_RascDelete", 2, fr2P, "actRascDelete"},
    {"SmetaBase_RascDelete", 3, fr3P, "actRascDel"},
    {"SmetaBase_RascDelete", 4, frObs, "actRascDel"},
    {"SmetaBase_Calc", 0, fr2P, "actSmetaCalc"},
    // The text-position handler with the calculation action as its sender.
    {"SmateBase_RascAddCalc", 0, fr2P, "actRascCalcAdd"},
    {"SmetaBase_RascRefreshFromBase", 0, fr2P, "actRefreshFromDB"},
    {"SmetaBase_RascFindInBase", 2, fr2P, "actFindRascInDB"},
    {"SmetaBase_RascFindInBase", 4, frObs, "actFindRascInDB"},
    {"SmetaBase_VidRabot", 1, frBase, "actVidRabot"},
    {"SmetaBase_VidRabot", 2, fr2P, "actVidRabot"},
    {"SmetaBase_Popravki", 0, fr2P, "actPopravki"},
    {"SmetaBase_RascTextPos", 0, fr2P, "actRascTextPos"},
    {"SmetaBase_RascPrim", 0, fr2P, "actRascNoteAdd"},
    {"SmetaBase_RascRefreshFromBaseParam", 0, fr2P, "actrefreshFromDBRasc"},
    {"SmetaBase_RascRefreshFromBaseProc", 0, fr2P, "actRefreshFromDBProc"},
    {"SmetaBase_RazdelIziskAdd", 2, fr2P, "actRazdelIziskAdd"},
    {"SmetaManual_NameEdit", 0, fr3P, "actRascEdit"},
    {"SmetaManual_IspolAdd", 0, fr3P, "actIspolChangeDB"},
    {"Smetaobs_RascUpdateFromDB", 0, frObs, "actRascUpdateFromDB"},
    {"SelectAll", 2, fr2P, "actSelectAll"},
    {"TechPart", 4, frObs, "TechPartOpen"},
    {"TechPart", 5, frAsu, "TechPartOpen"},
};

} // namespace

// The span views the static table, so it stays valid for the whole run and nobody has to free it.
std::span<const TProjectCommandTarget> ProjectCommandTargets()
{
    return Targets;
}

// The operation must not be null, because it goes straight to strcmp. The returned pointer refers
// to a row of the static table and is not owned by the caller.
const TProjectCommandTarget *ProjectCommandTarget(const char *operation, int page)
{
    // For SmetaRasc_Up on page 3 the page 2 row is passed over and the next one gives RascMoveUp
    // in frSmetaManual. A row with page 0 fits whatever page is passed.
    for (const TProjectCommandTarget &t : Targets)
        if (std::strcmp(t.Operation, operation) == 0 && (t.Page == 0 || t.Page == page))
            return &t;
    // Reached for an unknown operation and also for a known one without a row for the page, such
    // as KoefficentSel on page 3.
    return nullptr;
}
