#pragma once
// Questions to the system tables that schema upgrades ask before they change
// a database. Names are compared in upper case, as unquoted SQL names are
// stored. Every name travels as a bound parameter.

#include "IBSQL.h"

// Each runs on the given statement (closing it before and after, parameter
// checking on) in that statement's transaction.
bool IBTableExists(TIBSQL &q, const QString &table);
// "select count(*) from rdb$relation_fields where rdb$relation_name = :tbl
// and rdb$field_name = :fld" above 0.
bool IBFieldExists(TIBSQL &q, const QString &table, const QString &field);
// RDB$FIELD_LENGTH of the column's domain (bytes); 0 when there is no such
// column. Database errors raise.
int IBFieldLength(TIBSQL &q, const QString &table, const QString &field);
bool IBIndexExists(TIBSQL &q, const QString &index);
bool IBGeneratorExists(TIBSQL &q, const QString &generator);
bool IBProcedureExists(TIBSQL &q, const QString &procedure);
bool IBTriggerExists(TIBSQL &q, const QString &trigger);
