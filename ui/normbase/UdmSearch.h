#pragma once
// Search of rates by words of their names over the normative database: the
// condition (area, words, cancelled rates) built with every typed text as a
// bound parameter, the count, the listing in basis order (at most
// SearchHitLimit rates), the name of each rate read from its record, and
// the two result forms: "short basis=name" entries and an HTML page.
// Holds no widget; runs on the caller's thread.

#include "Streams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class TIBDatabase;
class TIBSQL;

enum TSearchParams { spOneWord = 0, spAllWords = 1, spExactWording = 2 };

inline constexpr int SearchHitLimit = 1000;

struct TSearchOptions {
    QString SearchCondition;
    TSearchParams SearchParams = spOneWord;
    bool IsWholyWords = false;
    QStringList SearchRegion; // book codes; empty: the whole base
    int LangBase = 0;         // 0 SEARCHNAME, 1 SEARCHNAMEUA
    // Text and region emptied, spOneWord, whole words off; LangBase stays.
    void Clear();
};

struct TSearchResults {
    TMemoryStream HtmlMem; // the page, Windows-1251
    QString HtmlString;
    int nCount = 0;
    QStringList FindRascList; // short basis + "=" + name
    QStringList SearchWords;  // upper-cased
    void Clear();
};

class ESearchError : public std::runtime_error {
public:
    explicit ESearchError(const QString &message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// The condition of a search: the text after "where" and its parameter
// values, in order of their "?" marks, and the search words.
struct TSearchCondition {
    QString Where;
    QStringList Params;
    QStringList Words;
};

// The words of a search text: upper-cased, runs of blanks made one, split
// at blanks (a leading blank gives an empty first word).
QStringList SearchWordsOf(const QString &text);
// The condition over RASC. Typed "%", "_" and "\" are ordinary characters
// (escaped in the patterns); `hideCancelled` leaves out rows of STATE 1.
TSearchCondition MakeSearchCondition(const QString &text, TSearchParams params, bool wholeWords,
                                     const QStringList &region, int lang, bool hideCancelled);

// The HTML parts of the results page (quick search font face).
QByteArray SearchPageHead(const QString &fontFace = QStringLiteral("microsoft sans serif"));
QByteArray SearchPageTail();
QByteArray SearchNotFoundPage();
// One row: a link (target, text) and the name with the words marked bold
// on yellow; link and name are escaped before marking.
QString SearchLinkRow(const QString &target, const QString &text, const QString &name, const QStringList &words);
// The row of a rate: its basis as stored behind its short form.
QString SearchPageRow(const QString &obosnov, const QString &name, const QStringList &words);

// The name of the rate of that basis from its record blob, by family:
// book "00Н2" constructive metal (Russian), family 5 inspection
// (Ukrainian), others standard in `lang` (the other language when empty).
// A record that fails to load gives what was read; characters below 32
// become blanks.
class TSearchNameReader {
public:
    TSearchNameReader();
    ~TSearchNameReader();
    TSearchNameReader(const TSearchNameReader &) = delete;
    TSearchNameReader &operator=(const TSearchNameReader &) = delete;
    QString Name(const QString &obosnov, const QByteArray &blob, int lang);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

// The steps of one name search over RASC, each optional: `Counted` with
// the number of rows meeting the condition (false: list nothing),
// `Proceed` before each further rate (false: stop with what was found),
// `Hit` with each listed rate's basis as stored and its name.
struct TSearchSteps {
    std::function<bool(int count)> Counted;
    std::function<bool()> Proceed;
    std::function<void(const QString &obosnov, const QString &name)> Hit;
};

// Counts, lists in basis order (at most SearchHitLimit rates) and reads
// the name of each listed rate (from the record of the first row of its
// basis) through the statement `sq` (on the caller's transaction); returns
// the count. ESearchError when the condition's statements or a rate's
// record fail.
int ListSearchHits(TIBSQL &sq, const TSearchCondition &cond, int lang, const TSearchSteps &steps);

// status text, count (0xFFFF keeps the total), position (-1 one step)
using TSearchProgress = std::function<void(const QString &text, int count, int position)>;

// The quick search. False (nothing done) when options or results are
// missing or the text is blank; true otherwise, also when nothing was
// found (the not-found page is then written). ESearchError on failures,
// after the progress is cleared.
bool SearchInDB(TIBDatabase &db, const TSearchOptions *options, TSearchResults *results,
                const TSearchProgress &progress = {});
