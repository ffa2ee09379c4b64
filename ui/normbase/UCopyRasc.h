#pragma once
// Normative records leaving the normative base window through the
// program's clipboard: the plain copy (or the copy prepared for sending
// to a project window), the accumulating copy and the copy of a rate's
// kinds of design works. Each rate format holds a stream of records
// (count, then per record state, state comment, kind code, short basis,
// body size and the record's own enciphered form) and two comment lists,
// the basis codes and the names, one line per record.

#include <QString>

class TCollProcentRasc;
class TIBRascenkaParent;
class TQVCLipboard;
class TStream;

// The copy format (send false) or send format of the record's kind.
int RascClipboardFormat(const TIBRascenkaParent &record, bool send);
// One record of the stream at the stream's position.
void WriteRascRecord(TStream &stream, TIBRascenkaParent &record, const QString &stateComment);

// The record's name in `lang`, else in the other language.
QString RascCopyName(const TIBRascenkaParent &record, int lang);

// The plain copy: empties the send formats (send) or the project-line
// formats, then puts the one record into its format; false (the emptied
// formats stay empty) when its code or name is blank.
bool CopyRascToClipboard(TQVCLipboard &clipboard, TIBRascenkaParent &record, const QString &stateComment, bool send,
                         int lang);
// The accumulating copy: empties the project-line formats and appends the
// record to its copy format (count, both comment lists, the copy-plus
// list). False, and the format as it was, when the code or the name is
// blank; an error while building leaves the format as it was and passes on.
bool CopyPlusRascToClipboard(TQVCLipboard &clipboard, TIBRascenkaParent &record, const QString &stateComment,
                             int lang);
// Empties the formats of rate lines copied inside a project, keeping the
// copy-plus list.
void EmptyProjectLineFormats(TQVCLipboard &clipboard);
// The rate's kinds of design works into "COLLPROCENT".
void CopyVidRabotToClipboard(TQVCLipboard &clipboard, const TIBRascenkaParent &record);
// A list of kinds of design works into "COLLPROCENT": int32 1, then the
// list's stream (nothing more for no list).
void CopyProcToClipboard(TQVCLipboard &clipboard, const TCollProcentRasc *proc);
// The rate formats whose content the window's clipboard page shows hold data.
bool ClipboardHoldsRates(const TQVCLipboard &clipboard);
