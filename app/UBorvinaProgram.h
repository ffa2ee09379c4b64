#pragma once
// The parts of the main program that its start-up binds: the slots of the
// model (the user's default estimating method, the rate dialogs, the
// stages dialog) and the main window.

#include "UProgramEntry.h"

TProgramParts BorvinaProgramParts();
