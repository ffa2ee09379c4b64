#include "GuiTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

void TypeKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void WithModal(const std::function<void()> &open, const std::function<void(QWidget *)> &interact, int timeoutMs)
{
    WithModalOver(nullptr, open, interact, timeoutMs);
}

void WithModalOver(QWidget *under, const std::function<void()> &open, const std::function<void(QWidget *)> &interact,
                   int timeoutMs)
{
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (dialog && dialog != under && dialog->isVisible()) {
            poll.stop();
            seen = true;
            ProcessEvents();
            interact(dialog);
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->close();
            }
        } else if (clock.elapsed() > timeoutMs) {
            poll.stop();
            ADD_FAILURE() << "no modal dialog opened";
            if (dialog && dialog != under)
                dialog->close();
        }
    });
    poll.start();
    open();
    poll.stop();
    if (!seen)
        ADD_FAILURE() << "no modal dialog was shown";
}

void WhenNextModalShows(QWidget *current, const std::function<void(QWidget *)> &interact, int timeoutMs)
{
    auto *poll = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QPointer<QWidget> before = current;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, clock, before, interact, timeoutMs] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        const bool next = dialog && dialog != before && dialog->isVisible();
        if (!next && clock->elapsed() <= timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (!next) {
            ADD_FAILURE() << "no next modal dialog opened";
            return;
        }
        ProcessEvents();
        interact(dialog);
        if (dialog && dialog->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            dialog->close();
        }
    });
    poll->start();
}

void Answer(QWidget *box, int result)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->property("tag").toInt() == result) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button answering " << result;
    box->close();
}

QString BoxText(QWidget *box)
{
    auto *info = box->findChild<QTextBrowser *>(QStringLiteral("pnInfo"));
    return info ? info->toPlainText() : QString();
}

TBoxRecorder::TBoxRecorder(int result) : TBoxRecorder([result](const QString &) { return result; }) {}

TBoxRecorder::TBoxRecorder(std::function<int(const QString &)> answer) : FPoll(std::make_unique<QTimer>())
{
    FPoll->setInterval(5);
    QObject::connect(FPoll.get(), &QTimer::timeout, [this, answer = std::move(answer)] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || box->objectName() != QLatin1String("fmQVMessageBox"))
            return;
        Texts << BoxText(box);
        Answer(box, answer(Texts.last()));
    });
    FPoll->start();
}

TBoxRecorder::~TBoxRecorder() = default;

TSignalAtTheFirst::TSignalAtTheFirst(int signo, std::function<bool(QObject *)> kind)
    : FSigno(signo), FKind(std::move(kind))
{
    qApp->installEventFilter(this);
}

TSignalAtTheFirst::~TSignalAtTheFirst() { qApp->removeEventFilter(this); }

bool TSignalAtTheFirst::eventFilter(QObject *watched, QEvent *event)
{
    if (!FDone && event->type() == QEvent::Show && watched->isWidgetType() && FKind(watched)) {
        FDone = true;
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(static_cast<QWidget *>(watched))] {
                RaisedWhileOpen = window && window->isVisible() &&
                                  (QApplication::activeModalWidget() == window ||
                                   QApplication::activePopupWidget() == window);
                ::raise(FSigno);
            },
            Qt::QueuedConnection);
    }
    return false;
}

TSignalAtTheBox::TSignalAtTheBox(int signo)
    : TSignalAtTheFirst(signo, [](QObject *o) { return o->objectName() == QLatin1String("fmQVMessageBox"); })
{
}

TSignalWhileRunning::TSignalWhileRunning(int signo, QString progressBar) : FTimer(new QTimer(this))
{
    connect(FTimer, &QTimer::timeout, this, [this, signo, progressBar] {
        for (QWidget *window : QApplication::topLevelWidgets())
            for (auto *bar : window->findChildren<QProgressBar *>(progressBar))
                if (bar->isVisible() && bar->value() > bar->minimum() && bar->value() < bar->maximum()) {
                    FTimer->stop();
                    Raised = true;
                    ::raise(signo);
                    return;
                }
    });
    FTimer->start(0);
}

int ChildCheck(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok ? 0 : 1;
}

void ChildEndWith(int failures)
{
    std::fflush(stderr);
    std::_Exit(failures);
}
