#pragma once
// The contents of a family of price collections as stored with its
// LISTBOOK row: an XML document of nested SOSTAV positions (names in both
// languages, basis code, state and state comment), read into a tree of
// positions; the lookups the contents window makes on it (the position of
// a basis, the next position, names holding the search words) and the
// rows of its find list. Holds no widget.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

struct TChapterNode;
using TChapterNodes = std::vector<std::unique_ptr<TChapterNode>>;

// One position: the name shown (base language, else the other), the basis
// code as written (short form, empty for a heading), the state (0 in
// force, 1 cancelled, 2 partly cancelled), the state comment (HTML) and
// the family it belongs to.
struct TChapterNode {
    QString Name;
    QString Obosnov;
    int State = 0;
    QString Comment;
    int TpBase = 0;
    int TpBook = 0;
    TChapterNode *Parent = nullptr;
    TChapterNodes Children;
};

class EChapterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Contents in the XML form: the first 6 bytes are "<?xml " exactly.
bool IsChapterXml(const QByteArray &blob);
// The positions of the XML contents (Windows-1251 bytes). Only SOSTAV
// elements under the root and under SOSTAV count; cancelled positions
// (state 1) are left out with their subtree unless `showHidden`.
// EChapterError for contents of another form (the older enciphered one is
// not read) or a document that does not parse.
TChapterNodes LoadChapterXml(const QByteArray &blob, int lang, bool showHidden, int tpBase, int tpBook);

// The position after `node` in depth-first order; none at the end.
TChapterNode *NextChapterNode(const TChapterNode *node, const TChapterNodes &top);
// The position of a basis: from the first top position of its book, the
// first position without children whose book and table match the basis
// (a position without a basis is compared through the one after it).
TChapterNode *SearchNode(const TChapterNodes &top, const QString &basis, int tpBase);
// From `from` on, the first position whose upper-cased name holds the
// whole upper-cased text; none for a blank text.
TChapterNode *SearchChapterText(TChapterNode *from, const TChapterNodes &top, const QString &text);

// The find words of a search text: split at every blank (empty words
// included, and an empty word never matches).
QStringList ChapterFindWords(const QString &text);
// Every word occurs in the name (letter case ignored); false without words.
bool ChapterNameMatches(const QString &name, const QStringList &words);
// One find-list row per matching position, in depth-first order.
QString ChapterFindRows(const TChapterNodes &top, const QStringList &words);
// The page of the find list over all books: the rows in one table, or the
// no-records paragraph when there is none.
QString ChapterFindPage(const QString &rows);
