// The administrator program as it runs (its start-up, its signal handling,
// its windows), for the test of a signal that comes while a database is
// restored from its archive:
//   restore_signal_helper <database file> <archive file>
// on the data root of BORVINA_ROOT. Once the main window is up it restores
// the database from the archive as the users window does (the file moved
// aside first, given back when the restore fails), and prints "running"
// once the progress window has shown the engine's report of the data under
// way; there it waits for the signal. When the restore returns it prints
// "restored" or "not restored".

#include "SharedMem.h"
#include "UAdminGlobals.h"
#include "UAdminProgram.h"
#include "UDomains.h"
#include "UfmMain.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString archive = QString::fromLocal8Bit(argv[2]);
    TAdminProgramParts parts = AdminProgramParts();
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create, database, archive](std::unique_ptr<TSharedMem> mark, const QString &root) {
        std::unique_ptr<TfmMain> window = create(std::move(mark), root);
        // The report of a table's rows under way: the restore has work left.
        auto *watch = new QTimer(window.get());
        QObject::connect(watch, &QTimer::timeout, watch, [watch] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *report = w->findChild<QPlainTextEdit *>(QStringLiteral("mmReport")))
                    if (report->toPlainText().contains(QLatin1String("records restored"))) {
                        watch->stop();
                        Say("running");
                        return;
                    }
        });
        watch->start(10);
        QTimer::singleShot(0, window.get(), [database, archive] {
            Say(RestoreIntoFile(database, archive, 0, QString(), AdminGlobals()) ? "restored" : "not restored");
        });
        return window;
    };
    char *programOnly[] = {argv[0], nullptr};
    return AdminProgramEntry(1, programOnly, parts);
}
