/*
 * Moves coefficients between KOEFF rows, TKoefficent objects and template files. Reads build their
 * objects in CreateKoeffFromBase, which needs a statement standing on a row selected with
 * KoeffColumns. Writes share BindKoeffRow, so an update and an insert store the same values, and
 * the caller binds the key. The functions that are handed a statement reuse it for one SQL text
 * after another, so results must be consumed and the statement closed before the next text is set.
 * Template files hold a whole collection in its stream form, not rows.
 */
#include "UKoeffBase.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UFailureText.h"
#include "UPIRExceptions.h"
#include "UTemplateFile.h"
#include "UdmData.h"

#include <exception>
#include <set>
#include <vector>

namespace {

// Width of KOEFF.CODE: a longer code cannot be in the table.
constexpr int KoeffCodeWidth = 38;

// Must name each column that CreateKoeffFromBase reads, since both selects that feed it are built
// on this list. STATE and OBOSNOV are left out because no loaded field is taken from those
// columns.
const QString KoeffColumns = QStringLiteral("CODE, KIND, INFO, CODEPAR, LISTSB, NUM");

// Database errors carry their text in Message(), other exceptions in what(), read here as UTF-8.
// The pointer form of dynamic_cast gives null for another type instead of throwing.
QString MessageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// A function and not a constant, so that Tr runs when a file is saved and not during static
// initialization.
QString KoeffUsersTitle() { return Tr(QStringLiteral("архив пользовательских коэффициентов")); }

} // namespace

std::unique_ptr<TKoefficent> CreateKoeffFromBase(const TIBSQL &query)
{
    auto k = std::make_unique<TKoefficent>();
    // Only reading INFO is guarded: an error from the row columns further down reaches the caller
    // unchanged.
    try {
        TMemoryStream info(query.FieldByName(QStringLiteral("INFO")).AsBytes());
        k->LoadFromStream(info);
    } catch (const std::exception &e) {
        // The cause goes to the log alone, because the exception thrown next carries just a
        // general message.
        LogFile->Write(QStringLiteral("CreateKoeffFromBase ") + query.FieldByName(QStringLiteral("CODE")).AsString() +
                       QStringLiteral(": ") + MessageOf(e));
        throw EKoeffLoadDB(Tr(QStringLiteral("Ошибка при загрузке коэффициента")));
    }
    // The row is the authority on where the coefficient stands: a folder
    // move changes CODEPAR alone, and INFO keeps the folder of its last write.
    k->Code = query.FieldByName(QStringLiteral("CODE")).AsString();
    k->BaseKind = query.FieldByName(QStringLiteral("KIND")).AsInteger();
    k->ListSb = query.FieldByName(QStringLiteral("LISTSB")).AsString();
    k->CodeParent = query.FieldByName(QStringLiteral("CODEPAR")).AsString();
    k->Num = query.FieldByName(QStringLiteral("NUM")).AsInteger();
    return k;
}

// Either returns true or throws, so false is never a result. koef is assigned only after the row
// has been read in full, and a failed call leaves the caller's old object in place.
bool LoadKoeffFromBase(TIBSQL &query, const QString &guid, std::unique_ptr<TKoefficent> &koef)
{
    const auto missing = [&] {
        return EKoeffNotExistInDB(Tr(QStringLiteral("Отсуствует коэффициент в базе данных: ")) + guid);
    };
    // A code of 39 characters gets the same exception as an absent row, before the statement is
    // touched.
    if (guid.size() > KoeffCodeWidth)
        throw missing();
    query.Close();
    TCloseQuery closer{query};
    query.SetSQL(QStringLiteral("select ") + KoeffColumns + QStringLiteral(" from KOEFF where CODE = :CODE and STATE = 0"));
    query.ParamByName(QStringLiteral("CODE")).SetString(guid);
    query.ExecQuery();
    // After ExecQuery the statement already stands on the first row, so Eof here means that there
    // was none, and otherwise the row can be read without a call to Next.
    if (query.Eof())
        throw missing();
    koef = CreateKoeffFromBase(query);
    return true;
}

std::unique_ptr<TKoefficent> GetKoefFromBase(const QString &guid)
{
    if (!dmData)
        throw EKoeffLoadDB(Tr(QStringLiteral("Ошибка при загрузке коэффициента")));
    std::unique_ptr<TIBSQL> query = dmData->IBSQL_dbNdiCreate();
    std::unique_ptr<TKoefficent> k;
    // The result needs no check: a missing row throws, so k is not null on the next line.
    LoadKoeffFromBase(*query, guid, k);
    k->FDefVal = k->FValue;
    return k;
}

namespace {

// Binds the row values of the coefficient (all but the key).
void BindKoeffRow(TIBSQL &query, const TKoefficent &koef)
{
    // The statement must already have its text, with all seven parameters below in it. KIND,
    // CODEPAR, LISTSB and NUM are stored as columns beside the stream form, and it is the columns
    // that CreateKoeffFromBase trusts on reading.
    TMemoryStream info;
    koef.SaveToStream(info);
    query.ParamByName(QStringLiteral("KIND")).SetInteger(koef.BaseKind);
    query.ParamByName(QStringLiteral("STATE")).SetInteger(koef.State);
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(koef.Sbornik);
    query.ParamByName(QStringLiteral("INFO")).SetBytes(info.Bytes());
    query.ParamByName(QStringLiteral("CODEPAR")).SetString(koef.CodeParent);
    query.ParamByName(QStringLiteral("LISTSB")).SetString(koef.ListSb);
    query.ParamByName(QStringLiteral("NUM")).SetInteger(koef.Num);
}

// FL_CURRENT is not in the list, so a new row gets that column's default and joins the current
// index set only through SetDefaultIndexGroup.
const QString InsertKoeffSql = QStringLiteral("insert into KOEFF (CODE, KIND, STATE, OBOSNOV, INFO, CODEPAR, LISTSB, NUM) "
                                              "values (:CODE, :KIND, :STATE, :OBOSNOV, :INFO, :CODEPAR, :LISTSB, :NUM)");

} // namespace

void SaveKoeffToBase(TIBSQL &query, const TKoefficent &koef, bool insertAllowed, bool matchParent)
{
    // coalesce lets a row whose CODEPAR is null match an empty parent, which a plain comparison
    // with null would not. With matchParent, a row of the same code under another folder counts as
    // absent; without it, the update moves the row to the folder in koef.CodeParent.
    const QString where =
        QStringLiteral(" where CODE = :CODE") + (matchParent ? QStringLiteral(" and coalesce(CODEPAR, '') = :PAR") : QString());
    // Run again after each SetSQL that uses the where clause, because a new text has parameters of
    // its own. PAR may be bound only when matchParent has put it into that text.
    const auto bindKey = [&] {
        query.ParamByName(QStringLiteral("CODE")).SetString(koef.Code);
        if (matchParent)
            query.ParamByName(QStringLiteral("PAR")).SetString(koef.CodeParent);
    };
    query.Close();
    TCloseQuery closer{query};
    try {
        // STATE is not tested, so a row that is not live also counts as existing, and the update
        // gives it koef.State.
        query.SetSQL(QStringLiteral("select first 1 CODE from KOEFF") + where);
        bindKey();
        query.ExecQuery();
        const bool exists = !query.Eof();
        query.Close();
        // A missing row that may not be inserted is no error: the call ends with nothing written
        // or committed.
        if (!exists && !insertAllowed)
            return;

        if (exists) {
            query.SetSQL(QStringLiteral("update KOEFF set KIND = :KIND, STATE = :STATE, OBOSNOV = :OBOSNOV, INFO = :INFO, "
                                        "CODEPAR = :CODEPAR, LISTSB = :LISTSB, NUM = :NUM") +
                         where);
            bindKey();
        } else {
            query.SetSQL(InsertKoeffSql);
            query.ParamByName(QStringLiteral("CODE")).SetString(koef.Code);
        }
        BindKoeffRow(query, koef);
        query.ExecQuery();
        query.Close();
        // Makes the write permanent but keeps the transaction open for the caller's further use.
        // Other uncommitted work in the same transaction is committed with it.
        query.Transaction().CommitRetaining();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("SaveKoeffToBase ") + koef.Code + QStringLiteral(": ") + MessageOf(e));
        // A write, and why the database refused it.
        throw EKoeffLoadDB(FailureText(Tr(QStringLiteral("Ошибка при сохранении коэффициента в базу")) +
                                           QStringLiteral(": ") + koef.Code,
                                       CommandFailureText(e)));
    }
}

void InsertKoeffToBase(TIBSQL &query, const TKoefficent &koef)
{
    query.SetSQL(InsertKoeffSql);
    query.ParamByName(QStringLiteral("CODE")).SetString(koef.Code);
    BindKoeffRow(query, koef);
    // There is no lookup first, so a code that is already in the table fails here as a database
    // error.
    query.ExecQuery();
    query.Close();
}

void SetDefaultIndexGroup(const QString &folderCode, TIBSQL &query)
{
    query.Close();
    TCloseQuery closer{query};
    try {
        // Clears the mark in the whole table, so no row of the former set keeps it. This is the
        // first statement to touch FL_CURRENT, which is why the hint about a missing column is
        // attached here; the original error codes are passed on.
        query.SetSQL(QStringLiteral("update KOEFF set FL_CURRENT = 0"));
        query.ExecQuery();
        query.Close();
        query.Transaction().CommitRetaining();
    } catch (const EIBError &e) {
        // An old database may lack the column.
        throw EIBError(Tr(QStringLiteral("Ошибка при установке индексных коэффициентов по умолчанию, возможно "
                                         "отсутствует необходимое поле в базе.\n")) +
                           e.Message(),
                       e.SQLCode(), e.IBErrorCode());
    }
    // The folder needs an update of its own, since the loop below marks rows by their parent and
    // would not reach it.
    query.SetSQL(QStringLiteral("update KOEFF set FL_CURRENT = 1 where CODE = :CODE"));
    query.ParamByName(QStringLiteral("CODE")).SetString(folderCode);
    query.ExecQuery();
    query.Close();
    query.Transaction().CommitRetaining();

    // Depth first, children in the order the database gives them; a code
    // is visited once even if damaged data made the tree cyclic.
    std::set<QString> visited{folderCode};
    // Used as a stack. For a folder F with children A and B, where A holds C, the codes are taken
    // in the order F, A, C, B.
    std::vector<QString> pending{folderCode};
    while (!pending.empty()) {
        const QString code = pending.back();
        pending.pop_back();
        query.SetSQL(QStringLiteral("update KOEFF set FL_CURRENT = 1 where CODEPAR = :CODE"));
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        query.Close();
        query.Transaction().CommitRetaining();
        query.SetSQL(QStringLiteral("select CODE from KOEFF where CODEPAR = :CODE"));
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        // Children are gathered before any is processed, because the same statement is needed
        // again for the next code.
        std::vector<QString> children;
        for (; !query.Eof(); query.Next()) {
            const QString child = query.Fields(0).AsString();
            if (visited.insert(child).second)
                children.push_back(child);
        }
        query.Close();
        // Added in reverse, so that pop_back takes the first child first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void SaveKoeffUserToFile(const QString &fileName)
{
    try {
        if (!dmData || !dmData->DB.Connected()) {
            LogFile->Write(QStringLiteral("SaveKoeffUserToFile: нет подключения к нормативной базе"));
            return;
        }
        std::unique_ptr<TIBSQL> query = dmData->IBSQL_dbNdiCreate();
        TCloseQuery closer{*query};
        TCollKoefficent list(QStringLiteral("К"));
        // Descending KIND puts the folders (1) ahead of the coefficients (0) in the file.
        query->SetSQL(QStringLiteral("select ") + KoeffColumns +
                      QStringLiteral(" from KOEFF where STATE = 0 and KIND in (0, 1) order by KIND desc, NUM, OBOSNOV"));
        query->ExecQuery();
        // The object lives only until the end of this statement, so the list needs a copy. One
        // unreadable row ends the whole export, before the file is touched.
        for (; !query->Eof(); query->Next())
            list.AddCopy(*CreateKoeffFromBase(*query));
        query->Close();
        // A file saved earlier is left as it is, not replaced by an empty one.
        if (list.GetCount() == 0)
            return;
        TMemoryStream body;
        list.SaveToStream(body);
        SaveTemplateFile(fileName, tmplKoeffUsers, KoeffUsersTitle(), body.Bytes());
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("SaveKoeffUserToFile ") + fileName + QStringLiteral(": ") + MessageOf(e));
    }
}

// Unlike SaveKoeffUserToFile, lets errors reach the caller and passes the name through
// TemplateFileName.
void SaveKoeffListToTemplate(const QString &fileName, const TCollKoefficent &list)
{
    TMemoryStream body;
    list.SaveToStream(body);
    SaveTemplateFile(TemplateFileName(fileName), tmplKoeffUsers, KoeffUsersTitle(), body.Bytes());
}

void LoadKoeffListFromTemplate(const QString &fileName, TCollKoefficent &list)
{
    TTemplateFile file;
    LoadTemplateFile(fileName, file);
    // Checked before the list is touched, so a file of another kind leaves its contents unchanged.
    if (file.Mask != tmplKoeffUsers)
        throw ETemplateFile(Tr(QStringLiteral("Данный файл не является архивом пользовательских коэффициентов!")));
    list.LoadFromStream(file.Body);
}
