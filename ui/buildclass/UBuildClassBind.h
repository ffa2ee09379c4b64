#pragma once
// The project structure's entry to the calculator windows: a calculation
// document of kind 6 opens in the window of its variant on a deep copy of
// its objects, and takes the copy back only when the window is confirmed.

class QWidget;
class TCollSmetaDocument;
class TIBDatabase;
class TSmetaDocument;

// The window of the document's variant on a copy of its objects, with its
// number, construction name and report titles. On OK the document takes the
// objects, the result and the construction name, and carries its stored
// report; true then. The databases may be none (no kinds to choose, no
// reports).
bool OpenBuildClassCalculator(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &smeta, TIBDatabase *db,
                              TIBDatabase *dbProj);

// Binds the project structure's calculator entry (ProjectSeam) to the
// windows over the program's databases.
void BindBuildClassWindows();
