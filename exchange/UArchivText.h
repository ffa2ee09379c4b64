#pragma once
// Lists of lines as the archives keep them: Windows-1251 text with every
// line followed by CR LF.

#include <QByteArray>
#include <QStringList>

// ECodecError for a line without a Windows-1251 form.
QByteArray ArchivLinesToBytes(const QStringList &lines);
// Lines ended by CR LF or LF; a last line without an ending counts too.
QStringList ArchivLinesFromBytes(const QByteArray &bytes);

// The most lines an archive's content list may hold: many times the books
// of any normative base. A longer list is damage, refused before any of it
// is read into lines, let alone shown.
inline constexpr qsizetype ArchivMaxContentLines = 100000;
// The list in these bytes has no more lines than that.
bool ArchivContentListFits(const QByteArray &bytes);
