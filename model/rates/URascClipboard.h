#pragma once
// The byte layouts in which rate lines and normative records travel through
// the program's clipboard between windows, and the placing of pasted lines.
// Nothing here touches a widget or the clipboard itself: callers hand over
// the stream a format holds.
//
// Every reader checks the whole stream (counts and lengths against what is
// left, each record decoded) before it returns anything, so a damaged stream
// pastes nothing rather than half of it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TCollRascenkaParent;
class TIBRascenkaParent;
class TRascenkaParent;
class TStream;

// A clipboard stream that cannot be read as its format says.
class EClipboardRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the paste failure of estimate lines.
QString PasteLineKindErrorText();

// Estimate lines copied in a project window: int32 count; per line its kind
// byte, int32 byte length and the line's own stream.
void WriteProjLines(TStream &stream, const std::vector<TRascenkaParent *> &lines);
// Every line made (CreateRascenka with no owner) and loaded from its record;
// EClipboardRecord with PasteLineKindErrorText() when any count, length, kind
// or record is bad, and then no line at all.
std::vector<std::unique_ptr<TRascenkaParent>> ReadProjLines(TStream &stream);

// Lines of labour and inspection estimates: int32 count; per line int32
// byte length and the line's stream. The reader returns the records' bytes.
void WriteSizedRecords(TStream &stream, const std::vector<TRascenkaParent *> &lines);
// The same layout for records already streamed (lines of another family).
void WriteSizedRecordBytes(TStream &stream, const std::vector<QByteArray> &records);
std::vector<QByteArray> ReadSizedRecords(TStream &stream);

// One normative record as the normative base window writes it.
struct TClipRascRecord {
    int32_t State = 0;
    QString StateComment;
    int32_t Kind = 0; // the record kind (ct)
    QString Obosnov;  // the basis code
    QByteArray Body;  // the record's enciphered version-7 form
};
std::vector<TClipRascRecord> ReadClipRascRecords(TStream &stream);
// The record takes the basis code, the body, the state, its comment and the
// kind; EClipboardRecord when the body does not load.
void LoadClipRascRecord(const TClipRascRecord &item, TIBRascenkaParent &record);

// Percentages of kinds of design works: int32 1, then the list's stream.
// The reader returns the list's bytes (the leading int32 skipped).
QByteArray ReadCollProcPayload(TStream &stream);

// Where pasted estimate lines go: the list, the line to follow (the focused
// line or section; none when nothing is focused) and the estimate's
// top-level list, which takes pasted sections instead of a section's list.
struct TLinePlace {
    TCollRascenkaParent *List = nullptr;
    const TRascenkaParent *After = nullptr;
    TCollRascenkaParent *Estimate = nullptr;
};
// The first line, with nothing focused, is appended; every other line goes
// right after the one before it (at the end of a list that does not hold
// it). A section never goes into a section's list. Returns the last line
// placed; none for no lines.
TRascenkaParent *PlaceLines(std::vector<std::unique_ptr<TRascenkaParent>> lines, const TLinePlace &place);
