// The systemd unit of the service, read as systemd reads it: the data root
// it is given is the one it may write, and nothing in it makes systemd
// change that folder's owner, group or mode (a Firebird server's group keeps
// the database files there). Where systemd-analyze is installed, the unit as
// installed passes its check without a remark.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString UnitTemplate()
{
    QFile f(QStringLiteral(BORVINA_SYSTEMD_DIR "/borvinasvc.service.in"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The settings of one section, every value of a key in order.
QMultiMap<QString, QString> Section(const QString &unit, const QString &name)
{
    QMultiMap<QString, QString> values;
    QString current;
    for (const QString &raw : unit.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current == name && eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

TEST(ServiceUnitTest, TheDataRootIsWrittenAndKeptAsInstalled)
{
    const QString unit = UnitTemplate();
    ASSERT_FALSE(unit.isEmpty());
    const QMultiMap<QString, QString> service = Section(unit, QStringLiteral("Service"));
    EXPECT_EQ(service.value(QStringLiteral("User")), QStringLiteral("borvina"));

    QString root;
    for (const QString &env : service.values(QStringLiteral("Environment")))
        if (env.startsWith(QStringLiteral("BORVINA_ROOT=")))
            root = env.mid(13);
    EXPECT_EQ(root, QStringLiteral("/var/lib/borvina"));
    // Writable in the sandbox, and required: a missing data root stops the
    // start instead of a service without its databases.
    EXPECT_EQ(service.value(QStringLiteral("ProtectSystem")), QStringLiteral("strict"));
    EXPECT_TRUE(service.values(QStringLiteral("ReadWritePaths")).contains(root));
    // Each of these makes systemd own the folder it names: it gives it the
    // unit's user and group (all its files with it) and its mode.
    for (const char *key : {"StateDirectory", "StateDirectoryMode", "RuntimeDirectory", "CacheDirectory",
                            "LogsDirectory", "ConfigurationDirectory", "DynamicUser"})
        EXPECT_FALSE(service.contains(QString::fromLatin1(key))) << key;
}

TEST(ServiceUnitTest, SystemdFindsNothingToRemarkInTheInstalledUnit)
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The programs' folder of this build, where BorvinaSvc is.
    QString unit = UnitTemplate();
    unit.replace(QStringLiteral("@BORVINA_PROGRAM_DIR@"), QFileInfo(QStringLiteral(BORVINA_SVC_EXE)).absolutePath());
    unit.replace(QStringLiteral("@BORVINA_UNIT_FILE@"), dir.filePath(QStringLiteral("borvinasvc.service")));
    ASSERT_FALSE(unit.contains(QLatin1Char('@')));
    QFile f(dir.filePath(QStringLiteral("borvinasvc.service")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(unit.toUtf8());
    f.close();

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(analyze, {QStringLiteral("verify"), f.fileName()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    // Remarks about the unit itself (unknown keys, values that do not parse)
    // name its file; anything about the machine does not.
    EXPECT_FALSE(output.contains(f.fileName())) << output.toStdString();
}

} // namespace
