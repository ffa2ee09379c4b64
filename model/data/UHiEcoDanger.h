#pragma once
// The built-in reference lists of the consequence-class calculations and
// the login steps that keep the databases' copies of them complete: the 29
// high-danger kinds of objects (HIECODANGER of the projects database) and
// the 10 activity kinds of the consequence classes (HIECODANGER_4_15 of the
// normative database), every row of version 4. The rows are the program's
// data file data/normative/hiecodanger.txt, built into the library.

#include <QString>

#include <vector>

class TIBDatabase;
class TIBSQL;

struct THiEcoDangerRow {
    int Id = 0;
    QString Shifr;
    QString Name;   // Ukrainian
    QString NameRu; // Russian
};

// The version the built-in rows carry.
inline constexpr int HiEcoDangerVersion = 4;

const std::vector<THiEcoDangerRow> &BuiltInHiEcoDanger();
const std::vector<THiEcoDangerRow> &BuiltInHiEcoDanger415();

// Given a statement of the projects database: when HIECODANGER does not hold
// exactly the 29 rows of version 4, empties it, widens NAME and NAMERU to
// 350 characters and inserts the built-in rows, each step committed on its
// own. Database errors pass to the caller after what was done before them
// is committed.
void UpdateHIECODANGER(TIBSQL &sqProj);
// The same for HIECODANGER_4_15 of the normative database with its 10 rows,
// without changing the columns.
void UpdateHIECODANGER415(TIBSQL &sqNdi);

// The two tables.
enum class THiEcoDangerTable {
    Objects,    // HIECODANGER of the projects database
    Activities, // HIECODANGER_4_15 of the normative database
};
// The rows of the table of that database, ordered by ID; texts trimmed at
// their end only where the column pads them (SHIFR).
std::vector<THiEcoDangerRow> ReadHiEcoDanger(TIBDatabase &db, THiEcoDangerTable table);
