#pragma once
// What the source files of the project structure frame share: the roles of
// the property grid's rows and the frame's message boxes. Private to those
// files.

#include "UConstStr.h"
#include "fmQVMessageBoxU.h"

#include <QString>
#include <Qt>

namespace ProjectBaseDetail {

// Roles of the property grid's rows: the property's number; the next two
// roles of the value column hold its pick list and whether a value may be
// typed.
inline constexpr int PropNumRole = Qt::UserRole + 1;

inline void Warn(const QString &text, int icon) { QVMessageBox(text, ProgramName, MB_OK | icon); }

inline bool AskYesNo(const QString &text, int icon = MB_ICONQUESTION)
{
    return QVMessageBox(text, ProgramName, MB_YESNO | icon) == IDYES;
}

} // namespace ProjectBaseDetail
