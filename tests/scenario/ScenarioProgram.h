#pragma once
// The main program of a scenario, started as a user starts it (its real
// entry, the start-up's parts bound as the program binds them), with a road
// of user steps run once the user is logged in and the program has settled.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class TMainForm;

// Runs the main program; `road` runs once the user is logged in and no
// window of the start-up waits for an answer, then the program is closed
// (a question on closing is answered "No"). `started`, when given, runs
// once the application exists, before the main window and its login (a
// scenario answers the login dialog from there). The exit code of the
// program.
int RunProgram(int argc, char **argv, const std::function<void(TMainForm &)> &road,
               const std::function<void()> &started = {});

// Lets the program idle a moment, as between two clicks of a user: the
// main window sets its commands after the active window while it idles.
void Idle(int ms = 30);

// The digits of a shown amount (the thousands separator follows the
// regional settings).
QString ScenarioDigits(const QString &shown);

// While it lives, what the program asks the desktop to open (a browser, the
// mail program, a document or a help file) is recorded here instead of
// starting a program.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder();
    ~TUrlRecorder() override;
    QStringList Urls;
public slots:
    void Open(const QUrl &url);
};
