// The search by names over a synthetic base of 20 000 rates, "категории 1"
// in all words as whole words: 4 000 rates match and the first 1 000 in
// basis order are listed (BM_SearchInDB), against the plainest way to do the
// same work (BM_SearchBaseline).
//
// The baseline writes its own statements through the database layer (the
// layer is not what is measured here: it has its own goal against isql in
// bench_db, and both sides reading through it keeps this ratio on the
// search's own work, not on how a row leaves the client library). It counts
// the matching rates, selects them in basis order and reads the record blobs
// of the first 1 000, the same rows the search reads, deciphers each blob
// with one call of OpenSSL's CAST-128 per block keyed by the short basis
// code, takes the name off the record's first property where it lies, and
// builds the same page (escaped link, name with the words marked, as
// Windows-1251) and the same "short code=name" list. No normative-base code
// runs in it; that the page comes out byte for byte as the search's is
// checked once before the loops.
//
// Goal: within 1.3 times. From the profile (instructions, callgrind, one
// warm search and one baseline): both spend the same on the count and on
// the select of the 4 000 matches in basis order, which the engine's scan
// of the 20 000 names dominates (about 85 % of the baseline), and on
// fetching the 1 000 blobs. The search on top reads each listed rate's
// record through a subquery of its select, the first row of the rate's
// basis, as a rate is read by its basis (+0.03 of the baseline; the
// baseline's select carries each row's own record, the same one here, as
// every basis of this base has one row), reads the whole record into a
// rate object where the baseline takes the name off its first property
// (+0.04), and builds the page through its general helpers (+0.01): 1.06
// in instructions (1.15 when it ran a statement per listed rate to read
// its record), 1.08 in processor time. The rest of the goal is for the
// machine's noise on a ratio of two single threads.
//
// BM_SearchEngine: the work that both sides leave to the engine and share,
// done alone: the count and the select of the matches in basis order, the
// first 1 000 rows fetched (their bases only). It is about 85 % of the
// baseline, so the ratio of the whole hardly sees the search's own part:
// that part could grow to about 2.9 times the baseline's own before the
// whole crossed 1.3. Second goal, on the own parts: each side's processor
// time less the engine's (in the same repetition), within 2.5 times.
// In instructions (callgrind, warm): engine 413 million, baseline 487,
// search 517, so own parts of 74 and 104 million (1.40). The search's own
// part was 146 million (1.96) when it ran a statement per listed rate to
// read its record by its basis (1 000 statements, 35 million, where the
// subquery now takes 14), cut its short basis code from new strings at
// each of its three uses per rate, and mapped the case of each name for
// marking and converted each row to Windows-1251 character by character
// through a call and a table lookup each (21 million together, now done
// on views and with the tables looked up once per text). What is left
// above the baseline: the subquery, the whole record read (the reader
// deciphers as the baseline does, 17 million each, and parses every
// property, 10 million, where the baseline reads one) and the words marked
// on upper-cased copies where the baseline lets Qt replace them ignoring
// case (16 million against 7). In time (processor time on two pinned cores
// of the shared machine, load average 6 to 9 from the other helpers'
// builds and tests; 4 runs of 10 interleaved repetitions of each side,
// their fastest and their medians): before, engine 57.3 ms, baseline 69.3,
// search 81.6, own parts 24.3 against 12.0 ms (medians 25.0 against 12.3:
// 2.0); after, engine 57.0, baseline 68.4, search 73.8, own parts 16.9
// against 11.4 ms (medians 17.0 against 11.1: 1.5; the medians of single
// runs 1.48 to 1.87). Reading each row's own record in the select, as the
// baseline does, would save about 2.5 ms more, but would name each row of
// a basis that has several by its own record, where the search names them
// all by the first row's, as a rate is read by its basis. The rest of the goal is for the noise of a ratio of two such
// differences: a run in a burst of load on the machine gave 4.3 after the
// mend (4.6 was seen before it; that run's search took 136 ms of real time
// against 82 in the runs around it), which no mend of the search removes.

#define OPENSSL_SUPPRESS_DEPRECATED
#include "BenchPlainReader.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "UCreateDatabases.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseWriter.h"
#include "UdmSearch.h"
#include "Win1251.h"

#include <benchmark/benchmark.h>

#include <openssl/cast.h>

#include <QStringList>
#include <QTemporaryDir>

#include <clocale>

namespace {

struct TBenchBase {
    QTemporaryDir Dir;
    TIBDatabase Db;

    TBenchBase()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        const TDatabaseSet set =
            CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
        Db.SetDatabaseName(set.Normative);
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        WriteNormBase(Db, MakeSyntheticNormBase());
    }
};

TBenchBase &Base()
{
    static TBenchBase base;
    return base;
}

// Every fifth rate is of category 1: 4000 match, 1000 are listed.
const QString Words = QStringLiteral("категории 1");
constexpr int Listed = 1000;

TSearchResults Search(TIBDatabase &db)
{
    TSearchOptions o;
    o.SearchCondition = Words;
    o.SearchParams = spAllWords;
    o.IsWholyWords = true;
    TSearchResults r;
    SearchInDB(db, &o, &r);
    return r;
}

void BM_SearchInDB(benchmark::State &state)
{
    TBenchBase &b = Base();
    for (auto _ : state) {
        const TSearchResults r = Search(b.Db);
        if (r.nCount != Listed)
            state.SkipWithError("not 1000 hits");
        benchmark::DoNotOptimize(r.HtmlMem.Size());
    }
}
BENCHMARK(BM_SearchInDB)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the engine's part

// The matches as the plain steps find them: the search's words upper-cased
// as whole words of the search names.
const QStringList PlainWords = {QStringLiteral("КАТЕГОРИИ"), QStringLiteral("1")};
const QString MatchesWhere = QStringLiteral(" from RASC where SEARCHNAME like :W0 and SEARCHNAME like :W1");

void BindWords(TIBSQL &q)
{
    q.ParamByName(QStringLiteral("W0")).SetString(QStringLiteral("% ") + PlainWords[0] + QStringLiteral(" %"));
    q.ParamByName(QStringLiteral("W1")).SetString(QStringLiteral("% ") + PlainWords[1] + QStringLiteral(" %"));
}

// The number of matches; then the statement selects them (`columns`) in
// basis order, executed.
int CountAndSelect(TIBSQL &q, const QString &columns)
{
    q.SetSQL(QStringLiteral("select count(*)") + MatchesWhere);
    BindWords(q);
    q.ExecQuery();
    const int count = q.Fields(0).AsInteger();
    q.Close();
    q.SetSQL(QStringLiteral("select ") + columns + MatchesWhere + QStringLiteral(" order by OBOSNOV"));
    BindWords(q);
    q.ExecQuery();
    return count;
}

// What both sides leave to the engine and share: the count of the matches
// and the select of them in basis order, its first 1 000 rows fetched
// (their bases only: reading the records is each side's own work).
int EngineSteps(TIBDatabase &db)
{
    TIBTransaction tran(db);
    tran.SetReadOnly(true);
    tran.StartTransaction();
    TIBSQL q(db, tran);
    const int count = CountAndSelect(q, QStringLiteral("OBOSNOV"));
    int listed = 0;
    for (; !q.Eof() && listed < Listed; q.Next(), ++listed)
        benchmark::DoNotOptimize(q.Fields(0).AsString().size());
    q.Close();
    tran.Commit();
    return count == 4 * Listed ? listed : -1;
}

void BM_SearchEngine(benchmark::State &state)
{
    TBenchBase &b = Base();
    for (auto _ : state)
        if (EngineSteps(b.Db) != Listed)
            state.SkipWithError("not 1000 of 4000 hits");
}
BENCHMARK(BM_SearchEngine)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the baseline

// The short code of a stored basis: its parts of four characters without
// their leading zeros (or "я", which fills some parts), joined by "-", up to
// the first part that is all filling.
QString ShortCode(const QString &stored)
{
    QString out;
    for (qsizetype at = 0; at < stored.size(); at += 4) {
        const QStringView part = QStringView(stored).mid(at, 4);
        qsizetype j = 0;
        while (j < part.size() && (part[j] == u'0' || part[j] == u'я'))
            ++j;
        if (j == part.size())
            break;
        if (!out.isEmpty())
            out += u'-';
        out += part.mid(j);
    }
    return out;
}

// The record deciphered in place: CAST-128 keyed by the short code's
// Windows-1251 bytes (at most 16), every 8-byte block by itself.
void Decipher(QByteArray &blob, const QString &shortCode)
{
    const QByteArray key = ToWin1251(shortCode).left(16);
    CAST_KEY schedule;
    CAST_set_key(&schedule, int(key.size()), reinterpret_cast<const unsigned char *>(key.constData()));
    auto *p = reinterpret_cast<unsigned char *>(blob.data());
    for (qsizetype i = 0; i + 8 <= blob.size(); i += 8)
        CAST_ecb_encrypt(p + i, p + i, &schedule, CAST_DECRYPT);
}

// The Russian name of a standard record, the Ukrainian when it has none:
// the first and third texts of its first property.
QString RecordName(const QByteArray &record)
{
    TPlainReader r(record.constData(), record.constData() + record.size());
    uint16_t code;
    TPlainReader p;
    while (r.Next(code, p)) {
        if (code != 1)
            continue;
        QString name = p.Str();
        p.Str();
        const QString other = p.Str();
        if (name.trimmed().isEmpty())
            name = other;
        for (QChar &c : name)
            if (c.unicode() < 32)
                c = u' ';
        return name;
    }
    throw std::runtime_error("no names");
}

struct TPlainResult {
    QByteArray Page;
    QStringList List;
    int Count = 0;
};

TPlainResult PlainSearch(TIBDatabase &db)
{
    TPlainResult out;
    TIBTransaction tran(db);
    tran.SetReadOnly(true);
    tran.StartTransaction();
    TIBSQL q(db, tran);
    out.Count = CountAndSelect(q, QStringLiteral("OBOSNOV, RS"));
    QString page = QStringLiteral("<html><body><font face=\"microsoft sans serif\"><table border=\"1\" "
                                  "width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">");
    int listed = 0;
    for (; !q.Eof() && listed < Listed; q.Next(), ++listed) {
        const QString stored = q.Fields(0).AsString();
        QByteArray record = q.Fields(1).AsBytes();
        const QString shortCode = ShortCode(stored);
        Decipher(record, shortCode);
        const QString name = RecordName(record);
        out.List << shortCode + u'=' + name;
        QString marked = name.toHtmlEscaped();
        for (const QString &w : PlainWords)
            marked.replace(w, QStringLiteral("<b><span style=\"background-color: #ffff00\">") + w +
                                  QStringLiteral("</b></span>"),
                           Qt::CaseInsensitive);
        page += QStringLiteral("<tr><td width=\"100px\"><a href=\"") + stored.toHtmlEscaped() +
                QStringLiteral("\">") + shortCode.toHtmlEscaped() + QStringLiteral("</a></td><td>") + marked +
                QStringLiteral("</td></tr>");
    }
    q.Close();
    tran.Commit();
    page += QStringLiteral("</table></font></body></html>");
    out.Page = ToWin1251Lossy(page);
    return out;
}

void BM_SearchBaseline(benchmark::State &state)
{
    TBenchBase &b = Base();
    static const bool samePage = [&b] {
        const TSearchResults search = Search(b.Db);
        const TPlainResult plain = PlainSearch(b.Db);
        return plain.Page == search.HtmlMem.Bytes() && plain.List == search.FindRascList;
    }();
    if (!samePage) {
        state.SkipWithError("the baseline's page is not the search's");
        return;
    }
    for (auto _ : state) {
        const TPlainResult r = PlainSearch(b.Db);
        if (r.List.size() != Listed || r.Count != 4 * Listed)
            state.SkipWithError("not 1000 of 4000 hits");
        benchmark::DoNotOptimize(r.Page.size());
    }
}
BENCHMARK(BM_SearchBaseline)->Unit(benchmark::kMillisecond);

} // namespace
