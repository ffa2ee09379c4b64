#pragma once
// The status page of the main window: the service's state as HTML, and
// which actions of the window that state allows. Every text that came from
// the service is escaped; a listening port's check box is a link "ap:<port>"
// (clicking it forgets the port), drawn ticked, and plain text when it is
// the last port, which cannot be forgotten.

#include <QString>

#include <map>

class TServiceLink;

// States of the service as the service manager reports them.
enum TServiceState : int {
    ssUnknown = 0, // not installed or not reachable
    ssStopped = 1,
    ssStartPending = 2,
    ssStopPending = 3,
    ssRunning = 4,
    ssContinuePending = 5,
    ssPausePending = 6,
    ssPaused = 7,
};
bool IsStoppedState(int state);
bool IsActiveState(int state);

struct TStatusPage {
    QString Html;
    // Action name -> enabled, for the actions the page decides on.
    std::map<QString, bool> Enabled;
};

// What the page shows besides the service's reply.
struct TStatusPageContext {
    // The service manager's state (TServiceState).
    int ServiceState = ssUnknown;
    bool Ukrainian = true;
    // The built-in administrator has no password.
    bool AdminWithoutPassword = false;
};

TStatusPage BuildStatusPage(const TServiceLink &link, const TStatusPageContext &context);
// The page shown while the service is asked.
QString WaitingPage();
// "<port>" of a link "ap:<port>"; 0 when the link is none.
int PortOfPageLink(const QString &link);
