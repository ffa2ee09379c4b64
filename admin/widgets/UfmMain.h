#pragma once
// The main window of the administrator program: a group bar of actions on
// the left and the service's status page on the right. It owns the model of
// the window (TAdminCore) and opens the dialogs of its actions.

#include "UAdminCore.h"

#include <QMainWindow>

#include <map>
#include <memory>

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
    QAction *Action(const QString &name) const;
    QTextBrowser *Viewer() const { return viewer; }

    // Brings the window to the front (restored when minimised).
    void BringToFront();

    // The interface language: the texts of the window anew.
    void Retranslate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *AddAction(const char *name, int group);
    void BuildGroupBar();
    void UpdateLanguageActions();
    void ShowConnectionSettings();
    void OnViewerLink(const QUrl &url);

    TAdminCore FCore;
    std::unique_ptr<TSharedMem> FInstanceMark;
    std::map<QString, QAction *> FActions;
    std::vector<std::pair<QAction *, int>> FActionGroups;
    std::vector<QLabel *> FGroupLabels;
    QTextBrowser *viewer = nullptr;
};

// The main window of this process; nullptr outside its life (the veil lies
// over it).
TfmMain *AdminMainWindow();
