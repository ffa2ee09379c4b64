#pragma once
// Where the project window sends a command of the main window: the frame
// (by objectName) and its action, on which page. Commands this table does
// not name do nothing in the project window.

#include <span>

struct TProjectCommandTarget {
    // The operation of TMDIChild that the command's tag calls.
    const char *Operation;
    // The page the command acts on; 0: every page.
    int Page;
    // The frame's objectName and the action's objectName.
    const char *Frame;
    const char *Action;
};

std::span<const TProjectCommandTarget> ProjectCommandTargets();
// The target of an operation on a page; nullptr when it does nothing there.
const TProjectCommandTarget *ProjectCommandTarget(const char *operation, int page);
