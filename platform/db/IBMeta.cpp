/*
 * Answers yes-or-no questions about tables, columns and other schema objects by counting rows of
 * the system tables, and reads one column's length. The counting functions share one helper, which
 * trims and upper-cases the names, binds them by position and closes the caller's statement before
 * and after. A failed query raises out of the function, so it is never mistaken for a missing
 * object.
 */
#include "IBMeta.h"

namespace {

// Runs a counting query whose parameters are the given names.
int Count(TIBSQL &q, const QString &sql, const QStringList &names)
{
    q.Close();
    // Without the check the :tbl style markers would reach the engine as they stand.
    q.SetParamCheck(true);
    q.SetSQL(sql);
    // The order of names must follow the first appearance of the markers in the query.
    for (int i = 0; i < names.size(); ++i)
        q.Param(i).SetString(names[i].trimmed().toUpper());
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

} // namespace

bool IBTableExists(TIBSQL &q, const QString &table)
{
    // The coalesce makes a relation whose flag is NULL count as a user table; system tables are
    // left out.
    return Count(q,
                 QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :tbl "
                                "and coalesce(rdb$system_flag, 0) = 0"),
                 {table}) > 0;
}

bool IBFieldExists(TIBSQL &q, const QString &table, const QString &field)
{
    return Count(q,
                 QStringLiteral("select count(*) from rdb$relation_fields where  rdb$relation_name = :tbl "
                                "and  rdb$field_name = :fld"),
                 {table, field}) > 0;
}

int IBFieldLength(TIBSQL &q, const QString &table, const QString &field)
{
    q.Close();
    q.SetParamCheck(true);
    // The length is kept with the domain, so the column is joined to it through rdb$field_source.
    q.SetSQL(QStringLiteral("select f.rdb$field_length from rdb$fields f join rdb$relation_fields r "
                            "on r.rdb$field_source = f.rdb$field_name "
                            "where r.rdb$relation_name = :table_name and r.rdb$field_name = :field_name"));
    q.ParamByName(QStringLiteral("table_name")).SetString(table.trimmed().toUpper());
    q.ParamByName(QStringLiteral("field_name")).SetString(field.trimmed().toUpper());
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

bool IBIndexExists(TIBSQL &q, const QString &index)
{
    return Count(q, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = :idx"), {index}) > 0;
}

bool IBGeneratorExists(TIBSQL &q, const QString &generator)
{
    return Count(q, QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = :gen"),
                 {generator}) > 0;
}

bool IBProcedureExists(TIBSQL &q, const QString &procedure)
{
    return Count(q, QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = :prc"),
                 {procedure}) > 0;
}

bool IBTriggerExists(TIBSQL &q, const QString &trigger)
{
    return Count(q, QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = :trg"), {trigger}) > 0;
}
