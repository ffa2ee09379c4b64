#pragma once
// The clipboard page of the normative base window: the rates the program's
// clipboard holds (standard, inspection and non-standard-equipment rates),
// with their deletion one by one, the emptying of the clipboard, the paste
// into an open estimate or into a new one and the way back to a rate. The
// frame's commands that belong to its window go to it as the window's
// messages, posted so that the frame is never in the middle of one when
// the window reloads it.

#include <QString>
#include <QWidget>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
class TMDIChild;

class TfrClipboard : public QWidget {
public:
    explicit TfrClipboard(QWidget *parent = nullptr);

    // The window the frame's messages go to; the year column is hidden and
    // no paste target is offered until SetOpenProjectList.
    void Init(TMDIChild *parentWindow, int mode);
    // The rows of the rate formats that hold data, with the row of
    // `findCode` (its code line) focused. Without any data the parent window
    // is told that the clipboard is empty (message 1231).
    void LoadByFormat(const QString &findCode);
    // The focused row's code up to the first blank or "("; empty without a
    // focused row.
    QString getCurrentCode() const;
    // The paste targets from the main window's list of open estimates: the
    // button "Добавить в смету" hidden with none, a plain button with one, a
    // drop-down with several.
    void SetOpenProjectList();
    // "Добавить в новую смету" (only while no inspection rates are held).
    void SetNewSmetaEnabled(bool enabled);

    // "Удалить": the focused rate leaves the clipboard.
    void actDelExecute();
    // "Очистить": asks, then empties the rate formats.
    void actClearExecute();

    QTreeWidget *Grid() const { return FGrid; }
    QLabel *CountLabel() const { return FCount; }
    QMenu *GridMenu() const { return FGridMenu; }
    void Retranslate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Posts the message to the parent window (nothing once it is gone).
    void Post(int message);
    // The focused row's item index among the rows of its own format.
    int ItemIndexOf(int row) const;

    TMDIChild *FParentWindow = nullptr;
    int FCurFormate = -1;
    QTreeWidget *FGrid = nullptr;
    QLabel *FCount = nullptr;
    QToolButton *btnDel = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnAddToSmeta = nullptr;
    QToolButton *btnAddNew = nullptr;
    QToolButton *btnGoTo = nullptr;
    QMenu *FGridMenu = nullptr;
    QMenu *FTargets = nullptr;
    QAction *actDel = nullptr;
    QAction *actClear = nullptr;
    QAction *actAdd = nullptr;
    std::array<QAction *, 10> FTargetEntries{};
};
