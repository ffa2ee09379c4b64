#pragma once
// What the main window's source files share and nothing else uses.

#include "Translation.h"

#include <QCoreApplication>
#include <QString>

namespace MainFormPrivate {

// A text of the window in the interface language.
inline QString T(const char *text) { return Tr(QString::fromUtf8(text)); }

// The folder of the program's executable, where its help and update
// folders lie.
inline QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace MainFormPrivate

using MainFormPrivate::ProgramFolder;
using MainFormPrivate::T;
