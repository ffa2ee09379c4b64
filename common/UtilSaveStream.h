#pragma once
// The tagged property stream: the one persistence format of estimate data and
// settings records. A record is a 16-bit code, a 32-bit payload length and the
// payload; the stream ends with the code 0xFFFF alone. Readers pass over codes
// they do not know.

#include "Streams.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

inline constexpr uint16_t END_OF_PROPERTY = 0xFFFF;

// Writes code, the source's size and its whole contents; leaves source rewound.
void SetPropertyS(TMemoryStream &source, TStream &dest, uint16_t code);
void SetPropertyEnd(TStream &dest);
// Reads the next record into dest (emptied, rewound); returns its code.
uint16_t GetPropertyS(TStream &source, TMemoryStream &dest);

// A text: 16-bit signed byte count and the Windows-1251 bytes. A text longer
// than 32767 bytes, or one without a Windows-1251 form, is refused.
void StrToStream(TStream &stream, const QString &text);
void StrFromStream(TStream &stream, QString &text);
QString StrFromStream(TStream &stream);

// Reads the 32-bit count of a list whose every item takes at least
// minItemBytes bytes; a negative count, or one the rest of the stream cannot
// hold, fails with the read error before anything is allocated.
int32_t ReadListCount(TStream &stream, int64_t minItemBytes);

// A 32-bit count followed by the strings. A stream with fewer than four bytes
// left for the count reads as an empty list.
void StringListToStream(TStream &stream, const QStringList &list);
void StringListFromStream(TStream &stream, QStringList &list);

// A whole stream as a text without control characters or single blanks, so an
// XML attribute can carry it unchanged. The blank is the escape character.
void StreamToStringXML(TMemoryStream &stream, QString &text);
void StreamFromStringXML(const QString &text, TMemoryStream &stream);

// Helpers for the save and load operations of the persistent objects: one
// scratch stream per object, filled per property and emptied in between.
class TPropertyWriter {
public:
    // Where the payloads are written.
    enum class TPayloads {
        // Into a scratch stream of the writer's own, which Put copies into
        // the destination.
        Apart,
        // Straight into the destination, when it is a memory stream written
        // at its end (else apart): Put fills in the code and the length ahead
        // of the payload written since the property before, and End drops a
        // payload that no Put took, so the bytes are those of Apart. The
        // payload is then the destination itself: until End, nothing but
        // Payload() writes the destination (writers on the payload included,
        // each ended before the next Put), and the payload is only written
        // on, never read, sized nor moved over. For the records of which a
        // large stream holds thousands (the lines of an estimate), whose
        // every property was otherwise copied once more.
        InPlace,
    };
    // The scratch stream starts with room for the properties of a small
    // record: grown from nothing, it would be moved a few times per record.
    // The room is one that a writer finished earlier on this thread left
    // behind, when there is one: a line of an estimate runs a dozen writers,
    // and a heap block for each cost a tenth of writing it.
    explicit TPropertyWriter(TStream &dest, TPayloads payloads = TPayloads::Apart);
    // A writer left without End takes back what it began in place.
    ~TPropertyWriter();
    TPropertyWriter(const TPropertyWriter &) = delete;
    TPropertyWriter &operator=(const TPropertyWriter &) = delete;
    // The stream of the next property's payload; empty when apart.
    TMemoryStream &Payload() { return *FPayload; }
    // Writes the payload as property `code` and empties it.
    void Put(uint16_t code);
    void PutInt32(uint16_t code, int32_t v) { FPayload->WriteInt32(v); Put(code); }
    void PutDouble(uint16_t code, double v) { FPayload->WriteDouble(v); Put(code); }
    void PutByte(uint16_t code, uint8_t v) { FPayload->WriteByte(v); Put(code); }
    void PutBool(uint16_t code, bool v) { FPayload->WriteBool(v); Put(code); }
    void PutStr(uint16_t code, const QString &v) { StrToStream(*FPayload, v); Put(code); }
    // Writes property `code` whose payload `write` puts straight into the
    // destination at its position, under a length filled in afterwards: the
    // same bytes as Put, without copying a payload of thousands of lines
    // once more (a third of writing them). `write` must only write on.
    void PutDirect(uint16_t code, const std::function<void(TStream &)> &write);
    void End();

private:
    static constexpr qsizetype ScratchRoom = 256;
    TStream &FDest;
    TMemoryStream FScratch;
    TMemoryStream *FPayload = &FScratch;
    // In place: where the head of the next property goes (its room is
    // there), or -1.
    int64_t FHead = -1;
};
