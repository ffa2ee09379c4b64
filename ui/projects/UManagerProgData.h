#pragma once
// The reads and writes of the project manager on the projects database: the
// folder tree by the user's role, the projects of a folder, the quick
// search, and every change of folders and project rows. Each change that
// touches more than one row runs in one transaction of its own, so that a
// failure leaves the database as it was; the window only shows and asks.

#include "UInterfaceProjSettings.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TIBDatabase;
class TIBSQL;

// The data of one node of the folder tree: the FOLDERS row (CODESELF,
// CODEPAR, MODE, OWNER, OWNERCODE) and whether the node has no child
// folders (the recycle bin: also no projects).
struct CDataFolder {
    int32_t CodeSelf = 0;
    int32_t CodePar = 0;
    int32_t Mode = 0;
    QString Owner;
    int32_t UCode = 0;
    bool IsEmpty = true;
};

// The codes of the two nodes that exist only in the window.
inline constexpr int FolderSearchResults = -1;
inline constexpr int FolderRecentProjects = -2;
// OWNERCODE of the common folders.
inline constexpr int FolderCommonOwner = -1;

struct TFolderNode {
    CDataFolder Data;
    QString Text;
    std::vector<std::unique_ptr<TFolderNode>> Children;

    // This node or the one below it whose CodeSelf is the code; none.
    TFolderNode *Find(int32_t code);
};

// Who looks at the tree: the user's code and display name, whether the
// user administers the program, and the display names of all users by code.
struct TManagerUser {
    int32_t UCode = 0;
    QString DisplayName;
    bool IsAdmin = false;
    QMap<int32_t, QString> UserNames;
};

// The search areas of the quick search (the tags of the area menu).
enum TSearchArea {
    saEverywhere = 1,
    saName = 2,
    saShifr = 3,
    saNum = 4,
    saSum = 5,
    saComment = 6,
};

// Whether a project stays in the search result for the text in the area.
// "Contains" compares both sides upper-cased by the Windows-1251 rules; an
// empty text keeps nothing; the sum area keeps a project whose 1-П sum or
// contract price reaches the number the text reads as.
bool ProjectMatchesSearch(const CDataProject &project, const QString &text, int area);

// The name a folder or project takes from what the user typed: trimmed,
// apostrophes as backquotes, trimmed, each "_%" as two blanks, trimmed.
QString NormaliseManagerName(const QString &text);

// Which commands of the window are enabled (visible for the two clear
// commands) for the kind of root above the selected node (CurFolderType:
// 1 private, 2 bin, 3 common, -1 search results, -2 recent projects, 0 none)
// and the selected node's folder data (none for a node without).
struct TManagerCommands {
    bool FolderRecover = false; // "Восстановить папку из корзины"
    bool FolderMoveDelete = false; // "Переместить", "Удалить" (folder)
    bool FolderRename = false;
    bool FolderArchive = false; // "Сохранить папку в архив"
    bool CreatePaste = false; // "Создать проект", "Вставить", "Создать папку"
    bool ProjectModifyDelete = false; // "Редактировать", "Удалить" (project)
    bool ProjectRecover = false;
    bool TrashClearVisible = false;
    bool HistoryClearVisible = false;
    bool ProjectMove = false;
};
TManagerCommands ManagerCommands(int curFolderType, const CDataFolder *selected);

// The order clause of a project list by the sorted column.
enum TProjectOrder { poNone, poNum, poName, poShifr, poSumAll, poEditDate, poOther };

// A folder name that its parent already holds.
class EFolderDuplicate : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TManagerProgData {
public:
    TManagerProgData(TIBDatabase &db, TManagerUser user);
    ~TManagerProgData();

    const TManagerUser &User() const { return FUser; }

    // The roots in the order of the tree: the private roots (the user's, or
    // every user's for an administrator), the common root, the user's
    // recycle bin, each with its subtree (all owners, also below the bin).
    // Database errors pass to the caller.
    std::vector<std::unique_ptr<TFolderNode>> LoadFolderRoots();

    // The projects of the folder, marker row left out.
    std::vector<CDataProject> ProjectsOfFolder(int32_t code, TProjectOrder order = poNum);
    // Every project the user may see that matches the text in the area.
    std::vector<CDataProject> SearchProjects(const QString &text, int area, TProjectOrder order = poNum);
    // The same into a list shown before (the manager's grid), refilled in
    // place: its records are overwritten and it ends with the projects'
    // number. A list of thousands of projects built anew and freed at each
    // listing left the memory allocator a free stretch of megabytes that it
    // gave back to the system, or kept, as the heap happened to lie, so
    // that a listing took its memory afresh, page by page, in some runs of
    // the program and not in others (1.7 times as long); refilled, the list
    // keeps its room and its texts take the places the last ones left.
    void ProjectsOfFolder(int32_t code, TProjectOrder order, std::vector<CDataProject> &rows);
    void SearchProjects(const QString &text, int area, TProjectOrder order, std::vector<CDataProject> &rows);

    // --- Folders.
    // A new folder below the parent, owned as the parent is; its code.
    // EFolderDuplicate when the parent holds a folder of that name (unless
    // the caller lets duplicates pass).
    int32_t CreateFolder(const CDataFolder &parent, const QString &name, bool refuseDuplicate = true);
    void RenameFolder(int32_t code, const QString &name);
    // The folder goes below the bin with ISDEL 1, its own projects too.
    void SendFolderToBin(int32_t code, int32_t binCode);
    // Deletes the folder with its whole subtree: folders, projects, their
    // documents and report rows.
    void DeleteFolderTree(int32_t code);
    // Deletes everything below the bin, in one transaction.
    void ClearBin(int32_t binCode);
    // The folder goes below the destination with ISDEL 0, its own projects
    // too.
    void RestoreFolder(int32_t code, int32_t dest);
    // The folder goes below the destination; it and its whole subtree take
    // the destination's owner.
    void MoveFolder(int32_t code, int32_t dest);
    // The codes of the folder and every folder below it.
    QList<int32_t> Subtree(int32_t code);

    // --- Projects.
    void SendProjectsToBin(const QStringList &guids, int32_t binCode);
    // Moves (and restores) the projects: CODEPAR the destination, ISDEL 0.
    void MoveProjects(const QStringList &guids, int32_t dest);
    // The PROJECTS row and every DOCUMENTS and PROJECTREPORT row of the
    // project, in one transaction.
    void DeleteProject(const QString &guid);
    void SaveComment(const QString &guid, const QString &comment);
    // The PROJECTS row's NAME and the name in the project's properties, in
    // one transaction; a project that cannot be read is not renamed.
    void RenameProject(const QString &guid, const QString &name);

private:
    std::unique_ptr<TFolderNode> RootFrom(TIBSQL &q);
    void LoadChildren(TFolderNode &node);
    CDataProject ProjectFrom(TIBSQL &q) const;
    // The projects of "from … where …" that the filter keeps, in the order,
    // into the list (refilled in place).
    void ReadProjects(const QString &fromWhere, TProjectOrder order, const std::function<void(TIBSQL &)> &bind,
                      const std::function<bool(const CDataProject &)> &keep, std::vector<CDataProject> &rows);
    void DeleteProjectsOf(TIBSQL &q, const QString &where, const std::function<void(TIBSQL &)> &bind);

    TIBDatabase &FDb;
    TManagerUser FUser;
    // The order keys of a listing and its permutation, kept for the next.
    struct TListRoom;
    std::unique_ptr<TListRoom> FListRoom;
};
