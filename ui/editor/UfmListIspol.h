#pragma once
// The performers list dialog ("Список исполнителей"): the job positions of
// a project's performers list, or of the common default list, with their
// indices and wages, the base tariff rate and the main indicators; in the
// kinds opened by the labour frame also the performers ticked for one work
// item with their day values. The rules live in TListIspolWork; this window
// shows them and asks the questions.

#include "UCloseGuard.h"
#include "UListIspolWork.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollIspol;
class TCollIspolBase;
class TCollSmetaDocument;
class TdmData;

class TfmListIspol : public TGuardedDialog {
public:
    // kind 0-3 (TListIspolKind), calculation type of form 3-П (-1 none),
    // kind of costs, language of the positions, project GUID (empty for the
    // default list), project type, inspection kind. The data module is the
    // program's one unless given.
    TfmListIspol(QWidget *owner, int kind, int smtType, int vidzat, int lang, const QString &projGuid, int projType,
                 int vidInspection = 0, TdmData *dm = nullptr);
    ~TfmListIspol() override;

    TListIspolWork &Work() { return *FWork; }
    // The ticks (kinds 1 and 2).
    void SetActiveIspol(const TCollIspol &lines) { FWork->SetActiveIspol(lines); }
    void SetRascName(const QString &name);
    QString RascName() const { return FWork->FRascName; }
    // The result after an applied run.
    void GetCollIsps(TCollIspol &lines) const { FWork->GetCollIsps(lines); }
    bool Apply() const { return FWork->Apply; }
    TCollIspolBase &CollIspBase() { return *FWork->CollIsp; }
    int SelectQuestion() const { return FWork->SelectQuestion; }
    void SetSelectQuestion(int value) { FWork->SelectQuestion = value; }

    // Loads the list (the default one when asked) focused on the code, and
    // stores it.
    void LoadIspols(bool withDefault, const QString &focusCode = QString());
    void SaveCollIsp();

    // The commands, as the tool bar runs them.
    void actApplyExecute();
    void actAddExecute();
    void actEditExecute();
    void actDelExecute();
    void actRefreshExecute();
    void SetLang(int lang);
    // The typed rate line applied; false when it is no number (told).
    bool SetStavka();
    void btSetStavkaRascClick();
    // A press in the tick column of the row.
    void TickRow(QTreeWidgetItem *item);
    // The edited text of a cell, as the grid's editor hands it over.
    void CellEdited(const QString &code, int column, const QString &text);

    // The performer of a grid row; none for no row.
    TIspolBase *PerformerOf(QTreeWidgetItem *item) const;
    // The grid rebuilt for the current tab, focused on the code.
    void RebuildGrid(const QString &focusCode = QString());

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Build();
    void ApplyKindAndType();
    void ShowStavka();
    void UpdateIdle();
    // Whether the list holds changes not stored (a typed rate not applied
    // yet included).
    bool Unsaved() const;
    // The save step as "Применить" and the closing's Yes run it: the typed
    // rate applied, for a project's list the recalculation question first
    // (closing it stores nothing); false, after the reason was shown, when
    // nothing was stored.
    bool SaveList();
    // The list's save step; false, after the database's reason was shown,
    // when it was not stored.
    bool SaveStep();
    TdmData &Dm() const;
    QString FocusedCode() const;

    std::unique_ptr<TListIspolWork> FWork;
    TdmData *FDm = nullptr;
    bool FShown = false;
    // The last toggle, so that the second press of a double click does not
    // toggle back.
    QString FLastTickCode;
    qint64 FLastTickMs = 0;

    QAction *actAdd = nullptr;
    QAction *actDel = nullptr;
    QAction *actSave = nullptr;
    QAction *actApply = nullptr;
    QAction *actExit = nullptr;
    QAction *actEdit = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actLangRu = nullptr;
    QAction *actLangUa = nullptr;
    QToolButton *btLang = nullptr;
    QWidget *gbRascName = nullptr;
    QPlainTextEdit *mmRascName = nullptr;
    QLabel *lbStavka = nullptr;
    QLineEdit *e_Stavka = nullptr;
    QPushButton *btStavkaApply = nullptr;
    QPushButton *btSetStavkaRasc = nullptr;
    QTabBar *tcIspols = nullptr;
    QTreeWidget *dxIspols = nullptr;
    QStatusBar *sbStatus = nullptr;
};

// The main window's "Базовый список исполнителей": the default list (kind 0).
void ShowListIspolBase(QWidget *owner, int lang);

// The structure frame's performers of a project (kind 3) for the kind of
// costs and calculation type, in the language; selectQuestion in and out
// (0 this estimate, 1 every form-3-П estimate, 255 asked for the project).
// True when applied: the list then holds the stored list, loaded and stored
// once more.
bool ListIspolProjectDlg(QWidget *owner, TCollSmetaDocument &project, int vidzat, int smtType, int lang,
                         int &selectQuestion, TCollIspolBase &list);
