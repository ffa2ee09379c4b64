#include "Foundation.h"

#include "ClassCalculatorU.h"
#include "UClassRascAnalytic.h"

namespace {
bool gInitialised = false;
}

void InitFoundation()
{
    if (gInitialised)
        return;
    CreateClearList();
    // The formula language and its functions, for every script of the
    // calculator.
    fsAddLanguage(PascalScriptQVName, fsPascalScriptQV());
    TCalculator::AddModule(TFunctionsQV::Create);
    gInitialised = true;
}

void DoneFoundation()
{
    if (!gInitialised)
        return;
    TCalculator::RemoveModule(TFunctionsQV::Create);
    fsRemoveLanguage(PascalScriptQVName);
    FreeClearList();
    gInitialised = false;
}
