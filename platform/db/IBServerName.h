#pragma once
// The server part of a database's connection text: "localhost" for a path
// without a colon (a file of this machine); the computer's name for a drive
// path ("C:\..."); otherwise the part before the first colon ("host:path",
// "host/port:path", "server:C:\...").

#include <QString>

QString ServerNameFromPath(const QString &connection, const QString &computerName);
