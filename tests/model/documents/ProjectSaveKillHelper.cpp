// Loads a stored project, changes the project and every estimate, saves it
// and kills its own process (SIGKILL, as kill -9 does): the tests of the
// project's storage need a save cut short.
//   project_save_kill_helper <projects database> <project GUID> <step>
// step: a number k kills the process as it begins to write estimate k + 1
// (k estimates and the project's row written, nothing committed); "after"
// kills it right after the save returned. Exits 3 when the step never
// came. FIREBIRD_LOCK must name a lock folder of this process alone: a
// process killed inside the embedded engine may leave the engine's shared
// memory locked for every other process of that folder.

#include "ProjectStorageSupport.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

[[noreturn]] void Die()
{
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
    ::pause();
    std::_Exit(4);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QByteArray lock = qgetenv("FIREBIRD_LOCK");
    if (lock.isEmpty() || lock.startsWith("/tmp/firebird")) {
        std::fprintf(stderr, "project_save_kill_helper: FIREBIRD_LOCK must name a folder of its own\n");
        return 2;
    }
    const QString step = QString::fromLatin1(argv[3]);
    bool number = false;
    const int killAt = step.toInt(&number);
    if (!number && step != QStringLiteral("after"))
        return 2;

    PrepareProjectKinds();
    TIBDatabase db;
    db.SetDatabaseName(QString::fromLocal8Bit(argv[1]));
    db.SetAccount(DefaultIBAccount());
    db.Open();
    auto p = LoadProject(db, QString::fromLatin1(argv[2]));
    if (!p)
        return 3;
    p->Name += QStringLiteral(" (змінено)");
    p->ModifyProp = true;
    p->StateDoc = 2;
    for (int i = 0; i < p->GetCount(); ++i) {
        auto *smeta = static_cast<TSmetaDocumentBase *>(p->GetItem(i));
        AppendRate(*smeta->Rasc, 1, 0, 1);
        smeta->StateDoc = 2;
        smeta->RascModify = true;
    }
    p->CalcDocument(nullptr, nullptr, false);

    // An estimate's rate stream reports its count of lines first (the lines
    // report theirs with -1); the save builds it before it writes the row.
    int begun = 0;
    const TStreamProgress progress = [&](const QString &text, int, int, QString &, int kind) {
        if (text == QStringLiteral("@") && kind == 0 && number && begun++ == killAt)
            Die();
    };
    p->SaveToBase(db, progress);
    if (!number)
        Die();
    return 3;
}
