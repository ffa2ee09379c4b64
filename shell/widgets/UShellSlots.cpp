/*
 * Holds the process-wide slots and stores the user's settings through the bound slot, or through
 * dmIni's connection when none is bound.
 */
#include "UShellSlots.h"

#include "UClassUserParams.h"
#include "UdmIni.h"

#include <stdexcept>

TShellSlots &ShellSlots()
{
    static TShellSlots shellSlots;
    return shellSlots;
}

void SaveCurUserParams()
{
    if (ShellSlots().SaveUserParams) {
        ShellSlots().SaveUserParams();
        return;
    }
    if (!dmIni)
        throw std::runtime_error("the users database is not connected");
    CurUser().SaveToBase(dmIni->DBINI);
}
