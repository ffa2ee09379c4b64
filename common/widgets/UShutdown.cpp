#include "UShutdown.h"

#include "UClassLogFile.h"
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
#include <cstdlib>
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

// The deadline, kept by a thread of its own: nothing the GUI thread does
// (a modal loop, a slot that does not return) can hold it up.
void Watch(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point hardLimit)
{
    std::this_thread::sleep_until(deadline);
    while (KeepingWrites.load() > 0 && std::chrono::steady_clock::now() < hardLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Exiting && LogFile)
        LogFile->Write(KeepingWrites.load() > 0
                           ? QStringLiteral("Завершение работы: запись не закончилась к предельному сроку")
                           : QStringLiteral("Завершение работы: программа не закрылась к сроку"));
    ::_exit(0);
}

} // namespace

bool ShutdownBegun() { return Begun.load(); }

void BeginShutdown(int deadlineMs, int hardLimitMs)
{
    if (Begun.exchange(true))
        return;
    // A job under way in a window ends at its next safe point: its window
    // closes only then.
    TJobStop::StopAll();
    const auto now = std::chrono::steady_clock::now();
    std::atexit(MarkExiting);
    std::thread(Watch, now + std::chrono::milliseconds(deadlineMs),
                now + std::chrono::milliseconds(std::max(deadlineMs, hardLimitMs)))
        .detach();
    if (qApp)
        new TWaitingCloser(qApp);
}

TShutdownKeepingWrite::TShutdownKeepingWrite() { ++KeepingWrites; }

TShutdownKeepingWrite::~TShutdownKeepingWrite() { --KeepingWrites; }
