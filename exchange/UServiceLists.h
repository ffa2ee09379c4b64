#pragma once
// The reference lists built into the data migrations: the Ukrainian names
// of the kinds of books, the Ukrainian titles of the built-in executors and
// the Ukrainian names of regions and kinds of buildings of the construction
// cost tables. The texts stand exactly as the program stores them
// (misspellings included); in the database they are Windows-1251, the
// apostrophe inside Ukrainian words being "’" (byte 146).

#include <QString>

#include <vector>

struct TBookKindName {
    int TpBook;
    QString NameUa;
};
struct TIspolTitle {
    QString Code;
    QString TitleRu;
    QString TitleUa;
};
struct TCityName {
    QString Ru;
    QString Ua;
};

// 13 rows, in the order the migration "5.4.1" writes them.
const std::vector<TBookKindName> &BuiltInBookKindNames();
// 18 rows.
const std::vector<TIspolTitle> &BuiltInIspolTitles();
// 34 pairs, compared in this order.
const std::vector<TCityName> &BuiltInCityNames();
