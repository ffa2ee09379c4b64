/*
 * Checks the news feed from raw XML to what the user is offered: version comparison, the HTML made
 * of the items, the choice of address, the offer of an update, and the checks run in the
 * background. The synchronous tests feed a manager through an in-memory loader, connect it, then
 * parse, and read the results from it. The background tests need an application object and must
 * run events in their own thread, because the reports arrive there. Flags shared with a background
 * loader are atomic, while those touched by the reports alone are plain variables.
 */
#include "TestSupport.h"
#include "UClassLogFile.h"
#include "UXMLNews.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace {

// A feed of two items: one plain, one hostile (mark-up, a script link, a
// placeholder in its title) that also offers the newest version.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0">
  <channel>
    <title>Новости Борвины</title>
    <link>https://borvina.example/</link>
    <description>Что нового &amp; важного</description>
    <item>
      <title>Обновление базы</title>
      <link>https://borvina.example/news/1</link>
      <description>Новые сборники</description>
      <guid>g-1</guid>
      <pubDate>Mon, 01 Jun 2026</pubDate>
      <image>https://borvina.example/i/1.png</image>
      <update filever="5.9.0" filedate="2026-06-01" basever="12" basedate="2026-05-30"/>
    </item>
    <item>
      <title>&lt;b&gt;Bold&lt;/b&gt; :link title</title>
      <link>javascript:alert(1)</link>
      <description>&lt;script&gt;x()&lt;/script&gt;</description>
      <guid>g-2</guid>
      <pubDate>Tue, 02 Jun 2026</pubDate>
      <image>file:///etc/passwd</image>
      <update filever="10.0.1"/>
    </item>
  </channel>
</rss>)";

// The returned loader keeps only the pointer, so the counter must outlive the manager that holds
// the loader. Null means that nobody counts.
TFeedLoader FixtureLoader(int *calls = nullptr)
{
    return [calls](const QString &address) {
        // Counted before the address is looked at, so failed loads count too; the retry check
        // further down relies on this.
        if (calls)
            ++*calls;
        if (address == QLatin1String("feed"))
            return Fixture;
        throw std::runtime_error("cannot open " + address.toStdString());
    };
}

TRssNewsManager Manager(int *calls = nullptr)
{
    TRssNewsManager m(QStringLiteral("feed"), FixtureLoader(calls));
    // The pause between two attempts goes through this hook. Emptied, it lets a failing load retry
    // without slowing the test.
    m.Converter().Sleep = [](int) {};
    return m;
}

// An application object for the background checks, unless the test
// program has one already.
std::unique_ptr<QCoreApplication> EnsureApplication()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so these are static
    // and outlive the object handed to the caller.
    static int argc = 1;
    static char arg0[] = "test";
    static char *argv[] = {arg0, nullptr};
    // Only one application object may exist in a process. Null here means the existing one serves;
    // otherwise the caller's pointer owns the new one and ends it with the test.
    if (QCoreApplication::instance())
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Lets the events run until `until` holds, at most five seconds.
void Settle(const std::function<bool()> &until)
{
    QElapsedTimer t;
    t.start();
    // Running out of time is not reported, so a caller has to check its condition again
    // afterwards.
    while (!until() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(NewsFeed, VersionsCompareNumberByNumber)
{
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"5.9.0", "5.8.5", 1},  {"5.8.5", "5.8.5", 0},   {"5.8", "5.8.5", -1},  {"5.8.5.1", "5.8.5", 1},
        {"10.0.0.0", "9.9.9", 1}, {"5.x.1", "5.8.5", 0}, {"5.8.10", "5.8.9", 1}, {"", "5.8.5", -1},
        {"5.8.5", "", 1},       {"", "", 0},             {"5.x", "", 0},        {"5.8.5", "5.8.5.0", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(XMLNewsConverterToHtml::CompareFileVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.expected)
            << c.a << " vs " << c.b;
}

TEST(NewsFeed, FixtureBecomesEscapedHtmlWithOnlyWebLinks)
{
    TRssNewsManager m = Manager();
    // Connecting loads the document and parsing fills the blocks read below, so the order matters.
    ASSERT_TRUE(m.ConnectToXmlUrl());
    m.ParseXml();
    const QString html = m.htmlAllNews();
    ASSERT_TRUE(m.IsXmlHtmlExist());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><head>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"channel_title\">Новости Борвины</p>")));
    // The XML reader turns the feed's &amp; into a bare ampersand and the converter escapes it
    // again. Exactly one level of escaping must come out.
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"channel_discr\">Что нового &amp; важного</p>")));
    // The first item: its link twice (title and "подробнее..."), its picture.
    EXPECT_EQ(html.count(QStringLiteral("href=\"https://borvina.example/news/1\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<img width=\"65px\" src=\"https://borvina.example/i/1.png\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"item_title\">Обновление базы</p>")));
    // The hostile item: escaped text, its placeholder untouched, no link or
    // picture of another scheme.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; :link title")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;x()&lt;/script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
    // An address of a refused scheme is left out entirely, not merely escaped, so no trace of it
    // may remain anywhere in the page.
    EXPECT_FALSE(html.contains(QStringLiteral("javascript")));
    EXPECT_FALSE(html.contains(QStringLiteral("passwd")));
    // Blocks.
    EXPECT_TRUE(m.htmlStyleBlock().startsWith(QStringLiteral("p.channel_title")));
    EXPECT_TRUE(m.htmlAllNewsBodyBlock().startsWith(QStringLiteral("<p class=\"channel_title\">")));
    EXPECT_TRUE(m.htmlAllNewsBodyBlock().endsWith(QStringLiteral("\">")));
    EXPECT_EQ(m.NewNews(), (QStringList{QStringLiteral("g-1"), QStringLiteral("g-2")}));
    EXPECT_EQ(m.AllLookedNews(), m.NewNews());
    // 10.0.1 is the newest, numerically; its link is not a web address.
    EXPECT_EQ(m.LastFileVer(), QStringLiteral("10.0.1"));
    EXPECT_TRUE(m.IsExistNewFileVersions(QStringLiteral("5.8.5")));
    // An equal version is not a new one: the offer needs a strictly higher number.
    EXPECT_FALSE(m.IsExistNewFileVersions(QStringLiteral("10.0.1")));
}

TEST(NewsFeed, ItemBlockWithoutImagesAndStyleErrors)
{
    TParsingParams params;
    params.ShowImages = false;
    const QString block = XMLNewsConverterToHtml::InsertRssItem(
        QStringLiteral("T"), QStringLiteral("D"), true, params, QStringLiteral("http://x.example/a?b=1&c=2"),
        QStringLiteral("http://x.example/p.png"), QStringLiteral("Desc"));
    EXPECT_FALSE(block.contains(QStringLiteral("<img")));
    EXPECT_TRUE(block.contains(QStringLiteral("margin-left:4px")));
    EXPECT_TRUE(block.contains(QStringLiteral("<p class=\"item_title_new\">T</p>")));
    // The ampersand between the query's parameters is escaped inside the attribute as well.
    EXPECT_TRUE(block.contains(QStringLiteral("href=\"http://x.example/a?b=1&amp;c=2\"")));
    EXPECT_THROW(XMLNewsConverterToHtml::InsertP(QStringLiteral("x"), 5), EXmlRSSConvertError);
}

TEST(NewsFeed, FeedIsOpenedOnceAndFailuresAreReported)
{
    int calls = 0;
    TRssNewsManager m = Manager(&calls);
    ASSERT_TRUE(m.ConnectToXmlUrl());
    m.ParseXml();
    m.setXmlUrl(QStringLiteral("elsewhere"));
    // The fixture loader throws for "elsewhere", so success here, with the count still at 1, shows
    // that no second load was tried.
    EXPECT_TRUE(m.ConnectToXmlUrl()); // the loaded document stays
    EXPECT_EQ(calls, 1);

    int failing = 0;
    TRssNewsManager bad(QStringLiteral("missing"), FixtureLoader(&failing));
    bad.Converter().Sleep = [](int) {};
    EXPECT_FALSE(bad.ConnectToXmlUrl());
    EXPECT_EQ(failing, 2); // retried once
    // After a failed connection there is no document, and parsing throws instead of yielding an
    // empty page.
    EXPECT_THROW(bad.ParseXml(), EXmlRSSConvertError);

    TRssNewsManager broken(QStringLiteral("x"), [](const QString &) { return QByteArray("<rss><channel>"); });
    broken.Converter().Sleep = [](int) {};
    // The loader succeeds here, but the XML is cut off: a document that is not well formed already
    // fails at connecting.
    EXPECT_FALSE(broken.ConnectToXmlUrl());

    // Another document element: empty parts, no version offered.
    TRssNewsManager other(QStringLiteral("x"), [](const QString &) { return QByteArray("<feed/>"); });
    ASSERT_TRUE(other.ConnectToXmlUrl());
    other.ParseXml();
    EXPECT_FALSE(other.IsExistNewFileVersions(QStringLiteral("5.8.5")));
    EXPECT_TRUE(other.NewNews().isEmpty());
}

TEST(NewsFeed, CommandLineChoosesTheAddress)
{
    EXPECT_EQ(RssAddressFromArguments({}), DefaultRssUrl);
    // No address at all means the news is switched off, which differs from falling back to the
    // default address.
    EXPECT_EQ(RssAddressFromArguments({QStringLiteral("-rss:no")}), std::nullopt);
    // The switch is matched by case, so the capitals are ignored and the default stays.
    EXPECT_EQ(RssAddressFromArguments({QStringLiteral("-RSS:NO")}), DefaultRssUrl);
    // The marker may stand inside the argument; the address is what follows it.
    EXPECT_EQ(RssAddressFromArguments({QStringLiteral("x rssurl:http://a.example/f.xml")}),
              QStringLiteral("http://a.example/f.xml"));
    // An address in the second argument is not picked up when the first is something else.
    EXPECT_EQ(RssAddressFromArguments({QStringLiteral("-lo"), QStringLiteral("rssurl:x")}), DefaultRssUrl);
}

TEST(NewsFeed, LoadedNewsOfferTheNewVersionOnlyWithTheOptionOn)
{
    {
        TRssNewsManager m = Manager();
        const TNewsShown shown = RssNewsLoaded(m, true, {QStringLiteral("rssurl:feed")}, true);
        EXPECT_TRUE(shown.Loaded);
        EXPECT_TRUE(shown.NewVersionText.endsWith(QStringLiteral("10.0.1")));
        EXPECT_TRUE(shown.UpdateLink.isEmpty()); // the newest item's link is not a web address
        EXPECT_FALSE(shown.AllNewsHtml.isEmpty());
    }
    {
        TRssNewsManager m = Manager();
        // Each of these three calls differs from the successful one above in a single argument,
        // and each alone is enough to keep the news from loading.
        EXPECT_FALSE(RssNewsLoaded(m, true, {QStringLiteral("rssurl:feed")}, false).Loaded);
        EXPECT_FALSE(RssNewsLoaded(m, true, {QStringLiteral("-rss:no")}, true).Loaded);
        EXPECT_FALSE(RssNewsLoaded(m, false, {QStringLiteral("rssurl:feed")}, true).Loaded);
    }
    {
        // A feed whose newest item links to the web gives the button's link.
        QByteArray feed = Fixture;
        // With 10.0.1 lowered to 1.0, the first item's 5.9.0 becomes the highest, so both version
        // and link must come from that item.
        feed.replace("filever=\"10.0.1\"", "filever=\"1.0\"");
        TRssNewsManager m(QStringLiteral("feed"), [feed](const QString &) { return feed; });
        const TNewsShown shown = RssNewsLoaded(m, true, {QStringLiteral("rssurl:feed")}, true);
        EXPECT_TRUE(shown.NewVersionText.endsWith(QStringLiteral("5.9.0")));
        EXPECT_EQ(shown.UpdateLink, QStringLiteral("https://borvina.example/news/1"));
    }
}

TEST(NewsFeed, BackgroundCheckReportsOnTheReceiversThread)
{
    const auto app = EnsureApplication();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("feed.xml"));
    {
        // The inner scope closes the file, which writes out its buffer before the check reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fixture);
    }
    QObject receiver;
    // Empty until a report arrives, so a reported failure can be told from no report.
    std::optional<bool> result;
    TestXMLConnection(file, &receiver, [&](bool ok) { result = ok; });
    Settle([&] { return result.has_value(); });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);

    // Without the reset the next wait would end at once on the first check's answer.
    result.reset();
    TestXMLConnection(dir.filePath(QStringLiteral("none.xml")), &receiver, [&](bool ok) { result = ok; });
    Settle([&] { return result.has_value(); });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

// The end of the program stops the checks still running and waits for
// them: one in the pause between its two attempts, one whose download
// waits in its event loop. Neither reports any more, and neither is left
// to run on while the process tears the application down. A receiver gone
// before the report drops it.
TEST(NewsFeed, TheEndOfTheProgramStopsTheChecksStillRunning)
{
    const auto app = EnsureApplication();
    // Clears away checks left by earlier tests, so that the counts below are exact. Stopping is
    // not final: checks started afterwards run.
    ASSERT_TRUE(StopNewsChecks());

    QObject receiver;
    int reports = 0;
    std::atomic<int> attempts{0};
    std::atomic<bool> waiting{false};
    // The first attempt fails at once: the check then pauses 500 ms.
    TestXMLConnection(QStringLiteral("feed"), &receiver, [&](bool) { ++reports; }, [&](const QString &) -> QByteArray {
        ++attempts;
        throw std::runtime_error("no network");
    });
    // A download that would wait ten seconds in its event loop.
    TestXMLConnection(QStringLiteral("feed"), &receiver, [&](bool) { ++reports; }, [&](const QString &) -> QByteArray {
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        waiting = true;
        loop.exec();
        return {};
    });
    Settle([&] { return attempts == 1 && waiting; });
    ASSERT_EQ(attempts, 1);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(RunningNewsChecks(), 2);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(StopNewsChecks());
    // The second download alone would take ten seconds, so finishing within 400 ms proves it was
    // interrupted, not waited out.
    EXPECT_LT(clock.elapsed(), 400) << "the checks were not cut short";
    EXPECT_EQ(RunningNewsChecks(), 0);
    // Gives a report already queued for this thread its chance to arrive; without this, a count of
    // zero would prove nothing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(attempts, 1) << "a stopped check tried again";
    EXPECT_EQ(reports, 0);

    // A check whose receiver goes while it loads.
    bool reported = false;
    // Keeps the loader busy until the receiver is destroyed. The load then succeeds, so only the
    // missing receiver can explain the silence.
    std::atomic<bool> release{false};
    auto gone = std::make_unique<QObject>();
    TestXMLConnection(QStringLiteral("feed"), gone.get(), [&](bool) { reported = true; },
                      [&](const QString &) {
                          while (!release)
                              QThread::msleep(5);
                          return Fixture;
                      });
    gone.reset();
    release = true;
    // The loader refers to this test's local variables, so the check has to be over before they go
    // out of scope.
    Settle([] { return RunningNewsChecks() == 0; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(RunningNewsChecks(), 0);
    EXPECT_FALSE(reported);
}
