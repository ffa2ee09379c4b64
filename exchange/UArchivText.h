#pragma once
// Lists of lines as the archives keep them: Windows-1251 text with every
// line followed by CR LF.

#include <QByteArray>
#include <QStringList>

// ECodecError for a line without a Windows-1251 form.
QByteArray ArchivLinesToBytes(const QStringList &lines);
// Lines ended by CR LF or LF; a last line without an ending counts too.
QStringList ArchivLinesFromBytes(const QByteArray &bytes);
