#pragma once
// Workstations that dropped off the network without logging off, as the
// service's liveness probe meets them: listeners that take the probe's
// connection and never answer it. One thread takes and watches every
// connection and counts the probe rounds that the connections show.

#include "USocket.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class TSilentWorkstations {
public:
    explicit TSilentWorkstations(int count);
    ~TSilentWorkstations();
    TSilentWorkstations(const TSilentWorkstations &) = delete;
    TSilentWorkstations &operator=(const TSilentWorkstations &) = delete;

    int Count() const { return static_cast<int>(FListeners.size()); }
    uint16_t Port(int i) const { return FListeners[static_cast<size_t>(i)].LocalPort(); }

    // Probe rounds: one begins with a connection taken while none is open
    // and ends once the service has closed every connection open. The
    // rounds of the service's probes of one list of workstations never
    // overlap, so each is counted once.
    int RoundsBegun() const { return FBegun; }
    int RoundsEnded() const { return FEnded; }
    // Connections taken in all.
    int Connections() const { return FConnections; }

private:
    void Serve();

    std::vector<TSocket> FListeners;
    int FStop = -1;
    std::atomic<int> FBegun{0};
    std::atomic<int> FEnded{0};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};
