#pragma once

// The coefficients window: browses the KOEFF coefficients by tab (index
// sets, normative coefficients per method, user coefficients), the
// corrections of a rate and the caller's choice; keeps the user's own
// coefficients and their templates; chooses an index set. It edits copies
// of the caller's lists; the caller reads them back when Apply is set.

#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UKoefTabLoader.h"
#include "UKoefficentTabs.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfrPopravki;

// Operations of AddKoefPoprToRasc.
enum TKoeffOperationes { koToggle = 0, koAdd = 1, koDel = 2, koSetValue = 4 };

// The history of filter texts, shared by every coefficients window.
QStringList &KoefSearchList();

class TfmKoefficent : public QDialog {
public:
    // Columns of the tree.
    enum { colCheck = 0, colName = 1, colNorm = 2, colValue = 3, colPrn = 4, colNum = 5 };

    TfmKoefficent(QWidget *owner, int mode, const TCollKoefficent *collKoef, const TCollPopravka *collPopr,
                  int docOwner, const QString &stObosnov, TVidZatrat vz, int typeProj, int smetaKind, int smetaType);
    ~TfmKoefficent() override;

    void SetLang(int lang);
    int Lang() const { return FLang; }
    void SetPasteAfterOpen(bool on) { flPasteAfterOpen = on; }

    // Results.
    bool Apply = false;
    TCollKoefficent &CollKoef() { return *FCollKoef; }
    TCollPopravka &CollPopr() { return *FCollPopr; }
    // The focused coefficient after "Применить" (empty when none was).
    TKoefficent &Koef() { return *FKoef; }
    QString CurFolderCode() const { return FCurFolder; }
    QString CurFolderName() const { return FCurFolderName; }
    int CurTabKind() const;
    const std::vector<int> &Tabs() const { return FTabs; }

    // The commands, reachable for the program's own callers.
    void SelectTab(int tabKind);
    void LoadKoeff2(const QString &focusCode, const QString &filter, bool showDeleted);
    void LoadFolders(const QString &select);
    void ChooseFolder(int index);
    void SetDefaultClick();
    void SetForProjectClick();
    void DoFilter();
    void ClearFilter();
    void ApplyClick();
    // A click in the check column (doubleClick false) or a double click.
    void ToggleRow(QTreeWidgetItem *row, bool doubleClick);
    void AddKoefPoprToRasc(IKoefPopr &item, TKoeffOperationes op);
    bool IsSelected(const IKoefPopr &item) const;
    // Confirms a text typed into the value column.
    void ConfirmValue(QTreeWidgetItem *row, const QString &text);
    // True when editing the row's value opens the formula editor in place of
    // the cell editor: a formula ("=...") on the user and "Выбранные" tabs.
    bool EditsFormula(QTreeWidgetItem *row) const;
    // The formula editor on the row's object; a confirmed formula is kept
    // as a typed value is.
    void EditRowFormula(QTreeWidgetItem *row);
    // A click in the corrections frame's check column (tabs 500 and 510):
    // a chosen correction leaves FCollPopr, another one is evaluated and
    // appended.
    void TogglePopravka(const TPopravka &popr);
    void AddClick();
    void AddFolderClick();
    void EditClick();
    void DeleteClick();
    void RestoreClick();
    void ShowDeletedClick(bool on);
    void PurgeClick();
    void MoveClick();
    void CopyToUserClick();
    void SaveTemplateClick();
    void LoadTemplateClick();
    void PasteClick();
    // A click on a column's header: on the user tab the rows sort by their
    // Russian names, the order turning at each click.
    void SortClick(int column);
    // The object of a row; none for a row of the corrections frame.
    IKoefPopr *RowObject(QTreeWidgetItem *row) const;
    QTreeWidgetItem *FindRow(const QString &code) const;
    // True after a tab or the index sets could not be read.
    bool ReadFailed() const { return FReadFailed; }

    // The file chooser of the template commands (save true: a file to
    // write); an empty text cancels. Tests replace it.
    static std::function<QString(QWidget *owner, bool save, const QString &filter, const QString &folder)>
        ChooseTemplateFile;
    // The editor of a coefficient or folder (folder kind 2, else 0); true
    // when confirmed. Unbound: TfmKoeffAdd.
    static std::function<bool(QWidget *owner, int callerKind, bool add, IKoefPopr &item)> EditKoefItem;
    // The formula editor with variables; true when confirmed. Unbound:
    // ShowFormPopravkiAdd.
    static std::function<bool(QWidget *owner, IKoefPopr &item)> EditFormula;
    // The bytes of the program clipboard's coefficient format; empty when it
    // holds none. Unbound: paste does nothing.
    static std::function<QByteArray()> ClipboardKoef;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void TabChanged(int index);
    void FillTree(std::vector<TKoefTabNode> &nodes, QTreeWidgetItem *parent);
    QTreeWidgetItem *AddRow(QTreeWidgetItem *parent, std::unique_ptr<TKoefPopr> object);
    void ShowRow(QTreeWidgetItem *row);
    void ApplySort();
    void RowChanged();
    void UpdateActions();
    void Reload(const QString &focusCode);
    QString FocusedCode() const;
    QTreeWidgetItem *CurrentRow() const;
    std::vector<const TKoefficent *> ShownKoefs() const;
    bool CanWriteKind(int kind) const;
    // "Редактировать" may open the editor on the row's object.
    bool CanEditRow(const IKoefPopr *item) const;
    void WriteRow(const TKoefficent &koef);
    // Keeps a value the row took (typed or from the formula editor): the
    // caller's copy on "Выбранные", KOEFF without an owner, the selection on
    // request; then the tab reloads.
    void KeepValue(QTreeWidgetItem *row);
    void AddUserRow(int baseKind, const QString &parent);
    QString TabFilter() const;

    int FMode = 0;
    int FDocOwner = -1;
    TVidZatrat Fvz = vzNone;
    int FTypeProj = -1, FSmetaKind = 0, FSmetaType = -1;
    QString FstObosnov;
    std::unique_ptr<TCollKoefficent> FAsuKoef;
    std::unique_ptr<TKoefficent> FKoef;
    std::unique_ptr<TCollKoefficent> FCollKoef;
    std::unique_ptr<TCollPopravka> FCollPopr;
    bool flPasteAfterOpen = false;
    QString FCurFolder, FCurFolderName, FIndexFolderGuidByProj;
    std::vector<int> FTabs;
    QStringList FTabFilter;
    QStringList ArrFindKoef;
    int FLang = 0;
    bool FShowDeleted = false;
    bool FReadFailed = false;
    bool FLoading = false;
    bool FSorted = false;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
    int FSortColumn = 1;
    std::vector<std::unique_ptr<TKoefficent>> FSets;
    std::map<QTreeWidgetItem *, std::unique_ptr<TKoefPopr>> FObjects;

    QTabBar *TabCtrl = nullptr;
    QToolBar *ToolBar = nullptr;
    QComboBox *cbFilter = nullptr;
    QPushButton *btnClearFilter = nullptr;
    QWidget *panIndex = nullptr;
    QComboBox *cbFolders = nullptr;
    QPushButton *btnSetDefault = nullptr;
    QPushButton *btnSetProject = nullptr;
    QTreeWidget *dxKoef = nullptr;
    TfrPopravki *frPopravki1 = nullptr;
    QWidget *panPrn = nullptr;
    QLabel *lbPrn = nullptr;
    QPushButton *btnLang = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnExit = nullptr;
    QCheckBox *chShowDeleted = nullptr;
    std::map<QString, QAction *> FActions;
};

// The main window's "Коэффициенты": browsing and maintenance, no owner.
void ShowKoefWindow(QWidget *owner, int lang);
// Runs the window modally on copies of startKoef and startPopr; when it is
// applied, koef and popr take its lists (they may be the start lists).
// True when applied.
bool KoefficentDlg(QWidget *owner, int mode, const TCollKoefficent *startKoef, const TCollPopravka *startPopr,
                   int docOwner, const QString &basis, TVidZatrat vz, int typeProj, int smetaKind, int smetaType,
                   int lang, TCollKoefficent &koef, TCollPopravka &popr);
// The settings dialog's index-coefficient field: an index set is chosen for
// the list; true when confirmed, with the list, the set's code and name.
bool ShowIndexKoefWindow(QWidget *owner, TCollKoefficent &list, int lang, QString &folderCode, QString &folderName);
