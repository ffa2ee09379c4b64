#pragma once
// The services of the main data module that hand out objects of the model:
// the current index coefficients with their counterparts for the ДСТУ
// method, the executors of a project, and the row of a new project. They
// work on the data module's databases and shared statements by its rules
// (Shared statements: close, set text and parameters, run, close; commit
// retaining after a write).

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class TCollIspolBase;
class TCollKoefficent;
class TCollSmetaDocument;
class TdmData;

// A current index coefficient of the ДБН method and its counterpart under
// ДСТУ (coefficient GUIDs).
struct TDbnDSTUKoeffRec {
    const char16_t *DSTUKoeff;
    const char16_t *DBNKoeff;
};
// The sixteen counterparts, in their order.
extern const std::span<const TDbnDSTUKoeffRec> DbnDstuIndexKoeffArr;

// CODE of the folder of the current index set (KIND 201, FL_CURRENT 1,
// under the root folder); empty when there is none.
void GetDefaultIndexKoefFolderCode(TdmData &dm, QString &code);
// That folder's name in the language (0 Russian, 1 Ukrainian); empty when
// there is none.
void GetDefaultIndexKoefFolderName(TdmData &dm, int Lang, QString &name);
// A new list "К" of the current index coefficients (KIND 200, FL_CURRENT
// 1, by NUM). With TypeDSTU 1 a coefficient that has a ДСТУ counterpart
// takes the counterpart's content from the normative database (a
// counterpart missing there raises EKoeffNotExistInDB and no list is
// returned). Database errors pass to the caller.
std::unique_ptr<TCollKoefficent> GetDefaultIndexKoefList(TdmData &dm, int TypeDSTU);

// The executors of the project (PROJECTS.ISPOL) unless WithDb or without a
// project; otherwise, or when the project keeps none, the default list
// (OPTIONS code 150 of the users database, when the data module has one).
// The list is made for the estimating method TypeDSTU.
std::unique_ptr<TCollIspolBase> LoadIspolsFromBase(TdmData &dm, bool WithDb, const QString &ProjGUID,
                                                   int32_t TypeDSTU);
// The same into the given list: true when a stored row was read (the list
// then holds it), false when neither store holds one (the list untouched).
bool ReadIspolsFromBase(TdmData &dm, bool WithDb, const QString &ProjGUID, TCollIspolBase &list);
// Stores the list: into the project's PROJECTS.ISPOL when a project GUID is
// given, else as the default list (OPTIONS code 150, inserted or updated);
// committed retaining. EdmDataConnect when the default list has no users
// database to go to; database errors pass on.
void SaveIspolsToBase(TdmData &dm, const QString &ProjGUID, const TCollIspolBase &list);

// What the row of a new project takes from the project.
struct TInsertProjectRow {
    QString Guid;
    // NUM; replaced by the next free number when InsertProject is given -1.
    int32_t NumInBase = 0;
    QString Name;
    int32_t TypeSmeta = 0; // the estimating method
    QString ProjComment;
    QString Num_; // the project's number text (SHIFR)
    const TCollIspolBase *CollIspBase = nullptr; // the executors, stored in ISPOL
};

// The row of the project: its GUID, number in the database, name, method,
// comment, number text and executors.
TInsertProjectRow InsertProjectRowOf(const TCollSmetaDocument &Proj);

class TIBSQL;
// The PROJECTS row alone (edit date now) through the statement, in its
// transaction; nothing committed.
void InsertProjectRow(TIBSQL &q, const TInsertProjectRow &Proj, int32_t CodePar, const QString &OwnerName,
                      const QDateTime &CreateDate);
// Inserts the PROJECTS row (edit date now) and the project's own DOCUMENTS
// row (PARENT the project, STATE 0, TYPEDOC -1), then commits retaining.
// With Num -1 the project first takes the largest number + 1.
void InsertProject(TdmData &dm, TInsertProjectRow &Proj, int32_t CodePar, int32_t Num, const QString &OwnerName,
                   const QDateTime &CreateDate);
// The same for a project: its GUID, number in the database, name,
// method, comment, number text and executors; with Num -1 the number found
// is kept as the project's NumInBase.
void InsertProject(TdmData &dm, TCollSmetaDocument &Proj, int32_t CodePar, int32_t Num, const QString &OwnerName,
                   const QDateTime &CreateDate);
