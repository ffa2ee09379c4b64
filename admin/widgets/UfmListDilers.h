#pragma once
// The about window of the administrator program: a support page and a page
// of partners in an HTML view, the program's name and version, the maker's
// notice and "Выход".

#include <QDialog>

#include <functional>

class QLabel;
class QTextBrowser;
class QUrl;

class TfmListDilers : public QDialog {
public:
    explicit TfmListDilers(QWidget *owner = nullptr);

    // Shows the page: "support" or "partners".
    void ShowPage(const QString &page);
    QTextBrowser *viewer = nullptr;
    QLabel *lbName = nullptr;
    QLabel *lbMaker = nullptr;

    // The outside links the window handed to the desktop (tests record).
    static void SetLinkOpener(std::function<void(const QUrl &)> opener);

private:
    void OnLink(const QUrl &url);
};

// The about window, modally.
void ShowAboutWindow(QWidget *owner);
