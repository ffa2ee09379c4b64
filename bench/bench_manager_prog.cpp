// The project manager's lists on the embedded engine: a folder of 5 000
// projects, and the quick search over 20 000, each against the plainest way
// to get the same list through the database layer (the baseline): one
// SELECT of the same columns and rows, unsorted, every column taken as the
// manager takes it, the rows (for the search: those whose name, cipher,
// number or comment holds the text, both sides upper-cased, or whose sums
// reach it when it is a number) put in order of their numbers in memory. Sorting in memory is the plain way here: the
// engine sorts whole rows at their declared widths (4 000 characters of
// COMMENT), so an ORDER BY costs more than reading the rows, and a search
// would sort all 20 000 projects to order its hundred hits.
//
// Goals: the folder within 1.5 times its baseline and under 100 ms; the
// search within 1.2 times. The manager does what the baseline does, and on
// top only builds its row objects and keeps the engine's collation when it
// orders by a text, which at 5 000 rows is a few milliseconds. From the
// profile of the folder (callgrind, one listing each): 173 million
// instructions against the baseline's 170 million, the engine's fetch the
// same 115 million on both sides. What the instructions do not show is
// memory: the manager's rows are the project records its windows pass on,
// 288 bytes against the baseline's 160, so it writes nearly twice the
// memory per row kept, which measured 1.0 to 1.2 times. (A listing that
// grew its vector row by row and then moved the rows into a second one in
// order took some 2 000 pages from the system and gave them back each
// time, 1.8 to 3.5 times as the heap stood; the search keeps a hundred
// rows and never showed it.)

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UManagerProgData.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int Folder = 40;
constexpr int InFolder = 5000;
constexpr int All = 20000;

struct TBench {
    TTestDatabases Dbs;
    TIBDatabase Db;

    TBench()
    {
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (11, 1, 'Проекты', 10)");
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (40, 11, 'Дороги', 10)");
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (41, 11, 'Мосты', 10)");
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, COMMENT, SHIFR, OWNERNAME, SUM_ALL, "
                                "SUM_DC, EDITDATE, CREATEDATE) values (:guid, :codepar, :num, :name, :comment, :shifr, "
                                "'Иванов', :sum, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)"));
        for (int i = 0; i < All; ++i) {
            q.ParamByName(QStringLiteral("guid")).SetString(QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0')));
            q.ParamByName(QStringLiteral("codepar")).SetInteger(i < InFolder ? Folder : 41);
            q.ParamByName(QStringLiteral("num")).SetInteger(i + 1);
            q.ParamByName(QStringLiteral("name")).SetString(QStringLiteral("Проект реконструкції мосту №%1").arg(i));
            q.ParamByName(QStringLiteral("comment")).SetString(QStringLiteral("примітка %1").arg(i % 97));
            q.ParamByName(QStringLiteral("shifr")).SetString(QStringLiteral("ШФ-%1").arg(i));
            q.ParamByName(QStringLiteral("sum")).SetDouble(1000.0 * (i % 300));
            q.ExecQuery();
            q.Close();
        }
        q.Transaction().CommitRetaining();
    }

    TManagerUser User() const
    {
        TManagerUser user;
        user.UCode = 10;
        return user;
    }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

// A project row as the baseline keeps it.
struct TPlainRow {
    QString Guid, Name, Comment, Shifr, Owner;
    int CodePar = 0, Num = 0;
    QDateTime Edit, Created;
    double Sum = 0, Dc = 0;
};

// The rows of the statement that `keep` keeps, in order of their numbers.
std::vector<TPlainRow> PlainList(TIBDatabase &db, const QString &sql, const std::function<void(TIBSQL &)> &bind,
                                 const std::function<bool(const TPlainRow &)> &keep)
{
    std::vector<TPlainRow> rows;
    TIBSQL q(db);
    q.SetSQL(sql);
    bind(q);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TPlainRow r;
        r.Guid = q.Fields(0).AsString().trimmed();
        r.CodePar = q.Fields(1).AsInteger();
        r.Num = q.Fields(2).AsInteger();
        r.Name = q.Fields(3).AsString();
        r.Comment = q.Fields(4).AsString();
        r.Edit = q.Fields(5).AsDateTime();
        r.Shifr = q.Fields(6).AsString();
        r.Created = q.Fields(7).AsDateTime();
        r.Owner = q.Fields(8).AsString();
        r.Sum = q.Fields(9).AsDouble();
        r.Dc = q.Fields(10).AsDouble();
        if (keep(r))
            rows.push_back(std::move(r));
    }
    std::sort(rows.begin(), rows.end(), [](const TPlainRow &a, const TPlainRow &b) { return a.Num < b.Num; });
    return rows;
}

const QString Columns = QStringLiteral("select P.GUID, P.CODEPAR, P.NUM, P.NAME, P.COMMENT, P.EDITDATE, P.SHIFR, "
                                       "P.CREATEDATE, P.OWNERNAME, P.SUM_ALL, P.SUM_DC from PROJECTS P ");
const QString Marker = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString SearchText = QStringLiteral("№123");

void BM_FolderBaseline(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        const auto rows = PlainList(
            b.Db, Columns + QStringLiteral("where P.CODEPAR = :code and P.GUID <> :marker"),
            [](TIBSQL &q) {
                q.ParamByName(QStringLiteral("code")).SetInteger(Folder);
                q.ParamByName(QStringLiteral("marker")).SetString(Marker);
            },
            [](const TPlainRow &) { return true; });
        state.counters["rows"] = double(rows.size());
    }
}
void BM_FolderList(benchmark::State &state)
{
    TManagerProgData data(Bench().Db, Bench().User());
    for (auto _ : state)
        state.counters["rows"] = double(data.ProjectsOfFolder(Folder).size());
}
void BM_SearchBaseline(benchmark::State &state)
{
    TBench &b = Bench();
    const QString upper = SearchText.toUpper();
    bool isSum = false;
    const double sum = QString(SearchText).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&isSum);
    for (auto _ : state) {
        const auto rows = PlainList(
            b.Db,
            Columns + QStringLiteral("join FOLDERS F on P.CODEPAR = F.CODESELF where P.GUID <> :marker and "
                                     "(F.OWNERCODE = :owner or F.OWNERCODE = -1)"),
            [&](TIBSQL &q) {
                q.ParamByName(QStringLiteral("marker")).SetString(Marker);
                q.ParamByName(QStringLiteral("owner")).SetInteger(b.User().UCode);
            },
            [&](const TPlainRow &r) {
                return r.Name.toUpper().contains(upper) || r.Shifr.toUpper().contains(upper) ||
                       QString::number(r.Num).contains(upper) || r.Comment.toUpper().contains(upper) ||
                       (isSum && (r.Sum >= sum || r.Dc >= sum));
            });
        state.counters["rows"] = double(rows.size());
    }
}
void BM_Search(benchmark::State &state)
{
    TManagerProgData data(Bench().Db, Bench().User());
    for (auto _ : state)
        state.counters["rows"] = double(data.SearchProjects(SearchText, saEverywhere).size());
}

BENCHMARK(BM_FolderBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace
