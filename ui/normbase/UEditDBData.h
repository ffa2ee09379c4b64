#pragma once
// What the normative base window reads from the normative database and how
// it shows it, apart from its widgets: families, books, tables and rates of
// a table with their placeholders, the columns and cell texts of the rates
// tree by family, the reading of a typed code, favourites lines and the
// page of search hits. Every value goes to a statement as a parameter; a
// prefix is bound with "%" appended.

#include "UClassSbornikInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TIBRascenkaParent;
class TIBSQL;

// A family of price collections (LISTBOOK).
struct TFamilyRow {
    int TpBook = 0;
    QString Name[2];
};

// The families ordered by TPBOOK, one row each.
std::vector<TFamilyRow> ReadFamilies(TIBSQL &q);

// A row of the books grid: the book and its "№" text.
struct TBookRow {
    std::unique_ptr<TSbornikInfo> Info;
    QString Num;
};

// The books of the family, hidden ones (STATE 1) left out unless shown,
// ordered by their "№" as TObosnovVEZ::CompareBook orders books.
std::vector<TBookRow> ReadBooks(TIBSQL &q, int tpBook, bool showHidden);

// The tables whose code starts with the book part, ordered by code.
std::vector<std::unique_ptr<TSbornikInfo>> ReadTables(TIBSQL &q, const QString &bookPart, bool showHidden);

// The number of rates whose code starts with the prefix.
int CountRates(TIBSQL &q, const QString &prefix, bool showHidden);

// The rates of the table (full code of the table): those of longer tables
// sharing the prefix are left out; a rate in state 1 carries the book's
// state comment. `step` is called once a row.
std::vector<std::unique_ptr<TIBRascenkaParent>> ReadTableRates(TIBSQL &q, const QString &tableFull, bool showHidden,
                                                               const std::function<void()> &step = {});

// The table prefix (book and table part) of a full code.
QString TablePrefix(const QString &fullCode);

// The explanatory text of a table whose rates are not read yet, and the
// record that carries it (no basis code) of the family's kind.
QString PlaceholderText(const QString &tableFull);
std::unique_ptr<TIBRascenkaParent> MakePlaceholder(const QString &tableFull);
// A record without a basis code is a placeholder.
bool IsPlaceholder(const TIBRascenkaParent *record);

// A typed code as SearchRasc reads it: blank or "*"-led texts give false;
// the code is upper-cased, one leading "-" dropped, the current book put in
// front when the code names no book, made full and cut before its first
// all-zero group.
bool CutSearchCode(const QString &text, const QString &currentBook, QString &cut);

// The columns of the rates tree.
enum TRascColumn { rcObosnov, rcName, rcSize, rcOt, rcDo, rcA, rcB, rcCost, rcTrud, rcCount };

struct TRascColumns {
    bool Visible[rcCount] = {true, true, true, true, true, true, true, true, true};
    QString TrudCaption = QStringLiteral("Трудозатраты");
    bool PanN2 = false;
};

// The columns after a book of the family was opened; columns the family
// does not name keep their state in `columns`.
void SetColumnsByFamily(TRascColumns &columns, int tpBook, const QString &bookPart);

// A cell of the rates tree for a rate record; `grey` tells that the text is
// the other language's (or missing in the base language). `novelty` and
// `hard` choose the cost of a non-standard-equipment record.
QString RascCellText(const TIBRascenkaParent &record, int column, int tpBook, int lang, int novelty, int hard,
                     bool *grey = nullptr);

// The separator of code and name in the user's favourites lines.
inline constexpr QChar FavoriteSeparator = QLatin1Char(':');
// The favourites line of a row's object ("code : name", the separator
// replaced by a blank in the name); false for an object that cannot be a
// favourite.
bool FavoriteLineOf(const TSbornikInfo *table, const TIBRascenkaParent *rate, QString &line);

// The page of search hits (code, text): the texts are escaped, then the
// words are marked bold on yellow.
QString SearchHitsHtml(const std::vector<std::pair<QString, QString>> &hits, const QStringList &words);
