/*
 * Carries out the client's round trips. A request goes out as one frame on a fresh connection, and
 * the reply overwrites it in the same stream before the header is read. Exchange lets exceptions
 * through; Send and TryConnect turn them into false.
 */
#include "UClient.h"

#include "USocket.h"
#include "Util.h"
#include "UtilSaveStream.h"

void TMyClient::Exchange(TMemoryStream &stream)
{
    TSocket s = ConnectTcp(FHost, FPort, FTimeoutMs);
    // Noted before the write, so both addresses stay known when the exchange fails later.
    FLocalAddress = s.LocalAddress();
    FPeerAddress = s.PeerAddress();
    WriteFrame(s, stream.Bytes(), FTimeoutMs);
    stream.SetBytes(ReadFrame(s, FTimeoutMs));
}

bool TMyClient::Send(TMemoryStream &stream) noexcept
{
    try {
        Exchange(stream);
        return stream.Size() > 0;
    } catch (const std::exception &) {
        // After a failed connect, write or read the stream still holds the request.
        return false;
    }
}

bool TMyClient::TryConnect() noexcept
{
    try {
        TSocket s = ConnectTcp(FHost, FPort, FTimeoutMs);
        FLocalAddress = s.LocalAddress();
        FPeerAddress = s.PeerAddress();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

TServiceRequest::TServiceRequest(uint16_t signature, uint8_t command, const QString &id)
    : FId(id.isEmpty() ? GetNewId() : id)
{
    WriteMessageHeader(FStream, signature, command, FId);
}

TServiceRequest &TServiceRequest::AddStr(const QString &text)
{
    StrToStream(FStream, text);
    return *this;
}

TServiceReply TServiceRequest::Send(TMyClient &client, const TStreamI &idea) const
{
    // Sealing and the reply change only this copy, so the request can be sent again.
    TMemoryStream stream(FStream.Bytes());
    SealRequest(stream, idea);
    client.Exchange(stream);
    if (stream.Size() == 0)
        throw ENetError(QStringLiteral("The service sent no reply"));
    return OpenServiceReply(stream, FId, idea);
}

TServiceReply OpenServiceReply(TMemoryStream &stream, const QString &id, const TStreamI &idea)
{
    OpenReply(stream, id, idea);
    TServiceReply reply;
    reply.Signature = stream.ReadValue<uint16_t>();
    reply.Status = stream.ReadByte();
    reply.Id = StrFromStream(stream);
    // Body keeps the header bytes too, so its size exceeds the fields left to read.
    reply.Body.SetBytes(stream.Bytes());
    reply.Body.SetPosition(stream.Position());
    return reply;
}
