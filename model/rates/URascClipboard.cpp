/*
 * Packs rate lines and normative records into counted, length-prefixed streams, reads them back,
 * and places pasted lines in an estimate. The list writers put down a zero count, append the
 * records and then patch the real count in. The list readers collect into a local vector and turn
 * a failure into EClipboardRecord with one common text, so a caller gets the whole list or an
 * exception. PlaceLines then takes ownership of the lines and passes it on to the target lists.
 */
#include "URascClipboard.h"

#include "Streams.h"
#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassRascenkaParent.h"
#include "URecordStreams.h"
#include "UtilSaveStream.h"

namespace {

void WriteLineBody(TStream &stream, TRascenkaParent &line)
{
    // The length precedes the body but is known only after saving, hence the separate stream.
    TMemoryStream body;
    line.SaveToStream(body);
    WriteSizedBytes(stream, body.Bytes());
}

// The count, then per line (its kind byte when asked), its length and its
// stream.
void WriteLines(TStream &stream, const std::vector<TRascenkaParent *> &lines, bool withKind)
{
    const int64_t countPos = stream.Position();
    stream.WriteInt32(0);
    int32_t count = 0;
    for (TRascenkaParent *line : lines) {
        // Empty pointers are skipped and not counted: three entries with one of them null give a
        // count of 2.
        if (!line)
            continue;
        if (withKind)
            stream.WriteByte(static_cast<uint8_t>(line->ClassType));
        WriteLineBody(stream, *line);
        ++count;
    }
    // Written last, so a writer that fails halfway leaves no count that lies.
    PatchInt32(stream, countPos, count);
}

} // namespace

QString PasteLineKindErrorText() { return Tr(QStringLiteral("Не указан тип расценки. Код ошибки 1")); }

void WriteProjLines(TStream &stream, const std::vector<TRascenkaParent *> &lines)
{
    WriteLines(stream, lines, true);
}

std::vector<std::unique_ptr<TRascenkaParent>> ReadProjLines(TStream &stream)
{
    std::vector<std::unique_ptr<TRascenkaParent>> lines;
    try {
        // A kind byte and a length at least per line.
        const int32_t count = ReadListCount(stream, 5);
        lines.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t kind = stream.ReadByte();
            // Each line loads from a stream of its own, so one that reads less than its record
            // does not shift the start of the next.
            TMemoryStream body(ReadSizedBytes(stream));
            std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
            if (!line)
                throw EClipboardRecord("no line class for the kind");
            line->LoadFromStream(body);
            lines.push_back(std::move(line));
        }
    } catch (const std::exception &) {
        // Loading a line can fail with more than stream errors, so this catch is wider than in
        // ReadSizedRecords. It also replaces the text of the exception thrown above for an unknown
        // kind.
        throw EClipboardRecord(PasteLineKindErrorText().toStdString());
    }
    return lines;
}

void WriteSizedRecords(TStream &stream, const std::vector<TRascenkaParent *> &lines)
{
    WriteLines(stream, lines, false);
}

void WriteSizedRecordBytes(TStream &stream, const std::vector<QByteArray> &records)
{
    const int64_t countPos = stream.Position();
    stream.WriteInt32(0);
    for (const QByteArray &record : records)
        WriteSizedBytes(stream, record);
    // Every record counts here, even an empty one, which is written as a zero length.
    PatchInt32(stream, countPos, static_cast<int32_t>(records.size()));
}

std::vector<QByteArray> ReadSizedRecords(TStream &stream)
{
    std::vector<QByteArray> records;
    try {
        const int32_t count = ReadListCount(stream, 4);
        records.reserve(count);
        for (int32_t i = 0; i < count; ++i)
            records.push_back(ReadSizedBytes(stream));
    } catch (const EStreamError &) {
        // Only the framing is checked, as the bodies are returned undecoded; errors inside them
        // surface when the caller loads them.
        throw EClipboardRecord(PasteLineKindErrorText().toStdString());
    }
    return records;
}

std::vector<TClipRascRecord> ReadClipRascRecords(TStream &stream)
{
    std::vector<TClipRascRecord> records;
    try {
        // State, comment length, kind, code length and body length.
        const int32_t count = ReadListCount(stream, 16);
        records.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            TClipRascRecord r;
            r.State = stream.ReadInt32();
            r.StateComment = StrFromStream(stream);
            r.Kind = stream.ReadInt32();
            r.Obosnov = StrFromStream(stream);
            r.Body = ReadSizedBytes(stream);
            records.push_back(std::move(r));
        }
    } catch (const EStreamError &) {
        throw EClipboardRecord(PasteLineKindErrorText().toStdString());
    }
    return records;
}

void LoadClipRascRecord(const TClipRascRecord &item, TIBRascenkaParent &record)
{
    try {
        record.setObosnov(item.Obosnov);
        TMemoryStream body(item.Body);
        record.LoadFromStreamV7(body, true);
    } catch (const std::exception &) {
        throw EClipboardRecord(PasteLineKindErrorText().toStdString());
    }
    // These fields are set only once the body has loaded. The state keeps its lowest byte, so 257
    // would become 1, ssDeleted.
    record.State = static_cast<TSbornikState>(item.State & 0xFF);
    record.State_Comment = item.StateComment;
    record.CT = item.Kind;
}

QByteArray ReadCollProcPayload(TStream &stream)
{
    try {
        // The value is read only to step over it and is not compared with anything.
        stream.ReadInt32();
    } catch (const EStreamError &) {
        throw EClipboardRecord(PasteLineKindErrorText().toStdString());
    }
    return stream.ReadAll();
}

TRascenkaParent *PlaceLines(std::vector<std::unique_ptr<TRascenkaParent>> lines, const TLinePlace &place)
{
    // Without a separate estimate list, the given list counts as the top level and sections stay
    // in it.
    TCollRascenkaParent *estimate = place.Estimate ? place.Estimate : place.List;
    const TRascenkaParent *after = place.After;
    TRascenkaParent *last = nullptr;
    for (std::unique_ptr<TRascenkaParent> &line : lines) {
        TCollRascenkaParent *target = place.List;
        if (line->ClassType == tpRazdel && target != estimate)
            target = estimate;
        // The plain pointer is taken before the move empties the owner; it anchors the next line.
        TRascenkaParent *placed = line.get();
        if (!after)
            target->Add(std::move(line));
        else
            target->InsertAfter(std::move(line), after);
        // From here on the anchor is set, so only the first line can be appended by Add. Pasting
        // a, section S and b into a section's list puts a and b there and S in the estimate; b
        // then goes to the end, as its list does not hold S.
        after = placed;
        last = placed;
    }
    return last;
}
