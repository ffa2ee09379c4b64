/*
 * Turns a snapshot of the child windows into a map from object name to the enabled, visible and
 * tooltip values to apply. ComputeIdleStates reads nothing but its input and touches no widget, so
 * equal input gives equal output under the same translation. It works in passes: general parts
 * first, then a branch for a project window or for anything else, then commands that are missing,
 * and last the favourites. A later pass overwrites an earlier one, so the order of the statements
 * is part of the rules. TabForActiveChild answers separately which tab is selected.
 */
#include "UMainFormIdle.h"

#include "Translation.h"
#include "UStartScreen.h"

#include <initializer_list>

namespace {

// Writes into the map by object name. The entry appears at the first write, and each call sets one
// member only, so Enable and Show on the same name do not disturb each other; for the same member
// the last call wins. A misspelt name raises no error, it just adds another entry.
class TStates {
public:
    explicit TStates(TIdleStates &s) : FS(s) {}
    void Enable(const QString &name, bool on) { FS[name].Enabled = on; }
    void Tip(const QString &name, const QString &tip) { FS[name].ToolTip = tip; }
    void Show(const QString &name, bool on) { FS[name].Visible = on; }
    void Enable(std::initializer_list<const char *> names, bool on)
    {
        for (const char *n : names)
            Enable(QString::fromLatin1(n), on);
    }
    void Show(std::initializer_list<const char *> names, bool on)
    {
        for (const char *n : names)
            Show(QString::fromLatin1(n), on);
    }

private:
    TIdleStates &FS;
};

bool In(int page, std::initializer_list<int> pages)
{
    for (int p : pages)
        if (p == page)
            return true;
    return false;
}

} // namespace

int TabForActiveChild(const TIdleInput &in)
{
    if (!in.HasActive)
        return -1;
    if (in.ActiveKind == TMDIChildKind::NormBase)
        return 2;
    // Only pgStructure is singled out: page 1 gives tab 0, page 3 gives tab 1, and a project
    // window that shows no page (pgNone) gives tab 1 as well.
    if (in.ActiveKind == TMDIChildKind::Project)
        return in.ActivePage == pgStructure ? 0 : 1;
    return -1;
}

TIdleStates ComputeIdleStates(const TIdleInput &in)
{
    TIdleStates states;
    TStates s(states);
    const bool normBase = in.HasActive && in.ActiveKind == TMDIChildKind::NormBase;
    const bool project = in.HasActive && in.ActiveKind == TMDIChildKind::Project;
    // Without an active project window the page is forced to pgNone, so a stale ActivePage cannot
    // switch anything on and the page tests further down need no project check of their own.
    const int page = project ? in.ActivePage : pgNone;
    const TProjectFrameActions &f = in.Frame;

    // Language indicators.
    s.Enable({"img_LangBase", "btnLangBase"}, in.NormBaseWindowExists);
    // The default of -1 means no language is known and turns the indicator off; 0 is already a
    // valid value.
    s.Enable("img_LangProj", project && in.ActiveLangPrn >= 0);

    // Tabs and the tool bar panel.
    const bool anyChild = in.ChildCount > 0;
    s.Show("pan_toolbarNew", anyChild);
    s.Show({"tab0", "tab1", "tab2", "tab3"}, anyChild);
    // An open normative base alone shows the tabs but leaves these two disabled, since they stand
    // for a project window.
    s.Enable({"tab0", "tab1"}, anyChild && in.ProjectWindowExists);
    s.Show("tbtnRascToSmeta", in.RatesTargetExists);

    // By the active child.
    s.Enable("actCut", project && In(page, {pgSmeta2P, pgSmeta3P, pgObserve}));
    // Paste needs a window to paste into; the normative base takes none.
    s.Enable("actPaste", in.HasActive && !normBase);
    s.Enable("actSearchInDB", normBase);
    s.Show("tb_Base", normBase);
    s.Enable({"actProjectCreate", "actProjectDelete", "actProjectMove", "actProjectLoadFromArh", "actFolderCreate",
              "actFolderRename", "actFolderDelete"},
             false);
    // For actProjectProp this is only a first value: with a project window active, the branch
    // below replaces it by the frame's PrintOpt.
    s.Enable({"actPrint", "actSmetaSave", "actProjectCalc", "actProjectProp"}, project);
    s.Enable("actPacketPrint", project && in.ActiveTypeSmeta > 0);

    if (project) {
        s.Show("tb_ProjStru", page == pgStructure);
        s.Show("tb_Smeta2P", page == pgSmeta2P);
        s.Show("tb_Smeta3P", page == pgSmeta3P);
        s.Show("tb_SmetaObs", page == pgObserve);
        s.Show("tb_SmetaAsutp", page == pgAsutp);
        s.Show("actRascInsert", false);
        s.Enable("mmSmeta", In(page, {pgSmeta2P, pgSmeta3P, pgObserve, pgAsutp}));
        s.Show({"actRascAdd", "mmSmetaAdd", "tbtnRascAdd", "actRascReloadFromBase", "actRascPrim", "mmRefreshFromDB"},
               page == pgSmeta2P);
        s.Show("actRascDelete", In(page, {pgSmeta2P, pgSmeta3P, pgObserve}));
        s.Show("actRascFindInDB", In(page, {pgSmeta2P, pgObserve}));
        s.Show({"actSmeta3PNameEdit", "actRascAdd3P", "actIspolChange"}, page == pgSmeta3P);
        s.Show("actRascObsAdd", page == pgObserve);
        s.Show("actSmetaAsutpEdit", page == pgAsutp);
        s.Show("actIspolAdd", false);
        s.Show("ActIspolUpdate", f.IspolUpdateVisible);
        s.Enable({"mmDocAdd", "actSmetaAdd", "actSmetaAdd3P", "actSmetaAddSMR", "actSmetaAddSMR_7_15", "actSmetaShowDel",
                  "actRefresh", "actProjectRecalcNew"},
                 page == pgStructure);
        s.Enable("actVidRabot", f.VidRabot);
        // The tooltip is written even when it is empty, so a reason shown earlier disappears as
        // soon as the command is on again or the frame gives no reason.
        s.Tip("actVidRabot", f.VidRabot ? QString() : f.OffWhy.value(QStringLiteral("actVidRabot")));
        s.Enable("actSmetaUnDel", f.SmetaCancDel);
        s.Enable("actDogovorCena", f.DogovorCena);
        s.Enable("actProjectModify", f.ProjectModify);
        s.Enable("actActTotal", f.Act);
        // The frame's flag alone is not enough here: SmetaDel true on page 2 still gives a
        // disabled command, because the page must be the structure page too.
        s.Enable("actSmetaDel", f.SmetaDel && page == pgStructure);
        s.Enable("actRaschet", f.Raschet && page == pgStructure);
        // KoefSel counts on every page, ObserveKoeff only on the inspection page. With KoefSel
        // false and ObserveKoeff true, page 4 enables the command and page 5 does not.
        const bool koefSel = f.KoefSel || (page == pgObserve && f.ObserveKoeff);
        s.Enable("actDocKoefSel", koefSel);
        s.Tip("actDocKoefSel", koefSel ? QString() : f.OffWhy.value(QStringLiteral("actDocKoefSel")));
        // The structure page asks the frame whether there is something to paste; the 2P page
        // enables the command without asking.
        s.Enable("actPasteVidRabot", (page == pgStructure && f.PasteVidRabot) || page == pgSmeta2P);
        s.Enable("actRascReloadFromBase", f.RefreshFromDB);
        s.Enable("actRascRefreshParam", f.RefreshFromDBRasc);
        s.Enable("actRascRefreshProc", f.RefreshFromDBProc);
        s.Enable("actRascFindInDB", page == pgObserve || (page == pgSmeta2P && f.FindRascInDB));
        s.Enable("actRascAdd3P", f.ManualRascAdd);
        // Enabled and visible are separate here: the action was hidden above, and this line sets
        // only its enabled state.
        s.Enable("actIspolAdd", f.ManualIspolAdd);
        s.Enable("actSmetaASUKoef", f.AsutpKoef);
        s.Enable("actProjectProp", f.PrintOpt);
        // Commands of a 2-П estimate's lines only.
        s.Enable({"actSelectAll", "actRazdelIziskAdd"}, page == pgSmeta2P);
    } else {
        // Names not written in this branch, such as actRascRefreshParam, stay out of the map, so
        // the window leaves them as they are.
        s.Enable({"actSmetaAdd", "actSmetaAdd3P", "actSmetaAddSMR", "actSmetaDel", "actSmetaUnDel", "actSmetaShowDel",
                  "actRefresh", "actDopZat", "actDogovorCena", "actProjectModify", "actActTotal", "actRaschet",
                  "actPasteVidRabot", "actDocKoefSel", "actProjectRecalcNew", "mmDocAdd", "mmSmeta", "actSelectAll",
                  "actRazdelIziskAdd"},
                 false);
        s.Show({"tb_ProjStru", "tb_Smeta2P", "tb_Smeta3P", "tb_SmetaObs", "tb_SmetaAsutp"}, false);
        for (const char *name : {"actVidRabot", "actDocKoefSel"})
            s.Tip(QString::fromLatin1(name), QString());
    }

    // Commands whose window is not part of the program: off, saying why.
    for (const char *name : {"actDogovorCena", "actDogCena", "actDogCenaPokaz", "actActTotal", "actPacketPrint",
                             "actSmetaAddCategory", "actSmetaAddCategory8855"}) {
        const QString key = QString::fromLatin1(name);
        const QString why = project ? f.Missing.value(key) : QString();
        // This must come after the branches, because it overrides what they enabled: with f.Act
        // true and a reason stored for actActTotal, the command ends up disabled. An empty reason
        // leaves the earlier value alone.
        if (!why.isEmpty())
            s.Enable(key, false);
        s.Tip(key, why);
    }

    // Always.
    s.Show("actObsRascUpdateFromDB", page == pgObserve);
    s.Show("actDopZat", false);
    s.Enable("actChaptersDB", normBase);
    // Favourites: adding a row that is among them already does nothing, nor
    // does a favourite that leads where the normative base window stands.
    const bool kept = normBase && !in.NormBaseFavorite.isEmpty() && in.Favorites.contains(in.NormBaseFavorite);
    s.Enable("actFavoritesAdd", normBase && !kept);
    s.Tip("actFavoritesAdd", kept ? Tr(QStringLiteral("Эта позиция уже есть в избранном")) : QString());
    // The focused row's line goes through FavoriteEntries so that its code can be compared with
    // the codes of the menu entries.
    const QList<TFavoriteEntry> focused = normBase ? FavoriteEntries({in.NormBaseFavorite}, 0) : QList<TFavoriteEntry>();
    for (auto it = in.FavoriteMenu.cbegin(); it != in.FavoriteMenu.cend(); ++it) {
        // An empty code never counts as a match, so a row without a code disables no menu entry.
        const bool here = !focused.isEmpty() && !focused[0].Code.isEmpty() && focused[0].Code == it->Code;
        s.Enable(it.key(), !here);
        s.Tip(it.key(), here ? Tr(QStringLiteral("Нормативная база уже стоит на этой позиции")) : it->Hint);
    }
    // The page is pgNone unless a project window is active, so the second half applies to project
    // windows only.
    s.Enable("actTechPart", normBase || In(page, {pgObserve, pgAsutp}));
    return states;
}
