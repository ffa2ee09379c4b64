#pragma once
// The editing mode of the normative base window: its commands in the rates
// menu, the books menu and the corrections menu, with their shortcuts, and
// what each command does to the window after writing. Every command is
// hidden unless the mode is on (NormBaseEditingOn); the shortcuts and the
// corrections menu exist only when it is on as the window is made.

#include <QObject>

class QAction;
class QMenu;
class TfmEditDB;

class TEditDBEditing : public QObject {
public:
    explicit TEditDBEditing(TfmEditDB &form);

    // Shows or hides the commands by the mode.
    void UpdateVisibility();

    // --- The commands.
    void EditRasc();
    void SwapAB();
    void DeleteRasc();
    void EditPopr();
    void DeletePopr();
    void NewTable();
    void EditTable();
    void RefreshTable();
    void NewSection();
    void EditSection();
    void NewBook();
    void EditBook();
    void SaveTchFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Add(QMenu *menu, const char *name, const QString &caption, void (TEditDBEditing::*command)());
    // The focused rate row: its table and row; false without one.
    bool FocusedRateRow(int &table, int &row) const;
    // The focused correction's code, selected again in the frame after a
    // reload; false when the frame has no row of that code.
    bool SelectPopr(const QString &code);
    // The families listed again, that of the section selected and its books
    // listed when it is there.
    void ShowFamily(int tpBook);

    TfmEditDB &F;
    bool FShortcuts = false;
    QMenu *pmBooks = nullptr;
    QMenu *pmPopr = nullptr;
    QAction *actEditRasc = nullptr;
    QAction *actSwapAB = nullptr;
    QAction *actDeleteRasc = nullptr;
    QAction *actEditPopr = nullptr;
    QAction *actEditPoprInPopr = nullptr;
    QAction *actDeletePopr = nullptr;
    QAction *actNewTable = nullptr;
    QAction *actEditTable = nullptr;
    QAction *actRefreshTable = nullptr;
    QAction *actNewSection = nullptr;
    QAction *actEditSection = nullptr;
    QAction *actNewBook = nullptr;
    QAction *actEditBook = nullptr;
    QAction *sepTables = nullptr;
    QAction *sepRates = nullptr;
    QAction *sepBooks = nullptr;
    QAction *actSaveTch = nullptr;
};
