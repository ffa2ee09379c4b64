// Runs of templates against datasets and callbacks: what is printed, in
// which order, and what the template reads from where.
#include "ReportTestSupport.h"

#include <QHash>

#include <map>
#include <stdexcept>

namespace {

// A dataset over a list of rows, each a map of field to text; every value
// request is counted.
struct TListDataSet {
    TUserDataSet Set;
    std::vector<QHash<QString, QString>> Rows;
    int Requests = 0;
    QStringList Asked;

    TListDataSet(const QString &name, const QStringList &fields)
    {
        Set.Name = name;
        Set.Fields = fields;
        Set.OnGetValue = [this](TUserDataSet &ds, const QString &field) -> QVariant {
            ++Requests;
            Asked << field;
            return Rows.at(size_t(ds.RecNo)).value(field.trimmed());
        };
    }
    void SetRows(std::vector<QHash<QString, QString>> rows)
    {
        Rows = std::move(rows);
        Set.RangeEndCount = int(Rows.size());
    }
};

} // namespace

// A model moves its detail's rows when the master's field is read, as the
// report models do: each detail must read its count anew under every master
// row, and sub-details under every detail row.
TEST(ReportRun, DetailCountsFollowTheMasterCursor)
{
    TReport report;
    TListDataSet master(QStringLiteral("udMaster"), {QStringLiteral("Name")});
    TListDataSet detail(QStringLiteral("udDetail"), {QStringLiteral("Name")});
    TListDataSet sub(QStringLiteral("udSub"), {QStringLiteral("Name")});
    const std::map<QString, QStringList> details = {
        {"A", {"a1", "a2"}}, {"B", {}}, {"C", {"c1"}}};
    const std::map<QString, QStringList> subs = {{"a1", {"x"}}, {"a2", {}}, {"c1", {"y", "z"}}};
    auto rowsOf = [](const QStringList &names) {
        std::vector<QHash<QString, QString>> rows;
        for (const QString &n : names)
            rows.push_back({{QStringLiteral("Name"), n}});
        return rows;
    };
    master.SetRows(rowsOf({"A", "B", "C"}));
    // Stale counts that the run must not use.
    detail.Set.RangeEndCount = 7;
    sub.Set.RangeEndCount = 7;
    master.Set.OnGetValue = [&](TUserDataSet &ds, const QString &) -> QVariant {
        const QString name = master.Rows.at(size_t(ds.RecNo)).value("Name");
        detail.SetRows(rowsOf(details.at(name)));
        return name;
    };
    detail.Set.OnGetValue = [&](TUserDataSet &ds, const QString &) -> QVariant {
        const QString name = detail.Rows.at(size_t(ds.RecNo)).value("Name");
        sub.SetRows(rowsOf(subs.at(name)));
        return name;
    };
    report.AddDataSet(&master.Set);
    report.AddDataSet(&detail.Set);
    report.AddDataSet(&sub.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="297">
      <masterData name="M" dataset="udMaster" height="5"><memo name="m" width="50" height="5">[udMaster."Name"]</memo>
        <detailData name="D" dataset="udDetail" height="5"><memo name="d" width="50" height="5">[udDetail.Name]</memo>
          <subdetailData name="S" dataset="udSub" height="5"><memo name="s" width="50" height="5">[udSub.Name]</memo></subdetailData>
        </detailData>
      </masterData></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    QStringList printed;
    for (const TPreparedBand &band : report.PreparedPages().Page(0).Bands)
        printed << band.Name + QLatin1Char(':') + band.Objects.front().Text;
    EXPECT_EQ(printed, QStringList({"M:A", "D:a1", "S:x", "D:a2", "M:B", "M:C", "D:c1", "S:y", "S:z"}));
}

// Page, then report variables, then the callback; names ignore case; a
// field reaches its dataset only when listed and inside the rows.
TEST(ReportRun, NamesAreLookedUpInOrder)
{
    TReport report;
    TListDataSet ds(QStringLiteral("udX"), {QStringLiteral("Field")});
    ds.SetRows({{{"Field", "value"}}});
    TListDataSet empty(QStringLiteral("udEmpty"), {QStringLiteral("Field")});
    report.AddDataSet(&ds.Set);
    report.AddDataSet(&empty.Set);
    QStringList asked;
    report.OnGetValue = [&](const QString &name) -> QVariant {
        asked << name;
        return QStringLiteral("cb:") + name;
    };
    report.SetVariable(QStringLiteral("MyVar"), QStringLiteral("variable"));
    report.SetVariable(QStringLiteral("Flag"), true);
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <reportTitle height="40">
        <memo name="page" width="50" height="5">[PAGE]</memo>
        <memo name="var" width="50" height="5">[myvar]</memo>
        <memo name="cb" width="50" height="5">[SomeName]</memo>
        <memo name="field" width="50" height="5">[UDX."  Field "]</memo>
        <memo name="unlisted" width="50" height="5">[udX."Other"]</memo>
        <memo name="nodataset" width="50" height="5">[udNone.Field]</memo>
        <memo name="norow" width="50" height="5">[udEmpty.Field]</memo>
        <memo name="mixed" width="50" height="5">a[[b] [Flag] [flag = true] ['it''s']</memo>
      </reportTitle></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    std::map<QString, QString> texts;
    for (const TReportObject &o : report.PreparedPages().Page(0).Bands.front().Objects)
        texts[o.Name] = o.Text;
    EXPECT_EQ(texts["page"], "1");
    EXPECT_EQ(texts["var"], "variable");
    EXPECT_EQ(texts["cb"], "cb:SomeName");
    EXPECT_EQ(texts["field"], "value");
    EXPECT_EQ(texts["unlisted"], "");
    EXPECT_EQ(texts["nodataset"], "");
    EXPECT_EQ(texts["norow"], "");
    EXPECT_EQ(texts["mixed"], "a[b] True True it's");
    EXPECT_EQ(asked, QStringList({"SomeName"}));
    // The field as the template writes it; nothing for the unlisted field
    // or the dataset without rows.
    EXPECT_EQ(ds.Asked, QStringList({"  Field "}));
    EXPECT_EQ(empty.Requests, 0);
}

// A memo with a display pattern hands the numbers its expressions give to
// the report's number writer; texts, and memos without a pattern, print as
// they are, and without a writer the pattern is ignored.
TEST(ReportRun, NumbersOfAMemoWithAPatternGoThroughTheWriter)
{
    const char *const xml = R"(<report><page>
      <reportTitle height="20">
        <memo name="sum" width="50" height="5" format="#0.00">[Sum] / [Name] / [Count]</memo>
        <memo name="plain" width="50" height="5">[Sum]</memo>
      </reportTitle></page></report>)";
    const struct {
        bool writer;
        const char *sum;
    } cases[] = {{true, "<1234.5:#0.00> / text / <3:#0.00>"}, {false, "1234.5 / text / 3"}};
    for (const auto &c : cases) {
        TReport report;
        report.OnGetValue = [](const QString &name) -> QVariant {
            if (name == QLatin1String("Sum"))
                return 1234.5;
            if (name == QLatin1String("Count"))
                return 3;
            return QStringLiteral("text");
        };
        if (c.writer)
            report.FormatNumber = [](double value, const QString &format) {
                return QStringLiteral("<%1:%2>").arg(value).arg(format);
            };
        LoadTestReport(report, TemplateXml(xml));
        ASSERT_TRUE(report.PrepareReport());
        std::map<QString, QString> texts;
        for (const TReportObject &o : report.PreparedPages().Page(0).Bands.front().Objects)
            texts[o.Name] = o.Text;
        EXPECT_EQ(texts["sum"], QString::fromUtf8(c.sum));
        EXPECT_EQ(texts["plain"], "1234.5");
    }
}

// A memo that takes style tags prints the style of tags wrapping its whole
// text and never the tags; other memos print the data as it is.
TEST(ReportRun, StyleTagsOfTheDataSetTheMemosStyle)
{
    const struct {
        const char *data;
        const char *printed;
        bool underline, bold;
    } cases[] = {
        {"<u>Heading</u>", "Heading", true, false},
        {" <U><b>Both</b></U> ", " Both ", true, true},
        {"a <u>part</u> only", "a part only", false, false},
        {"<u>open only", "open only", false, false},
        {"plain", "plain", false, false},
    };
    for (const auto &c : cases) {
        TReport report;
        const QString data = QString::fromUtf8(c.data);
        report.OnGetValue = [&data](const QString &) -> QVariant { return data; };
        LoadTestReport(report, TemplateXml(R"(<report><page>
          <reportTitle height="20">
            <memo name="tagged" width="50" height="5" tags="true">[Text]</memo>
            <memo name="plain" width="50" height="5">[Text]</memo>
          </reportTitle></page></report>)"));
        ASSERT_TRUE(report.PrepareReport());
        std::map<QString, TReportObject> objects;
        for (const TReportObject &o : report.PreparedPages().Page(0).Bands.front().Objects)
            objects[o.Name] = o;
        const TReportObject &tagged = objects["tagged"];
        EXPECT_EQ(tagged.Text, QString::fromUtf8(c.printed)) << c.data;
        EXPECT_EQ(tagged.Font.Underline, c.underline) << c.data;
        EXPECT_EQ(tagged.Font.Bold, c.bold) << c.data;
        EXPECT_EQ(objects["plain"].Text, data);
        EXPECT_FALSE(objects["plain"].Font.Underline);
    }
}

// Events may change a band and its objects before it is laid out; a band
// left invisible prints neither itself nor its child; template functions
// receive the band; variables set at the first band serve the rest.
TEST(ReportRun, EventsChangeWhatIsPrinted)
{
    TReport report;
    int begins = 0;
    int ends = 0;
    QStringList before;
    QStringList after;
    QStringList called;
    report.OnBeginDoc = [&] { ++begins; };
    report.OnEndDoc = [&] { ++ends; };
    report.OnBeforePrintBand = [&](TPrintBand &band) {
        before << band.Name;
        if (before.size() == 1)
            report.SetVariable(QStringLiteral("IsShown"), true);
        if (band.Name == QLatin1String("hidden"))
            band.Visible = false;
        if (band.Name == QLatin1String("shown"))
            band.Visible = true;
    };
    report.OnBeforePrintObject = [&](TPrintBand &, TReportObject &o) {
        if (o.Tag == 30) {
            o.Font.Size = 20;
            o.Width = 20;
        }
    };
    report.OnAfterPrintBand = [&](const TPrintBand &band) { after << band.Name; };
    report.RegisterFunction(QStringLiteral("DoMark"), [&](TPrintBand &band) {
        called << band.Name;
        for (TReportObject &o : band.Objects)
            o.Frame.Bottom = true;
    });
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <reportTitle name="title" height="5" onBeforePrint="domark">
        <memo name="t" width="100" height="5" visible="IsShown">title</memo></reportTitle>
      <masterData name="hidden" height="5"><memo width="50" height="5">no</memo>
        <child name="hiddenChild" height="5"><memo width="50" height="5">no</memo></child></masterData>
      <masterData name="shown" height="5" visible="false"><memo name="big" tag="30" width="100" height="5" gapX="0">abcde</memo>
        <child name="shownChild" height="5"><memo width="50" height="5">yes</memo></child></masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(before, QStringList({"title", "hidden", "shown", "shownChild"}));
    EXPECT_EQ(after, QStringList({"title", "shown", "shownChild"}));
    EXPECT_EQ(called, QStringList({"title"}));
    const TPreparedPage &page = report.PreparedPages().Page(0);
    ASSERT_EQ(page.Bands.size(), 3u);
    EXPECT_EQ(page.Bands[0].Objects.size(), 1u) << "the variable set at the first band shows the memo";
    EXPECT_TRUE(page.Bands[0].Objects[0].Frame.Bottom);
    // 20 pt: 4 mm per character in a 20 mm box, so five characters take
    // one line; 8 mm lines stretch nothing (no stretch), but break as the
    // new width says.
    const TReportObject &big = page.Bands[1].Objects[0];
    EXPECT_EQ(big.Width, 20);
    EXPECT_EQ(big.Font.Size, 20);
    EXPECT_EQ(big.Lines, QStringList({"abcde"}));
    EXPECT_EQ(big.LinePitch, 8);
    EXPECT_EQ(page.Bands[2].Name, "shownChild");
    EXPECT_EQ(page.Bands[2].ChainKind, TBandKind::MasterData);
}

TEST(ReportRun, UnknownFunctionAndMissingDatasetStopTheRun)
{
    struct TCase {
        const char *Xml;
        const char *Needle;
    };
    const TCase cases[] = {
        {R"(<report><page><reportTitle name="T" height="5" onBeforePrint="Nowhere"/></page></report>)", "Nowhere"},
        {R"(<report><page><masterData name="M" dataset="udGone" height="5"/></page></report>)", "udGone"},
    };
    for (const TCase &c : cases) {
        TReport report;
        LoadTestReport(report, TemplateXml(c.Xml));
        try {
            report.PrepareReport();
            ADD_FAILURE() << "no error for " << c.Needle;
        } catch (const TReportError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Needle))) << e.what();
        }
        EXPECT_FALSE(report.Preparing());
    }
}

// Group headers open on every change of the condition, footers close the
// group with the last row of the group current.
TEST(ReportRun, GroupsFollowTheirCondition)
{
    TReport report;
    TListDataSet ds(QStringLiteral("udRows"), {QStringLiteral("Key"), QStringLiteral("Name")});
    ds.SetRows({{{"Key", "x"}, {"Name", "r1"}}, {{"Key", "x"}, {"Name", "r2"}}, {{"Key", "y"}, {"Name", "r3"}}});
    report.AddDataSet(&ds.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <masterData name="row" dataset="udRows" height="5"><memo width="50" height="5">[udRows.Name]</memo>
        <dataHeader name="head" height="5"><memo width="50" height="5">head</memo></dataHeader>
        <groupHeader name="gh" condition="udRows.Key" height="5"><memo width="50" height="5">[udRows.Key]</memo>
          <groupFooter name="gf" height="5"><memo width="50" height="5">end [udRows.Name]</memo></groupFooter></groupHeader>
        <dataFooter name="foot" height="5"><memo width="50" height="5">foot [udRows.Name]</memo></dataFooter>
      </masterData></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(PageTexts(report.PreparedPages().Page(0)),
              QStringList({"head", "x", "r1", "r2", "end r2", "y", "r3", "end r3", "foot r3"}));
}

// A run that fails keeps the pages of the run before; the next run starts
// afresh.
TEST(ReportRun, AFailedRunLeavesThePagesBefore)
{
    TReport report;
    TListDataSet ds(QStringLiteral("udRows"), {QStringLiteral("Name")});
    ds.SetRows({{{"Name", "one"}}, {{"Name", "two"}}});
    report.AddDataSet(&ds.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <masterData name="row" dataset="udRows" height="5"><memo width="50" height="5">[udRows.Name]</memo></masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    const QString first = DumpPreparedPages(report.PreparedPages());
    ds.Set.OnGetValue = [](TUserDataSet &set, const QString &) -> QVariant {
        if (set.RecNo == 1)
            throw std::runtime_error("no such rate");
        return QStringLiteral("again");
    };
    EXPECT_THROW(report.PrepareReport(), std::runtime_error);
    EXPECT_EQ(DumpPreparedPages(report.PreparedPages()), first);
    EXPECT_THROW(report.PrepareReport(false), std::runtime_error);
    EXPECT_EQ(DumpPreparedPages(report.PreparedPages()), first);
    EXPECT_FALSE(report.Preparing());
}

// Appending a run after the pages of another keeps those and numbers on.
TEST(ReportRun, RunsAppendWithoutClearing)
{
    TReport report;
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <reportTitle height="5"><memo width="50" height="5">[Page]</memo></reportTitle></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_TRUE(report.PrepareReport(false));
    ASSERT_EQ(report.PreparedPages().Count(), 2);
    EXPECT_EQ(PageTexts(report.PreparedPages().Page(1)), QStringList({"2"}));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedPages().Count(), 1);
}

TEST(ReportRun, TerminateStopsAtTheNextBand)
{
    TReport report;
    TListDataSet ds(QStringLiteral("udRows"), {QStringLiteral("Name")});
    std::vector<QHash<QString, QString>> rows(100, {{"Name", "r"}});
    ds.SetRows(rows);
    report.AddDataSet(&ds.Set);
    report.OnProgress = [&](int pages) {
        EXPECT_EQ(report.CurrentPageIndex(), pages - 1);
        report.Terminate();
    };
    LoadTestReport(report, TemplateXml(R"(<report><page height="60" top="5" bottom="5">
      <masterData name="row" dataset="udRows" height="10"><memo width="50" height="5">[udRows.Name]</memo></masterData>
    </page></report>)"));
    EXPECT_FALSE(report.PrepareReport());
    // The sheet that was started when the stop came is closed and kept.
    EXPECT_EQ(report.PreparedPages().Count(), 2);
    EXPECT_EQ(report.CurrentPageIndex(), -1);
}

// A dataset and its report may end in either order: a dataset that ends
// leaves its report, a report that ends lets go of its datasets, and a
// dataset is registered with one report at a time.
TEST(ReportRun, ADataSetAndItsReportEndInEitherOrder)
{
    auto report = std::make_unique<TReport>();
    auto kept = std::make_unique<TUserDataSet>();
    kept->Name = QStringLiteral("udKept");
    report->AddDataSet(kept.get());
    {
        TUserDataSet gone;
        gone.Name = QStringLiteral("udGone");
        report->AddDataSet(&gone);
        ASSERT_EQ(report->FindDataSet(QStringLiteral("udGone")), &gone);
        const TUserDataSet copy(gone);
        EXPECT_EQ(copy.Report(), nullptr);
    }
    EXPECT_EQ(report->FindDataSet(QStringLiteral("udGone")), nullptr);

    {
        TReport other;
        other.AddDataSet(kept.get());
        EXPECT_EQ(report->FindDataSet(QStringLiteral("udKept")), nullptr);
        EXPECT_EQ(other.FindDataSet(QStringLiteral("udKept")), kept.get());
        report->AddDataSet(kept.get());
        EXPECT_EQ(other.FindDataSet(QStringLiteral("udKept")), nullptr);
    }
    EXPECT_EQ(kept->Report(), report.get());

    report.reset();
    EXPECT_EQ(kept->Report(), nullptr);
    kept.reset();
}
