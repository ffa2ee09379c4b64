#pragma once
// The project manager window: the folder tree on the left (with the two
// nodes of the window, the recent projects and the search result), the
// projects of the selected folder on the right with the details panel
// below and the quick search above; picks the project to open. One window
// is created on the first call of fmManagerProgDLG and reused afterwards.

#include "UManagerProgData.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;
class QMenu;
class TCollLastProj;
class TLastProj;
class TManagerProjectModel;
class TFolder;

class TfmManagerProg : public QDialog {
public:
    // The recent list is read again each time the recent node is selected;
    // none means no recent list.
    using TRecentSource = std::function<TCollLastProj *()>;

    TfmManagerProg(QWidget *owner, TManagerProgData &data, const TLastProj *recent, int folderCode,
                   TRecentSource recentSource = {});
    ~TfmManagerProg() override;

    bool Apply() const { return FApply; }
    QString ProjectGUID() const { return FProjectGUID; }
    const CDataProject *CurrentProject() const;
    const CDataFolder *CurrentFolder() const;
    QString CurrentFolderName() const;

    int SearchFolderCode = 0;
    QString SearchProjectGuid;
    int CurFolderType = 0;

    void LoadFolders();
    void LoadProjects(int code, const QString &search = {});
    // Selects the node with the code; false when the tree has none.
    bool SelectedFolder(int code);
    static bool IsSystemFolder(int code, bool withCommon);
    void actProjectOpenExecute();
    void RetranslateLang();
    // Stores the recent list after "Очистить историю" emptied it.
    std::function<void()> SaveRecent;
    // Writes the user's options to the users database (after the grid's
    // layout changed).
    std::function<void()> SaveUserOptions;
    // The column dialog of the project grid ("Настройки" of the header).
    void GridCustomized();
    // The tree load error the last LoadFolders logged; empty when none.
    QString LastLoadError() const { return FLastLoadError; }

    // The folder and project commands (their actions carry these names as
    // objectNames).
    void actFolderCreateExecute();
    void actFolderRenameExecute();
    void actFolderDeleteExecute();
    void actFolderMoveExecute();
    void actFolderRecoverExecute();
    void actTrashClearExecute();
    void actProjectCreateExecute();
    void actProjectModifyExecute();
    void actProjectDeleteExecute();
    void actProjectMoveExecute();
    // The archive commands (".spr").
    void actProjectSaveToArhivExecute();
    void actFolderSaveToArhivExecute();
    void actProjectLoadFromArhivExecute();
    void actProjectSaveTo35Execute();
    void actProjectSendMailExecute();
    // "Печать сводки затрат" of the selected folder.
    void actFolderPrintSummaryExecute();
    void CopySMT();
    void CutSMT();
    void PasteSMT();
    // The project's rows (PROJECTS, DOCUMENTS, PROJECTREPORT) and its Word
    // report copies.
    void DeleteProject(const QString &guid);
    // The action of that objectName; none when the window has none.
    QAction *Action(const QString &name) const;
    // Recomputes the enabled state of the commands.
    void UpdateCommands();

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const TFolderNode &node);
    QTreeWidgetItem *AddPseudoRoot(int code, const QString &text);
    QTreeWidgetItem *SearchNode() const;
    QTreeWidgetItem *RootOf(QTreeWidgetItem *item) const;
    static const CDataFolder *FolderOf(const QTreeWidgetItem *item);
    // Reloads the tree and selects the folder with the code.
    void LoadFoldersSelecting(int code);
    void NodeSelected();
    void ReloadSelectedView();
    void LoadRecent();
    void RunSearch();
    void ToggleSearch(bool on);
    void GoToProject();
    void FocusedRowChanged();
    void SaveComment();
    void SetSearchArea(int tag, const QString &caption);
    TProjectOrder Order() const;
    QAction *AddCommand(const char *name, const char *caption, void (TfmManagerProg::*slot)());
    void RenameInTree(QTreeWidgetItem *item);
    QTreeWidgetItem *TrashNode() const;
    // The projects of the selected grid rows that carry one.
    std::vector<CDataProject> SelectedProjects() const;
    // Runs a command; a failure is logged and shown, and the tree reloaded
    // (unless told not to).
    void RunCommand(const std::function<void()> &command, bool reload = true);
    void MakeClipRecord(bool cut);

    TManagerProgData &FData;
    TRecentSource FRecentSource;
    bool FApply = false;
    QString FProjectGUID;
    QString CurProj;
    QString FLastLoadError;
    QString FLastTimerText;
    int FSearchTimer = 0;
    int FSearchArea = saEverywhere;
    std::vector<std::unique_ptr<TFolderNode>> FNodes;

    QToolBar *FToolBar = nullptr;
    QToolBar *FSearchBar = nullptr;
    QTreeWidget *FTree = nullptr;
    QTableView *FGrid = nullptr;
    TManagerProjectModel *FModel = nullptr;
    QToolButton *FAreaButton = nullptr;
    QLineEdit *FSearchEdit = nullptr;
    QAction *FSearchAction = nullptr;
    QAction *FOpenAction = nullptr;
    QAction *FExitAction = nullptr;
    QAction *FGoToAction = nullptr;
    QAction *FClearHistory = nullptr;
    QMenu *FFolderMenu = nullptr;
    QMenu *FProjectMenu = nullptr;
    std::vector<std::pair<QAction *, QString>> FCommands; // with their source captions
    QAction *FSearchMenuAction = nullptr;
    QLabel *FOwner = nullptr;
    QLabel *FCreateDate = nullptr;
    QPlainTextEdit *FComment = nullptr;
    QPushButton *FSaveComment = nullptr;
};

// The component names of the project grid's columns, in model order.
const QStringList &ManagerGridColumns();

// Prints the cost summary of the folder through the report window
// (document type 11); nothing when the program has no report window.
void PrintDocFolderOn(QWidget *owner, TFolder &folder);

// The window kept for the rest of the run; none before the first call.
extern TfmManagerProg *fmManagerProg;

// Shows the project manager modally: 1 with the chosen project's GUID when
// one was chosen, else 2 with the most recent project's GUID (when the
// recent list has one); folderCode takes the folder selected on closing.
// The first call creates the window through create (owner, most recent
// entry or none, folder code).
int fmManagerProgDLG(QWidget *owner, QString &guid, int &folderCode, const TCollLastProj *recent,
                     const std::function<TfmManagerProg *(QWidget *, const TLastProj *, int)> &create);
