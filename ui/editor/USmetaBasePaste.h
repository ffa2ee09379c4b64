#pragma once
// Copy and paste of the project window on the page of an estimate by price
// collections (form 2-П): the selected lines into the program's clipboard,
// and from it the normative records sent by the normative base window,
// non-standard equipment records and lines copied in a project window;
// the kinds of design works of one line. Everything works on the frame
// through ISmetaBaseView, so it is tested over a fake.
//
// A paste reads and checks every record of every format before the first
// line goes in: a damaged clipboard pastes nothing and says so.

#include "URascClipboard.h"
#include "USmetaBaseCommands.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class ISmetaBaseView;
class TCollProcentRasc;
class TQVCLipboard;
class TRascenkaParent;

// Gives a line sent from the normative base its default coefficients
// (SetKoeffDef of the project window); may raise.
using TKoeffDefFn = std::function<void(TRascenkaParent &line)>;

// Where normative records go: the estimate's top-level list when nothing
// is focused or the estimate has no lines; a focused section's own list;
// after a focused line, in the list that holds it.
TLinePlace NormPastePlace(ISmetaBaseView &view);
// Lines copied in a project window placed where the focus says: after the
// focused line in its list, at the end of the estimate without a focus; a
// focused section asks whether they go into it (Yes) or right after it
// (No), and a copied section never goes into a section. Nothing is asked
// for no lines. No recalculation: the caller finishes the paste. Returns
// the last line placed; none when there were none.
TRascenkaParent *PlaceProjLines(ISmetaBaseView &view, std::vector<std::unique_ptr<TRascenkaParent>> lines,
                                const TSmetaAsk &ask);

// The selected lines, in tree order, into "RASCFROMPROJBASE" when the
// estimate has lines. The caller empties the clipboard first.
void CopySmetaBaseLines(ISmetaBaseView &view, TQVCLipboard &clipboard);

// The paste of the project window on this page: normative records (the
// send format when `send`), non-standard equipment records and, without
// `send`, lines copied in a project window. With none of them: the
// type-mismatch message. A damaged format: its message, nothing pasted,
// the clipboard left as it was; otherwise every format is emptied.
// Returns whether lines were pasted.
bool PasteSmetaBase(ISmetaBaseView &view, TQVCLipboard &clipboard, bool send, const TKoeffDefFn &koeffDef);

// The focused line's kinds of design works into "COLLPROCENT": nothing for
// no line or a section, a warning when the line has none. Returns whether
// they were copied.
bool CopyLineVidRabot(ISmetaBaseView &view, TQVCLipboard &clipboard);
// The kinds of design works of "COLLPROCENT" into the focused line, after
// a question when it has some already. Returns whether they were pasted.
bool PasteLineVidRabot(ISmetaBaseView &view, TQVCLipboard &clipboard);

// The kinds of design works of "COLLPROCENT" into the list, whose stage
// stays; false when the format holds nothing. Raises for a bad payload,
// the list then unchanged.
bool LoadProcFromClipboard(TQVCLipboard &clipboard, TCollProcentRasc &list);

// A paste that failed: logged with `where` and shown as an error.
void ShowPasteError(const char *where, const std::exception &e);

// The text of the message when the clipboard holds nothing the page takes.
QString PasteTypeMismatchText();
