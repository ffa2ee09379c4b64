/*
 * Runs the real program entry with its main-window factory wrapped, so that a test can act on the
 * form from inside the program's own event loop. One timer polls until the login is done, runs the
 * road once and closes the form, while a second timer answers what the closing asks. The other
 * helpers spend time in a nested event loop, reduce a shown amount to its digits and catch URLs
 * handed to the desktop.
 */
#include "ScenarioProgram.h"

#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UMainForm.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

int RunProgram(int argc, char **argv, const std::function<void(TMainForm &)> &road,
               const std::function<void()> &started)
{
    TProgramParts parts = BorvinaProgramParts();
    // Copied before the member is replaced; a wrapper that read the member later would call
    // itself.
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create, road, started](std::unique_ptr<TSharedMem> mark) {
        if (started)
            started();
        std::unique_ptr<QWidget> window = create(std::move(mark));
        auto *form = static_cast<TMainForm *>(window.get());
        auto *poll = new QTimer(form);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, form, [form, poll, clock, road] {
            if (clock.elapsed() > TestWaitMs(60000)) {
                poll->stop();
                ADD_FAILURE() << "no login within " << TestWaitMs(60000) / 1000 << " s";
                form->close();
                return;
            }
            // Logged in, and no window of the start-up waits for an answer.
            if (form->Core().TakiDa != 1 || QApplication::activeModalWidget())
                return;
            // Stopped before the road runs: a road that idles spins a nested event loop, where a
            // live poll would start it again.
            poll->stop();
            road(*form);
            // A road that stopped half-way may leave a changed project:
            // closing then asks, and is answered "No".
            auto *answer = new QTimer(form);
            QObject::connect(answer, &QTimer::timeout, form, [] {
                if (QWidget *box = QApplication::activeModalWidget()) {
                    for (QPushButton *button : box->findChildren<QPushButton *>())
                        if (button->isVisible() && button->property("tag").toInt() == IDNO) {
                            button->click();
                            return;
                        }
                    box->close();
                }
            });
            // Has to run before close(), which is held up by a modal question; the timer then
            // fires in that question's own loop.
            answer->start(50);
            form->close();
        });
        poll->start(100);
        return window;
    };
    return ProgramEntry(argc, argv, parts);
}

void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ScenarioDigits(const QString &shown)
{
    QString digits;
    // The decimal separator goes too, so "-1 234,50" becomes "-123450".
    for (QChar c : shown)
        if (c.isDigit() || c == QLatin1Char('-'))
            digits += c;
    return digits;
}

namespace {
const char *const RecordedSchemes[] = {"file", "http", "https", "mailto"};
}

TUrlRecorder::TUrlRecorder()
{
    // Qt calls the handler by this method name, so Open has to stay a slot taking one QUrl.
    for (const char *scheme : RecordedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

TUrlRecorder::~TUrlRecorder()
{
    for (const char *scheme : RecordedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TUrlRecorder::Open(const QUrl &url) { Urls << url.toString(); }
