/*
 * Builds, seals and opens the protocol's messages, and reads the two installation settings they
 * and the state file depend on. Message fields are written in clear into a memory stream, which is
 * then enciphered in place; the receiver deciphers the same way before it reads any field. The
 * probe routines run this path from end to end, on both sides.
 */
#include "UProtocol.h"

#include "Registry.h"
#include "Streams.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

namespace {

QString MachineSetting(const QString &name, const QString &def)
{
    const std::optional<QString> v = TRegistryStore(TRegistryScope::Machine).ReadString(ServiceRegistryKey, name);
    // An empty registry value counts as missing, so it cannot blank out a key.
    return v && !v->isEmpty() ? *v : def;
}

} // namespace

QString ProtocolPassPhraseSetting()
{
    return MachineSetting(QStringLiteral("ProtocolPassPhrase"), RCSRV_INIT_STR1_DEFAULT);
}

QString StateFileKeySetting() { return MachineSetting(QStringLiteral("StateFileKey"), StateFileKeyDefault); }

void WriteMessageHeader(TStream &stream, uint16_t signature, uint8_t command, const QString &id)
{
    stream.WriteValue<uint16_t>(signature);
    stream.WriteByte(command);
    StrToStream(stream, id);
}

QString ReadOptionalStr(TStream &stream, int64_t minRemaining)
{
    if (stream.Remaining() <= minRemaining)
        return QString();
    return StrFromStream(stream);
}

void SealRequest(TMemoryStream &stream, const TStreamI &idea) { idea.SaveToStream(stream); }

void OpenRequest(TMemoryStream &stream, const TStreamI &idea) { idea.LoadFromStream(stream); }

void SealReply(TMemoryStream &stream, const QString &id, const TStreamI &idea)
{
    TStreamC inner;
    inner.Init(id);
    inner.SaveToStream(stream);
    idea.SaveToStream(stream);
}

void OpenReply(TMemoryStream &stream, const QString &id, const TStreamI &idea)
{
    // The layers come off in the reverse of the order SealReply put them on.
    idea.LoadFromStream(stream);
    TStreamC inner;
    inner.Init(id);
    inner.LoadFromStream(stream);
}

void BuildProbe(TMemoryStream &stream, const QString &id, const TStreamI &idea)
{
    stream.Clear();
    WriteMessageHeader(stream, CallSig, cmdProbe, id);
    SealRequest(stream, idea);
}

void AnswerProbe(TMemoryStream &stream, const TStreamI &idea)
{
    try {
        if (stream.Size() == 0)
            return;
        OpenRequest(stream, idea);
        const uint16_t sig = stream.ReadValue<uint16_t>();
        const uint8_t cmd = stream.ReadByte();
        const QString id = StrFromStream(stream);
        if (sig != CallSig || cmd != cmdProbe || id.isEmpty()) {
            stream.Clear();
            return;
        }
        // Signature, command and id are already copied out, so the same stream can be emptied and
        // reused for the answer.
        stream.Clear();
        WriteMessageHeader(stream, sig, cmdProbe, id);
        SealRequest(stream, idea);
    } catch (const std::exception &) {
        // A failure part way may leave deciphered bytes in the stream.
        stream.Clear();
    }
}

bool IsProbeAnswer(TMemoryStream &stream, const QString &id, const TStreamI &idea)
{
    try {
        OpenRequest(stream, idea);
        // Read only to step past it: command and id decide.
        stream.ReadValue<uint16_t>();
        const uint8_t cmd = stream.ReadByte();
        return cmd == cmdProbe && StrFromStream(stream) == id;
    } catch (const std::exception &) {
        // An answer that cannot be deciphered or is cut short counts as none.
        return false;
    }
}

QString ScrambleText(const QString &plain)
{
    QByteArray bytes = ToWin1251(plain);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned n = (i + 1) % 8;
        const auto b = static_cast<uint8_t>(bytes[i]);
        // The cast drops the bits shifted beyond the byte, which the right shift brings back at
        // the bottom: 0x81 at index 0 has n = 1 and becomes 0x03. At index 7, n is 0 and the byte
        // stays.
        bytes[i] = static_cast<char>(n == 0 ? b : static_cast<uint8_t>((b << n) | (b >> (8 - n))));
    }
    return FromWin1251(bytes);
}

QString UnscrambleText(const QString &scrambled) { return ValidateFileNameString(ToWin1251(scrambled)); }
