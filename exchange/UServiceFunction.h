#pragma once
// The data migrations of update packages and the routines that put the
// built-in lists right: what a package of a given version runs beyond its
// SQL statements, and what every login runs so that a database brought in
// from elsewhere is complete. Each routine works through the statement
// object handed to it and commits its own changes.

#include <QString>
#include <QStringList>

#include <functional>

class TIBRascenkaParent;
class TIBSQL;

// The executors list of the users database (OPTIONS row 150): the built-in
// executors' Ukrainian titles, filled by code.
void UpdateIspol(TIBSQL &sqIni, int typeSmeta);
// The list's first rate: 164 and 596 become 811.76.
void UpdateIspolStavka(TIBSQL &sqIni);
// The main-indicator wages per kind of costs.
void UpdateIspolOsnPokaz(TIBSQL &sqIni);

// A Word report template from a file into REPORT (inserted or replaced);
// nothing for a missing file; a failure goes to the error list.
void UpdateReportTemplate(int id, int typeId, const QString &name, TIBSQL &sqNdi, const QString &fileName,
                          QStringList &errors);
// Templates from..to of the folder "Report" of the program folder, with the
// type: even identifiers named for a complex of objects, odd for one.
void UpdateReportTemplates(int from, int to, int typeId, TIBSQL &sqNdi, const QString &programFolder,
                           QStringList &errors);

// Deletes the index coefficients and stores the built-in groups again.
void Srv_SetIndexKoeff(TIBSQL &sqNdi);

// The logged-in user's default payroll-contribution table back to the
// built-in variant 10, in memory only.
void Upgrade_5_0_2();
// The Ukrainian names of the kinds of books, then of the regions.
void Upgrade_5_4_1(TIBSQL &sqNdi, TIBSQL &sqNdi2, QStringList &errors);
// CITY_UA of SMR_COSTBUILD where it is empty and CITY is a known name;
// errors end the loop and go to the list.
void UpdateSMR_COSTBUILD(TIBSQL &sqNdi, TIBSQL &sqNdi2, QStringList &errors);

// A file of "ID@Russian name@Ukrainian name" lines into VIDRAB or
// CONSTELEM (inserted or updated by ID); a run of "@" is one separator.
// A line whose ID is not a whole number is listed in `errors` and skipped.
// Nothing for a missing file.
enum class TNamesTable { VidRab, ConstElem };
void LoadNamesFile(const QString &fileName, TIBSQL &sqNdi2, TNamesTable table, QStringList &errors);
// The file of a version shipped in "upgrade": "upgrade_" + the version with
// "." as "-" and blanks as "_" + the suffix; empty for a version that
// would lead out of the folder.
QString VersionNamesFile(const QString &programFolder, const QString &ver, const QString &suffix);

// The style sheet of the technical-part pages into "TCH" of the temporary
// folder.
void CopyStyleCSS(const QString &programFolder, const QString &tempFolder);
// The repair of the rates of book 0ЭС1.
void Correct_ES_MAX_MIN(TIBSQL &sqNdi, TIBSQL &sqNdi2);
// Writes the rate into its RASC row; inserts one only when allowed. The
// error text, empty when written.
QString SaveRascenka(TIBSQL &query, TIBRascenkaParent &rate, bool mayInsert);

// What the installer hands the migrations of one package.
struct TMigrationContext {
    TIBSQL *Ndi = nullptr;
    TIBSQL *Ndi2 = nullptr;
    TIBSQL *Ini = nullptr;
    QString ProgramFolder;
    QStringList *Errors = nullptr;
    std::function<void()> ReloadWorkKinds;
    std::function<void()> ReloadConstElements;
};
// The migrations that run before a package's data sections (2.4.5, 3.0.0,
// 5.3.3, 5.3.4, 5.3.6, 5.3.9, 5.4.1) and after it is recorded (5.0.1 ...
// 5.7.3); the version compared as exact text.
void RunMigrationBeforeData(const QString &ver, const TMigrationContext &ctx);
void RunMigrationAfterRecord(const QString &ver, const TMigrationContext &ctx);
// UpdateVidRabot and UpdateConstrEl of a version: its two files, then the
// names reloaded.
void LoadVersionNames(const QString &ver, const TMigrationContext &ctx);
