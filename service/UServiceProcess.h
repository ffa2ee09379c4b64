#pragma once
// What the service's process sets up for itself before its first database
// call and its first client.

#include <QString>

#include <cstdint>

// The embedded database engine's lock folder of a data root:
// "<root>/firebird-lock". Every process that opens the databases of one
// data root through the embedded engine must use the same one.
QString FirebirdLockFolder(const QString &dataRoot);
// Points the engine at the data root's lock folder (made when missing,
// open to the service's group), unless FIREBIRD_LOCK names one already.
// Before the first database call of the process. Returns the folder in use.
QString UseFirebirdLockFolder(const QString &dataRoot);

// Raises the soft limit of open descriptors to the hard one; returns the
// limit now in force.
int64_t RaiseDescriptorLimit();
// Connections a request server may keep open at once, from the descriptor
// limit: room is left for the databases, the log and the other ports.
int ConnectionsForDescriptors(int64_t descriptorLimit, int ports);
