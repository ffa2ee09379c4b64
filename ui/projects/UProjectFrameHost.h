#pragma once
// What the project structure frame asks of the window that holds it (the
// project window). The frame knows its owner only through this interface,
// so that the project window's library sits above the frame's and tests
// hold the frame in a fake window.

#include <QString>

class TCollSmetaDocument;

class IProjectFrameHost {
public:
    virtual ~IProjectFrameHost() = default;

    // The open project; none before the window made it.
    virtual TCollSmetaDocument *Project() = 0;
    // Saves the project (SaveProj1). Raises (EProjectSave or another
    // std::exception) when the project could not be saved: the project then
    // stays as it was in memory, every mark kept.
    virtual void SaveProj1() = 0;
    // Saves the project as a new project beside the stored one
    // (TCollSmetaDocument::SaveToBaseAsCopy): after a save refused because
    // somebody else saved first. Raises as SaveProj1 does.
    virtual void SaveProjCopy() = 0;
    // Asks whether to save a changed project: IDYES (saved), IDNO (the
    // changes are to be dropped), IDCANCEL (stop).
    virtual int AskToSave() = 0;
    // Opens the estimate of that GUID in its editor frame (SetSmetaGuid).
    virtual void SetSmetaGuid(const QString &guid) = 0;
    // The window's copy, paste and cut of documents.
    virtual void CopySMT() = 0;
    virtual void PasteSMT() = 0;
    virtual void CutSMT() = 0;
    // Loads the project from the database again.
    virtual void ReloadProject() = 0;
    // The project's estimates are about to be read anew from the database
    // (the objects in memory end): whatever shows or holds one of them lets
    // it go first.
    virtual void ReleaseDocuments() {}
    // Closes the window (a project whose documents cannot be loaded).
    virtual void CloseProjectWindow() = 0;
    // The window caption and its entry of the Windows menu.
    virtual void SetWindowCaption(const QString &caption) = 0;
    // The window's switch of the document menu.
    virtual bool CanShowPopup() = 0;
    virtual void SetCanShowPopup(bool value) = 0;
};
