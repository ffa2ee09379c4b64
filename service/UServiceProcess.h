#pragma once
// What the service's process sets up for itself before its first database
// call and its first client.

#include <QString>

#include <cstdint>

// Raises the soft limit of open descriptors to the hard one; returns the
// limit now in force (TConnectionBudget::DescriptorLimit tells it later).
int64_t RaiseDescriptorLimit();
// Connections each of the request servers of a process may keep open at
// once, from the process's descriptor limit: all of them together take half
// of the connections' descriptor budget (TConnectionBudget).
int ConnectionsForDescriptors(int64_t descriptorLimit, int ports);
