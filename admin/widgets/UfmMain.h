#pragma once
// The main window of the administrator program: a group bar of actions on
// the left and the service's status page on the right. It owns the model of
// the window (TAdminCore) and opens the dialogs of its actions.

#include "ServiceControl.h"
#include "UAdminCore.h"
#include "UServiceRequests.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <set>

class QAction;
class QLabel;
class QTextBrowser;
class QUrl;
class TSharedMem;

class TfmMain : public QMainWindow {
public:
    // The window keeps the instance mark while it lives.
    explicit TfmMain(std::unique_ptr<TSharedMem> instanceMark = nullptr, QWidget *parent = nullptr);
    ~TfmMain() override;

    // The start-up steps of the window (settings, language, users
    // database); run once before the window is shown.
    void Start(const TAdminOptions &options);

    TAdminCore &Core() { return FCore; }
    TServiceLink &Link() { return FLink; }
    TServiceControl &Control() { return *FControl; }
    // The state of the service as the service manager last told it.
    int ServiceState() const { return FServiceState; }
    QAction *Action(const QString &name) const;
    QTextBrowser *Viewer() const { return viewer; }

    // Brings the window to the front (restored when minimised).
    void BringToFront();

    // The interface language: the texts of the window anew.
    void Retranslate();

    // The service: found and probed (unless linked), then the page.
    void LoadConnectionSettings();
    // Asks the service for its state and rebuilds the page.
    void RefreshServerStatus();
    // The page of the current state, and the actions it allows.
    void BuildStatusPage();
    // Client service resumed (111) or paused (110); with the guard only
    // after the administrator's login. Whether the service did it.
    bool AllowClientConnections(bool withGuard);
    bool ForbidClientConnections(bool withGuard);
    // The service started, stopped, restarted (after the login guard).
    void StartServerService();
    void StopServerService();
    void RestartServerService();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *AddAction(const char *name, int group);
    void BuildGroupBar();
    void UpdateLanguageActions();
    void ShowConnectionSettings();
    void OnViewerLink(const QUrl &url);
    int QueryServiceState();
    void ShowRefusal(TCommandResult result);

    TAdminCore FCore;
    TServiceLink FLink{FCore.G};
    std::unique_ptr<TServiceControl> FControl;
    int FServiceState = 0;
    int FRefreshPauseMs = 300;
    // The actions whose windows this program does not have yet.
    std::set<QString> FUnbuiltActions;
    std::unique_ptr<TSharedMem> FInstanceMark;
    std::map<QString, QAction *> FActions;
    std::vector<std::pair<QAction *, int>> FActionGroups;
    std::vector<QLabel *> FGroupLabels;
    QTextBrowser *viewer = nullptr;
};

// The main window of this process; nullptr outside its life (the veil lies
// over it).
TfmMain *AdminMainWindow();
