#pragma once
// The parts of the main program that its start-up binds: the slots of the
// model (the user's default estimating method, the rate dialogs, the
// stages dialog), and the main window with the windows its commands open
// and what the shell's dialogs reach of it and of the project manager's
// windows (ShellSlots).

#include "UMainForm.h"
#include "UProgramEntry.h"

TProgramParts BorvinaProgramParts();

// The links of the main window to the windows of the program (the
// normative base window ...), with their services bound to the main window.
TMainFormLinks BorvinaMainFormLinks();
