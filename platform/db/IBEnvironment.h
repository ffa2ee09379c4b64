#pragma once
// The start-up step that points the Firebird client library at the
// configuration we ship in the "firebird" folder beside the executables
// (firebird.conf with ServerMode SuperClassic, so that several processes of
// ours can open one database file at once, the message file and the
// character-set module). The client reads the folder from the environment
// variable FIREBIRD once, at its first call, so this must run before any
// other database call of the process.

#include <QString>

// The shipped configuration folder: "firebird" beside the executable.
QString IBDefaultConfigDir();

// Sets FIREBIRD to the given folder. Returns false (and changes nothing)
// when the client library has been used already in this process or the
// folder holds no firebird.conf.
bool IBInitEnvironment(const QString &configDir);

// Run by the database layer before its first Firebird call: when no folder
// was set explicitly, the shipped folder is used if it exists; otherwise the
// environment stays as it is (the system's configuration). Thread-safe.
void IBEnsureEnvironment();

// The engine's lock folder of a data root: "firebird-lock" inside it.
QString IBLockFolder(const QString &dataRoot);
// Points the engine at the data root's lock folder (made as every folder
// of the programs, MakeFolders: as open to its group as the data root, and
// nothing for others; its files shared with that group through the
// folder's access list, whatever group the engine gives them), unless
// FIREBIRD_LOCK names one already; gives
// the folder in use. Must run before the first database call; the database
// layer does it itself for the data root of the process.
QString IBUseLockFolder(const QString &dataRoot);
