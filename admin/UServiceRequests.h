#pragma once
// The service as the administrator program sees it: where it listens (the
// parameter file, else the address the service publishes in the registry
// store), the probe, the control commands and the status reply read into
// the lists of listening ports and connected workstations. Every exchange is
// one synchronous round trip on a connection of its own.

#include "UAdminGlobals.h"
#include "UClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

class TStream;

// One listening port of the service, or one connected workstation (the
// service keeps workstations in a type of its own, TConnectedInfo).
struct TAdminConnectedInfo {
    // A port: the ";"-separated addresses it listens on; a workstation: its IP.
    QString Address;
    // A port: its number; a workstation: its listener's port.
    int32_t Port = 0;
    QDateTime Made = QDateTime::currentDateTime();
    // Workstations only.
    QString UserName{};
};

// Workstations by computer name, in the order of the reply.
using TWorkstationList = QList<std::pair<QString, TAdminConnectedInfo>>;

// How a control command ended.
enum class TCommandResult {
    Done,     // the service answered with the command's own status
    Refused,  // it answered, but with another status (3: refused or failed)
    NoAnswer, // no reply, or a reply to another request
};

class TServiceLink {
public:
    explicit TServiceLink(TAdminGlobals &globals);

    TAdminGlobals &G;
    TMyClient Client;
    // The registry store that the service publishes its address in; empty:
    // the machine scope.
    QString RegistryFile;

    // The last probe was answered.
    bool ServiceLinked = false;
    // -2 service stopped, -1 not found; else the mode the service reported.
    int WorkMode = -1;
    // A status reply has been read since start.
    bool StatusReceived = false;
    int ConnectedCount = 0;
    QString ServerName;
    QString Note;
    // The service's version text, plain.
    QString Version;
    QList<TAdminConnectedInfo> PortList;
    TWorkstationList WorkstationList;

    // Finds the service (unless linked): the parameter file's [PROTOCOL]
    // FACTIP and FACTPORT and the database account of [FIREBIRD]; without
    // the file, the address the service publishes in the registry store,
    // then the older values; none: 127.0.0.1:41000. Then probes it and sets
    // ServiceLinked.
    void LoadConnectionSettings();
    // Command 144: true only for the ping's own status and the echoed id.
    bool PingService();
    // A control command (110, 111, 114, 151) with its strings (empty ones
    // are left out), under a fresh id. Done only on the command's own status
    // (110: 52, or 110 from a service already paused).
    TCommandResult SendServiceCommand(uint8_t command, const QStringList &strings = {});
    // Command 109: on an answer with the echoed id and status 109 the block
    // is read (ReadServerStatus); false when none was read.
    bool RequestServerStatus();
    // The server-information block into the lists and fields. A wrong magic
    // empties the port list and reads nothing more; a block cut short keeps
    // what was read.
    void ReadServerStatus(TStream &stream);

    // Whether the text occurs in the address list of one of the ports.
    bool IsServiceAddress(const QString &address) const;
    // Workstations whose user name is not blank.
    int CountUsers() const;
};
