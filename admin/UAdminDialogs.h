#pragma once
// What the model of the administrator program asks of its windows: the
// program's message box (with the program's title as caption) and, later,
// the administrator's login. The program's start-up binds the slots to the
// windows; tests bind recording fakes.

#include <QString>

#include <functional>

class TIBDatabase;
struct TDbToolJob;

// Buttons and icons of a message box, with the values of the program's
// message box (common/widgets/fmQVMessageBoxU.h).
inline constexpr int amOk = 0x0;
inline constexpr int amYesNo = 0x4;
inline constexpr int amIconError = 0x10;
inline constexpr int amIconQuestion = 0x20;
inline constexpr int amIconWarning = 0x30;
inline constexpr int amIconInformation = 0x40;
inline constexpr int amResultOk = 1;
inline constexpr int amResultCancel = 2;
inline constexpr int amResultYes = 6;
inline constexpr int amResultNo = 7;

struct TAdminDialogs {
    // Shows the text with the program's title; the button pressed.
    std::function<int(const QString &text, int flags)> MessageBox;
    // The same box with a caption of its own.
    std::function<int(const QString &text, const QString &caption, int flags)> CaptionedMessageBox;
    // Shows the busy cursor (on) or the normal one (off).
    std::function<void(bool on)> Busy;
    // The administrators' login dialog on the users database; whether a
    // right password was given.
    std::function<bool(TIBDatabase &db)> AdministratorLogin;
    // Runs a backup, restore or validation in the progress window, shown
    // modally until the administrator closes it.
    std::function<void(TDbToolJob &job)> DatabaseTool;
};

TAdminDialogs &AdminDialogs();

// The message box through the bound slot; unbound, the text goes to the log
// and the answer is "Cancel" (for questions: "No").
int AdminMessage(const QString &text, int flags);
// With a caption of its own (the program's title when empty or when no
// captioned box is bound).
int AdminMessage(const QString &text, int flags, const QString &caption);

// The busy cursor for the life of the object.
class TAdminBusy {
public:
    TAdminBusy();
    ~TAdminBusy();
    TAdminBusy(const TAdminBusy &) = delete;
    TAdminBusy &operator=(const TAdminBusy &) = delete;
};
