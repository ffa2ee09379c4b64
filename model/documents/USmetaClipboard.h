#pragma once
// Estimates copied on the structure page of a project window and pasted
// into the same or another project. The format ("SMETABASE"): int32
// count; per estimate its int32 document type, int32 byte length and its
// archive stream. Callers hand over the stream the clipboard holds.

#include <QString>

#include <memory>
#include <vector>

class TCollSmetaDocument;
class TSmetaDocument;
class TStream;

// The text of a paste whose estimates cannot be read.
QString PasteSmetaErrorText();

void WriteSmetsClip(TStream &stream, const std::vector<TSmetaDocument *> &smets);
// Every estimate made by the project (CreateSmeta of its type, not added)
// and loaded from its record. EClipboardRecord with PasteSmetaErrorText()
// when a count, length, type or record is bad; then no estimate at all.
std::vector<std::unique_ptr<TSmetaDocument>> ReadSmetsClip(TStream &stream, TCollSmetaDocument &project);

// The estimates become new documents of the project right after `after`
// (appended when it is not the project's), each with its act total
// cleared, a new GUID, the project as parent, its lines and coefficients
// marked changed and StateDoc 2. Then the project's coefficients and
// kind-of-work coefficients go down to every estimate, converted to the
// variant of the project's method (methods 0-5; none for another).
// Returns the last estimate pasted; none for none.
TSmetaDocument *PasteSmetsIntoProject(TCollSmetaDocument &project, std::vector<std::unique_ptr<TSmetaDocument>> smets,
                                      const TSmetaDocument *after);
