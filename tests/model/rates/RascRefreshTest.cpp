// Refreshing lines from normative records and deleting selected lines.

#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "Translation.h"
#include "UClassRascenkaBase.h"
#include "URascRefresh.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Exercises refreshing rate lines from a record source and deleting a selection from a list. An
// in-memory map stands in for the database: AddRecord() fills it, and Lookup() returns the
// function that RefreshLinesFromBase calls for a code, noting each request in Asked. A line is
// covered or passed over by its kind and the refresh variant. The deletion test needs no records
// and works on raw pointers into an owning list.
class RascRefreshTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // Keyed by the full form of the code, since that is what the refresh passes to the lookup; a
    // short key would not be found.
    void AddRecord(const QString &code, const QString &ru, const QString &ua, const QString &size)
    {
        Names[TObosnovVEZ::MakeFullObosnov(code)] = {ru, ua, size};
    }
    // The returned function captures this and reads Names when called, so it must not outlive the
    // fixture. The request is noted before the search, which makes unknown codes count too, and
    // null means "no such record". A found record is built afresh and handed over to the caller.
    TRascLookup Lookup()
    {
        return [this](const QString &full) -> std::unique_ptr<TIBRascenkaParent> {
            Asked << full;
            auto it = Names.find(full);
            if (it == Names.end())
                return nullptr;
            auto r = std::make_unique<TIBRascenkaUa>();
            r->setObosnov(full);
            r->SetName(0, it->second[0]);
            r->SetName(1, it->second[1]);
            r->Size[0] = it->second[2];
            r->Size[1] = it->second[2];
            return r;
        };
    }
    // The fixed user name is a marker: any refresh that overwrites it shows up at once.
    static std::unique_ptr<TRascenkaParent> Line(const QString &code, TRascenkaClassType kind = tpBase)
    {
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
        line->SetObosnov(code);
        line->NameUser = QStringLiteral("свое имя");
        return line;
    }

    std::map<QString, std::array<QString, 3>> Names;
    QStringList Asked;
};

TEST_F(RascRefreshTest, ThreeLinesOneUnknownCodeRefreshesTwoAndReportsTheThird)
{
    AddRecord(QStringLiteral("П1-1-1"), QStringLiteral("Первая"), QStringLiteral("Перша"), QStringLiteral("м"));
    AddRecord(QStringLiteral("П1-1-3"), QStringLiteral("Третья"), QString(), QStringLiteral("шт"));
    auto a = Line(QStringLiteral("П1-1-1"));
    auto b = Line(QStringLiteral("П1-1-2"));
    auto c = Line(QStringLiteral("П1-1-3"));
    auto note = Line(QString(), tpNote);

    TRefreshResult r = RefreshLinesFromBase({a.get(), note.get(), b.get(), c.get()}, rvCurrent, Lookup());
    // The missing code is reported in the short form the user sees, although the lookup was asked
    // for the full one.
    EXPECT_EQ(r.Missing, QStringList{QStringLiteral("П1-1-2")});
    EXPECT_EQ(r.Refreshed, (std::vector<TRascenkaParent *>{a.get(), c.get()}));
    // The note is passed over without asking the database.
    EXPECT_EQ(Asked.size(), 3);
    // A refresh of the data keeps the user's name.
    EXPECT_EQ(a->NameUser, QStringLiteral("свое имя"));
    EXPECT_EQ(RefreshMissingText(r.Missing), Tr(QStringLiteral("Данные расценки не найдены в базе!")) + QStringLiteral("\nП1-1-2"));
    EXPECT_TRUE(RefreshMissingText({}).isEmpty());
}

TEST_F(RascRefreshTest, NameVariantsTakeTheNameOnlyWhenTheRecordHasIt)
{
    AddRecord(QStringLiteral("П1-1-3"), QStringLiteral("Третья"), QString(), QStringLiteral("шт"));
    auto line = Line(QStringLiteral("П1-1-3"));
    line->SetSize(QStringLiteral("м2"));

    RefreshLinesFromBase({line.get()}, rvNameUa, Lookup());
    // The record exists but its Ukrainian name is empty, so the variant changes neither the name
    // nor the unit: м2 stays although the record says шт.
    EXPECT_EQ(line->NameUser, QStringLiteral("свое имя"));
    EXPECT_EQ(line->Size, QStringLiteral("м2"));

    RefreshLinesFromBase({line.get()}, rvNameRu, Lookup());
    // With a name present, the variant replaces the user's name as well, and the unit comes along
    // with it.
    EXPECT_EQ(line->NameUser, QStringLiteral("Третья"));
    EXPECT_EQ(line->Name, QStringLiteral("Третья"));
    EXPECT_EQ(line->Size, QStringLiteral("шт"));
}

TEST_F(RascRefreshTest, VariantsCoverTheirKinds)
{
    // Covering depends on variant and kind together. A formula line (tpCalc) takes the current
    // data and names but not parameters or percentages, while an inspection line does take
    // percentages.
    struct Case {
        TRefreshVariant variant;
        TRascenkaClassType kind;
        bool covers;
    } cases[] = {
        {rvCurrent, tpBase, true},   {rvCurrent, tpCalc, true},      {rvCurrent, tpCalcObserveNew, false},
        {rvParams, tpCalc, false},   {rvParams, tpBaseAx, true},     {rvProc, tpObserveNew, true},
        {rvProc, tpCalc, false},     {rvNameUa, tpCalc, true},       {rvNameRu, tpRazdel, false},
        {rvCurrent, tpNote, false},  {rvCurrent, tpTextPos, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << "/" << int(c.kind));
        auto line = CreateRascenka(c.kind, nullptr);
        ASSERT_TRUE(line);
        EXPECT_EQ(RefreshCovers(c.variant, *line), c.covers);
    }
}

// Delete works on a snapshot: lines of another list and entries that are no
// lines are passed over, and it ends.
TEST_F(RascRefreshTest, DeleteTakesOnlyTheListsLines)
{
    TCollRascenkaParent list;
    list.Add(Line(QStringLiteral("П1-1-1")));
    auto section = CreateRascenka(tpRazdel, nullptr);
    // This line sits inside the section, so it belongs to another list than the one passed to the
    // deletion.
    section->GetCollRasc()->Add(Line(QStringLiteral("П1-1-5")));
    TRascenkaParent *inner = section->GetCollRasc()->GetItem(0);
    list.Add(std::move(section));
    list.Add(Line(QStringLiteral("П1-1-2")));
    TRascenkaParent *first = list.GetItem(0);
    TRascenkaParent *sec = list.GetItem(1);
    TRascenkaParent *last = list.GetItem(2);
    auto stranger = Line(QStringLiteral("П1-1-9"));

    // Only first is a direct line of the list. The stranger is still owned by its unique_ptr here,
    // so deleting it would free it twice.
    EXPECT_EQ(DeleteSelectedLines({first, nullptr, inner, stranger.get()}, list), 1);
    EXPECT_EQ(list.Count(), 2);
    // Both pointers were taken before the first deletion and remain usable, since removing one
    // line leaves the other objects in place.
    EXPECT_EQ(DeleteSelectedLines({sec, last}, list), 2);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
