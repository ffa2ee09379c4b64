// Part of every test and benchmark program (cmake/Borvina.cmake,
// bench/CMakeLists.txt), however it is started, by ctest, by a script or by
// hand: before main, and so before any test, the program gets
// a data root of its own and the build's lock folder of the database engine.
// Without them its first database call would make the engine's lock folder
// in the machine's data root (/var/lib/borvina for root) or the user's,
// beside an installed system's files and shared with its programs, and what
// a test writes to the data root would land there too. A root or a lock
// folder that the caller names is kept; the programs a test starts inherit
// both. The root is removed after main by the process that made it, never
// by a child forked from it that ends through exit.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

struct TTestProgramEnvironment {
    std::unique_ptr<QTemporaryDir> Root;
    pid_t Maker = ::getpid();

    TTestProgramEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            ::setenv("FIREBIRD_LOCK", BORVINA_TEST_LOCK_FOLDER, 1);
        if (!qEnvironmentVariableIsEmpty("BORVINA_ROOT"))
            return;
        Root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/borvina-test-root-XXXXXX"));
        if (Root->isValid())
            ::setenv("BORVINA_ROOT", QFile::encodeName(Root->path()).constData(), 1);
    }
    ~TTestProgramEnvironment()
    {
        if (Root && ::getpid() != Maker)
            Root->setAutoRemove(false);
    }
};

const TTestProgramEnvironment gTestProgramEnvironment;

} // namespace
