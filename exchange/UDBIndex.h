#pragma once
// The rebuild of the rates' search names (RASC.SEARCHNAME): one pass over
// every rate of the normative database that recomputes the search form of
// its name and, on the way, puts Cyrillic letters in place of the Latin
// ones that look like them. The user runs it from the main window's
// "Индексация базы данных"; the update installer runs it unattended.

#include <QString>

#include <functional>

class TIBDatabase;

// What the window learns of a running rebuild.
struct TDBIndexCallbacks {
    // After each row: rows done, rows in all, the short table code of the
    // rate, and the counter text. Also where pending window messages are
    // processed (every 100 rows).
    std::function<void(int done, int total, const QString &table, const QString &counter)> Progress;
    // Asked before each row: true ends the run (the user confirmed a stop).
    std::function<bool()> StopRequested;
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
// as they were.
bool RebuildSearchNames(TIBDatabase &db, const TDBIndexCallbacks &callbacks);
