// The main of every GUI test binary: one QApplication on the offscreen
// platform (unless the environment names another), then the tests. Each
// process keeps the program's defaults file in a folder of its own, since
// the test runner starts many test processes at once.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir defaults;
    if (defaults.isValid() && qEnvironmentVariableIsEmpty("BORVINA_DEFAULTS_DIR"))
        qputenv("BORVINA_DEFAULTS_DIR", defaults.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
