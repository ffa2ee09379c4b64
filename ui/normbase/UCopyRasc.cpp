/*
 * Packs normative records into byte streams and puts them on the program's clipboard, with a
 * separate format for each kind of record. A copy first empties certain formats, then builds its
 * stream in memory and hands it over in one SetAsHandleEx call. The accumulating copy takes the
 * held stream, adds one record at its end and raises the count at its head. Kinds of design works
 * travel the same way in a format of their own, without comment lists.
 */
#include "UCopyRasc.h"

#include "Streams.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassProcent.h"
#include "UQVClipboard.h"
#include "UtilSaveStream.h"

namespace {

QString TrimLines(const QString &text)
{
    // Only blanks, CR and LF are stripped, and only at the two ends, so the line breaks between
    // the entries of a comment list survive.
    qsizetype b = 0;
    qsizetype e = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString PlusLine(const TIBRascenkaParent &record, const QString &code, int lang)
{
    return code + QLatin1Char(' ') + record.GetName(lang).left(64);
}

} // namespace

void EmptyProjectLineFormats(TQVCLipboard &clipboard)
{
    // The list is saved and put back, so it outlives whatever Clear does to it.
    const QStringList keep = clipboard.CopyPlusStr;
    for (int f : {cbRascProjBase, cbRascProjObs, cbRascProjRes})
        clipboard.Clear(f);
    clipboard.CopyPlusStr = keep;
}

int RascClipboardFormat(const TIBRascenkaParent &record, bool send)
{
    if (dynamic_cast<const TIBRascenkaObserve *>(&record))
        return send ? cbRascObsBaseSend : cbRascObsBase;
    if (dynamic_cast<const TIBRascenkaKonstMetal *>(&record))
        return send ? cbRascNestandCHMSend : cbRascNestandCHM;
    return send ? cbRascBaseSend : cbRascBase;
}

void WriteRascRecord(TStream &stream, TIBRascenkaParent &record, const QString &stateComment)
{
    // The body is built apart because its size has to stand in front of it in the stream.
    TMemoryStream body;
    record.SaveToStreamV7(body, true);
    stream.WriteInt32(static_cast<int32_t>(record.State) & 0xFF);
    StrToStream(stream, stateComment);
    stream.WriteInt32(record.CT);
    StrToStream(stream, record.getObosnov());
    stream.WriteInt32(static_cast<int32_t>(body.Size()));
    stream.WriteBytes(body.Bytes());
}

QString RascCopyName(const TIBRascenkaParent &record, int lang)
{
    const QString name = record.GetName(lang);
    // Language 1 falls back to 0 and any other language to 1; the result is still blank when both
    // names are.
    return name.trimmed().isEmpty() ? record.GetName(lang == 1 ? 0 : 1) : name;
}

bool CopyRascToClipboard(TQVCLipboard &clipboard, TIBRascenkaParent &record, const QString &stateComment, bool send,
                         int lang)
{
    if (send) {
        for (int f : {cbRascBaseSend, cbRascObsBaseSend, cbRascNestandCHMSend})
            clipboard.Clear(f);
    } else {
        for (int f : {cbRascProjBase, cbRascProjObs, cbRascProjRes})
            clipboard.Clear(f);
    }
    TMemoryStream stream;
    stream.WriteInt32(1);
    WriteRascRecord(stream, record, stateComment);
    const QString code = record.getObosnov();
    const QString name = RascCopyName(record, lang);
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return false;
    const int format = RascClipboardFormat(record, send);
    if (send) {
        clipboard.SetAsHandleEx(format, stream, QString(), QString());
        return true;
    }
    clipboard.SetAsHandleEx(format, stream, TrimLines(code), TrimLines(name));
    // A plain copy starts the copy-plus list anew with one line, where the accumulating copy
    // appends to it.
    clipboard.CopyPlusStr = QStringList{PlusLine(record, code, lang)};
    return true;
}

bool CopyPlusRascToClipboard(TQVCLipboard &clipboard, TIBRascenkaParent &record, const QString &stateComment,
                             int lang)
{
    EmptyProjectLineFormats(clipboard);
    const int format = RascClipboardFormat(record, false);
    const QString code = record.getObosnov();
    const QString name = RascCopyName(record, lang);
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        return false;
    // Built apart: the format changes only once the whole stream is made.
    TMemoryStream stream;
    QString comment1;
    QString comment2;
    int32_t count = 0;
    if (TMemoryStream *held = clipboard.GetAsHandle(format, comment1, comment2)) {
        // The held bytes are copied and the position moves to their end, so the new record follows
        // the earlier ones.
        stream.Bytes() = held->Bytes();
        stream.SetPosition(0);
        count = stream.ReadInt32();
        stream.SetPosition(stream.Size());
    } else {
        stream.WriteInt32(0);
    }
    WriteRascRecord(stream, record, stateComment);
    stream.SetPosition(0);
    // The count is an int32 at the head, so it is overwritten in place without moving the records:
    // with two held, count is 2, the third record is appended and the head becomes 3.
    stream.WriteInt32(count + 1);
    // With codes A and B held, C makes a third line; with nothing held, the outer trim removes the
    // line break put before the first code.
    comment1 = TrimLines(TrimLines(comment1) + QLatin1Char('\n') + code);
    comment2 = TrimLines(TrimLines(comment2) + QLatin1Char('\n') + name);
    clipboard.SetAsHandleEx(format, stream, comment1, comment2);
    clipboard.CopyPlusStr << PlusLine(record, code, lang);
    return true;
}

void CopyVidRabotToClipboard(TQVCLipboard &clipboard, const TIBRascenkaParent &record)
{
    CopyProcToClipboard(clipboard, record.Proc.get());
}

void CopyProcToClipboard(TQVCLipboard &clipboard, const TCollProcentRasc *proc)
{
    clipboard.Clear(cbCollProc);
    TMemoryStream stream;
    stream.WriteInt32(1);
    if (proc)
        proc->SaveToStream(stream);
    clipboard.SetAsHandleEx(cbCollProc, stream, QString(), QString());
}

bool ClipboardHoldsRates(const TQVCLipboard &clipboard)
{
    return clipboard.HasFormat(cbRascBase) || clipboard.HasFormat(cbRascObsBase) || clipboard.HasFormat(cbRascNestandCHM);
}
