#pragma once
// Rules of the correction editor that need no form: the next correction code
// of a book and the check of the two lists of basis ranges.

#include <QString>
#include <QStringList>

// The last code of a book (short form, "-" separators) with its last part
// increased by one: "П1-9" gives "П1-10". Throws std::runtime_error when
// there is no last code or its last part is not an integer.
QString NextPoprCode(const QString &lastCode);

// Both lists hold at least one range and are equally long.
bool PoprRangesValid(const QStringList &firsts, const QStringList &lasts);
