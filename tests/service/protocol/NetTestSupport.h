#pragma once
// Loopback helpers of the network tests.

#include "TestSupport.h"
#include "USocket.h"

#include <cstdint>
#include <sys/types.h>

// A connection to the port from the given loopback address (any of
// 127.0.0.0/8 is this machine): clients of different addresses without a
// network.
TSocket ConnectFrom(const QString &source, uint16_t port);
// The same begun and not waited for: the system completes it once the
// listener's queue has room (a flood larger than the queue).
TSocket ConnectFromNoWait(const QString &source, uint16_t port);

// Connections that the system has completed on the listening port and that
// wait in its listen queues (of every listening socket of the port), not yet
// taken by the process; -1 without such a listener.
int ListenQueueLength(uint16_t port);

// The threads of a process, from its status in /proc; 0 when unknown.
int ThreadsOf(pid_t pid);

// Raises the soft limit of open descriptors to the hard one: the tests
// that open a thousand connections hold both of their ends.
void RaiseDescriptorSoftLimit();

// Whether the peer has closed the connection (reads until end or time-out).
bool ClosedByPeer(TSocket &socket, int timeoutMs);

// Whether the connection begun (ConnectFromNoWait) is still an attempt
// that no listener has answered, and whether it has been completed.
bool Attempting(const TSocket &socket);
bool Completed(const TSocket &socket);
