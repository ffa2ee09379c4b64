/*
 * Reads the analogue objects into memory, tracks edits per row and writes them back through SQL
 * assembled from one column table. That table is indexed by the column enum and supplies the names
 * for the select, insert and update statements and for their parameters, so reading and writing
 * stay aligned. Load fills the list, Append and SetValue mark rows, and Save turns the marks into
 * inserts or updates, one transaction per row.
 */
#include "UObjectAnalogData.h"

#include "IBDatabase.h"
#include "IBSQL.h"

#include <array>

namespace {

struct TColumnDef {
    const char *Name;
    const char *Title;
};

// The order must follow TObjectAnalogColumn, since the enum value is the index. A swapped pair
// would store values in the wrong database columns.
const std::array<TColumnDef, oaColumnCount> Columns{{
    {"OBJECT_NAME", "Наименование объекта"},
    {"OBJECT_FULLNAME", "Полное наименование объекта"},
    {"CATEGORY", "Категория"},
    {"CATEGORY_COMPLEXITY", "Категория сложности"},
    {"DEVELOPER", "Разработчик ПСД"},
    {"DEV_YEAR", "Год разработки"},
    {"EXPERT_DATE", "Дата прохождения экспертизы"},
    {"EXPERT_DOC", "Документ о прохождении экспертизы"},
    {"COST_SMR", "Стоимость СМР, грн."},
    {"COST_OBORUD", "Стоимость оборудования, грн."},
    {"DESIGN_CRITERIA", "Усложняющие факторы"},
}};

// These two tests choose the type for both Load and Bind; a new numeric column must be added here
// or it is handled as text.
bool IsInteger(int column) { return column == oaCategory || column == oaCategoryComplexity; }
bool IsDouble(int column) { return column == oaCostSMR || column == oaCostOborud; }

void Bind(TIBSQL &q, const TObjectAnalogRow &row)
{
    for (int c = 0; c < oaColumnCount; ++c) {
        TIBParam &p = q.ParamByName(QLatin1String(Columns[c].Name));
        const QVariant &v = row.Value[c];
        // Empty text is written as NULL, just like a value never set.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            p.SetNull();
        else if (IsInteger(c))
            p.SetInteger(v.toInt());
        else if (IsDouble(c))
            p.SetDouble(v.toDouble());
        else if (c == oaExpertDate)
            p.SetDate(v.toDate());
        else
            p.SetString(v.toString());
    }
    q.ParamByName(QStringLiteral("ID")).SetInteger(row.Id);
}

// Puts each column name into the format and joins the results with commas. "%1 = :%1" gives
// "OBJECT_NAME = :OBJECT_NAME, OBJECT_FULLNAME = :OBJECT_FULLNAME" and so on, because arg replaces
// both markers.
QString ColumnList(const QString &format)
{
    QStringList parts;
    for (const TColumnDef &c : Columns)
        parts << format.arg(QLatin1String(c.Name));
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString TObjectAnalogList::ColumnName(int column) { return QLatin1String(Columns[column].Name); }
QString TObjectAnalogList::ColumnTitle(int column) { return QString::fromUtf8(Columns[column].Title); }

void TObjectAnalogList::Load(TIBDatabase &db)
{
    FRows.clear();
    FModified = false;
    TIBTransaction tr(db);
    tr.SetReadOnly(true);
    TIBSQL q(db, tr);
    q.SetSQL(QStringLiteral("select ID, ") + ColumnList(QStringLiteral("%1")) +
             QStringLiteral(" from ANALOG_OBJECT order by ID"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TObjectAnalogRow row;
        row.Id = q.FieldByName(QStringLiteral("ID")).AsInteger();
        for (int c = 0; c < oaColumnCount; ++c) {
            const TIBField f = q.FieldByName(QLatin1String(Columns[c].Name));
            // The value stays an invalid QVariant, which Bind writes back as NULL.
            if (f.IsNull())
                continue;
            if (IsInteger(c))
                row.Value[c] = f.AsInteger();
            else if (IsDouble(c))
                row.Value[c] = f.AsDouble();
            else if (c == oaExpertDate)
                row.Value[c] = f.AsDate();
            else
                row.Value[c] = f.AsString();
        }
        FRows.append(row);
    }
    q.Close();
    tr.Commit();
}

// New rows are skipped because they share the Id 0 until they are saved.
int TObjectAnalogList::IndexOfId(int id) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].Id == id && FRows[i].FL != QLatin1String("I"))
            return i;
    return -1;
}

int TObjectAnalogList::Append()
{
    TObjectAnalogRow row;
    row.FL = QStringLiteral("I");
    FRows.append(row);
    FModified = true;
    return int(FRows.size()) - 1;
}

void TObjectAnalogList::SetValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= FRows.size() || column < 0 || column >= oaColumnCount)
        return;
    TObjectAnalogRow &r = FRows[row];
    // Setting an equal value leaves the state alone, so closing an editor unchanged causes no
    // update.
    if (r.Value[column] == value)
        return;
    r.Value[column] = value;
    // A new row stays "I" however often it is edited, as it still needs an insert.
    if (r.FL != QLatin1String("I"))
        r.FL = QStringLiteral("U");
    FModified = true;
}

void TObjectAnalogList::Delete(TIBDatabase &db, int row)
{
    if (row < 0 || row >= FRows.size())
        return;
    const TObjectAnalogRow &r = FRows[row];
    // A row that was never stored has nothing in the table.
    if (r.FL != QLatin1String("I") && r.Id > 0) {
        TIBTransaction tr(db);
        TIBSQL q(db, tr);
        q.SetSQL(QStringLiteral("delete from ANALOG_OBJECT where ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(r.Id);
        try {
            q.ExecQuery();
            tr.Commit();
        } catch (...) {
            tr.Rollback();
            // Rethrowing skips the removal below, so a row the database refused to delete stays in
            // the list.
            throw;
        }
    }
    FRows.removeAt(row);
    FModified = true;
}

void TObjectAnalogList::Save(TIBDatabase &db)
{
    for (TObjectAnalogRow &row : FRows) {
        const bool insert = row.FL == QLatin1String("I");
        if (!insert && row.FL != QLatin1String("U"))
            continue;
        TIBTransaction tr(db);
        TIBSQL q(db, tr);
        try {
            // The new ID goes into a copy, so a failed insert leaves the row with Id 0 and "I",
            // ready for another Save.
            TObjectAnalogRow written = row;
            if (insert) {
                // RDB$DATABASE holds exactly one row, so the generator advances once and yields
                // one ID.
                q.SetSQL(QStringLiteral("select gen_id(GEN_OBJECT, 1) from RDB$DATABASE"));
                q.ExecQuery();
                written.Id = q.Fields(0).AsInteger();
                q.Close();
                q.SetSQL(QStringLiteral("insert into ANALOG_OBJECT (ID, ") + ColumnList(QStringLiteral("%1")) +
                         QStringLiteral(") values (:ID, ") + ColumnList(QStringLiteral(":%1")) + QStringLiteral(")"));
            } else {
                q.SetSQL(QStringLiteral("update ANALOG_OBJECT set ") + ColumnList(QStringLiteral("%1 = :%1")) +
                         QStringLiteral(" where ID = :ID"));
            }
            Bind(q, written);
            q.ExecQuery();
            tr.Commit();
            // The row takes its ID and loses its mark only after the commit. If a later row fails,
            // a repeated Save skips this one.
            row.Id = written.Id;
            row.FL.clear();
        } catch (...) {
            if (tr.InTransaction())
                tr.Rollback();
            throw;
        }
    }
    // Reached only when no row failed; after an exception the list still counts as modified.
    FModified = false;
}
