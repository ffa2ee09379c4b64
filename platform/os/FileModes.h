#pragma once
// Where the service keeps its files, and the access mode of the copies the programs make of a database (archives,
// the service's state file beside the users database): as closed as the
// database itself and never wider than 0640, since a copy holds all that
// the database holds (the users database its password hashes).
//
// The data root may be shared with a database server that runs as a user
// of its own: the folder then belongs to the server's group (set-group-ID,
// 2770), the server's files in it are its own, and the files the server
// writes for the programs are made by the programs, open to that group.
// Folders and such files are given their modes here, whatever the umask of
// the program that makes them.

#include <QFileDevice>
#include <QString>

// The mode for a copy of `original`: its owner and group read bits (the
// owner always reads and writes); 0600 when it cannot be read.
QFileDevice::Permissions CopyModeOf(const QString &original);

// Who writes into a file that a copy is written into: the database engine
// of this process, or a database server that runs as a user of its own.
enum class TCopyWriter { ThisProcess, Server };

// Makes the empty file a copy is then written into, never through a link,
// never over an existing file, readable from its first byte by this
// process's user alone; where a database server writes it, by the group of
// its folder too (the server's group), which may write it as well. False
// when it cannot be made, with the system's reason in `reason` when given.
bool CreateClosedFile(const QString &path, TCopyWriter writer = TCopyWriter::ThisProcess, QString *reason = nullptr);

// Gives `copy` the mode CopyModeOf(original); false when it cannot be set,
// with the system's reason in `reason` when given.
bool RestrictCopyMode(const QString &copy, const QString &original, QString *reason = nullptr);

// Makes the folder and every folder missing above it. Each folder made
// takes the group of the folder it is made in, with its group bits and its
// set-group-ID bit, and nothing for others: in a data root of 2770 owned by
// a server's group, the server may write in the folders the programs make
// there. False when the folder is not there afterwards.
bool MakeFolders(const QString &folder);

// Whether a folder may take the service's files (its archives and logs):
// it exists, belongs to the user this process runs as, and is not writable
// by everybody, so that nobody else could read, replace or redirect them.
// The service judges its folders with it, and the administrator program,
// which runs as the data root's owner like the service, the folder it
// chooses for it.
bool IsServiceFolder(const QString &folder);
