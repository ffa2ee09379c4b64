#include "UShutdown.h"

#include "UClassLogFile.h"
#include "PidFile.h"
#include "UJobStop.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::atomic<bool> Begun{false};
std::atomic<int> KeepingWrites{0};
// The process runs its exit handlers: the log may be gone already.
std::atomic<bool> Exiting{false};

void MarkExiting() { Exiting = true; }

// A window that waits for a person in an event loop of its own: a modal
// window, or a pop-up (a menu's exec() runs a loop until the menu hides).
bool Waits(const QWidget *w) { return w->isWindow() && (w->isModal() || w->windowType() == Qt::Popup); }

// Closes such a window as the person would without choosing anything: a
// modal window as its Cancel does, a pop-up as Escape does. Either ends
// the window's loop.
void CloseWaiting(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    if (LogFile)
        LogFile->Write(QStringLiteral("Завершение работы: закрыто окно \"%1\" (%2)")
                           .arg(window->windowTitle(), window->objectName()));
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

// Ends every nested event loop that waits for a person, again and again,
// and every such loop as it begins: nobody is there to leave it, and the
// main window can close only once its own loop is the one that runs.
// The pop-ups go first (a menu may be open over a modal window, and the
// window's loop ends only after the menu's loop inside it), then the modal
// window on top; a drag under way is cancelled as Escape cancels it. A
// window's Cancel may run code that opens yet another loop, which keeps
// this timer from firing: the window of that loop is closed from the
// event that shows it, on the loop's own turn.
class TWaitingCloser : public QObject {
public:
    explicit TWaitingCloser(QObject *parent) : QObject(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [] {
            std::vector<QPointer<QWidget>> popups;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowType() == Qt::Popup)
                    popups.emplace_back(w);
            for (const QPointer<QWidget> &popup : popups)
                CloseWaiting(popup);
            QDrag::cancel();
            CloseWaiting(QApplication::activeModalWidget());
        });
        timer->start(20);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && Waits(static_cast<QWidget *>(watched)))
            QMetaObject::invokeMethod(
                this, [window = QPointer<QWidget>(static_cast<QWidget *>(watched))] { CloseWaiting(window); },
                Qt::QueuedConnection);
        return false;
    }
};

// The recovery files of work not yet stored, by owner, for the watchdog.
std::mutex LeftLock;
std::map<const void *, QString> &Left()
{
    static std::map<const void *, QString> left;
    return left;
}

std::atomic<bool> Armed{false};
std::atomic<bool> WorkKept{false};

// The deadline, kept by a thread of its own: nothing the GUI thread does
// (a modal loop, a slot that does not return, a job that lets no events
// through) can hold it up. What it cuts is logged, the recovery files that
// hold the work not stored are named, and the program's marks go with it.
void Watch(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point hardLimit)
{
    std::this_thread::sleep_until(deadline);
    while (KeepingWrites.load() > 0 && std::chrono::steady_clock::now() < hardLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The close was over (or the process runs its exit handlers): only the
    // release of resources is cut, and nothing of the user's work.
    const bool kept = WorkKept.load() || Exiting.load();
    if (!Exiting && LogFile) {
        if (kept) {
            LogFile->Write(QStringLiteral("Завершение работы: работа сохранена, освобождение ресурсов не "
                                          "закончилось к сроку"));
        } else {
            LogFile->Write(KeepingWrites.load() > 0
                               ? QStringLiteral("Завершение работы: запись не закончилась к предельному сроку")
                               : QStringLiteral("Завершение работы: программа не закрылась к сроку"));
            const std::lock_guard<std::mutex> guard(LeftLock);
            for (const auto &[owner, what] : Left())
                LogFile->Write(QStringLiteral("Завершение работы: оставлен файл восстановления: ") + what);
            if (Left().empty())
                LogFile->Write(QStringLiteral("Завершение работы: файлов восстановления нет"));
        }
    }
    // The marks say that the program runs: it does not any more.
    TPidFile::RemoveHeldFiles();
    ::_exit(kept ? 0 : ShutdownCutExitCode);
}

} // namespace

bool ShutdownBegun() { return Begun.load(); }

void ArmShutdownDeadline(int deadlineMs, int hardLimitMs)
{
    if (Armed.exchange(true))
        return;
    const auto now = std::chrono::steady_clock::now();
    std::atexit(MarkExiting);
    std::thread(Watch, now + std::chrono::milliseconds(deadlineMs),
                now + std::chrono::milliseconds(std::max(deadlineMs, hardLimitMs)))
        .detach();
}

void BeginShutdown(int deadlineMs, int hardLimitMs)
{
    if (Begun.exchange(true))
        return;
    // A job under way in a window ends at its next safe point: its window
    // closes only then.
    TJobStop::StopAll();
    ArmShutdownDeadline(deadlineMs, hardLimitMs);
    if (qApp)
        new TWaitingCloser(qApp);
}

void ShutdownWorkKept() { WorkKept = true; }

TShutdownKeepingWrite::TShutdownKeepingWrite() { ++KeepingWrites; }

TShutdownKeepingWrite::~TShutdownKeepingWrite() { --KeepingWrites; }

bool ShutdownKeepingWriteUnderWay() { return KeepingWrites.load() > 0; }

void JobStopPoint()
{
    // Never while an exception unwinds (a display ended by a destructor).
    if (TJobStop::ProgramEnding() && !ShutdownKeepingWriteUnderWay() && std::uncaught_exceptions() == 0)
        throw EJobStopped(TJobStop().Reason());
}

void ShutdownLeftToRecovery(const void *owner, const QString &what)
{
    const std::lock_guard<std::mutex> guard(LeftLock);
    Left()[owner] = what;
}

void ShutdownStored(const void *owner)
{
    const std::lock_guard<std::mutex> guard(LeftLock);
    Left().erase(owner);
}
