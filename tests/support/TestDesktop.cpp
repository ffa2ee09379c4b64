#include "TestDesktop.h"

#include "TestSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>

TTestDesktop::TTestDesktop()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        FError = QStringLiteral("Xvfb is not installed");
        return;
    }
    // The server picks a free display and writes its number to standard
    // output once it accepts connections.
    FServer.setProcessChannelMode(QProcess::SeparateChannels);
    FServer.setStandardErrorFile(QProcess::nullDevice());
    FServer.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x900x24")});
    if (!FServer.waitForStarted(TestWaitMs(10000))) {
        FError = QStringLiteral("Xvfb did not start: ") + FServer.errorString();
        return;
    }
    QByteArray number;
    while (!number.contains('\n') && FServer.state() == QProcess::Running)
        if (FServer.waitForReadyRead(TestWaitMs(30000)))
            number += FServer.readAllStandardOutput();
        else
            break;
    number = number.trimmed();
    if (number.isEmpty()) {
        FError = QStringLiteral("Xvfb named no display");
        return;
    }
    FDisplay = QLatin1Char(':') + QString::fromLatin1(number);
    FHadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    FOldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", FDisplay.toLatin1());
}

TTestDesktop::~TTestDesktop()
{
    if (FServer.state() != QProcess::NotRunning) {
        FServer.terminate();
        if (!FServer.waitForFinished(TestWaitMs(10000))) {
            FServer.kill();
            FServer.waitForFinished();
        }
    }
    if (FDisplay.isEmpty())
        return;
    if (FHadDisplay)
        qputenv("DISPLAY", FOldDisplay);
    else
        qunsetenv("DISPLAY");
}

QString DesktopTitle(unsigned long window, QString *error)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(TestWaitMs(10000)) || xprop.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("xprop: ") + xprop.errorString() + QLatin1Char(' ')
                     + QString::fromLocal8Bit(xprop.readAllStandardError());
        return {};
    }
    // _NET_WM_NAME = "the title"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    static const QRegularExpression quoted(QStringLiteral("^_NET_WM_NAME = \"(.*)\"$"));
    const QRegularExpressionMatch m = quoted.match(out);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("xprop said: ") + out;
        return {};
    }
    QString title = m.captured(1);
    title.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return title;
}
