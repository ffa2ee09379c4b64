#pragma once
// Normative rate records in table RASC of the normative database: a row per
// record, keyed by the full basis code (OBOSNOV), with the record kind (CT),
// the enciphered V7 record (RS), the search forms of the two names
// (SEARCHNAME, SEARCHNAMEUA) and the state (STATE).
//
// Statements run on the query's transaction and are committed retaining
// after a write; every value is a bound parameter. Errors of the database
// layer pass to the caller.

#include <QString>

#include <cstdint>
#include <memory>

class TIBRascenkaParent;
class TIBSQL;

// Writes the record into its row (by its full basis code), adding the row
// when there is none: kind, enciphered record and the search forms of its
// names. EPIRExceptions, before anything is written, for a record that
// cannot be stored (kind -1, no basis code).
void WriteIBRascRow(TIBSQL &query, TIBRascenkaParent &record);
// Writes the record into the row of `oldObosnov` (full form), which takes
// the record's own code: the normative base editor moves a rate this way.
// Returns whether there was such a row. EPIRExceptions as WriteIBRascRow.
bool UpdateIBRascRow(TIBSQL &query, const QString &oldObosnov, TIBRascenkaParent &record);
// Deletes the row of that full code; returns whether there was one.
bool DeleteIBRascRow(TIBSQL &query, const QString &obosnov);
// Adds a row for the record with its state, for bulk loads into a table
// that has no row of that code yet: no commit (the caller commits once),
// and the statement stays prepared from one record to the next.
// EPIRExceptions as WriteIBRascRow; a row of that code already there is
// the database's error.
void InsertIBRascRow(TIBSQL &query, TIBRascenkaParent &record, int32_t state = 0);
// The record of the row of that basis code (any form), made as LoadIBRasc
// makes it from the row's kind and blob with the base type and book code
// given, its state taken from STATE; none when there is no such row.
std::unique_ptr<TIBRascenkaParent> ReadIBRascRow(TIBSQL &query, const QString &obosnov, int32_t tpBase = 0,
                                                 const QString &bookShifr = QString());
