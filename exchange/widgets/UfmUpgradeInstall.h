#pragma once
// The install window of update packages ("Установка обновления"): mode 0
// shows the pending packages of a list and installs them on "Установить";
// mode 1 only lists the installed packages. Closing with a mandatory
// package pending ends the program (CloseFlag 1) once the user confirms.
// It works on the databases of the data module (dmData); the restore of
// each data section runs in the archive dialog inside the progress panel.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QWidget;
class TCollBorvinaUpdate;
class TIBSQL;

class TfmUpgradeInstall : public QDialog {
public:
    // The list is the caller's and outlives the window. `ini` is the users
    // database's statement object the migrations of some versions write to
    // (none: those steps are left out).
    TfmUpgradeInstall(QWidget *owner, int mode, TCollBorvinaUpdate *list, TIBSQL *ini = nullptr);

    int CloseFlag() const { return FCloseFlag; }
    int Mode() const { return FMode; }

    void btnInstallClick();
    // The page: the heading and the list table.
    void LoadListUpgrade();
    QString PageHtml() const;
    // Writes the error list to the error file and tells the user where;
    // when it cannot be written, why (the list then goes to the log).
    void SaveExceptionsList(const QStringList &errors);

    // Where the error file goes first (the user's documents folder unless
    // set), the save dialog asked when it cannot be created there (empty:
    // cancelled), and the opening of a file in the temporary folder.
    QString ErrorFolder;
    std::function<QString(QWidget *owner, const QString &suggested)> AskErrorFile;
    std::function<void(const QString &file)> OpenFile;
    // The file the last run wrote its errors to; empty when none.
    QString LastErrorFile() const { return FLastErrorFile; }
    // The folder the version's name files are read from ("upgrade" in it).
    QString ProgramFolder;
    // The wait that lets the window draw before a package is read.
    int LoadPauseMs = 500;
    // The unattended rebuild of the search names (the virtual update); the
    // search-name window's when not set.
    std::function<bool()> RebuildSearchNames;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool MayClose();
    void SetStatus(const QString &text);

    TCollBorvinaUpdate *FCollUpg;
    TIBSQL *FIni;
    int FCloseFlag = 0;
    int FMode;
    bool FRunning = false;
    bool FClosing = false;
    QString FLastErrorFile;

    QTextBrowser *HTMLViewer1 = nullptr;
    QWidget *pan_progress = nullptr;
    QWidget *pan_status = nullptr;
    QLabel *lb_status = nullptr;
    QProgressBar *pbar = nullptr;
    QPushButton *btnInstall = nullptr;
    QPushButton *btnClose = nullptr;
};

// The update check's steps as the main window calls them: whether some
// package of the folder is not installed (the packages the folder reading
// refused are shown first, one line each, with why); the installation window in mode 0
// (true when the program must end); the list of installed packages.
bool HasPendingUpdates(const QString &folder);
bool InstallPendingUpdates(QWidget *owner, const QString &folder, TIBSQL *ini);
void ShowInstalledUpdates(QWidget *owner, const QString &folder);
