#pragma once
// The main program's side of the service: the client that carries each
// exchange, the logoff that every way out of the program sends, the
// question whether the service runs on this computer, and the liveness
// listener on which the service checks that this workstation still runs.

#include "UClient.h"
#include "UServer.h"

#include <QString>

#include <cstdint>
#include <memory>

class TMemoryStream;

// The name under which the logon registered this workstation: the computer
// name, then "[" own address ":" listener port "]" (set by the start-up).
extern QString ComputerNameForServer;
// The workstation's own IPv4 text and the port of its listener.
extern QString TCPIPAddr;
extern int SuperPort;

// The client of the main window; nullptr outside its life.
extern TMyClient *MYCli;

// One exchange with the service through MYCli: the sealed request in the
// stream goes out and the stream gets the reply. Any failure (no client,
// no connection, no reply) raises EInvalid with an empty message.
void SendStreamToServer(TMemoryStream &stream);

// The logoff (command 2) with ComputerNameForServer, sealed; no reply is
// read and every failure is ignored.
void CloseApplication();

// Whether the service runs on this computer: its pid file is held in the
// data root of this user or in the machine's (/var/lib/borvina).
bool CheckStatusServer();

// The liveness listener (the main program's TMyServer): answers the
// service's probe (command 6) with the same signature, command and id, one
// probe at a time in arrival order, and closes every other connection
// without a word: nothing it deciphered ever goes back.
class TLivenessListener {
public:
    // The wait bound of a queued probe.
    static constexpr int64_t TimeWork = 3600000;

    // `address` (the workstation's own IPv4 text) is a label only.
    TLivenessListener(const QString &address, uint16_t port);
    TLivenessListener(const TLivenessListener &) = delete;
    TLivenessListener &operator=(const TLivenessListener &) = delete;

    // Starts listening; Status() tells whether it did.
    bool Start();
    bool Status() const { return FServer.Listening(); }
    const QString &Adr() const { return FServer.Address(); }
    uint16_t Port() const { return FServer.Port(); }
    const TRequestQueue &Queue() const { return FQueue; }

private:
    TRequestQueue FQueue{TimeWork};
    TMyServer FServer;
};

// The listener of the main window (MySrv); nullptr until the start-up
// creates it.
extern TLivenessListener *MySrv;

// A started listener on the first port from `firstPort` up to 64999 that
// can be bound; nullptr when none can.
std::unique_ptr<TLivenessListener> StartLivenessListener(const QString &address, int firstPort);
