#pragma once
// The maker's news feed: an RSS 2.0 document read from the maker's web
// server, turned into the HTML blocks of the start screen, and the newest
// program version it offers.
//
// Every text of the feed is escaped before it reaches the HTML, links are
// written only when they are http or https addresses, and versions are
// compared number by number: the feed is outside input and must neither
// inject mark-up into the start screen nor make a link open something else
// than the browser.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class EXmlRSSConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The feed as the program reads it; a missing element or attribute reads as
// empty text.
struct TXMLUpdateType {
    QString Filever;
    QString Filedate;
    QString Basever;
    QString Basedate;
};

struct TXMLItemType {
    QString Title;
    QString Link;
    QString Description;
    QString Guid;
    QString PubDate;
    QString Image;
    TXMLUpdateType Update;
};

struct TXMLChannelType {
    QString Title;
    QString Link;
    QString Description;
    QString PubDate;
    std::vector<TXMLItemType> Items; // TXMLItemTypeList
};

struct TXMLRssType {
    QString Version;
    TXMLChannelType Channel;
};

// Reads a feed document; raises EXmlRSSConvertError when the bytes are not
// well-formed XML. A document of another shape gives empty parts.
TXMLRssType ParseRssFeed(const QByteArray &xml);

// Fetches the feed at an address and returns its bytes; raises
// std::runtime_error when it cannot. Runs on any thread.
using TFeedLoader = std::function<QByteArray(const QString &address)>;
// Local files (a path or a file: address) are read; http and https
// addresses are fetched with a time limit; any other address is refused.
QByteArray LoadFeedDefault(const QString &address);

// The address of the maker's feed.
inline const QString DefaultRssUrl = QStringLiteral("http://news.borvina.com.ua/rss/borvina.xml");
// The version of this program, compared with the versions the feed offers.
inline const QString ProgramVersionText = QStringLiteral("5.8.5");

// An http or https address that parses completely and names a host; the
// address in its normalised form, or nothing. Only such addresses are
// written as links and handed to the browser.
std::optional<QString> SafeWebLink(const QString &text);

struct TParsingParams {
    bool ShowImages = true;
};

class XMLNewsConverterToHtml {
public:
    explicit XMLNewsConverterToHtml(TFeedLoader loader = {});

    // Opens the feed into the converter's document once; later calls return
    // true at once. A failed first attempt is retried after 500 ms; the
    // second failure is raised again with `reraise`, else false.
    bool IsXmlUrlValide(const QString &address, bool reraise);
    // The whole HTML page of the feed; the default (empty) when it cannot be
    // opened. Conversion errors raise EXmlRSSConvertError.
    QString ConvertFile(const QString &address, const TParsingParams &params, const QStringList *guids);
    // As ConvertFile, then the style sheet (between "<style>" and
    // "</style>") and, only when both were found, the body (between
    // "<body>" and "</body>").
    QString ConvertFileInBlocks(const QString &address, const TParsingParams &params, const QStringList *guids,
                                QString &styleBlock, QString &bodyBlock);
    // The guid of every item, in feed order.
    void LoadNewsGuids(const QString &address, QStringList &list);

    // Compares two dotted versions number by number (missing parts count as
    // 0): 1, 0 or -1. A version with a part that is not a whole number
    // compares as 0 with anything; an empty version is older than any
    // valid one.
    static int CompareFileVersions(const QString &first, const QString &second);

    // The parts of the HTML page.
    static QString InitHead();
    static QString InsertInBody(const QString &s) { return QStringLiteral("<body>") + s + QStringLiteral("</body>"); }
    static QString InsertInHtml(const QString &s) { return QStringLiteral("<html>") + s + QStringLiteral("</html>"); }
    // A paragraph of style 0-4 around the text, which is escaped; another
    // style raises EXmlRSSConvertError.
    static QString InsertP(const QString &text, int style);
    // One item block; every text escaped, the link and the picture written
    // only when they are web addresses.
    static QString InsertRssItem(const QString &title, const QString &pubDate, bool isNew,
                                 const TParsingParams &params, const QString &link, const QString &image,
                                 const QString &description);

    const QString &LastUpdateLink() const { return FLastUpdateLink; }
    const QString &LastUpdateFileVer() const { return FLastUpdateFileVer; }
    const QString &LastUpdateFileDate() const { return FLastUpdateFileDate; }
    const QString &ConvertedHtml() const { return FConvertedHtml; }
    const QString &HtmlDefault() const { return FHtmlDefault; }
    bool IsOpen() const { return FxmlDoc.has_value(); }

    // The pause between the two attempts (tests shorten it).
    std::function<void(int ms)> Sleep;

private:
    QString FHtmlDefault;
    QString FHtmlDefaultBody;
    QString FLastUpdateLink;
    QString FLastUpdateFileVer;
    QString FLastUpdateFileDate;
    QString FLastUpdateBaseVer;
    QString FLastUpdateBaseDate;
    QString FConvertedHtml;
    TFeedLoader FLoader;
    std::optional<TXMLRssType> FxmlDoc;
};

class TRssNewsManager {
public:
    explicit TRssNewsManager(const QString &address = QString(), TFeedLoader loader = {});
    ~TRssNewsManager();
    TRssNewsManager(TRssNewsManager &&) = default;

    void setXmlUrl(const QString &address) { FXmlUrl = address; }
    const QString &XmlURL() const { return FXmlUrl; }

    // Whether the feed opens; failures are false.
    bool ConnectToXmlUrl();
    // The feed's page and its style and body blocks; conversion errors pass
    // to the caller.
    void ParseXml();
    // New items: the feed's guids not yet visited.
    void LoadAllLookedNewsGuids();
    // Whether the feed offers a version newer than the current one.
    bool IsExistNewFileVersions(const QString &currentVersion) const;
    QString LastFileVer() const { return FxmlConv->LastUpdateFileVer(); }
    QString LastUpdateLink() const { return FxmlConv->LastUpdateLink(); }
    bool IsXmlHtmlExist() const { return !FhtmlAllNews.isEmpty(); }

    const QString &htmlAllNews() const { return FhtmlAllNews; }
    const QString &htmlStyleBlock() const { return FhtmlStyleBlock; }
    const QString &htmlAllNewsBodyBlock() const { return FhtmlAllNewsBodyBlock; }
    const QStringList &NewNews() const { return FNewNews; }
    const QStringList &AllLookedNews() const { return FAllLookedNews; }
    TParsingParams &ParsingParams() { return *FParsingParams; }
    XMLNewsConverterToHtml &Converter() { return *FxmlConv; }

private:
    std::unique_ptr<XMLNewsConverterToHtml> FxmlConv;
    QString FXmlUrl;
    QStringList FVisitedNews;
    QStringList FAllLookedNews;
    QStringList FNewNews;
    QString FhtmlAllNews;
    QString FhtmlNewNews;
    QString FhtmlStyleBlock;
    QString FhtmlAllNewsBodyBlock;
    QString FhtmlNewNewsBodyBlock;
    std::unique_ptr<TParsingParams> FParsingParams;
};

// The process-wide news manager, made with an empty address at its first
// use.
TRssNewsManager &RSSManager();

// The background check that the feed opens: a thread of its own loads the
// feed (retrying once after 500 ms) and then calls `done` with the outcome
// on the GUI thread (where `receiver` lives); nothing is called when the
// receiver is gone by then. The thread frees itself.
void TestXMLConnection(const QString &address, QObject *receiver, std::function<void(bool opened)> done,
                       TFeedLoader loader = {});
// At the end of the program, before the application object goes: asks
// the checks still running to stop (the pause between the attempts and a
// download waiting in its event loop end at once; nothing is reported)
// and waits for them, at most `waitMs` in all. A check left running would
// go on using the network layer while the process tears it down. False
// when one did not end in time.
bool StopNewsChecks(int waitMs = 5000);
// The checks started whose threads are not yet freed.
int RunningNewsChecks();

// What the main window shows once the check reported.
struct TNewsShown {
    bool Loaded = false;       // the news were read and converted
    QString NewVersionText;    // the new-version panel's text; empty: hide it
    QString UpdateLink;        // what its button opens (a checked web address)
    QString AllNewsHtml;       // the news tab
    QString StyleBlock;        // embedded in the page of recent projects
    QString BodyBlock;
};

// The feed address of the command line: nothing for "-rss:no" as the first
// argument, the text after "rssurl:" when the first argument holds it, else
// the default address. `arguments` without the program itself.
std::optional<QString> RssAddressFromArguments(const QStringList &arguments);

// Handles the check's outcome: with `opened`, an address from the command
// line and the user's option on, reads the feed through the manager and
// looks for a newer version than ProgramVersionText. Failures are logged as
// "Ошибка: " and the message, and give what was read so far.
TNewsShown RssNewsLoaded(TRssNewsManager &manager, bool opened, const QStringList &arguments, bool loadRssNews);
