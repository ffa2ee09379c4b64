/*
 * Start-up makes the lazy objects by calling their makers, clear list first.
 */
#include "Foundation.h"

#include "ClassCalculatorU.h"
#include "UClassRascAnalytic.h"

void InitFoundation()
{
    ClearList();
    TCalculator::FsScriptCreate();
}
