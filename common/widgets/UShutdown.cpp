#include "UShutdown.h"

#include "UClassLogFile.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<bool> Begun{false};
std::atomic<int> KeepingWrites{0};
// The process runs its exit handlers: the log may be gone already.
std::atomic<bool> Exiting{false};

void MarkExiting() { Exiting = true; }

// Closes a modal window as its Cancel does.
void CloseModal(QWidget *window)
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

// Closes the modal window on top, again and again, and every modal window
// as it shows. A window's Cancel may run code that opens yet another modal
// loop, which keeps this timer from firing: the window of that loop is
// closed from the event that shows it, on the loop's own turn.
class TModalCloser : public QObject {
public:
    explicit TModalCloser(QObject *parent) : QObject(parent)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [] { CloseModal(QApplication::activeModalWidget()); });
        timer->start(20);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal())
                QMetaObject::invokeMethod(
                    this, [window = QPointer<QWidget>(w)] { CloseModal(window); }, Qt::QueuedConnection);
        }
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
    const auto now = std::chrono::steady_clock::now();
    std::atexit(MarkExiting);
    std::thread(Watch, now + std::chrono::milliseconds(deadlineMs),
                now + std::chrono::milliseconds(std::max(deadlineMs, hardLimitMs)))
        .detach();
    if (qApp)
        new TModalCloser(qApp);
}

TShutdownKeepingWrite::TShutdownKeepingWrite() { ++KeepingWrites; }

TShutdownKeepingWrite::~TShutdownKeepingWrite() { --KeepingWrites; }
