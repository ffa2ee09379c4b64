#pragma once
// The command tags of the main window's actions and the operation of
// TMDIChild that each tag calls on the active child.

#include <QString>
#include <QStringList>

#include <span>

class TMDIChild;

struct TMDICommand {
    int Tag;
    // The operation's name, as TMDIChild declares it.
    const char *Operation;
    void (*Call)(TMDIChild &child);
    // The main window's actions that carry the tag, separated by blanks.
    const char *Actions;
};

// Every tag with an operation, in the order of TMDIChild's declarations.
std::span<const TMDICommand> MDICommands();
// The command of the low 16 bits of a tag; nullptr when the tag has none.
const TMDICommand *MDICommandByTag(int tag);
// Calls the tag's operation on the child; false when the tag has none.
bool DispatchMDICommand(TMDIChild &child, int tag);

// Tags the main window treats itself.
inline constexpr int tagFavoritesAdd = 1200;
inline constexpr int tagProjectSave = 1012;
