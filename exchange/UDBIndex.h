#pragma once
// The rebuild of the rates' search names (RASC.SEARCHNAME): one pass over
// every rate of the normative database that recomputes the search form of
// its name and, on the way, puts Cyrillic letters in place of the Latin
// ones that look like them. The user runs it from the main window's
// "Индексация базы данных"; the update installer runs it unattended.

#include <QString>

#include <functional>

class TIBDatabase;
class TJobStop;

// What the window learns of a running rebuild.
struct TDBIndexCallbacks {
    // After each row: rows done, rows in all, the short table code of the
    // rate, and the counter text. Also where pending window messages are
    // processed (every 100 rows).
    std::function<void(int done, int total, const QString &table, const QString &counter)> Progress;
    // The run's stop, asked before each row (none: only the program's end
    // stops it). A stop ends the run at once: the rows not reached keep
    // their search names, and the rebuild can run again.
    TJobStop *Stop = nullptr;
};

// "Осталось: mm:ss   Обработано: done из total" (translated), the time
// left being the time so far scaled to the rows left; from one hour up the
// time shows its hours too ("h:mm:ss").
QString DBIndexCounterText(qint64 elapsedMs, int done, int total);

// Whether RASC has the column SEARCHNAME.
bool Srv_CheckDBIndex(TIBDatabase &db);

// The rebuild on the database's default transaction, committed every 100
// rows and at the end. Adds SEARCHNAME when missing. True when every row
// was done without error; a stop or an error leaves the rows not reached
// as they were. `error`, when given, gets the database's reason of an
// error, and stays empty after a stop.
bool RebuildSearchNames(TIBDatabase &db, const TDBIndexCallbacks &callbacks, QString *error = nullptr);
