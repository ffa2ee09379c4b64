#pragma once
// A desktop of a test's own: an X server (Xvfb) on a display number it
// chooses itself, so that a window can be looked at as a real desktop shows
// it rather than on the offscreen platform, which shows nothing.

#include <QProcess>
#include <QString>

class TTestDesktop {
public:
    // Starts the server and points DISPLAY at it; Error() says why it did
    // not start (Xvfb not installed, no display free).
    TTestDesktop();
    // Stops the server; DISPLAY is set back.
    ~TTestDesktop();
    TTestDesktop(const TTestDesktop &) = delete;
    TTestDesktop &operator=(const TTestDesktop &) = delete;

    bool Ready() const { return FError.isEmpty(); }
    const QString &Error() const { return FError; }
    // ":N"
    const QString &Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FDisplay;
    QString FError;
    QByteArray FOldDisplay;
    bool FHadDisplay = false;
};

// The title that the desktop shows for the X window `window` (its
// _NET_WM_NAME as xprop reads it from the server); empty with `error` set
// when it cannot be read.
QString DesktopTitle(unsigned long window, QString *error = nullptr);
