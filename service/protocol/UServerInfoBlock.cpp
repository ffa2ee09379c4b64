/*
 * Converts the server-information block to and from its byte layout. The writer and the reader
 * walk the same fields in the same order with no tags between them, so a field added, dropped or
 * moved in one must change alike in the other. Both lists travel as a count followed by the
 * entries.
 */
#include "UServerInfoBlock.h"

#include "Streams.h"
#include "UtilSaveStream.h"

namespace {

// The count of entries that follow, refused when the entries could not fit
// in what remains (each needs at least `minEntryBytes`).
int32_t ReadCount(TStream &stream, int64_t minEntryBytes)
{
    const int32_t n = stream.ReadInt32();
    if (n <= 0)
        return 0;
    // The division rounds down: with 20 bytes left after the count and 6 per entry, a count of 3
    // passes and 4 throws.
    if (n > stream.Remaining() / minEntryBytes)
        throw EReadError();
    return n;
}

} // namespace

void TServerInfoBlock::WriteTo(TStream &stream) const
{
    stream.WriteValue<uint32_t>(Magic);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(WorkMode);
    stream.WriteValue<uint32_t>(ConnectedCount);
    stream.WriteValue<uint32_t>(0);
    StrToStream(stream, QString());
    stream.WriteValue<uint16_t>(0);
    // The count goes in as a placeholder and is patched after the entries,
    // so it always equals what follows.
    const int64_t countAt = stream.Position();
    stream.WriteValue<uint32_t>(0);
    uint32_t count = 0;
    for (const TServerInfoPort &p : Ports) {
        stream.WriteValue<uint32_t>(p.Port);
        StrToStream(stream, p.Addresses);
        ++count;
    }
    const int64_t end = stream.Position();
    stream.SetPosition(countAt);
    stream.WriteValue<uint32_t>(count);
    // Back to the end of the entries; without this the server name would overwrite the first of
    // them.
    stream.SetPosition(end);
    StrToStream(stream, ServerName);
    StrToStream(stream, StatusText);
    StrToStream(stream, Note);
    StrToStream(stream, QString());
    StrToStream(stream, QString());
    StrToStream(stream, Version);
    stream.WriteValue<uint32_t>(static_cast<uint32_t>(Workstations.size()));
    for (const TServerInfoWorkstation &w : Workstations) {
        StrToStream(stream, w.Name);
        StrToStream(stream, w.IP);
        stream.WriteValue<uint32_t>(w.ListenerPort);
        StrToStream(stream, w.UserName);
    }
}

bool TServerInfoBlock::ReadFrom(TStream &stream)
{
    // Only the lists are emptied up front; after a wrong magic the other fields keep their earlier
    // values, while Magic holds what was read.
    Ports.clear();
    Workstations.clear();
    Magic = stream.ReadValue<uint32_t>();
    if (Magic != ServerInfoMagic)
        return false;
    // Values without a field are read and dropped, to keep the position in step with WriteTo.
    stream.ReadValue<uint32_t>();
    stream.ReadValue<uint32_t>();
    WorkMode = stream.ReadValue<uint32_t>();
    ConnectedCount = stream.ReadValue<uint32_t>();
    stream.ReadValue<uint32_t>();
    StrFromStream(stream);
    stream.ReadValue<uint16_t>();
    // The minimum of 6 is the port's four bytes plus two for the string.
    for (int32_t n = ReadCount(stream, 6); n > 0; --n) {
        TServerInfoPort p;
        p.Port = stream.ReadValue<uint32_t>();
        p.Addresses = StrFromStream(stream);
        // Appended only once complete, so an entry cut short is not kept.
        Ports.append(p);
    }
    ServerName = StrFromStream(stream);
    StatusText = StrFromStream(stream);
    Note = StrFromStream(stream);
    StrFromStream(stream);
    StrFromStream(stream);
    Version = StrFromStream(stream);
    // Four bytes of port and two for each of three strings make 10.
    for (int32_t n = ReadCount(stream, 10); n > 0; --n) {
        TServerInfoWorkstation w;
        w.Name = StrFromStream(stream);
        w.IP = StrFromStream(stream);
        w.ListenerPort = stream.ReadValue<uint32_t>();
        w.UserName = StrFromStream(stream);
        Workstations.append(w);
    }
    return true;
}
