/*
 * Maps the numeric tag of a menu or tool bar action to a call on a child window. One constant
 * table holds, for each tag, the operation's name, a function that calls it and the object names
 * of the actions that carry the tag. DispatchMDICommand looks the tag up through MDICommandByTag
 * and runs the function it finds, while MDICommands shows the whole table to callers that want to
 * walk it. The functions capture nothing, so they fit plain function pointers, and they call
 * virtual methods, so the child's own class decides what happens. The table is never changed, and
 * no state is kept between calls.
 */
#include "UMDICommands.h"

#include "UMDIChild.h"

#include <algorithm>

namespace {

// The copy and paste of the menus are the ordinary ones of the active
// window (not the sending of rates to a project).
const TMDICommand Commands[] = {
    {1000, "ManagProj_FolderCreate", [](TMDIChild &c) { c.ManagProj_FolderCreate(); }, "actFolderCreate"},
    {1001, "ManagProj_FolderRename", [](TMDIChild &c) { c.ManagProj_FolderRename(); }, "actFolderRename"},
    {1002, "ManagProj_FolderDelete", [](TMDIChild &c) { c.ManagProj_FolderDelete(); }, "actFolderDelete"},
    {1003, "ManagProj_ProjectCreate", [](TMDIChild &c) { c.ManagProj_ProjectCreate(); }, "actProjectCreate"},
    {1004, "ManagProj_ProjectDelete", [](TMDIChild &c) { c.ManagProj_ProjectDelete(); }, "actProjectDelete"},
    {1005, "ManagProj_ProjectMove", [](TMDIChild &c) { c.ManagProj_ProjectMove(); }, "actProjectMove"},
    {1434, "ManagProj_ProjectModify", [](TMDIChild &c) { c.ManagProj_ProjectModify(); }, "actProjectModify"},
    {1006, "ManagProj_FolderRecover", [](TMDIChild &c) { c.ManagProj_FolderRecover(); }, "actFolderRecover"},
    {1007, "ManagProj_Projectrecover", [](TMDIChild &c) { c.ManagProj_Projectrecover(); }, "actProjectRecover"},
    {1008, "ManagProj_BinClear", [](TMDIChild &c) { c.ManagProj_BinClear(); }, "actBinClear"},
    {1017, "ManagProj_ProjSaveToArh", [](TMDIChild &c) { c.ManagProj_ProjSaveToArh(); }, "actProjectSaveToArh"},
    {1018, "ManagProj_ProjLoadFromArh", [](TMDIChild &c) { c.ManagProj_ProjLoadFromArh(); }, "actProjectLoadFromArh"},
    {1022, "ManagProj_ProjSendTo35", [](TMDIChild &c) { c.ManagProj_ProjSendTo35(); }, "actProjectSendTo35"},
    {1023, "ManagProj_ProjSendToEMail", [](TMDIChild &c) { c.ManagProj_ProjSendToEMail(); }, "actProjectSendToEMail"},
    {1009, "Project_SmetaBaseAdd", [](TMDIChild &c) { c.Project_SmetaBaseAdd(); }, "actSmetaAdd"},
    {1024, "Project_SmetaManualAdd", [](TMDIChild &c) { c.Project_SmetaManualAdd(); }, "actSmetaAdd3P"},
    {1026, "Project_SmetaSmrAdd", [](TMDIChild &c) { c.Project_SmetaSmrAdd(); }, "actSmetaAddSMR"},
    {1432, "Project_SmetaExpertizaAdd", [](TMDIChild &c) { c.Project_SmetaExpertizaAdd(); }, "actSmetaAddExpertiza"},
    {1435, "Project_SmetaSmrAdd_7_15", [](TMDIChild &c) { c.Project_SmetaSmrAdd_7_15(); }, "actSmetaAddSMR_7_15"},
    {1436, "Project_SmetaExpertizaAdd_7_15", [](TMDIChild &c) { c.Project_SmetaExpertizaAdd_7_15(); }, "actSmetaAddExpertiza_7_15"},
    {1433, "Project_SmetaCategoryAdd", [](TMDIChild &c) { c.Project_SmetaCategoryAdd(); }, "actSmetaAddCategory"},
    {1437, "Project_SmetaCategoryAdd8855", [](TMDIChild &c) { c.Project_SmetaCategoryAdd8855(); }, "actSmetaAddCategory8855"},
    {1400, "Project_SmetaBaseAddGL", [](TMDIChild &c) { c.Project_SmetaBaseAddGL(); }, "actSmetaAddGL"},
    {1410, "Project_SmetaBaseAddGD", [](TMDIChild &c) { c.Project_SmetaBaseAddGD(); }, "actSmetaAddGD"},
    {1420, "Project_SmetaObsAdd", [](TMDIChild &c) { c.Project_SmetaObsAdd(); }, "actSmetaAddObserve"},
    {1430, "Project_SmetaASUTPAdd", [](TMDIChild &c) { c.Project_SmetaASUTPAdd(); }, "actSmetaAddASUTP"},
    {1442, "Project_SmetaAutoAdd", [](TMDIChild &c) { c.Project_SmetaAutoAdd(); }, "actSmetaAddAuto"},
    {1012, "Project_Save", [](TMDIChild &c) { c.Project_Save(); }, "actSmetaSave"},
    {1010, "Project_Delete", [](TMDIChild &c) { c.Project_Delete(); }, "actSmetaDel"},
    {1438, "Project_DeleteAll", [](TMDIChild &c) { c.Project_DeleteAll(); }, "actSmetaDeleteAll"},
    {1011, "Project_UnDelete", [](TMDIChild &c) { c.Project_UnDelete(); }, "actSmetaUnDel"},
    {1013, "Project_ShowDelDoc", [](TMDIChild &c) { c.Project_ShowDelDoc(); }, "actSmetaShowDel"},
    {1014, "Project_Calc", [](TMDIChild &c) { c.Project_Calc(); }, "actProjectCalc"},
    {1015, "Project_DopZat", [](TMDIChild &c) { c.Project_DopZat(); }, "actDopZat"},
    {1016, "Project_Property", [](TMDIChild &c) { c.Project_Property(); }, "actProjectProp"},
    {1025, "Project_Raschet", [](TMDIChild &c) { c.Project_Raschet(); }, "actRaschet"},
    {1027, "Project_DogovorCena", [](TMDIChild &c) { c.Project_DogovorCena(); }, "actDogovorCena"},
    {1110, "ProjectRecalcNew", [](TMDIChild &c) { c.ProjectRecalcNew(); }, "actProjectRecalcNew"},
    {1439, "Project_DogCena", [](TMDIChild &c) { c.Project_DogCena(); }, "actDogCena"},
    {1440, "Project_DogCenaN", [](TMDIChild &c) { c.Project_DogCenaN(); }, "actDogCenaPokaz"},
    {1100, "PrintDoc", [](TMDIChild &c) { c.PrintDoc(); }, "actPrint"},
    {1102, "PacketPrint", [](TMDIChild &c) { c.PacketPrint(); }, "actPacketPrint"},
    {1150, "ActTotal", [](TMDIChild &c) { c.ActTotal(); }, "actActTotal"},
    {1019, "KoefficentAdd", [](TMDIChild &c) { c.KoefficentAdd(); }, "actKoefficentAdd"},
    {1020, "KoefficentDel", [](TMDIChild &c) { c.KoefficentDel(); }, "actKoefficentDel"},
    {1021, "KoefficentAddLine", [](TMDIChild &c) { c.KoefficentAddLine(); }, "actKoefficentAddLine"},
    {1028, "KoefficentSel", [](TMDIChild &c) { c.KoefficentSel(); }, "actDocKoefSel"},
    {1029, "SmetaAsuKoeffSel", [](TMDIChild &c) { c.SmetaAsuKoeffSel(); }, "actSmetaASUKoef"},
    {1052, "SmetaRasc_Up", [](TMDIChild &c) { c.SmetaRasc_Up(); }, "actRascUp"},
    {1053, "SmetaRasc_Down", [](TMDIChild &c) { c.SmetaRasc_Down(); }, "actRascDown"},
    {1441, "SmetaRasc_ColorRasc", [](TMDIChild &c) { c.SmetaRasc_ColorRasc(); }, "actRascColor"},
    {1431, "SmetaAsutpEdit", [](TMDIChild &c) { c.SmetaAsutpEdit(); }, "actSmetaAsutpEdit"},
    {1051, "SmetaBase_RazdelAdd", [](TMDIChild &c) { c.SmetaBase_RazdelAdd(); }, "actRazdelAdd"},
    {1040, "SmateBase_RascAdd", [](TMDIChild &c) { c.SmateBase_RascAdd(); }, "actRascAdd actRascAdd3P actRascObsAdd actRascN2_Add"},
    {1041, "SmateBase_RascInsert", [](TMDIChild &c) { c.SmateBase_RascInsert(); }, "actRascInsert"},
    {1042, "SmetaBase_RascDelete", [](TMDIChild &c) { c.SmetaBase_RascDelete(); }, "actRascDelete actRascN2_Del"},
    {1062, "SmateBase_RascAddCalc", [](TMDIChild &c) { c.SmateBase_RascAddCalc(); }, "actRascAddCalc"},
    {1043, "SmetaBase_RascRefreshFromBase", [](TMDIChild &c) { c.SmetaBase_RascRefreshFromBase(); }, "actRascReloadFromBase"},
    {1044, "SmetaBase_RascFindInBase", [](TMDIChild &c) { c.SmetaBase_RascFindInBase(); }, "actRascFindInDB"},
    {1045, "SmetaBase_VidRabot", [](TMDIChild &c) { c.SmetaBase_VidRabot(); }, "actVidRabot"},
    {1046, "SmetaBase_Popravki", [](TMDIChild &c) { c.SmetaBase_Popravki(); }, "actPopravki"},
    {1047, "SmetaBase_RascTextPos", [](TMDIChild &c) { c.SmetaBase_RascTextPos(); }, "actRascTextPos"},
    {1048, "SmetaBase_RascPrim", [](TMDIChild &c) { c.SmetaBase_RascPrim(); }, "actRascPrim"},
    {1049, "SmetaBase_RascRefreshFromBaseParam", [](TMDIChild &c) { c.SmetaBase_RascRefreshFromBaseParam(); }, "actRascRefreshParam"},
    {1050, "SmetaBase_RascRefreshFromBaseProc", [](TMDIChild &c) { c.SmetaBase_RascRefreshFromBaseProc(); }, "actRascRefreshProc"},
    {1055, "SmetaBase_RazdelIziskAdd", [](TMDIChild &c) { c.SmetaBase_RazdelIziskAdd(); }, "actRazdelIziskAdd"},
    {1059, "SmetaManual_NameEdit", [](TMDIChild &c) { c.SmetaManual_NameEdit(); }, "actSmeta3PNameEdit"},
    {1060, "SmetaManual_IspolAdd", [](TMDIChild &c) { c.SmetaManual_IspolAdd(); }, "actIspolAdd"},
    {1061, "SmetaManual_IspolChange", [](TMDIChild &c) { c.SmetaManual_IspolChange(); }, "actIspolChange"},
    {1054, "Smetaobs_RascUpdateFromDB", [](TMDIChild &c) { c.Smetaobs_RascUpdateFromDB(); }, "actObsRascUpdateFromDB"},
    {1031, "CopySMT", [](TMDIChild &c) { c.CopySMT(false); }, "actCopy"},
    {1030, "CutSMT", [](TMDIChild &c) { c.CutSMT(); }, "actCut"},
    {1032, "PasteSMT", [](TMDIChild &c) { c.PasteSMT(false); }, "actPaste"},
    {1033, "CopyPlusSMT", [](TMDIChild &c) { c.CopyPlusSMT(); }, "actCopyPlus"},
    {1034, "Refresh", [](TMDIChild &c) { c.Refresh(); }, "actRefresh"},
    {1035, "SelectAll", [](TMDIChild &c) { c.SelectAll(); }, "actSelectAll"},
    {1036, "CopyVidRabot", [](TMDIChild &c) { c.CopyVidRabot(); }, "actCopyVidRabot"},
    {1037, "PasteVidRabot", [](TMDIChild &c) { c.PasteVidRabot(); }, "actPasteVidRabot"},
    {1200, "FavoritesAdd", [](TMDIChild &c) { c.FavoritesAdd(); }, "actFavoritesAdd"},
    {1300, "ChaptersDB", [](TMDIChild &c) { c.ChaptersDB(); }, "actChaptersDB"},
    {1310, "TechPart", [](TMDIChild &c) { c.TechPart(); }, "actTechPart"},
    {1311, "WindowStateSave", [](TMDIChild &c) { c.WindowStateSave(); }, "actWindowPosSave"},
};

} // namespace

// The span looks straight into the constant table and copies nothing, so it and the pointers in
// its entries stay valid as long as the program runs. A caller that links actions to tags has to
// split Actions at the blanks: tag 1040 alone names four actions, actRascAdd, actRascAdd3P,
// actRascObsAdd and actRascN2_Add, and tag 1042 names two.
std::span<const TMDICommand> MDICommands() { return Commands; }

// Searches the table from the front and returns a pointer into it, which the caller must not free
// and may keep. The tags are unique now; if a new row repeated one, the earlier row would win and
// the later one would never be reached through a tag. An unknown tag is an ordinary result and
// gives nullptr, so a caller has to test the pointer before using it.
const TMDICommand *MDICommandByTag(int tag)
{
    // The upper bits play no part in the choice: 66567 is 65536 + 1031, so it leaves 1031 and
    // finds CopySMT just as the plain tag does. A negative tag also ends up between 0 and 65535;
    // -1 becomes 65535, which no row carries.
    const int low = tag & 0xFFFF;
    // A linear search is needed because the rows are not sorted by tag: 1434 stands between 1005
    // and 1006, and 1031 comes before 1030. A binary search would miss entries unless the table
    // were reordered, and MDICommands promises its present order to callers.
    const auto it = std::find_if(std::begin(Commands), std::end(Commands),
                                 [low](const TMDICommand &c) { return c.Tag == low; });
    // The end position is not an entry, so it must become nullptr before anything reads through
    // it.
    return it == std::end(Commands) ? nullptr : &*it;
}

// The result tells whether the tag is in the table, not whether the child did anything. Tag 1034
// on a window that does not override Refresh runs the empty base version and still gives true. A
// false result therefore leaves the tag free for the caller to treat in another way, with the
// child untouched.
bool DispatchMDICommand(TMDIChild &child, int tag)
{
    const TMDICommand *command = MDICommandByTag(tag);
    if (!command)
        return false;
    // Copy and paste pass false for `send` here, so a caller that wants rates sent to a project
    // has to call CopySMT or PasteSMT itself. An exception from the operation passes through to
    // the caller.
    command->Call(child);
    return true;
}
