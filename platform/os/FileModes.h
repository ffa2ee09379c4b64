#pragma once
// Where the service keeps its files, and the access mode of the copies the programs make of a database (archives,
// the service's state file beside the users database): as closed as the
// database itself and never wider than 0640, since a copy holds all that
// the database holds (the users database its password hashes).

#include <QFileDevice>
#include <QString>

// The mode for a copy of `original`: its owner and group read bits (the
// owner always reads and writes); 0600 when it cannot be read.
QFileDevice::Permissions CopyModeOf(const QString &original);

// Makes the empty file a copy is then written into, readable by this
// process's user alone from its first byte: never through a link, never
// over an existing file. False when it cannot be made.
bool CreateClosedFile(const QString &path);

// Gives `copy` the mode CopyModeOf(original); false when it cannot be set.
bool RestrictCopyMode(const QString &copy, const QString &original);

// Whether a folder may take the service's files (its archives and logs):
// it exists, belongs to the user this process runs as, and is not writable
// by everybody, so that nobody else could read, replace or redirect them.
// The service judges its folders with it, and the administrator program,
// which runs as the data root's owner like the service, the folder it
// chooses for it.
bool IsServiceFolder(const QString &folder);
