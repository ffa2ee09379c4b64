#pragma once
// Helpers of the service tests: requests made and read as a client does,
// and a workstation's liveness listener.

#include "NetTestSupport.h"
#include "UClient.h"
#include "ULogonRecord.h"
#include "UProtocol.h"
#include "UServer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBorvinaServerServiceUA;
struct TServerInfoBlock;

// A request as the clients build it: signature, command, id (absent when
// empty) and strings.
TMemoryStream SealedRequest(uint16_t sig, uint8_t cmd, const QString &id, const QStringList &strings = {},
                            const QByteArray &tail = QByteArray());
// Hands one request to the service's dispatcher as if it came from `peer`
// to `local`, and opens the reply with `replyId` (the request's id, or
// NoRequestId for the commands that carry none).
TServiceReply Call(TBorvinaServerServiceUA &svc, uint16_t sig, uint8_t cmd, const QString &id,
                   const QStringList &strings = {}, const QString &peer = QStringLiteral("127.0.0.1"),
                   const QByteArray &tail = QByteArray(), const QString &replyId = QString());

// One request over the network with the client, whose reply must carry its
// id; the status request's block.
TServiceReply SendOver(TMyClient &client, uint16_t sig, uint8_t cmd, const QStringList &strings = {},
                       const QByteArray &tail = QByteArray());
TServerInfoBlock StatusOver(TMyClient &client);
// One request to the service's port on loopback from a connection that comes
// from the source address (any of 127.0.0.0/8), answered with its id.
TServiceReply SendFrom(const QString &source, uint16_t port, uint16_t sig, uint8_t cmd, const QStringList &strings = {},
                       const QByteArray &tail = QByteArray(), int timeoutMs = 10000);

// The logon record of a workstation.
TLogonRecord LogonRequestRecord(const QString &name, const QString &stamp, const QString &ip, int port);

// A workstation's listener that answers liveness probes.
class TFakeWorkstation {
public:
    TFakeWorkstation();
    uint16_t Port() const { return FPort; }
    // "<computer>[127.0.0.1:<port>]"
    QString Name(const QString &computer) const;
    void Close() { FServer.reset(); }

private:
    uint16_t FPort;
    TRequestQueue FQueue;
    std::unique_ptr<TMyServer> FServer;
};
