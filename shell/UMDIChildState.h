#pragma once
// What a document window of the main window tells it about itself: its
// kind, the page a project window shows and the state of the actions of a
// project window's frames. The main window mirrors them in its tabs, tool
// bars and actions (UMainFormIdle.h).

#include <QMap>
#include <QString>

// What a child is to the main window.
enum class TMDIChildKind { Other, NormBase, Project, ProjectManager };

// Pages of a project window (FActivePage).
inline constexpr int pgNone = 0;
inline constexpr int pgStructure = 1;
inline constexpr int pgSmeta2P = 2;
inline constexpr int pgSmeta3P = 3;
inline constexpr int pgObserve = 4;
inline constexpr int pgAsutp = 5;

// The actions of a project window's frames that the main window mirrors.
struct TProjectFrameActions {
    // The project structure frame.
    bool KoefSel = false;
    bool VidRabot = false;
    bool SmetaDel = false;
    bool SmetaCancDel = false;
    bool DogovorCena = false;
    bool ProjectModify = false;
    bool Raschet = false;
    bool Act = false;
    bool PasteVidRabot = false;
    bool IspolUpdateVisible = false;
    // The estimate frame by price collections.
    bool RefreshFromDB = false;
    bool RefreshFromDBRasc = false;
    bool RefreshFromDBProc = false;
    bool FindRascInDB = false;
    // The inspection frame's coefficients.
    bool ObserveKoeff = false;
    // The labour frame's add-rate and performers actions.
    bool ManualRascAdd = false;
    bool ManualIspolAdd = false;
    // The automation frame's coefficients.
    bool AsutpKoef = false;
    // The project's print properties can be opened for the focused node.
    bool PrintOpt = false;
    // The main window's commands whose window is not part of the program
    // (their seam is unbound): the command's name and why it is off.
    QMap<QString, QString> Missing;
    // The mirrored commands that are off since the focused document or line
    // gives them nothing to act on: the main window's command and why.
    QMap<QString, QString> OffWhy;
};
