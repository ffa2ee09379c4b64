#pragma once
// The one rule of every window that edits stored data, whatever way the
// user takes out of it: its exit button, Cancel, Esc, the title bar's X, a
// navigator's refresh or cancel that reads the rows again, a pick's cancel
// or choice. With nothing unsaved the window goes at once. Otherwise the
// window asks whether to save: Cancel keeps the window and the changes;
// Yes stores them, and the window goes only once they are stored (a store
// the database refused has shown its reason, and the window stays with the
// changes); No drops them, as asked.
//
// During a shut-down nobody answers: the question gives its keeping answer
// (Yes), and a store that is refused keeps the window with the work. The
// guard then does not store again at each closing the shut-down sends: the
// window waits, with the work, for the program's end.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

// What a window that edits stored data tells its guard.
struct TCloseRules {
    // Whether the window holds changes that are not stored.
    std::function<bool()> Modified;
    // Stores them: true once they are stored; false when they are not (the
    // window told the user why, with the database's reason).
    std::function<bool()> Save;
    // Drops them, on No; none when the window's going drops them. A way
    // out that reads the rows again (a refresh) drops them by reading.
    std::function<void()> Drop;
    // The question (translated); empty: "Сохранить изменения?".
    QString Question;
    // The caption of the question; empty: the program's name.
    QString Caption;
};

class TCloseGuard {
public:
    TCloseGuard() = default;
    explicit TCloseGuard(TCloseRules rules) : FRules(std::move(rules)) {}

    void SetRules(TCloseRules rules) { FRules = std::move(rules); }
    // The window named in the log when a shut-down finds its work unstored.
    void SetWindow(QWidget *window) { FWindow = window; }

    // Whether the window holds unsaved changes.
    bool Modified() const { return FRules.Modified && FRules.Modified(); }
    // Asks as the rule says; true when the window may go (or read its rows
    // again): nothing was unsaved, the changes are stored now, or the user
    // dropped them.
    bool MayLeave();

private:
    TCloseRules FRules;
    QPointer<QWidget> FWindow;
    // The question is open: a second way out (a shut-down's closing, a
    // second click) waits for its answer.
    bool FAsking = false;
    // A store refused during the shut-down: the window keeps the work.
    bool FKeptAtShutdown = false;
};

// A dialog whose every closing passes its guard: accept(), reject() (Esc,
// the title bar's X, a Cancel button, the shut-down's closing) and done()
// with any result, a pick's choice included.
class TGuardedDialog : public QDialog {
public:
    explicit TGuardedDialog(QWidget *owner = nullptr, Qt::WindowFlags flags = {});
    TCloseGuard &CloseGuard() { return FGuard; }
    void done(int result) override;

private:
    TCloseGuard FGuard;
};

// A form whose OK hands its edit over to be stored (its caller writes once
// it closed): shown again with the edit for as long as the database refuses
// the store, each refusal having shown its reason, until the edit is stored
// or the user cancels the form. `edit` runs the form on the edit (true on
// OK); `store` writes it (false when refused, the reason shown). True once
// stored.
bool EditUntilStored(const std::function<bool()> &edit, const std::function<bool()> &store);
