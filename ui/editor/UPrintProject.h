#pragma once
// Printing from a project window: the document of a node of the structure
// tree, and the estimates that their editing dialogs print. Each prints
// through the window's PreviewDlg, which asks the chooser and takes the
// path of the decision (UPrintDispatch.h).

#include "UEditorSeam.h"

class ISmeta;
class TfmProject;

// The document of a structure node (the project or an estimate): the
// project recalculated for it, then printed, then recalculated whole and
// the tree repainted. No node, or a node of no printable kind: nothing.
void PrintDocOn(ISmeta *node, TfmProject &window);
// An expertise calculation, an estimate from construction cost and a
// road-audit calculation, recalculated for themselves first.
void PrinDocExpertizaOn(TSmetaDocument &smeta, TfmProject &window);
void PrinDocSMROn(TSmetaDocument &smeta, TfmProject &window);
void PrinDocAutoOn(TSmetaDocument &smeta, TfmProject &window);

// The structure frame's print steps of its dialogs reach the window that
// shows the estimate: bound once at start-up.
void BindEditorPrinting();
