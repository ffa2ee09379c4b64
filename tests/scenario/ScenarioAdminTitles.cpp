// The administrator program as it starts, on the data root of BORVINA_ROOT
// and the desktop of DISPLAY, for the test of the titles a desktop shows:
// it opens the users window ("Администрирование") over its main window and
// prints, for each of the two, "<own title>|<title the desktop shows>", then
// ends. Exit code 1 when a title cannot be read.

#include "TestDesktop.h"
#include "SharedMem.h"
#include "UAdminProgram.h"
#include "UfmListUsers.h"
#include "UfmMain.h"
#include "UAdminCore.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

int Failures = 0;

void Print(QWidget *window)
{
    QString error;
    const QString shown = DesktopTitle(window->winId(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        ++Failures;
    }
    std::printf("%s|%s\n", window->windowTitle().toUtf8().constData(), shown.toUtf8().constData());
    std::fflush(stdout);
}

// Once the users window shows: both windows' titles, then the end.
class TTitles : public QObject {
public:
    explicit TTitles(QWidget *main) : FMain(main) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *users = event->type() == QEvent::Show ? dynamic_cast<TfmListUsers *>(watched) : nullptr;
        if (!users || FDone)
            return false;
        FDone = true;
        QTimer::singleShot(0, users, [this, users = QPointer<QWidget>(users)] {
            if (FMain)
                Print(FMain);
            if (users)
                Print(users);
            QCoreApplication::exit(Failures ? 1 : 0);
        });
        return false;
    }

private:
    QPointer<QWidget> FMain;
    bool FDone = false;
};

} // namespace

int main(int argc, char **argv)
{
    TAdminProgramParts parts = AdminProgramParts();
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create](std::unique_ptr<TSharedMem> mark, const QString &root) {
        std::unique_ptr<TfmMain> window = create(std::move(mark), root);
        auto *titles = new TTitles(window.get());
        titles->setParent(window.get());
        qApp->installEventFilter(titles);
        QTimer::singleShot(0, window.get(), [w = window.get()] { ShowUsersAdministration(w, w->Core().ibNb); });
        return window;
    };
    char *programOnly[] = {argv[0], nullptr};
    (void)argc;
    return AdminProgramEntry(1, programOnly, parts);
}
