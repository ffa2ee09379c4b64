#pragma once
// The window of one open project. It owns the project for as long as it
// lives and shows it on one of five pages: the structure frame (page 1)
// and the editors of estimates on form 2-П, form 3-П, inspection and
// automation (pages 2-5). Estimates of the other kinds are edited in
// dialogs started from the structure frame.
//
// The main window reaches it through TMDIChild's command operations; the
// structure frame through IProjectFrameHost.

#include "UMDIChild.h"
#include "UProjectFrameHost.h"

#include <memory>

class QStackedWidget;
class TCollSmetaDocument;
class TSmetaDocument;
class TfrProjectBase;

class TfmProject : public TMDIChild, public IProjectFrameHost {
public:
    // Nothing is loaded here: the project is loaded when the window is
    // first shown (SetProjGuid).
    TfmProject(const QString &projGuid, const QString &smetaGuid, QWidget *parent = nullptr);
    // A project already in memory (loaded by the caller): the window takes
    // it and shows it without reading the database.
    TfmProject(std::unique_ptr<TCollSmetaDocument> project, const QString &smetaGuid, QWidget *parent = nullptr);
    ~TfmProject() override;

    // Loads the project of the GUID and shows it; then opens FSmetaGuid.
    void SetProjGuid(const QString &guid);
    // Opens the estimate of the GUID on its page (a dialog kind: only its
    // tree node is focused).
    void SetSmetaGuid(const QString &guid) override;
    void SetActivePage(int page) override;
    int ActivePage() const override { return FActivePage; }

    TfrProjectBase *Frame() const { return frProjectBase; }
    TSmetaDocument *Smeta() const { return FSmeta; }
    // The page widget of a page number (1-5).
    QWidget *PageWidget(int page) const;
    // The caption the window shows.
    QString ProjectCaption() const;

    // --- IProjectFrameHost.
    TCollSmetaDocument *Project() override { return FProj.get(); }
    void SaveProj1() override;
    // "Проект ... Был изменен. Сохранить изменения?": IDYES once saved,
    // IDNO, IDCANCEL (also when the save failed).
    int AskToSave() override;
    void CopySMT() override { CopySMT(false); }
    void PasteSMT() override { PasteSMT(false); }
    void CutSMT() override {}
    void ReloadProject() override;
    void CloseProjectWindow() override;
    void SetWindowCaption(const QString &caption) override;
    bool CanShowPopup() override { return FCanShowPopup; }
    void SetCanShowPopup(bool value) override { FCanShowPopup = value; }

    // --- TMDIChild.
    TMDIChildKind Kind() const override { return TMDIChildKind::Project; }
    QString ProjectGuid() const override { return FProjGuid; }
    void CopySMT(bool /*send*/) override {}
    void PasteSMT(bool /*send*/) override {}
    void Project_Save() override;

    // The modified state of the project (the frame's mark or the project's).
    bool Modified() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    // The close question and the saving before close: false keeps the
    // window open.
    bool CloseQuery();

    QString FProjGuid;
    QString FSmetaGuid;
    int FActivePage = 1;
    bool FCanShowPopup = true;
    bool FLoaded = false;
    bool FFromObjects = false;
    bool FClosing = false;
    std::unique_ptr<TCollSmetaDocument> FProj;
    TSmetaDocument *FSmeta = nullptr;

    QStackedWidget *FPages = nullptr;
    TfrProjectBase *frProjectBase = nullptr;
    QWidget *frSmetaBase = nullptr;
    QWidget *frSmetaManual = nullptr;
    QWidget *frSmetaObserve = nullptr;
    QWidget *frSmetaASUTP = nullptr;
};

// Shortens a text for a caption: at most 30 characters, else the first 30
// and "...".
QString ShortCaption(const QString &text);
