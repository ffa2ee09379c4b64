#pragma once
// Who and where this computer is: its name and its IPv4 addresses, in place
// of the computer-name and IP Helper calls of the Windows side.

#include <QString>
#include <QStringList>

// The computer's host name; "localhost" when the system gives none.
QString ComputerName();
// Every IPv4 address of the computer's network interfaces, loopback
// interfaces left out, in the system's order.
QStringList LocalIPv4Addresses();
// The first IPv4 address that the name resolves to; empty when none. May
// block while the resolver works.
QString ResolveHostIPv4(const QString &hostName);
// Whether the address text (IPv4, IPv6 or IPv4 mapped into IPv6) is one of
// this computer's own: a loopback address or an address of one of its
// interfaces. A text that is no address is not.
bool IsOwnAddress(const QString &address);
