#pragma once
// What the normative base window needs of the main window: its status
// bar and progress, the language of the normative base, the favourites
// menu and the list of open project windows to send rates to. The
// program's start-up binds the main window; tests bind a recording fake.

#include <QString>
#include <QStringList>

class QAction;
class QMenu;

class INormBaseHost {
public:
    virtual ~INormBaseHost() = default;
    virtual void SetStatusString(const QString &text) = 0;
    virtual void SetProgressRz(int maximum) = 0;
    virtual void MakeProgressStepRZ() = 0;
    // The process-wide language of the normative base (0 Russian, 1
    // Ukrainian), shown again in every window.
    virtual void SetLangNormBase(int lang) = 0;
    // The favourites menu made anew from the user's list.
    virtual void LoadFavoritesSborniki(const QStringList &favorites) = 0;
    // The entries of the menu for sending rates to the open projects.
    virtual void LoadProjectsForCopy(QMenu *menu, bool withPrefix) = 0;
    // The logged-in user's options written to the users database.
    virtual void SaveUserOptions() {}
    // Sends the focused rate to the project window an entry of the send
    // menu names (the entry's "window" property).
    virtual void SendRascInProj(QAction *) {}
    // Pastes what the clipboard holds into the project window an entry names
    // and brings that window to the front.
    virtual void PasteInProj(QAction *) {}
    // A new project with one estimate on form 2-П, opened, and the
    // clipboard's rates pasted into it; false when none was made.
    virtual bool NewSmetaFromBuffer() { return false; }
};

// The bound host; none while nothing is bound (the window then reports
// nowhere).
extern INormBaseHost *NormBaseHost;
