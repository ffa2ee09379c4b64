#pragma once
// The analogue objects of the projects database (table ANALOG_OBJECT) as
// the analogue objects window edits them: an in-memory copy of the rows,
// each with its state FL - empty (stored), "I" (new), "U" (changed). New
// and changed rows are written only by Save; a deletion of a stored row
// goes to the database at once. Each row is committed by itself, so that
// the rows written before an error stay written.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class TIBDatabase;

// The columns after ID, in the grid's order.
enum TObjectAnalogColumn {
    oaName,
    oaFullName,
    oaCategory,           // 1 non-production, 2 production
    oaCategoryComplexity, // 1-5
    oaDeveloper,
    oaDevYear,
    oaExpertDate,
    oaExpertDoc,
    oaCostSMR,
    oaCostOborud,
    oaDesignCriteria,
    oaColumnCount
};

struct TObjectAnalogRow {
    int Id = 0; // 0 while the row is not stored
    QString FL;
    QVariant Value[oaColumnCount];
};

class TObjectAnalogList {
public:
    // The column's name in ANALOG_OBJECT and its grid title (Russian).
    static QString ColumnName(int column);
    static QString ColumnTitle(int column);

    // All rows ordered by ID, stored; not modified.
    void Load(TIBDatabase &db);
    int Count() const { return int(FRows.size()); }
    const TObjectAnalogRow &Row(int row) const { return FRows[row]; }
    // The row of the ID; -1 when none.
    int IndexOfId(int id) const;

    // A new row ("I") at the end; its index.
    int Append();
    // A changed value marks a stored row "U".
    void SetValue(int row, int column, const QVariant &value);
    // A stored row is deleted from the table at once; the row leaves the
    // list in any case.
    void Delete(TIBDatabase &db, int row);
    // Writes every new and changed row, first to last.
    void Save(TIBDatabase &db);

    bool Modified() const { return FModified; }

private:
    QList<TObjectAnalogRow> FRows;
    bool FModified = false;
};
