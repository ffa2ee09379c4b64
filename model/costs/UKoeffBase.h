#pragma once
// The coefficient table KOEFF of the normative database: rows to
// coefficients and back, the mark of the current index set, and the user
// coefficients saved to a template file. Every value travels as a bound
// parameter.
//
// KOEFF: CODE (GUID text, the key), KIND (0 user coefficient, 1 user folder,
// 200 index coefficient, 201 folder of an index set; a kind ending in 1 is a
// folder), STATE (0 live), OBOSNOV (price collection), INFO (the
// coefficient's stream form), CODEPAR (parent folder), LISTSB, NUM,
// FL_CURRENT (1 for the current index set).

#include "UClassKoefficent.h"

#include <QString>

#include <memory>

class TIBSQL;

// The root folder of the user coefficients and of the index sets.
inline const QString KoeffRootCode = QStringLiteral("B157A84A-2887-43AD-9927-F3F546D05E86");
// The user coefficients saved whenever a project window closes.
inline const QString KoeffUsersFileName = QStringLiteral("KoeffUsers.tmpl");

// A coefficient from the KOEFF row the statement stands on: its stream form
// from INFO, then CODE, KIND, LISTSB, CODEPAR and NUM from the row.
// EKoeffLoadDB when INFO cannot be read.
std::unique_ptr<TKoefficent> CreateKoeffFromBase(const TIBSQL &query);
// The live row with that code: true and the coefficient; EKoeffNotExistInDB
// when there is none.
bool LoadKoeffFromBase(TIBSQL &query, const QString &guid, std::unique_ptr<TKoefficent> &koef);
// The coefficient read through a statement of its own, its default value
// set to its value.
std::unique_ptr<TKoefficent> GetKoefFromBase(const QString &guid);
// Updates the row with the coefficient's code (and parent, when asked), or
// inserts one when allowed; EKoeffLoadDB on failure, saying that the save
// failed and, on a line of its own, the database's reason.
void SaveKoeffToBase(TIBSQL &query, const TKoefficent &koef, bool insertAllowed, bool matchParent);
// Adds a row for the coefficient, for bulk loads into a table that has no
// row of its code: no commit (the caller commits once), and the statement
// stays prepared from one coefficient to the next. Errors of the database
// layer pass to the caller.
void InsertKoeffToBase(TIBSQL &query, const TKoefficent &koef);
// Makes the folder and everything under it the current index set. Each step
// is committed; a failure leaves the steps before it in place.
void SetDefaultIndexGroup(const QString &folderCode, TIBSQL &query);
// Writes every live user coefficient and folder into a template file; no
// file when there are none. Never reports: a failure is logged and the
// previous file stays whole.
void SaveKoeffUserToFile(const QString &fileName);

// Template files of user coefficients (mask 0x0401). The reader refuses a
// file of another kind with ETemplateFile.
void SaveKoeffListToTemplate(const QString &fileName, const TCollKoefficent &list);
void LoadKoeffListFromTemplate(const QString &fileName, TCollKoefficent &list);
