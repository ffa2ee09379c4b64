#pragma once
// Liveness probes of the workstations' listeners, all at once: each target
// gets a connection of its own, the probe is written and the answer read on
// every connection together, and the whole round ends by one deadline, so
// that a few slow workstations cost that deadline and no more.

#include "Util3.h"

#include <QString>

#include <vector>

struct TProbeTarget {
    QString Name;
    QString IP;   // dotted IPv4
    int Port = 0;
};

enum class TProbeResult {
    Alive,     // answered the probe with its id
    Gone,      // nobody listens there (refused, unreachable, no such address)
    NoAnswer,  // connected but no right answer in time
    NotProbed, // the round ended before its turn came
};

// Connections of one round open at once; the others wait for a place.
inline constexpr int MaxParallelProbes = 128;

// One result per target, in the order of the targets. `totalMs` bounds the
// whole round.
std::vector<TProbeResult> ProbeListeners(const std::vector<TProbeTarget> &targets, int totalMs,
                                         const TStreamI &idea = RCCC);
