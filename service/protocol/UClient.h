#pragma once
// The client end of the protocol: `TMyClient` makes one exchange per
// connection (connect, write one frame, read one frame, disconnect), with a
// time-out on each step; `TServiceRequest` builds, seals and sends one
// request and opens its reply. The main program, the administrator program
// and the service's liveness probe all use them.

#include "Streams.h"
#include "UProtocol.h"

#include <QString>

#include <cstdint>

class TMyClient {
public:
    static constexpr int DefaultTimeoutMs = 5000;

    explicit TMyClient(const QString &host = QStringLiteral("127.0.0.1"), uint16_t port = DefaultServicePort)
        : FHost(host), FPort(port)
    {
    }

    const QString &Host() const { return FHost; }
    void SetHost(const QString &host) { FHost = host; }
    uint16_t Port() const { return FPort; }
    void SetPort(uint16_t port) { FPort = port; }
    // The time allowed for the connect, and again for the write and for the
    // read of the reply.
    int Timeout() const { return FTimeoutMs; }
    void SetTimeout(int ms) { FTimeoutMs = ms; }

    // One round trip: the stream goes out whole as a frame and is replaced
    // by the reply (rewound; empty when the reply length was zero or less).
    // ENetError when the connection, the write or the read fails.
    void Exchange(TMemoryStream &stream);
    // As Exchange; true only when a reply of positive length came.
    bool Send(TMemoryStream &stream) noexcept;
    // Opens a connection and closes it again; true when it opened.
    bool TryConnect() noexcept;

    // The two ends of the last connection that opened (dotted IPv4).
    const QString &LocalAddress() const { return FLocalAddress; }
    const QString &PeerAddress() const { return FPeerAddress; }

private:
    QString FHost;
    uint16_t FPort;
    int FTimeoutMs = DefaultTimeoutMs;
    QString FLocalAddress;
    QString FPeerAddress;
};

// A reply as the client reads it: signature, status byte and the echoed
// id; Body stands just after the id, at the reply's own fields.
struct TServiceReply {
    uint16_t Signature = 0;
    uint8_t Status = 0;
    QString Id;
    TMemoryStream Body;
};

// Deciphers a reply with the id of its request and reads its header.
// EReadError when it is too short for one.
TServiceReply OpenServiceReply(TMemoryStream &stream, const QString &id, const TStreamI &idea = RCCC);

class TServiceRequest {
public:
    // The header is written at once; `id` defaults to a fresh GetNewId().
    TServiceRequest(uint16_t signature, uint8_t command, const QString &id = QString());

    const QString &Id() const { return FId; }
    // The message so far; fields are appended at its end.
    TMemoryStream &Stream() { return FStream; }
    TServiceRequest &AddStr(const QString &text);

    // Seals a copy of the message, exchanges it and opens the reply with
    // the id. ENetError when the exchange fails or no reply comes; a reply
    // too short for its header raises EReadError. The caller compares the
    // echoed id and reads the status.
    TServiceReply Send(TMyClient &client, const TStreamI &idea = RCCC) const;

private:
    QString FId;
    TMemoryStream FStream;
};
