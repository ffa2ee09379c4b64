#pragma once
// The kinds of design works in table VIDRAB of the normative database: the
// names of one kind, a new kind and a renamed one.
//
// The table is shared by every user of the normative base: adding or
// renaming a kind needs the right to edit the normative base. A new kind
// takes the id above the largest one in one transaction of its own; when
// another user took that id at the same moment the insert meets the key
// clash, and the id is read and tried again.

#include <QString>

#include <functional>

class TIBDatabase;

// The trimmed names of the kind (Russian, Ukrainian). EPIRExceptions with
// "Ошибка при добавлении наименований видов работ." and the database's
// message on the next line when the row cannot be read.
void ReadVidRabNames(TIBDatabase &db, int id, QString &nameRu, QString &nameUa);
// A new kind; its id. EPIRExceptions without the right to edit the
// normative base, for a name that cannot be stored (500 characters of
// Windows-1251 each), and with the text above when the database refuses.
int AddVidRab(TIBDatabase &db, const QString &nameRu, const QString &nameUa);
// Both names of the kind; the same failures.
void RenameVidRab(TIBDatabase &db, int id, const QString &nameRu, const QString &nameUa);
// How many times a new id is tried before the clash is reported.
inline constexpr int VidRabInsertAttempts = 5;
// Called between reading the largest id and inserting the row, with the
// attempt's number (tests stand for another user there); none by default.
extern std::function<void(int attempt)> VidRabBeforeInsert;
