#pragma once
// Loopback helpers of the network tests.

#include "USocket.h"

#include <cstdint>

// A port that was free a moment ago (bound to port 0 and let go again).
inline uint16_t FreePort()
{
    TSocket s = ListenTcp(0, 1);
    return s.LocalPort();
}
