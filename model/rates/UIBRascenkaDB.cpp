/*
 * Stores, moves, deletes and reads rate records in table RASC through a query the caller owns. The
 * writing functions turn the record into its blob before they touch the query, so a record that
 * cannot be encoded changes neither the statement nor the table. They then set the SQL and let
 * BindRecord fill the parameters their statements share. InsertIBRascRow leaves the transaction to
 * the caller, while the other writers commit.
 */
#include "UIBRascenkaDB.h"

#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"

namespace {

// Binds the values every row of the record carries.
void BindRecord(TIBSQL &query, TIBRascenkaParent &record, const QByteArray &blob)
{
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(record.FObosnov);
    query.ParamByName(QStringLiteral("CT")).SetInteger(record.CT);
    query.ParamByName(QStringLiteral("RS")).SetBytes(blob);
    query.ParamByName(QStringLiteral("SEARCHNAME")).SetString(GetSearchName(record.GetName(0)));
    query.ParamByName(QStringLiteral("SEARCHNAMEUA")).SetString(GetSearchName(record.GetName(1)));
}

} // namespace

void WriteIBRascRow(TIBSQL &query, TIBRascenkaParent &record)
{
    const QByteArray blob = IBRascToBlob(record);
    query.Close();
    // STATE is not in the list, so rewriting a record keeps the state its row already has.
    query.SetSQL(QStringLiteral("update RASC set CT = :CT, RS = :RS, SEARCHNAME = :SEARCHNAME, "
                                "SEARCHNAMEUA = :SEARCHNAMEUA where OBOSNOV = :OBOSNOV"));
    BindRecord(query, record, blob);
    query.ExecQuery();
    // No row had this code, so the record is added. The insert is a new statement and gets its
    // values bound again.
    if (query.RowsAffected() == 0) {
        query.SetSQL(QStringLiteral("insert into RASC (OBOSNOV, CT, RS, SEARCHNAME, SEARCHNAMEUA) "
                                    "values (:OBOSNOV, :CT, :RS, :SEARCHNAME, :SEARCHNAMEUA)"));
        BindRecord(query, record, blob);
        query.ExecQuery();
    }
    query.Close();
    query.Transaction().CommitRetaining();
}

bool UpdateIBRascRow(TIBSQL &query, const QString &oldObosnov, TIBRascenkaParent &record)
{
    const QByteArray blob = IBRascToBlob(record);
    query.Close();
    // OBOSNOV is the new code and OLDOBOSNOV the key searched for. When no row matches, nothing is
    // inserted and the result is false.
    query.SetSQL(QStringLiteral("update RASC set CT = :CT, OBOSNOV = :OBOSNOV, RS = :RS, SEARCHNAME = :SEARCHNAME, "
                                "SEARCHNAMEUA = :SEARCHNAMEUA where OBOSNOV = :OLDOBOSNOV"));
    BindRecord(query, record, blob);
    query.ParamByName(QStringLiteral("OLDOBOSNOV")).SetString(oldObosnov);
    query.ExecQuery();
    const bool found = query.RowsAffected() > 0;
    query.Close();
    query.Transaction().CommitRetaining();
    return found;
}

bool DeleteIBRascRow(TIBSQL &query, const QString &obosnov)
{
    query.Close();
    query.SetSQL(QStringLiteral("delete from RASC where OBOSNOV = :OBOSNOV"));
    // The code is compared as given; only ReadIBRascRow expands a shorter form first.
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(obosnov);
    query.ExecQuery();
    const bool found = query.RowsAffected() > 0;
    query.Close();
    query.Transaction().CommitRetaining();
    return found;
}

void InsertIBRascRow(TIBSQL &query, TIBRascenkaParent &record, int32_t state)
{
    const QByteArray blob = IBRascToBlob(record);
    query.SetSQL(QStringLiteral("insert into RASC (OBOSNOV, CT, RS, SEARCHNAME, SEARCHNAMEUA, STATE) "
                                "values (:OBOSNOV, :CT, :RS, :SEARCHNAME, :SEARCHNAMEUA, :STATE)"));
    BindRecord(query, record, blob);
    query.ParamByName(QStringLiteral("STATE")).SetInteger(state);
    query.ExecQuery();
    query.Close();
}

std::unique_ptr<TIBRascenkaParent> ReadIBRascRow(TIBSQL &query, const QString &obosnov, int32_t tpBase,
                                                 const QString &bookShifr)
{
    // Rows are keyed by the full form, so the code is expanded before the search.
    const QString full = TObosnovVEZ::MakeFullObosnov(obosnov);
    query.Close();
    query.SetSQL(QStringLiteral("select CT, RS, STATE from RASC where OBOSNOV = :OBOSNOV"));
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(full);
    query.ExecQuery();
    if (query.Eof()) {
        query.Close();
        return nullptr;
    }
    const int32_t ct = query.FieldByName(QStringLiteral("CT")).AsInteger();
    const QByteArray blob = query.FieldByName(QStringLiteral("RS")).AsBytes();
    const int32_t state = query.FieldByName(QStringLiteral("STATE")).AsInteger();
    query.Close();
    std::unique_ptr<TIBRascenkaParent> record = LoadIBRasc(ct, tpBase, bookShifr, blob, full, -1);
    // LoadIBRasc may give no record, so an empty result does not prove that the row is absent. The
    // state is cut to the enum's single byte: 258 would become 2, ssPartDeleted.
    if (record)
        record->State = static_cast<TSbornikState>(state & 0xFF);
    return record;
}
