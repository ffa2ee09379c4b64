#pragma once
// Refreshing rate lines of an estimate by price collections from the
// normative database, and deleting selected lines.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCollRascenkaParent;
class TIBRascenkaParent;
class TIBSQL;
class TRascenkaParent;

// What a refresh takes from the record.
enum TRefreshVariant {
    rvCurrent, // everything, kinds of design works included
    rvParams,  // the data without kinds of design works and structural elements
    rvProc,    // the kinds of design works alone
    rvNameRu,  // the Russian name and unit
    rvNameUa,  // the Ukrainian name and unit
};

// The record of a full basis code; none when the database has no such row.
using TRascLookup = std::function<std::unique_ptr<TIBRascenkaParent>(const QString &fullCode)>;
// The lookup over table RASC through the statement.
TRascLookup RascLookupFromBase(TIBSQL &query);

// Line kinds a refresh reads a record for: 1, 6, 7, 8, 10 and 11.
bool CanRefreshFromBase(const TRascenkaParent &line);
// Whether the variant changes a line of this kind; lines it does not change
// are passed over without asking the database.
bool RefreshCovers(TRefreshVariant variant, const TRascenkaParent &line);

struct TRefreshResult {
    // Short codes of the lines whose record the database lacks, in order.
    QStringList Missing;
    // The lines that took data from their record.
    std::vector<TRascenkaParent *> Refreshed;
};
// Each line in turn; the user name of a line stays in every variant that
// replaces its data. A line whose record does not fit its kind is passed
// over.
TRefreshResult RefreshLinesFromBase(const std::vector<TRascenkaParent *> &lines, TRefreshVariant variant,
                                    const TRascLookup &lookup);
// The message for the missing codes; empty when none is missing.
QString RefreshMissingText(const QStringList &missing);

// Deletes the selected lines that the list holds (a section with its
// lines); lines of other lists and entries that are no lines (nullptr, an
// additional cost row) are passed over. Works on the snapshot it is given,
// so it always ends. Returns the number deleted.
int DeleteSelectedLines(const std::vector<TRascenkaParent *> &selected, TCollRascenkaParent &list);
