#pragma once
// What the service's process sets up for itself before its first database
// call and its first client.

#include <QString>

#include <cstdint>

// Raises the soft limit of open descriptors to the hard one; returns the
// limit now in force.
int64_t RaiseDescriptorLimit();
// Connections a request server may keep open at once, from the descriptor
// limit: room is left for the databases, the log and the other ports.
int ConnectionsForDescriptors(int64_t descriptorLimit, int ports);
