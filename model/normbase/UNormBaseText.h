#pragma once
// The readable text form of a normative base: the source of the sample base
// that the installation writes into a fresh normative database
// (data/normbase/*.txt, one file per book or family of tables).
//
// A file is a sequence of sections. A section starts with its kind in
// brackets on a line of its own ("[book]"); the lines after it are
// "key: value" pairs. A line that begins with a blank or a tab continues
// the value of the line before it (joined by a line feed). Blank lines and
// lines starting with "#" are skipped. Numbers use a decimal point.
// Unknown kinds and keys are refused, so that a misspelt key is never lost
// silently. The kinds and their keys are listed in data/normbase/README.md.
//
// Tables, rates, inspection records and metal records belong to the last
// book section above them, and their codes must lie in that book.

#include "UNormBase.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// A text that cannot be read: the file, the line and what is wrong.
class ENormBaseText : public std::runtime_error {
public:
    explicit ENormBaseText(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Adds what one text holds to the base; `fileName` names it in errors.
// The caller checks the whole base with CheckNormBase afterwards.
void ReadNormBaseText(TNormBase &base, const QString &text, const QString &fileName);
// Reads every "*.txt" of the folder in name order and checks the result.
// ENormBaseText for a text that cannot be read, a missing folder or a
// base that does not hold together.
TNormBase ReadNormBaseDir(const QString &dir);
// The faults of a base: codes given twice, tables, rates, corrections and
// technical parts outside every book, coefficients in missing folders,
// kinds of works and constructive elements that are not listed, costs of
// missing dates. Empty when it holds together.
QStringList CheckNormBase(const TNormBase &base);
// The folder that the coefficients of a KOEFF kind lie under at the top
// (the roots of the coefficients window); empty for a kind without one.
QString KoeffRootOfKind(int kind);
