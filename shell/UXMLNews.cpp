/*
 * Loads an RSS document, turns it into escaped HTML and finds the highest program version its
 * items offer. TestXMLConnection first loads and parses the feed on a worker thread and reports
 * only whether that worked. RssNewsLoaded then gives the manager its address and has it load the
 * feed again through the converter, which keeps the parsed document for all later steps. The
 * version and its link are collected while the page is built, so they can be asked for only after
 * ParseXml. Both paths share LoadTwice and ParseRssFeed, but the worker never touches the manager,
 * which has no lock.
 */
#include "UXMLNews.h"

#include "Translation.h"
#include "UClassLogFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <pugixml.hpp>

#include <utility>

namespace {

// The feed is small; anything far larger is not a feed.
constexpr qint64 MaxFeedBytes = 8 * 1024 * 1024;
// Passed to setTransferTimeout, so it limits how long a transfer may stand still; a slow download
// that keeps moving may take longer.
constexpr int FeedTimeoutMs = 30000;

// A missing child gives a null node, whose text is "", so callers need no check. Only the first
// text or CDATA piece of the child is read.
QString Text(const pugi::xml_node &parent, const char *child)
{
    return QString::fromUtf8(parent.child(child).text().as_string());
}

QString Attr(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).as_string());
}

// Blocks the calling thread in a local event loop, so it works in a thread without a loop of its
// own. The manager is created here because it must be used on the thread that owns it. The reply
// is declared after it and so is destroyed first, while its manager still exists.
QByteArray FetchWeb(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(FeedTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Aborting makes the reply finish with an error, which ends the loop and comes out as an
    // exception below. The received count is checked rather than an announced length, which a
    // server may leave out.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxFeedBytes)
            reply->abort();
    });
    if (!reply->isFinished())
        loop.exec();
    // The loop also ends when the thread is asked to quit (the program
    // ends): the reply is then dropped unfinished.
    if (!reply->isFinished())
        throw std::runtime_error("the feed's download was stopped");
    // Timeouts and the size abort arrive here too, as reply errors, so a truncated body is never
    // returned.
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    return reply->readAll();
}

void SleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// Two attempts, 500 ms apart; the second failure passes on.
QByteArray LoadTwice(const TFeedLoader &loader, const QString &address, const std::function<void(int)> &sleep)
{
    // The first failure is dropped on purpose. The sleep stands outside the try block: a sleep
    // that throws skips the second attempt, which is how a stopped worker gets out.
    try {
        return loader(address);
    } catch (const std::exception &) {
    }
    sleep(500);
    return loader(address);
}

// Indexed by the style number of InsertP, so the order is part of that method's contract; the
// names must match the selectors in InitHead.
const char *const ParagraphClass[] = {"channel_title", "channel_discr", "item_title", "item_discr", "item_pubDate"};

// Parts of a dotted version; nothing when a part is not a whole number.
std::optional<std::vector<qlonglong>> VersionParts(const QString &text)
{
    // "5.8.5" gives {5, 8, 5} and "5.08" equals "5.8". An empty part, as in "5..1" or in empty
    // text, does not convert, and neither does a number too large for qlonglong; both make the
    // whole version invalid.
    std::vector<qlonglong> parts;
    for (const QString &p : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong v = p.trimmed().toLongLong(&ok);
        if (!ok || v < 0)
            return std::nullopt;
        parts.push_back(v);
    }
    return parts;
}

} // namespace

TXMLRssType ParseRssFeed(const QByteArray &xml)
{
    // load_buffer detects the encoding and keeps its own copy, and the values are copied into
    // QStrings, so neither the bytes nor the document need to outlive this call.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()));
    if (!parsed)
        throw EXmlRSSConvertError(std::string("XML: ") + parsed.description());
    TXMLRssType rss;
    const pugi::xml_node root = doc.document_element();
    // Well-formed XML with another root is not an error: the result is empty, and callers treat
    // such a feed as opened, with no items.
    if (std::string_view(root.name()) != "rss")
        return rss;
    rss.Version = Attr(root, "version");
    const pugi::xml_node channel = root.child("channel");
    rss.Channel.Title = Text(channel, "title");
    rss.Channel.Link = Text(channel, "link");
    rss.Channel.Description = Text(channel, "description");
    rss.Channel.PubDate = Text(channel, "pubDate");
    // Items keep their feed order, on which the page, the guid list and the choice between equal
    // versions depend.
    for (const pugi::xml_node item : channel.children("item")) {
        TXMLItemType i;
        i.Title = Text(item, "title");
        i.Link = Text(item, "link");
        i.Description = Text(item, "description");
        i.Guid = Text(item, "guid");
        i.PubDate = Text(item, "pubDate");
        i.Image = Text(item, "image");
        const pugi::xml_node update = item.child("update");
        i.Update.Filever = Attr(update, "filever");
        i.Update.Filedate = Attr(update, "filedate");
        i.Update.Basever = Attr(update, "basever");
        i.Update.Basedate = Attr(update, "basedate");
        rss.Channel.Items.push_back(std::move(i));
    }
    return rss;
}

QByteArray LoadFeedDefault(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (const auto web = SafeWebLink(address))
        return FetchWeb(QUrl(*web));
    const QString path = url.isLocalFile() ? url.toLocalFile() : address;
    // A one-letter scheme is let through because "C:/feed.xml" parses as a URL with the scheme
    // "c", though it is a Windows path.
    if (url.scheme().size() > 1 && !url.isLocalFile())
        throw std::runtime_error("unsupported address: " + address.toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // Checked before reading, so an oversized file is never brought into memory.
    if (file.size() > MaxFeedBytes)
        throw std::runtime_error("feed too large");
    return file.readAll();
}

std::optional<QString> SafeWebLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

// --- XMLNewsConverterToHtml

XMLNewsConverterToHtml::XMLNewsConverterToHtml(TFeedLoader loader)
    : Sleep(SleepMs), FLoader(loader ? std::move(loader) : TFeedLoader(LoadFeedDefault))
{
}

// The address matters only until a document is open; after that another address changes nothing.
// Only loading is repeated: XML that does not parse fails at once. A failure leaves no document,
// so the next call starts over.
bool XMLNewsConverterToHtml::IsXmlUrlValide(const QString &address, bool reraise)
{
    if (FxmlDoc)
        return true;
    try {
        FxmlDoc = ParseRssFeed(LoadTwice(FLoader, address, Sleep));
    } catch (const std::exception &) {
        if (reraise)
            throw;
        return false;
    }
    return true;
}

QString XMLNewsConverterToHtml::ConvertFile(const QString &address, const TParsingParams &params, const QStringList *)
{
    // Reset first, so that after a failure ConvertedHtml gives the default and not the page of an
    // earlier call.
    FConvertedHtml = FHtmlDefault;
    try {
        if (!IsXmlUrlValide(address, true))
            return FHtmlDefault;
        const TXMLChannelType &channel = FxmlDoc->Channel;
        QString body = InsertP(channel.Title, 0) + InsertP(channel.Description, 1);
        for (const TXMLItemType &item : channel.Items) {
            // The stored version starts empty and any valid one beats it, while empty or malformed
            // versions never win. With items 5.8.4, 5.9 and 5.9.0 the result is 5.9: the third
            // compares as equal, so the earlier item keeps its link. Version, date and link are
            // set together so that they describe one item.
            if (CompareFileVersions(item.Update.Filever, FLastUpdateFileVer) > 0) {
                FLastUpdateFileVer = item.Update.Filever;
                FLastUpdateFileDate = item.Update.Filedate;
                FLastUpdateLink = item.Link;
            }
            body += InsertRssItem(item.Title, item.PubDate, false, params, item.Link, item.Image, item.Description);
        }
        FConvertedHtml = InsertInHtml(InitHead() + InsertInBody(body));
        return FConvertedHtml;
    } catch (const std::exception &e) {
        // Loading, parsing and conversion errors all leave as one type, with the address and the
        // cause in the text.
        throw EXmlRSSConvertError(
            (QStringLiteral("Ошибка при чтении rss летны новостей.\nФайл: ") + address +
             QStringLiteral("\nOriginal error message:\n") + QString::fromUtf8(e.what()))
                .toStdString());
    }
}

QString XMLNewsConverterToHtml::ConvertFileInBlocks(const QString &address, const TParsingParams &params,
                                                    const QStringList *guids, QString &styleBlock,
                                                    QString &bodyBlock)
{
    const QString html = ConvertFile(address, params, guids);
    // Both blocks begin as the whole page, so when the markers are not found the caller still gets
    // something to show.
    styleBlock = html;
    bodyBlock = html;
    const QString styleOpen = QStringLiteral("<style>"), styleClose = QStringLiteral("</style>");
    const qsizetype s1 = html.indexOf(styleOpen);
    const qsizetype s2 = html.indexOf(styleClose);
    if (s1 >= 0 && s2 > s1) {
        // Cuts strictly between the tags: with "<style>" (7 characters) at 10 and "</style>" at
        // 50, it takes 33 characters from 17. Feed text cannot supply a false marker, since its
        // angle brackets were escaped.
        styleBlock = html.mid(s1 + styleOpen.size(), s2 - s1 - styleOpen.size());
        const QString bodyOpen = QStringLiteral("<body>"), bodyClose = QStringLiteral("</body>");
        const qsizetype b1 = html.indexOf(bodyOpen);
        const qsizetype b2 = html.lastIndexOf(bodyClose);
        if (b1 >= 0 && b2 > b1)
            bodyBlock = html.mid(b1 + bodyOpen.size(), b2 - b1 - bodyOpen.size());
    }
    return html;
}

void XMLNewsConverterToHtml::LoadNewsGuids(const QString &address, QStringList &list)
{
    list.clear();
    try {
        IsXmlUrlValide(address, true);
    } catch (const std::exception &e) {
        throw EXmlRSSConvertError((QStringLiteral("Не найден xml файл.\n") + address +
                                   QStringLiteral("\nOriginal error: ") + QString::fromUtf8(e.what()))
                                      .toStdString());
    }
    // The document is surely open here, because with reraise set a failure has already thrown. An
    // item without a guid adds an empty string, which keeps the list in step with the items.
    for (const TXMLItemType &item : FxmlDoc->Channel.Items)
        list.append(item.Guid);
}

int XMLNewsConverterToHtml::CompareFileVersions(const QString &first, const QString &second)
{
    const bool firstEmpty = first.trimmed().isEmpty();
    const bool secondEmpty = second.trimmed().isEmpty();
    if (firstEmpty || secondEmpty) {
        if (firstEmpty && secondEmpty)
            return 0;
        // An empty version is older than any valid one.
        const bool otherValid = VersionParts(firstEmpty ? second : first).has_value();
        // An empty version against a malformed one gives 0, the same answer a malformed version
        // gets against anything else.
        if (!otherValid)
            return 0;
        return firstEmpty ? -1 : 1;
    }
    const auto a = VersionParts(first);
    const auto b = VersionParts(second);
    if (!a || !b)
        return 0;
    // Parts are compared as numbers up to the longer length: "5.10" is above "5.8.5" because 10 >
    // 8, which a text comparison would get wrong, and "5.8" equals "5.8.0".
    const size_t n = std::max(a->size(), b->size());
    for (size_t i = 0; i < n; ++i) {
        const qlonglong x = i < a->size() ? (*a)[i] : 0;
        const qlonglong y = i < b->size() ? (*b)[i] : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

// ConvertFileInBlocks looks for the style tags exactly as spelled here, so they must not gain
// attributes. The selectors must match ParagraphClass and the classes written by InsertRssItem.
QString XMLNewsConverterToHtml::InitHead()
{
    return QStringLiteral(
        "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
        "<style>"
        "p.channel_title {border-top: 2px solid #808080; border-bottom: 1px solid #A9A9A9; font-family: Tahoma; "
        "font-size: 13pt; font-weight: bold; margin-top: 18; margin-bottom: 3; padding-bottom: 6px; "
        "padding-top: 36px; color: #548969}\n"
        "p.channel_discr {font-family: Arial; font-size: 11pt; margin-top: 3; margin-bottom: 24; color: #808080}\n"
        "p.item_title {color: #404040; font-family: Tahoma; font-size: 11pt; font-weight: bold; margin-bottom: 3}\n"
        "p.item_title_new {color: #df7e28; font-family: Tahoma; font-size: 11pt; font-weight: bold; "
        "margin-bottom: 3}\n"
        "p.item_pubDate {color: #202020; font-family: Tahoma; font-size: 8pt; margin-top: 3; margin-bottom: 6}\n"
        "p.item_discr {font-family: Arial; font-size: 10pt; margin-top: 12px; margin-bottom: 12px}\n"
        "a.title {color: #404040}\n"
        "a.title_new {color: #df7e28}\n"
        "a.button {font-family: Arial; font-size: 10pt; margin: 6px 0px}\n"
        "div.a {text-align: left; margin-top: 6; margin-bottom: 6}\n"
        "</style></head>");
}

QString XMLNewsConverterToHtml::InsertP(const QString &text, int style)
{
    if (style < 0 || style > 4)
        throw EXmlRSSConvertError(
            (QStringLiteral("Неверно указан стиль параграфа: ") + text).toStdString());
    return QStringLiteral("<p class=\"") + QLatin1String(ParagraphClass[style]) + QStringLiteral("\">") +
           text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The link and the picture are checked separately: an item without a usable link still shows its
// title as plain text and merely loses the button.
QString XMLNewsConverterToHtml::InsertRssItem(const QString &title, const QString &pubDate, bool isNew,
                                              const TParsingParams &params, const QString &link,
                                              const QString &image, const QString &description)
{
    // Each text goes in once, escaped: a text holding a placeholder or
    // mark-up stays text.
    const auto web = SafeWebLink(link);
    const QString href = web ? web->toHtmlEscaped() : QString();
    // The two-argument arg() fills both places in one pass. Chained calls would search the
    // inserted address again and could take an escape such as "%20" for a placeholder. The inner
    // text is appended afterwards for the same reason.
    auto linked = [&](const QString &cls, const QString &inner) {
        if (!web)
            return inner;
        return QStringLiteral("<a class=\"%1\" target=\"_blank\" href=\"%2\">").arg(cls, href) + inner +
               QStringLiteral("</a>");
    };
    const QString titleClass = isNew ? QStringLiteral("item_title_new") : QStringLiteral("item_title");
    QString block = QStringLiteral("<div>");
    const auto picture = SafeWebLink(image);
    // With images on, the left column is written even when the item has no picture, so the markup
    // has the same columns for each item.
    if (params.ShowImages) {
        block += QStringLiteral("<div style=\"float:left\">");
        if (picture)
            block += QStringLiteral("<img width=\"65px\" src=\"") + picture->toHtmlEscaped() + QStringLiteral("\">");
        block += QStringLiteral("</div><div style=\"float:left; margin-left:24px; margin-right:3px\">");
    } else {
        block += QStringLiteral("<div style=\"float:left; margin-left:4px; margin-right:3px\">");
    }
    block += linked(isNew ? QStringLiteral("title_new") : QStringLiteral("title"),
                    QStringLiteral("<p class=\"") + titleClass + QStringLiteral("\">") + title.toHtmlEscaped() +
                        QStringLiteral("</p>"));
    block += QStringLiteral("<p class=\"item_pubDate\">") + pubDate.toHtmlEscaped() + QStringLiteral("</p>");
    block += QStringLiteral("<p class=\"item_discr\">") + description.toHtmlEscaped() + QStringLiteral("</p>");
    if (web)
        block += QStringLiteral("<div class=\"a\">") + linked(QStringLiteral("button"), QStringLiteral("подробнее...")) +
                 QStringLiteral("</div>");
    // Closes the text column and the outer block. Both columns float, so the rule needs clear:both
    // to start below them.
    block += QStringLiteral("</div></div>"
                            "<hr style=\"clear:both; margin-top:0px; margin-bottom:24px\" size=\"2\" "
                            "color=\"#df7e28\">");
    return block;
}

// --- TRssNewsManager

TRssNewsManager::TRssNewsManager(const QString &address, TFeedLoader loader)
    : FxmlConv(std::make_unique<XMLNewsConverterToHtml>(std::move(loader))), FXmlUrl(address),
      FParsingParams(std::make_unique<TParsingParams>())
{
    // Gives the getters the converter's default page until ParseXml succeeds.
    FhtmlAllNews = FxmlConv->HtmlDefault();
    FhtmlStyleBlock = FxmlConv->HtmlDefault();
    FhtmlAllNewsBodyBlock = FxmlConv->HtmlDefault();
}

TRssNewsManager::~TRssNewsManager() = default;

// On success the document stays in the converter, so a following ParseXml does not load the feed
// again.
bool TRssNewsManager::ConnectToXmlUrl()
{
    try {
        return FxmlConv->IsXmlUrlValide(FXmlUrl, false);
    } catch (const std::exception &) {
        return false;
    }
}

// Reading the guids comes first and opens the document if needed. If either step throws, the page
// and its blocks keep their former values, because they are assigned only after the conversion
// succeeded.
void TRssNewsManager::ParseXml()
{
    LoadAllLookedNewsGuids();
    FhtmlAllNews = FxmlConv->ConvertFileInBlocks(FXmlUrl, *FParsingParams, nullptr, FhtmlStyleBlock,
                                                 FhtmlAllNewsBodyBlock);
}

void TRssNewsManager::LoadAllLookedNewsGuids()
{
    // The guids go into a local list first, so a failed load leaves the earlier lists alone.
    // Visited guids are kept in the total even when the feed no longer holds them.
    QStringList all;
    FxmlConv->LoadNewsGuids(FXmlUrl, all);
    FNewNews.clear();
    for (const QString &g : all)
        if (!FVisitedNews.contains(g))
            FNewNews.append(g);
    FAllLookedNews = FVisitedNews + FNewNews;
}

bool TRssNewsManager::IsExistNewFileVersions(const QString &currentVersion) const
{
    // Before a conversion the offered version is empty, which is never newer, so the answer is
    // false until ParseXml has run.
    return XMLNewsConverterToHtml::CompareFileVersions(FxmlConv->LastUpdateFileVer(), currentVersion) > 0;
}

TRssNewsManager &RSSManager()
{
    static TRssNewsManager manager;
    return manager;
}

// --- Background check

namespace {

class TXMLRSSThread : public QThread {
public:
    TXMLRSSThread(QString address, QObject *receiver, std::function<void(bool)> done, TFeedLoader loader)
        : FXmlFileName(std::move(address)), FReceiver(receiver), FDone(std::move(done)),
          FLoader(loader ? std::move(loader) : TFeedLoader(LoadFeedDefault))
    {
        // The thread object belongs to the thread that created it, so its deletion is queued there
        // and does not run inside the worker.
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

protected:
    void run() override
    {
        bool opened = false;
        try {
            // The parsed feed is thrown away; only success counts. When a stop request breaks the
            // first download, LoadTwice swallows that error, but Pause then throws at once and no
            // second download starts.
            ParseRssFeed(LoadTwice(FLoader, FXmlFileName, [this](int ms) { Pause(ms); }));
            opened = true;
        } catch (const std::exception &) {
            opened = false;
        }
        if (isInterruptionRequested())
            return;
        // Whether the receiver is still there is asked on the GUI thread,
        // where it is destroyed, when the call runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver = FReceiver, done = FDone, opened] {
                if (receiver)
                    done(opened);
            },
            Qt::QueuedConnection);
    }

private:
    // The pause between the two attempts; the end of the program cuts it
    // short and skips the second attempt.
    void Pause(int ms)
    {
        // Sleeps in 10 ms steps because msleep itself cannot be interrupted; a stop request is
        // noticed within about one step.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !isInterruptionRequested())
            QThread::msleep(10);
        if (isInterruptionRequested())
            throw std::runtime_error("the news check was stopped");
    }

    QString FXmlFileName;
    QPointer<QObject> FReceiver;
    std::function<void(bool)> FDone;
    TFeedLoader FLoader;
};

// The checks started and not yet freed; used on the GUI thread only.
QList<QPointer<QThread>> &RunningChecks()
{
    // Each pointer becomes null when its thread object is deleted, so the list needs no notice
    // from the thread.
    static QList<QPointer<QThread>> checks;
    return checks;
}

} // namespace

void TestXMLConnection(const QString &address, QObject *receiver, std::function<void(bool opened)> done,
                       TFeedLoader loader)
{
    LogFile->WriteProcB(QStringLiteral("TestXMLConnection"));
    auto *thread = new TXMLRSSThread(address, receiver, std::move(done), std::move(loader));
    // Drops the entries of freed threads first, so the list does not grow with each check.
    RunningChecks().removeAll(nullptr);
    RunningChecks().append(thread);
    thread->start();
}

bool StopNewsChecks(int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    bool allEnded = true;
    const QList<QPointer<QThread>> checks = std::exchange(RunningChecks(), {});
    for (const QPointer<QThread> &check : checks) {
        if (!check)
            continue;
        // The request must come before quit(): quit ends the download's loop, and the worker then
        // reaches Pause, which has to see the flag or a second attempt would begin.
        check->requestInterruption();
        check->quit();
        // All checks share one time budget: with 5000 ms, if the first takes 1200, the next gets
        // at most 3800. The lower bound of 0 matters because -1 would mean waiting without end. An
        // ended thread is deleted directly, as the event loop that would run its deleteLater may
        // no longer be turning.
        if (check->wait(QDeadlineTimer(std::max<qint64>(0, waitMs - clock.elapsed()))))
            delete check.data();
        else
            allEnded = false;
    }
    return allEnded;
}

int RunningNewsChecks()
{
    RunningChecks().removeAll(nullptr);
    return static_cast<int>(RunningChecks().size());
}

std::optional<QString> RssAddressFromArguments(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return DefaultRssUrl;
    const QString first = arguments.first();
    if (first == QLatin1String("-rss:no"))
        return std::nullopt;
    // Found anywhere in the first argument and case-sensitive: "-rssurl:feed.xml" gives
    // "feed.xml". With nothing after the colon the address is empty, not the default.
    const QString key = QStringLiteral("rssurl:");
    const qsizetype at = first.indexOf(key);
    if (at >= 0)
        return first.mid(at + key.size());
    return DefaultRssUrl;
}

TNewsShown RssNewsLoaded(TRssNewsManager &manager, bool opened, const QStringList &arguments, bool loadRssNews)
{
    TNewsShown shown;
    if (!opened)
        return shown;
    const auto address = RssAddressFromArguments(arguments);
    if (!address)
        return shown;
    // Must precede ConnectToXmlUrl, which loads from this address unless the manager already holds
    // an open document.
    manager.setXmlUrl(*address);
    try {
        if (loadRssNews && manager.ConnectToXmlUrl()) {
            manager.ParseXml();
            shown.Loaded = true;
            // Comes after ParseXml, which finds the offered version: 5.9 against 5.8.5 fills the
            // text. The link may stay empty beside it when the item's link is not a web address.
            if (manager.IsExistNewFileVersions(ProgramVersionText)) {
                shown.NewVersionText = Tr(QStringLiteral("На сайте доступна новая версия ")) + manager.LastFileVer();
                if (const auto link = SafeWebLink(manager.LastUpdateLink()))
                    shown.UpdateLink = *link;
            }
        }
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Ошибка: ") + QString::fromUtf8(e.what()));
    }
    // Also reached after a failure or with the option off; the blocks are then what the manager
    // held before.
    shown.AllNewsHtml = manager.htmlAllNews();
    shown.StyleBlock = manager.htmlStyleBlock();
    shown.BodyBlock = manager.htmlAllNewsBodyBlock();
    return shown;
}
