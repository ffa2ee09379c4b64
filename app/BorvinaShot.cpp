// BorvinaShot: the main program as it starts, logs in and shows its main
// window, which is then written as a picture (for the README) and closed.
//
//   BORVINA_SHOT_FILE  the PNG to write (default main-window.png)
//
// Exit code 0 when the picture was written; 1 when the login did not
// finish within a minute or the file could not be written.

#include "UBorvinaProgram.h"
#include "UMainForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    TProgramParts parts = BorvinaProgramParts();
    const auto create = parts.CreateMainWindow;
    static int rc = 1;
    parts.CreateMainWindow = [create](std::unique_ptr<TSharedMem> mark) {
        std::unique_ptr<QWidget> window = create(std::move(mark));
        auto *form = static_cast<TMainForm *>(window.get());
        auto *poll = new QTimer(form);
        auto *clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, form, [form, poll, clock] {
            // Logged in, and the start screen has had its time to settle.
            static qint64 loggedInAt = -1;
            if (form->Core().TakiDa == 1 && loggedInAt < 0)
                loggedInAt = clock->elapsed();
            if (loggedInAt >= 0 && clock->elapsed() - loggedInAt > 1500) {
                poll->stop();
                const QString file = qEnvironmentVariableIsSet("BORVINA_SHOT_FILE")
                                       ? qEnvironmentVariable("BORVINA_SHOT_FILE")
                                       : QStringLiteral("main-window.png");
                if (form->grab().save(file, "PNG")) {
                    rc = 0;
                    std::printf("written %s\n", qPrintable(file));
                } else {
                    std::fprintf(stderr, "BorvinaShot: cannot write %s\n", qPrintable(file));
                }
                form->close();
            } else if (clock->elapsed() > 60000) {
                poll->stop();
                std::fprintf(stderr, "BorvinaShot: no login within a minute\n");
                form->close();
            }
        });
        poll->start(200);
        return window;
    };
    const int exitCode = ProgramEntry(argc, argv, parts);
    return exitCode != 0 ? exitCode : rc;
}
