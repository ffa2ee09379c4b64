/*
 * Builds service requests, delivers them by one of three routes and opens the replies. `Call`
 * hands the bytes of `SealedRequest` straight to the dispatcher, `SendFrom` writes the same bytes
 * to a socket of its own, and `SendOver` leaves building and sending to the client class. The
 * checks on replies are `EXPECT`s: a mismatch fails the test, but the reply is still returned.
 */
#include "ServiceTestSupport.h"

#include "UBorvinaService.h"
#include "UServerInfoBlock.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

TMemoryStream SealedRequest(uint16_t sig, uint8_t cmd, const QString &id, const QStringList &strings,
                            const QByteArray &tail)
{
    TMemoryStream s;
    s.WriteValue<uint16_t>(sig);
    s.WriteByte(cmd);
    // An empty id is left out altogether, not written as an empty string, so the strings then
    // follow the command directly.
    if (!id.isEmpty())
        StrToStream(s, id);
    for (const QString &str : strings)
        StrToStream(s, str);
    s.WriteBytes(tail);
    SealRequest(s);
    return s;
}

TServiceReply Call(TBorvinaServerServiceUA &svc, uint16_t sig, uint8_t cmd, const QString &id,
                   const QStringList &strings, const QString &peer, const QByteArray &tail, const QString &replyId)
{
    TMemoryStream s = SealedRequest(sig, cmd, id, strings, tail);
    // The stream goes both ways: `Dispatch` takes the request from it and leaves the reply in it.
    svc.Dispatch(s, QStringLiteral("10.1.2.3"), peer);
    // A `replyId` that is given wins, then the request's own id, then `NoRequestId`.
    return OpenServiceReply(s, replyId.isEmpty() ? (id.isEmpty() ? NoRequestId : id) : replyId);
}

TServiceReply SendOver(TMyClient &client, uint16_t sig, uint8_t cmd, const QStringList &strings, const QByteArray &tail)
{
    TServiceRequest request(sig, cmd);
    for (const QString &s : strings)
        request.AddStr(s);
    request.Stream().WriteBytes(tail);
    TServiceReply reply = request.Send(client);
    EXPECT_EQ(reply.Id, request.Id());
    return reply;
}

TServerInfoBlock StatusOver(TMyClient &client)
{
    TServiceReply r = SendOver(client, CallSig, cmdStatus);
    EXPECT_EQ(r.Status, cmdStatus);
    TServerInfoBlock b;
    // When the body cannot be read the test fails, yet the block is returned, so callers should
    // not rely on its fields.
    EXPECT_TRUE(b.ReadFrom(r.Body));
    return b;
}

TServiceReply SendFrom(const QString &source, uint16_t port, uint16_t sig, uint8_t cmd, const QStringList &strings,
                       const QByteArray &tail, int timeoutMs)
{
    // The two commands without a request id are answered with the fixed one.
    const bool withoutId = sig == CallSig && (cmd == cmdRegistered || cmd == cmdWriteIni);
    const QString id = withoutId ? QString() : GetNewId();
    TMemoryStream request = SealedRequest(sig, cmd, id, strings, tail);
    TSocket socket = ConnectFrom(source, port);
    // The time-out is handed to the write and to the read separately; it is no bound for the whole
    // exchange.
    WriteFrame(socket, request.Bytes(), timeoutMs);
    TMemoryStream reply(ReadFrame(socket, timeoutMs));
    TServiceReply opened = OpenServiceReply(reply, withoutId ? NoRequestId : id);
    EXPECT_EQ(opened.Id, withoutId ? NoRequestId : id);
    return opened;
}

TLogonRecord LogonRequestRecord(const QString &name, const QString &stamp, const QString &ip, int port)
{
    TLogonRecord r;
    r.SetText(TLogonRecord::fName, name);
    r.SetText(TLogonRecord::fStamp, stamp);
    r.SetText(TLogonRecord::fIP, ip);
    r.SetInt32(TLogonRecord::oListenerPort, port);
    return r;
}

TFakeWorkstation::TFakeWorkstation() : FPort(FreePort())
{
    // The server uses `FPort` and `FQueue`, which are declared before it: they exist when it is
    // made and outlive it on destruction.
    FServer = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FPort, FQueue,
                                          [](TMemoryStream &s, const QString &, const QString &) { AnswerProbe(s); });
    FServer->Start();
}

QString TFakeWorkstation::Name(const QString &computer) const
{
    return computer + QStringLiteral("[127.0.0.1:") + QString::number(FPort) + QChar(']');
}
