#pragma once
// Contract-price templates (".tmpl"): the whole contract price (mask 0x301)
// or only the cost-structure tables of the contract's norm (mask 0x302),
// behind the template header of every template file. A reader tests the
// mask bits, so that related kinds of a later program still read.

#include "UTemplateFile.h"

#include <QString>

class TDogovorCena;

enum class TDogovorTemplateKind {
    None,        // neither bit pattern: not a contract-price template
    DogovorCena, // every bit of 0x301: the whole contract price
    Structure,   // else every bit of 0x302: the cost-structure tables
};

TDogovorTemplateKind DogovorTemplateKindOf(uint16_t mask);

// The chosen name with ".tmpl" appended unless it holds ".tmpl" anywhere.
QString DogovorTemplateFileName(const QString &chosen);

// Writes the whole contract price (wholePrice) or the cost-structure tables
// of its contract norm under the chosen name (DogovorTemplateFileName);
// returns the name written. ETemplateFile when it cannot be written (the
// file before stays whole).
QString SaveDogovorTemplate(const QString &chosen, bool wholePrice, const TDogovorCena &dc);

// Reads a template into the plain working copy: the whole contract price (the
// copy cleared first, as a fresh load does) or only the cost-structure
// tables of its contract norm. The body is read into an object of its own
// first, so a file of another kind, a broken or a cut one leaves the copy
// exactly as it was and raises ETemplateFile with the message to show.
TDogovorTemplateKind LoadDogovorTemplate(const QString &fileName, TDogovorCena &dc);
