#include "Foundation.h"

#include "UClassRascAnalytic.h"

namespace {
bool gInitialised = false;
}

void InitFoundation()
{
    if (gInitialised)
        return;
    CreateClearList();
    gInitialised = true;
}

void DoneFoundation()
{
    if (!gInitialised)
        return;
    FreeClearList();
    gInitialised = false;
}
