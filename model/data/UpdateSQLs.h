#pragma once
// Schema upgrade of the normative and projects databases, run every time
// both have been opened. An ordered list of guarded steps: each checks the
// system tables first and changes only what is missing, so a second run on
// an upgraded pair changes nothing apart from a few unconditional
// statements. Every statement is committed (retaining) as soon as it has
// run, so a failure leaves the earlier changes in place; statements of one
// step are guarded one by one, so that a later run completes a step that an
// earlier one left half done.

#include "IBSQL.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// The build number that the sentinel row of the projects database carries
// after the upgrade (GETVERSION of both databases reports version 11).
inline constexpr int ProjectsStructureBuild = 63;
// GUID of the sentinel row of PROJECTS, and the statement that reads its NUM.
inline const QString SentinelProjectGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");
inline const QString SelectProjectBuild =
    QStringLiteral("select num from projects where guid = '00000000-0000-0000-0000-000000000000'");

// One or more counted steps failed (the others all ran). FailedSteps names
// each: "step N: statement: error".
class EDB_Normativ_Update : public std::runtime_error {
public:
    explicit EDB_Normativ_Update(const QStringList &failedSteps);
    const QStringList &FailedSteps() const { return FFailedSteps; }

private:
    QStringList FFailedSteps;
};

// A step whose failure ends the upgrade at once; Step() is its number.
class EUpdateSQLsStep : public std::runtime_error {
public:
    EUpdateSQLsStep(const QString &step, const QString &message);
    const QString &Step() const { return FStep; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    QString FStep;
};

// The guards. Names are compared without regard to case.
// True when the database has a user table of that name.
bool IsTableExist(TIBDatabase &db, const QString &table);
// False when the table does not exist, else whether it has the column.
bool IsFieldExist(TIBDatabase &db, const QString &table, const QString &field);
// The same question asked on a statement object.
bool IsExistFieldInTable(TIBSQL &q, const QString &table, const QString &field);
// Declared length of the column in bytes; 0 when there is no such column or
// the query fails.
int Field_Length(TIBSQL &q, const QString &table, const QString &field);
// NUM of the sentinel row of PROJECTS, 0 when the row is missing.
int ReadProjectBuild(TIBSQL &sqProj);

// Runs the steps on the shared statements of the normative (sqNdi) and
// projects (sqProj) databases. Raises EDB_Normativ_Update when a counted
// step failed, EUpdateSQLsStep when a step that ends the upgrade failed.
// Every statement run (guards aside) is appended to `executed` when given.
void UpdateSQLs(TIBSQL &sqNdi, TIBSQL &sqProj, QStringList *executed = nullptr);
