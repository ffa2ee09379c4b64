// The project manager's lists on the embedded engine: a folder of 5 000
// projects and one of 20 000, and the quick search over 20 000, each against
// the plainest way to get the same list through the database layer (the
// baseline): one SELECT of the same columns and rows, unsorted, every
// column taken as the manager takes it, the rows (for the search: those
// whose name, cipher, number or comment holds the text, both sides
// upper-cased, or whose sums reach it when it is a number) put in order of
// their numbers in memory, in a list of its own. Sorting in memory is the
// plain way here: the engine sorts whole rows at their declared widths
// (4 000 characters of COMMENT), so an ORDER BY costs more than reading the
// rows, and a search would sort all 20 000 projects to order its hundred
// hits. The manager lists a folder into the list its grid showed before,
// refilled in place, and so does its benchmark.
//
// Goals: the folder within 1.5 times its baseline and under 100 ms at 5 000,
// within 1.5 times in every repetition at 20 000; the search within 1.2
// times. The manager does what the baseline does, and on top only builds
// its row objects and keeps the engine's collation when it orders by a
// text, which at 5 000 rows is a few milliseconds. From the profile of the
// folder (callgrind, one listing each): 173 million instructions against the
// baseline's 170 million, the engine's fetch the same 115 million on both
// sides. What the instructions do not show is memory: the manager's rows are
// the project records its windows pass on, 288 bytes against the baseline's
// 160, so it writes nearly twice the memory per row kept.
//
// And whether the memory is there to write. A listing that built a new list
// and freed it (with its texts, a hundred thousand of them at 20 000 rows)
// left the allocator a free stretch of megabytes at the top of its heap,
// which glibc gives back to the system when it is larger than its trim
// threshold: twice the largest block it has handed out by mmap and taken
// back, a figure that moves with what the process did before. So some runs
// of a program kept the memory and listed 20 000 projects at the
// baseline's 72 to 80 ms, and others gave it back after every listing and
// took it again page by page, 4 500 pages a listing (the "pages" counter),
// 126 ms, 1.7 times (three runs: 126.8, 74.0 and 125.7 ms); on this virtual
// machine, under load, 175 to 322 ms against 78 to 90 in the runs that kept
// it. (Before that, a listing that grew its list row by row and then moved
// the rows into a second one in order took some 2 000 pages from the system
// and gave them back each time, 1.8 to 3.5 times as the heap stood.) Now a
// listing takes nothing of its size from the allocator and hands nothing
// back: the records go into the places of the list shown before, each new
// text allocated where the last one's was freed, the order keys and their
// permutation into room kept by the manager's data object, and the order is
// made by moving the records round the permutation's cycles (a stable sort
// took half a list of temporary room each time). It takes no pages in any
// run (0 to 0.2 a listing). The baseline, a new list each time, still takes
// 600 (5 000) or 2 700 (20 000) pages a listing in some runs and none in
// others; the ratio then falls, never rises. Per repetition, the listing
// against the baseline (two pinned processors of a machine shared with
// other builds and benchmarks, load average 15):
//   20 000, quiet  111 113 111 113 111 ms against 114 113 113 118 116: 0.96 to 0.99
//   20 000, busy    73  72  73  81  73 ms against 112 124  77  77  77: 0.58 to 1.05
//    5 000, busy   19.3 19.6 18.8 20.5 19.6 against 19.7 21.0 21.0 19.2 19.8: 0.90 to 1.07
// A repetition that another program's thread shares the processor with
// takes twice its processor time in elapsed time, on either side (1.86 once
// when the processors were also another benchmark's: 154 ms against 83,
// processor times 76.8 and 75.5).

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UManagerProgData.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int Folder = 40;

// A projects database with `inFolder` projects in the folder of the lists
// and the rest of `all` in another folder of the same user.
struct TBench {
    TTestDatabases Dbs;
    TIBDatabase Db;

    TBench(int inFolder, int all)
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
        for (int i = 0; i < all; ++i) {
            q.ParamByName(QStringLiteral("guid")).SetString(QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0')));
            q.ParamByName(QStringLiteral("codepar")).SetInteger(i < inFolder ? Folder : 41);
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

// The database of the search and of the folder of 5 000: 20 000 projects,
// 5 000 of them in the folder.
TBench &Bench()
{
    static TBench bench(5000, 20000);
    return bench;
}

// The database of a folder of that many projects: Bench() for 5 000, one of
// its own for 20 000 (every project in the folder).
TBench &FolderBench(int64_t projects)
{
    if (projects == 5000)
        return Bench();
    static TBench bench(20000, 20000);
    return bench;
}

// The pages the process has taken from the system so far (minor faults):
// a listing that takes its memory afresh takes thousands.
double PagesTaken()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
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
    TBench &b = FolderBench(state.range(0));
    const double pages = PagesTaken();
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
    state.counters["pages"] = (PagesTaken() - pages) / double(state.iterations());
}
// The listing as the manager's grid takes it: into the list of the folder
// shown before, refilled in place.
void BM_FolderList(benchmark::State &state)
{
    TBench &b = FolderBench(state.range(0));
    TManagerProgData data(b.Db, b.User());
    std::vector<CDataProject> rows;
    data.ProjectsOfFolder(Folder, poNum, rows);
    const double pages = PagesTaken();
    for (auto _ : state) {
        data.ProjectsOfFolder(Folder, poNum, rows);
        state.counters["rows"] = double(rows.size());
    }
    state.counters["pages"] = (PagesTaken() - pages) / double(state.iterations());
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

BENCHMARK(BM_FolderBaseline)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace
