#pragma once
// The correction list window "Список поправочных коэффициентов": every
// correction of the normative base for a rate (mode 0), and for a rate line
// of a project (mode 1) also the corrections applied to the line, which the
// user extends from the base's list and reduces. The caller replaces the
// line's corrections by `Popravki()` when `apply` is set.

#include "UClassPopravka.h"

#include <QDialog>
#include <QString>

class QAction;
class QTabWidget;
class QLabel;
class QWidget;
class TRascenkaParent;
class TfrPopravki;

class TfmPopravki : public QDialog {
public:
    // Mode 0: the corrections of the base; mode 1: of a project's rate line.
    TfmPopravki(QWidget *owner, int mode);
    ~TfmPopravki() override;

    // Mode 0: the corrections of the base for the basis code.
    void LoadRascDB(const QString &basis);
    // Mode 1: the line's basis and name, the corrections of its basis and
    // a copy of its own corrections as the applied list.
    void LoadRascProj(TRascenkaParent &line);

    // "Применить поправку": a copy of the focused correction of the base,
    // its formula made from its value, goes behind the focused applied one.
    void ApplyPopr();
    // "Отменить поправку": the focused applied correction leaves the list.
    void CancelPopr();
    // "Отменить изменения": the applied list as the line had it.
    void CancelChanges();
    // "Применить": `apply` set and the window closed.
    void ApplyClick();

    bool apply = false;
    const TCollPopravka &Popravki() const;
    bool Changed() const { return FChanged; }

protected:
    // Closing without "Применить" after a change asks whether to keep it.
    void done(int result) override;

private:
    void TabChanged();
    void SetChanged();

    int FMode = 0;
    bool FChanged = false;
    TCollPopravka FPopravkiOrig; // the line's own list

    QAction *actApplyPopr = nullptr;
    QAction *actCancelPopr = nullptr;
    QAction *actCancelChanges = nullptr;
    QAction *actApply = nullptr;
    QAction *actExit = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsPopr = nullptr;
    QWidget *tsRasc = nullptr;
    TfrPopravki *frPopr = nullptr;
    QLabel *lbObosnov = nullptr;
    QLabel *lbName = nullptr;
    QWidget *panApplied = nullptr;
    TfrPopravki *frApplied = nullptr;
};
