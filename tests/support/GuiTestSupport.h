#pragma once
// Helpers of the window tests. A GUI test binary (borvina_test(... GUI ...))
// runs one QApplication on the offscreen platform; tests find the parts of
// a window by their objectName and drive them with keys and clicks.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QEvent;
class QTimer;

// The descendant of root with that objectName and type; nullptr, and a
// failure of the test, when there is none.
template <class T = QWidget>
T *FindByName(const QObject *root, const QString &name)
{
    T *found = root ? root->findChild<T *>(name) : nullptr;
    if (!found)
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named \"" << name.toStdString() << "\"";
    return found;
}

// Types a key into the window: press and release go to the widget that has
// the window's focus (the window itself when none has), as from a keyboard.
void TypeKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs `open`, which shows a modal dialog and returns once it is closed, and
// calls `interact` with the dialog as soon as it is shown. When no dialog
// opens within timeoutMs, or interact leaves it open, the test fails and the
// dialog is closed, so a test never hangs on a window.
void WithModal(const std::function<void()> &open, const std::function<void(QWidget *dialog)> &interact,
               int timeoutMs = 5000);
// The same for a dialog that opens over the modal window `under`, which
// stays the active modal one until the new dialog shows.
void WithModalOver(QWidget *under, const std::function<void()> &open,
                   const std::function<void(QWidget *dialog)> &interact, int timeoutMs = 5000);

// Calls `interact` with the next modal dialog that shows once `current`
// is no longer the active one (a dialog that the closing of `current`
// opens), from that dialog's own event loop; the dialog is closed when
// interact leaves it open. The test fails when none shows in time.
void WhenNextModalShows(QWidget *current, const std::function<void(QWidget *dialog)> &interact,
                        int timeoutMs = 5000);

// Lets the events that are waiting run.
void ProcessEvents();

// Answers the program's message box with the button that gives `result`
// (IDOK, IDYES, ...).
void Answer(QWidget *box, int result);
// The plain text the program's message box shows.
QString BoxText(QWidget *box);

// While it lives, answers every message box of the program that opens with
// the button giving `result`, and keeps the boxes' texts: for a step that
// may show a box or none.
class TBoxRecorder {
public:
    explicit TBoxRecorder(int result = 1 /* IDOK */);
    // Each box with the button giving the result `answer` gives for its text.
    explicit TBoxRecorder(std::function<int(const QString &text)> answer);
    ~TBoxRecorder();
    QStringList Texts;

private:
    std::unique_ptr<QTimer> FPoll;
};

// Raises the signal from inside the loop of the first window that shows
// and is of the kind asked for (a message box, a menu), once: the signal
// then comes while that window is open, waiting for a person.
class TSignalAtTheFirst : public QObject {
public:
    TSignalAtTheFirst(int signo, std::function<bool(QObject *)> kind);
    ~TSignalAtTheFirst() override;
    bool RaisedWhileOpen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const int FSigno;
    const std::function<bool(QObject *)> FKind;
    bool FDone = false;
};

// The same at the first message box of the program.
class TSignalAtTheBox : public TSignalAtTheFirst {
public:
    explicit TSignalAtTheBox(int signo);
};

// Raises the signal once, from inside a job's own pass of the event loop,
// as soon as a shown progress bar of that name (in any window) has moved
// past its start: the signal then comes while the job runs, with work
// left to do.
class TSignalWhileRunning : public QObject {
public:
    TSignalWhileRunning(int signo, QString progressBar);
    bool Raised = false;

private:
    QTimer *FTimer;
};

// In the child of a death test: a check that says on stderr what failed
// and counts the failure, and the child's end with the number of failures
// as its exit code.
int ChildCheck(bool ok, const char *what);
[[noreturn]] void ChildEndWith(int failures);
