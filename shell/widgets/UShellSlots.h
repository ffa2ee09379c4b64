#pragma once
// What the shell's dialogs need of windows above or beside them (the main
// window, the normative base window, the coefficients window, the
// organisation and contact choices, the report window). The program's
// start-up binds each slot; a slot left empty makes its command do nothing,
// and the command that uses it is disabled where the dialog says so.

#include <QString>

#include <functional>

class IProjSettings;
class QWidget;
class TCollKoefficent;
class TCompany;

struct TShellSlots {
    // Message 1224 of the main window: redraw the MDI children and restart
    // the autosave timer.
    std::function<void()> RedrawMDIChildren;
    // The main window's OpenNormBaseByObosnov: the normative base window at
    // the price collection of the basis code.
    std::function<void(const QString &obosnov)> OpenNormBaseByObosnov;
    // The coefficients window on the index coefficients (language); true
    // when confirmed, with the chosen coefficients in `list` and the
    // current folder's code and name.
    std::function<bool(QWidget *owner, TCollKoefficent &list, int lang, QString &folderCode, QString &folderName)>
        OpenIndexKoefWindow;
    // The organisations dialog in choosing mode, positioned on `current`;
    // true with the chosen organisation's id when confirmed.
    std::function<bool(QWidget *owner, int current, int &chosen)> ChooseOrganisation;
    // The contact choice among the contacts of the contractor and the
    // customer (either may be empty); true with the chosen contact's name
    // for the language.
    std::function<bool(QWidget *owner, TCompany *contractor, TCompany *customer, int lang, QString &name)>
        ChooseContact;
    // Stores the user's settings (CurUser) in the users database; raises on
    // failure. Unbound: the users-database module's connection.
    std::function<void()> SaveUserParams;
};

// Stores the user's settings through SaveUserParams, or into the users
// database of the users-database module; raises on failure.
void SaveCurUserParams();

// The process-wide slots.
TShellSlots &ShellSlots();
