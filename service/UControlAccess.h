#pragma once
// Who may control the service from the server machine itself: the
// commands that pause or resume it, forget a port, write its parameter file
// or run its maintenance are taken only from the service's own user, root,
// or the members of the group that the parameter file names. The user at
// the other end of a connection from this machine is known to the kernel.

#include "UServer.h"

#include <QString>

#include <cstdint>
#include <sys/types.h>

inline constexpr int64_t PeerUidNotFound = -1;
inline constexpr int64_t PeerUidUnavailable = -2;

// The owner of the socket at the client end of a TCP connection whose both
// ends lie on this machine: asked of the kernel for that one socket (a
// socket diagnostics query), else looked up in its socket tables; -1 when
// no such socket is found.
int64_t LocalPeerUid(const TConnectionEnds &ends);

// The socket diagnostics query alone: the owner, PeerUidNotFound, or
// PeerUidUnavailable when the kernel cannot be asked.
int64_t SockDiagPeerUid(const TConnectionEnds &ends);

// The socket tables alone ("tcp", then "tcp6" under procNet), each read to
// its end however many connections it lists; -1 when not found.
int64_t ProcNetPeerUid(const TConnectionEnds &ends, const QString &procNet = QStringLiteral("/proc/net"));

// Root, the service's own user, or a member of the group (by name; an
// empty name or an unknown group adds nobody).
bool IsControlUser(int64_t uid, uid_t serviceUid, const QString &groupName);
