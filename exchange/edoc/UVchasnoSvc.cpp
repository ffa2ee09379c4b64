/*
 * Client of the Vchasno document service: it uploads PDF files, sends them for signing, and lists,
 * comments on, deletes and downloads documents. The public operations check the token first, build
 * a path and a body with the free helpers and pass them to Request, which runs one request at a
 * time in a local event loop and returns the outcome as a TAnswer. Lists are parsed into
 * FParsedDocs and FDocComments, which keep their former contents when the answer is not the
 * expected list. Statuses 401 and 407 come back from Request as Ok, so an operation must test the
 * status or rely on the parse failing.
 */
#include "UVchasnoSvc.h"

#include "Registry.h"
#include "Translation.h"
#include "UJobStop.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UserFile.h"
#include "Util.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using VchasnoJson = nlohmann::json;
using VchasnoOrderedJson = nlohmann::ordered_json;

const QByteArray VchasnoDocumentsPath = QByteArrayLiteral("/api/v2/documents");
const QString VchasnoDefaultBaseUrl = QStringLiteral("https://edo.vchasno.ua");

// A value that is not a string is taken as its JSON text, so an amount sent as the number 15 fills
// a text field with "15".
QString VchasnoText(const VchasnoJson &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(v.dump());
}

// The member of an object that is present and not null, or none.
const VchasnoJson *VchasnoMember(const VchasnoJson &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A missing or null member leaves the field as it was, so defaults set beforehand survive; the
// number and flag readers below do the same.
void VchasnoReadText(const VchasnoJson &object, const char *key, QString &field)
{
    if (const VchasnoJson *v = VchasnoMember(object, key))
        field = VchasnoText(*v);
}

// Accepts a number or a number in quotes: 2.5 is rounded to 3 and " 7 " is read as 7, while a
// string that is no whole number leaves the field unchanged.
void VchasnoReadInt(const VchasnoJson &object, const char *key, int32_t &field)
{
    const VchasnoJson *v = VchasnoMember(object, key);
    if (!v)
        return;
    if (v->is_number_integer() || v->is_number_unsigned()) {
        field = static_cast<int32_t>(v->get<int64_t>());
    } else if (v->is_number_float()) {
        field = static_cast<int32_t>(std::llround(v->get<double>()));
    } else if (v->is_string()) {
        bool ok = false;
        const int32_t n = VchasnoText(*v).trimmed().toInt(&ok);
        if (ok)
            field = n;
    }
}

// A number is true when it is not zero. A string is true only when it spells "true" in any letter
// case; other strings set the field to false.
void VchasnoReadBool(const VchasnoJson &object, const char *key, bool &field)
{
    const VchasnoJson *v = VchasnoMember(object, key);
    if (!v)
        return;
    if (v->is_boolean())
        field = v->get<bool>();
    else if (v->is_number())
        field = v->get<double>() != 0;
    else if (v->is_string())
        field = VchasnoText(*v).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// The array member, or none.
const VchasnoJson *VchasnoArray(const VchasnoJson &object, const char *key)
{
    // An empty array is still returned, so a list with no items differs from a missing one:
    // ParseDocs accepts the first and refuses the second.
    const VchasnoJson *v = VchasnoMember(object, key);
    return v && v->is_array() ? v : nullptr;
}

// Each member is optional. An element that is not an object yields a record with its initial
// values, because VchasnoMember finds nothing in it.
std::unique_ptr<TVchasnoDoc> VchasnoReadDoc(const VchasnoJson &o)
{
    auto doc = std::make_unique<TVchasnoDoc>();
    VchasnoReadText(o, "id", doc->id);
    VchasnoReadInt(o, "status", doc->status);
    VchasnoReadText(o, "title", doc->title);
    VchasnoReadText(o, "extension", doc->extension);
    VchasnoReadText(o, "type", doc->_type);
    VchasnoReadText(o, "number", doc->number);
    VchasnoReadText(o, "date", doc->date);
    VchasnoReadText(o, "amount", doc->amount);
    VchasnoReadText(o, "first_sign_by", doc->first_sign_by);
    VchasnoReadInt(o, "signatures_to_finish", doc->signatures_to_finish);
    VchasnoReadText(o, "date_created", doc->date_created);
    VchasnoReadText(o, "date_delivered", doc->date_delivered);
    VchasnoReadBool(o, "is_delivered", doc->is_delivered);
    VchasnoReadText(o, "preview_url", doc->preview_url);
    VchasnoReadText(o, "url", doc->url);
    VchasnoReadBool(o, "is_multilateral", doc->is_multilateral);
    VchasnoReadInt(o, "category", doc->category);
    VchasnoReadText(o, "vendor", doc->vendor);
    VchasnoReadText(o, "vendor_id", doc->vendor_id);
    if (const VchasnoJson *signs = VchasnoArray(o, "signatures"))
        for (const VchasnoJson &s : *signs) {
            auto sign = std::make_unique<TVchasnoSign>();
            VchasnoReadText(s, "id", sign->id);
            VchasnoReadText(s, "email", sign->email);
            VchasnoReadText(s, "date_created", sign->date_created);
            doc->signatures.push_back(std::move(sign));
        }
    if (const VchasnoJson *recipients = VchasnoArray(o, "recipients"))
        for (const VchasnoJson &r : *recipients) {
            auto recipient = std::make_unique<TVchasnoRecipient>();
            VchasnoReadText(r, "edrpou", recipient->edrpou);
            VchasnoReadText(r, "name", recipient->_name);
            VchasnoReadBool(r, "is_emails_hidden", recipient->is_emails_hidden);
            // Null addresses are skipped, as VchasnoText would turn them into the word "null".
            if (const VchasnoJson *emails = VchasnoArray(r, "emails"))
                for (const VchasnoJson &e : *emails)
                    if (!e.is_null())
                        recipient->emails << VchasnoText(e);
            doc->recipients.push_back(std::move(recipient));
        }
    return doc;
}

// The answer as a JSON object holding the array member; none otherwise.
const VchasnoJson *VchasnoAnswerArray(const VchasnoJson &answer, const char *key)
{
    return answer.is_object() ? VchasnoArray(answer, key) : nullptr;
}

// A missing value and a blank one both come back empty, so callers need one test to fall back to a
// default.
QString VchasnoSettingString(const QString &name)
{
    const std::optional<QString> v = TRegistryStore(TRegistryScope::Machine).ReadString(VchasnoSettingsKey(), name);
    return v ? v->trimmed() : QString();
}

// "", "." and ".." are no document ids: as a path segment they would name
// another resource.
bool VchasnoIdUsable(const QString &id)
{
    // Trimming serves the test only; the id goes into the path as it was given.
    const QString t = id.trimmed();
    return !t.isEmpty() && t != QStringLiteral(".") && t != QStringLiteral("..");
}

// Compact JSON with the keys in the order they were added. Bytes that are not valid UTF-8 are
// replaced instead of making dump throw.
QByteArray VchasnoJsonBody(const VchasnoOrderedJson &body)
{
    return QByteArray::fromStdString(body.dump(-1, ' ', false, VchasnoOrderedJson::error_handler_t::replace));
}

// Resets the flag when the request ends, whichever way.
class VchasnoBusyGuard {
public:
    explicit VchasnoBusyGuard(bool &flag) : FFlag(flag) { FFlag = true; }
    ~VchasnoBusyGuard() { FFlag = false; }
    // The destructor of a copy would clear the flag while the first guard's request is still
    // running.
    VchasnoBusyGuard(const VchasnoBusyGuard &) = delete;
    VchasnoBusyGuard &operator=(const VchasnoBusyGuard &) = delete;

private:
    // Held by reference, so the flag has to outlive the guard.
    bool &FFlag;
};

} // namespace

// ---------------------------------------------------------------------------
// Records.

void TVchasnoSign::Clear()
{
    id.clear();
    email.clear();
    date_created.clear();
}

void TVchasnoRecipient::Clear()
{
    edrpou.clear();
    emails.clear();
    _name.clear();
    is_emails_hidden = false;
}

void TVchasnoDoc::Clear()
{
    id.clear();
    status = 0;
    title.clear();
    extension.clear();
    _type.clear();
    number.clear();
    date.clear();
    amount.clear();
    first_sign_by.clear();
    signatures_to_finish = 0;
    date_created.clear();
    date_delivered.clear();
    is_delivered = false;
    preview_url.clear();
    url.clear();
    is_multilateral = false;
    category = 0;
    signatures.clear();
    vendor.clear();
    vendor_id.clear();
}

void TVchasnoDocCommentAuthor::Clear()
{
    email.clear();
    edrpou.clear();
    // Unlike the flags of the other records, this one resets to true.
    is_legal = true;
    first_name.clear();
    second_name.clear();
    last_name.clear();
}

void TVchasnoDocComment::Clear()
{
    date_created.clear();
    text.clear();
    _type.clear();
    author.Clear();
}

// The defaults ask for one signature from each side, the owner's first. Category 0 still goes into
// the upload query, which leaves out only negative ones, whereas the empty number and title, the
// null date and the zero amount are omitted.
void TLoadVchasnoDocParams::Clear()
{
    recipient_edrpou.clear();
    expected_owner_signatures = 1;
    expected_recipient_signatures = 1;
    category = 0;
    doc_number.clear();
    date_document = QDate();
    first_sign_by = QStringLiteral("owner");
    recipient_emails.clear();
    doc_title.clear();
    amount = 0;
}

// ---------------------------------------------------------------------------
// Settings, request forms, parsers.

QString VchasnoSettingsKey() { return QStringLiteral("SOFTWARE\\Tarvimo\\") + ProgramName; }

// The setting replaces the default address only when it is not blank. Request accepts https
// addresses only, so another scheme here makes each request fail with a message.
QString VchasnoBaseUrlSetting()
{
    const QString v = VchasnoSettingString(QStringLiteral("VchasnoUrl"));
    return v.isEmpty() ? VchasnoDefaultBaseUrl : v;
}

QString VchasnoCaFileSetting() { return VchasnoSettingString(QStringLiteral("VchasnoCaFile")); }

// In seconds; the constructor multiplies it by 1000. A missing, zero or negative setting gives the
// default, so the timer does not fire at once.
int VchasnoTimeoutSetting()
{
    const std::optional<int> v =
        TRegistryStore(TRegistryScope::Machine).ReadInteger(VchasnoSettingsKey(), QStringLiteral("VchasnoTimeout"));
    return v && *v > 0 ? *v : VchasnoDefaultTimeoutSec;
}

// Text values are percent-encoded, so an "&" in a title cannot start another parameter. The
// recipient, the two signature counts and the first signer are sent in each query; the rest only
// when set.
QByteArray VchasnoUploadQuery(const TLoadVchasnoDocParams &params)
{
    QByteArray q = "?recipient_edrpou=" + QUrl::toPercentEncoding(params.recipient_edrpou);
    q += "&expected_owner_signatures=" + QByteArray::number(params.expected_owner_signatures);
    q += "&expected_recipient_signatures=" + QByteArray::number(params.expected_recipient_signatures);
    q += "&first_sign_by=" + QUrl::toPercentEncoding(params.first_sign_by);
    // Zero is a category of its own; a negative value means that none is sent.
    if (params.category >= 0)
        q += "&category=" + QByteArray::number(params.category);
    if (!params.doc_number.isEmpty())
        q += "&doc_number=" + QUrl::toPercentEncoding(params.doc_number);
    if (params.date_document.isValid())
        q += "&date_document=" + params.date_document.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    if (!params.doc_title.isEmpty())
        q += "&title=" + QUrl::toPercentEncoding(params.doc_title);
    // The amount is in hundredths: a whole number, whatever the binary
    // rounding of the multiplication that made it (0.29 * 100 is 28.999...).
    const long long hundredths = std::llround(params.amount);
    // The second test drops amounts that round to nothing: 0.4 becomes 0 and is left out, while
    // 28.999 goes out as 29.
    if (params.amount > 0 && hundredths > 0)
        q += "&amount=" + QByteArray::number(hundredths);
    return q;
}

// Builds a form with a single part. The boundary must be the one named in the Content-Type header
// and must not occur in the file's bytes.
QByteArray VchasnoMultipartBody(const QByteArray &boundary, const QString &fileName, const QByteArray &bytes)
{
    // A quotation mark or a line break in the name would end the header
    // early: they go percent-encoded, as form submissions write them.
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    QByteArray body;
    // The extra 256 bytes are for the boundaries and headers; a longer file name only makes the
    // buffer grow.
    body.reserve(bytes.size() + 256);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"files\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: application/pdf\r\n";
    body += "\r\n";
    body += bytes;
    // The line break before the closing boundary belongs to the delimiter, so the received file
    // ends with its own last byte.
    body += "\r\n--" + boundary + "--";
    return body;
}

// A slash or question mark in an id is encoded, "a/b" becoming "a%2Fb", so the id stays one path
// segment. Dots are not encoded, which is why VchasnoIdUsable refuses "." and "..".
QByteArray VchasnoPathSegment(const QString &id) { return QUrl::toPercentEncoding(id); }

bool ParseDocs(const QByteArray &answer, TVchasnoDocs &docs)
{
    // Parsing is told not to throw: broken JSON gives a discarded value, which is not an object,
    // so it ends in the same false as a missing list.
    const VchasnoJson json = VchasnoJson::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    const VchasnoJson *list = VchasnoAnswerArray(json, "documents");
    if (!list)
        return false;
    // Cleared only once a new list is at hand, so a refused answer leaves the former documents in
    // place.
    docs.clear();
    for (const VchasnoJson &o : *list)
        docs.push_back(VchasnoReadDoc(o));
    return true;
}

// Works like ParseDocs: false and untouched comments when the answer holds no "comments" array,
// true with an empty list when the array is empty.
bool ParseDocComments(const QByteArray &answer, TVchasnoDocComments &comments)
{
    const VchasnoJson json = VchasnoJson::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    const VchasnoJson *list = VchasnoAnswerArray(json, "comments");
    if (!list)
        return false;
    comments.clear();
    for (const VchasnoJson &o : *list) {
        auto c = std::make_unique<TVchasnoDocComment>();
        VchasnoReadText(o, "date_created", c->date_created);
        VchasnoReadText(o, "text", c->text);
        VchasnoReadText(o, "type", c->_type);
        // A missing author, or one that is not an object, leaves the author fields at their
        // initial values.
        if (const VchasnoJson *a = VchasnoMember(o, "author"); a && a->is_object()) {
            VchasnoReadText(*a, "email", c->author.email);
            VchasnoReadText(*a, "edrpou", c->author.edrpou);
            VchasnoReadBool(*a, "is_legal", c->author.is_legal);
            VchasnoReadText(*a, "first_name", c->author.first_name);
            VchasnoReadText(*a, "second_name", c->author.second_name);
            VchasnoReadText(*a, "last_name", c->author.last_name);
        }
        comments.push_back(std::move(c));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The client.

TVchasnoSvc::TVchasnoSvc()
    : FHttpCli(std::make_unique<QNetworkAccessManager>()), FBaseUrl(VchasnoBaseUrlSetting()),
      FCaFile(VchasnoCaFileSetting()), FTimeoutMs(VchasnoTimeoutSetting() * 1000)
{
}

TVchasnoSvc::~TVchasnoSvc() = default;

void TVchasnoSvc::SetBaseUrl(const QString &url)
{
    FBaseUrl = url;
    // Connections kept alive to the former address are dropped with it.
    FHttpCli->clearConnectionCache();
}

void TVchasnoSvc::SetCaFile(const QString &file)
{
    FCaFile = file;
    // An open connection was verified against the former certificates; closing it makes the next
    // request do a new handshake under the new set.
    FHttpCli->clearConnectionCache();
}

// A line break picked up while pasting is cut off here; one inside the token is refused by
// Request.
void TVchasnoSvc::SetToken(const QString &token) { FToken = token.trimmed(); }

// Tests only that a token is set; whether the service accepts it shows in the status of an answer.
// `silent` suppresses the message and does not change the result.
bool TVchasnoSvc::CheckToken(bool silent)
{
    if (!FToken.isEmpty())
        return true;
    if (!silent)
        Show(Tr(QStringLiteral("Не задан токен для системы \"Вчасно\"")));
    return false;
}

// The log is a fallback for when no Message handler is set; with a handler, the text goes to it
// alone.
void TVchasnoSvc::Show(const QString &text, TVchasnoIcon icon)
{
    if (Message)
        Message(text, icon);
    else if (LogFile)
        LogFile->Write(text);
}

// The folder set explicitly wins, then the user's download folder, then a folder under the
// temporary one. It is not created here; SaveDownload does that.
QString TVchasnoSvc::DownloadFolder() const
{
    if (!FDownloadFolder.isEmpty())
        return FDownloadFolder;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        return downloads;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("QV_TEMP"));
}

namespace {

// A finished reply whose body did not arrive whole: the connection failed
// after the answer began, or fewer bytes came than it declared.
bool VchasnoTransferCut(QNetworkReply &r)
{
    const QNetworkReply::NetworkError e = r.error();
    // Connection and protocol failures; the errors Qt derives from an
    // answer's status (content, server, proxy authentication) are not.
    if ((e >= QNetworkReply::ConnectionRefusedError && e <= QNetworkReply::UnknownNetworkError) ||
        (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolFailure))
        return true;
    // Must run before the body is read, since it compares the bytes still waiting: 900 waiting of
    // 1000 declared is a cut. An answer that declares no length cannot be checked this way.
    const QVariant length = r.header(QNetworkRequest::ContentLengthHeader);
    const QByteArray coding = r.rawHeader("Content-Encoding").trimmed().toLower();
    // A length declared for a compressed body counts the compressed bytes.
    return length.isValid() && (coding.isEmpty() || coding == "identity") && r.bytesAvailable() != length.toLongLong();
}

} // namespace

// Sends one request and waits for it in a local event loop, so the caller gets a finished answer
// while timers and windows go on working. Whatever can be refused without the network is refused
// first. Ok is set for a complete answer within `limit` that is neither a redirect nor an error
// status, with 401 and 407 let through; only then is Body filled. Otherwise Error holds the text
// to show.
TVchasnoSvc::TAnswer TVchasnoSvc::Request(const QByteArray &method, const QByteArray &pathAndQuery,
                                          const QByteArray &body, const QByteArray &contentType, qint64 limit)
{
    TAnswer a;
    // The local event loop can deliver user actions that start another request. It is refused, not
    // queued, so a caller must be ready for this error.
    if (FWorkInProgress) {
        a.Error = Tr(QStringLiteral("Дождитесь окончания предыдущего запроса к сервису \"Вчасно\""));
        return a;
    }
    // The paths begin with a slash, so an address ending in one would give "//api".
    QString base = FBaseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url = QUrl::fromEncoded(base.toUtf8() + pathAndQuery, QUrl::StrictMode);
    // The Authorization header carries the token, so no scheme but https is accepted. Strict
    // parsing makes a malformed address invalid instead of repairing it.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        a.Error = Tr(QStringLiteral("Адрес сервиса \"Вчасно\" должен начинаться с https://")) + QStringLiteral(": ") +
                  base;
        return a;
    }
    // A line break would end the Authorization header and start another one, so control characters
    // are refused before the header is built.
    for (const QChar c : FToken)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            a.Error = Tr(QStringLiteral("Токен для системы \"Вчасно\" содержит недопустимые символы"));
            return a;
        }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FCaFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(FCaFile, QSsl::Pem);
        // A certificate file that yields nothing stops the request, rather than letting it go on
        // with the default authorities and fail later with a less clear message.
        if (extra.isEmpty()) {
            a.Error = Tr(QStringLiteral("Не удалось прочитать сертификаты из файла")) + QStringLiteral(" ") + FCaFile;
            return a;
        }
        // Added to the default authorities, not put in their place, so publicly signed servers
        // still verify.
        ssl.addCaCertificates(extra);
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl);
    // Redirects are left to the status test below, which reports them instead of sending the token
    // on.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 has no reason phrase, which the error text below uses when there is one.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Connection", "Keep-Alive");
    // The token is sent bare, with no scheme word before it.
    request.setRawHeader("Authorization", FToken.toUtf8());
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);

    // The program's end stops a request, sent or not: the window that waits
    // for it cannot close before it ends. It is dropped as after a time-out.
    TJobStop jobStop;
    if (jobStop.Requested()) {
        a.Error = jobStop.Reason();
        return a;
    }
    // Set only after the checks above, and cleared on each way out of the function, so an early
    // refusal leaves the flag alone.
    const VchasnoBusyGuard busy(FWorkInProgress);
    std::unique_ptr<QNetworkReply> reply;
    // GET and DELETE ignore `body`; other methods send it even when it is empty.
    if (method == "GET")
        reply.reset(FHttpCli->get(request));
    else if (method == "DELETE")
        reply.reset(FHttpCli->deleteResource(request));
    else
        reply.reset(FHttpCli->sendCustomRequest(request, method, body));
    bool timedOut = false;
    bool tooBig = false;
    bool stopped = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QNetworkReply *r = reply.get();
    // The reply is aborted once the loop has ended, not from inside its
    // own signals.
    const auto stop = [&timedOut, &tooBig, &stopped, &loop](bool &reason) {
        // The first reason wins: a time-out that fires after the size limit was hit does not
        // change the error reported.
        if (timedOut || tooBig || stopped)
            return;
        reason = true;
        loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { stop(timedOut); });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (jobStop.Requested())
            stop(stopped);
    });
    // The stop request is polled, so a program that is ending waits about 50 ms for the loop to
    // notice.
    watch.start(50);
    QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, [&] {
        // A declared length over the limit ends the request before the body is downloaded; the
        // progress handler below catches bodies with no declared length.
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            stop(tooBig);
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > limit)
            stop(tooBig);
    });
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // One timer spans the whole exchange, upload included, and progress does not restart it: with
    // a setting of 60, a transfer still running after 60 seconds is dropped.
    timer.start(FTimeoutMs);
    // A reply that has already finished does not signal it again, and the loop would then sit
    // until the time-out.
    if (!r->isFinished())
        loop.exec();
    timer.stop();
    watch.stop();
    if (timedOut || tooBig || stopped) {
        // abort() emits finished itself, so the handlers, which refer to local variables, are
        // detached first.
        QObject::disconnect(r, nullptr, &loop, nullptr);
        r->abort();
    }

    a.Status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // The request's own stops are tested before the status: an aborted reply may have no status or
    // a good one, and would be taken for a lost connection or a success.
    if (stopped) {
        a.Error = jobStop.Reason();
    } else if (timedOut) {
        a.Error = Tr(QStringLiteral("Запрос прерван по истечении времени ожидания"));
    } else if (tooBig) {
        a.Error = Tr(QStringLiteral("Ответ сервиса \"Вчасно\" слишком большой"));
    } else if (a.Status >= 300 && a.Status < 400) {
        // The token would follow the request to wherever it points.
        a.Error = Tr(QStringLiteral("Сервис \"Вчасно\" перенаправил запрос; перенаправление не выполняется")) +
                  QStringLiteral(" (") + QString::number(a.Status) + QLatin1Char(')');
    } else if (a.Status >= 400 && a.Status != 401 && a.Status != 407) {
        // Gives "404 Not Found", or the bare number when the server sent no phrase.
        a.Error = QString::number(a.Status) + (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
    } else if (a.Status == 0) {
        // Status 0 means that no HTTP answer came at all, as when the host is not found or the TLS
        // handshake fails.
        a.Error = Tr(QStringLiteral("Ошибка соединения с сервисом \"Вчасно\"")) + QStringLiteral(": ") + r->errorString();
    } else if (VchasnoTransferCut(*r)) {
        a.Error = Tr(QStringLiteral("Ответ сервиса \"Вчасно\" получен не полностью"));
        if (LogFile)
            LogFile->Write(QStringLiteral("Вчасно: ") + url.path() + QStringLiteral(": ") + r->errorString());
    } else {
        a.Ok = true;
        a.Body = r->readAll();
        // The limit is tested once more on the bytes really read, whatever length was declared or
        // progress signalled.
        if (a.Body.size() > limit) {
            a.Ok = false;
            a.Body.clear();
            a.Error = Tr(QStringLiteral("Ответ сервиса \"Вчасно\" слишком большой"));
        }
    }
    // Only the path is logged: the query of an upload holds the recipient's code and the title,
    // and the token is not written either.
    if (!a.Ok && LogFile)
        LogFile->Write(QStringLiteral("Вчасно: ") + QString::fromLatin1(method) + QLatin1Char(' ') + url.path() +
                       QStringLiteral(": ") + a.Error);
    return a;
}

// `msgShown` tells the caller whether the user has already seen the reason. False with `msgShown`
// false means a silent failure: the file does not exist, or the answer held no list of documents.
bool TVchasnoSvc::LoadDocToSvc(const QString &fileName, const TLoadVchasnoDocParams &params, bool &msgShown)
{
    msgShown = false;
    if (!CheckToken(false)) {
        msgShown = true;
        return false;
    }
    QFile file(fileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        Show(Tr(QStringLiteral("Ошибка отправки документа")) + QStringLiteral(": ") + file.errorString());
        msgShown = true;
        return false;
    }
    // The whole file is held in memory, and once more inside the multipart body.
    const QByteArray bytes = file.readAll();
    file.close();
    // A fresh id for each upload serves as the boundary, which makes a match inside the file's
    // bytes very unlikely.
    const QByteArray boundary = GetNewId().toLatin1();
    const TAnswer a = Request("POST", VchasnoDocumentsPath + VchasnoUploadQuery(params),
                              VchasnoMultipartBody(boundary, QFileInfo(fileName).fileName(), bytes),
                              "multipart/form-data; boundary=" + boundary, VchasnoMaxJsonBytes);
    if (!a.Ok) {
        Show(Tr(QStringLiteral("Ошибка отправки документа")) + QStringLiteral(": ") + a.Error);
        msgShown = true;
        return false;
    }
    // A refused token ends up here too: its answer is Ok but has no "documents" array, so the
    // result is false with no message shown.
    return ParseDocs(a.Body, FParsedDocs);
}

// Sends one request per address and stops at the first failure. True means that at least one was
// accepted: if the second of three fails, the result is true, `msgShown` is true and the third is
// not tried. An empty list gives false without a message.
bool TVchasnoSvc::DoSendDocForSign(const QString &id, const QString &edrpou, bool &msgShown, const QStringList &emails)
{
    msgShown = false;
    if (!CheckToken(false)) {
        msgShown = true;
        return false;
    }
    if (!VchasnoIdUsable(id)) {
        Show(Tr(QStringLiteral("Ошибка отправки документа на подпись")));
        msgShown = true;
        return false;
    }
    bool sent = false;
    for (const QString &email : emails) {
        VchasnoOrderedJson body = VchasnoOrderedJson::object();
        body["edrpou"] = edrpou.toStdString();
        body["email"] = email.toStdString();
        const TAnswer a = Request("POST", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id) + "/send",
                                  VchasnoJsonBody(body), "application/json", VchasnoMaxJsonBytes);
        // Nothing is parsed here, so 401 and 407 have to be tested explicitly or they would count
        // as sent.
        if (!a.Ok || a.Status == 401 || a.Status == 407) {
            Show(Tr(QStringLiteral("Ошибка отправки документа на подпись")));
            msgShown = true;
            break;
        }
        sent = true;
    }
    return sent;
}

bool TVchasnoSvc::GetDocStatus(const QStringList &ids)
{
    if (!CheckToken(false))
        return false;
    // Without ids the query would begin with "&" instead of "?", and no document would be named.
    if (ids.isEmpty())
        return false;
    QByteArray query;
    // The name is repeated for each id: two ids give "?ids=a&ids=b".
    for (const QString &id : ids)
        query += (query.isEmpty() ? "?ids=" : "&ids=") + QUrl::toPercentEncoding(id);
    query += "&with_recipients=1";
    const TAnswer a = Request("GET", VchasnoDocumentsPath + query, {}, {}, VchasnoMaxJsonBytes);
    if (!a.Ok) {
        Show(a.Error);
        return false;
    }
    return ParseDocs(a.Body, FParsedDocs);
}

// Like GetDocStatus but without naming ids, and with `msgShown` to tell a shown error from an
// answer that held no list.
bool TVchasnoSvc::GetDocs(bool &msgShown)
{
    msgShown = false;
    if (!CheckToken(false)) {
        msgShown = true;
        return false;
    }
    const TAnswer a = Request("GET", VchasnoDocumentsPath + "?with_recipients=1", {}, {}, VchasnoMaxJsonBytes);
    if (!a.Ok) {
        Show(a.Error);
        msgShown = true;
        return false;
    }
    return ParseDocs(a.Body, FParsedDocs);
}

// Returns nothing: a failure reaches the user only through Show, and an unusable id is passed over
// silently.
void TVchasnoSvc::DeleteDoc(const QString &id)
{
    // Without a token there is nobody to delete for: no request.
    if (!CheckToken(true) || !VchasnoIdUsable(id))
        return;
    const TAnswer a = Request("DELETE", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id), {}, {},
                              VchasnoMaxJsonBytes);
    if (!a.Ok)
        Show(a.Error);
    else if (a.Status == 401 || a.Status == 407)
        Show(Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен")));
}

bool TVchasnoSvc::SetDocComment(const QString &id, const QString &text)
{
    if (!CheckToken(false) || !VchasnoIdUsable(id))
        return false;
    VchasnoOrderedJson body = VchasnoOrderedJson::object();
    body["text"] = text.toStdString();
    body["is_internal"] = false;
    const TAnswer a = Request("POST", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id) + "/comments",
                              VchasnoJsonBody(body), "application/json", VchasnoMaxJsonBytes);
    if (!a.Ok) {
        Show(a.Error);
        return false;
    }
    // The answer's body is not read, so without this test a refused token would look like a saved
    // comment.
    if (a.Status == 401 || a.Status == 407) {
        Show(Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен")));
        return false;
    }
    return true;
}

bool TVchasnoSvc::GetDocComments(const QString &id)
{
    if (!CheckToken(false) || !VchasnoIdUsable(id))
        return false;
    const TAnswer a = Request("GET", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id) + "/comments", {}, {},
                              VchasnoMaxJsonBytes);
    if (!a.Ok) {
        Show(a.Error);
        return false;
    }
    // An answer that holds no comments (a refusal of access, a page of
    // some other server) is no list: the comments shown would be stale.
    if (!ParseDocComments(a.Body, FDocComments)) {
        Show(a.Status == 401 || a.Status == 407
                 ? Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен"))
                 : Tr(QStringLiteral("Ошибка при получении комментариев")));
        return false;
    }
    return true;
}

// Returns the name of the written file, or an empty string once the error has been shown. The
// folder is made first, since the one from DownloadFolder may not exist yet.
QString TVchasnoSvc::SaveDownload(const QByteArray &bytes, const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QString error;
    if (!SaveUserFile(fileName, bytes, error)) {
        Show(error);
        return QString();
    }
    return fileName;
}

QString TVchasnoSvc::GetDocPdfView(const QString &id)
{
    if (!CheckToken(false) || !VchasnoIdUsable(id))
        return QString();
    const TAnswer a = Request("GET", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id) + "/pdf/print", {}, {},
                              VchasnoMaxFileBytes);
    // The body of a 401 or 407 answer is not the document, so it is dropped before the content is
    // looked at.
    if (!a.Ok || a.Status == 401 || a.Status == 407) {
        Show(a.Ok ? Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен")) : a.Error);
        return QString();
    }
    if (a.Body.isEmpty())
        return QString();
    // Whatever else came is not opened as a document.
    if (!a.Body.startsWith("%PDF-")) {
        Show(Tr(QStringLiteral("Ответ сервиса \"Вчасно\" не является файлом PDF")));
        return QString();
    }
    // A new id as the name keeps one view from overwriting another that may still be open.
    return SaveDownload(a.Body, QDir(DownloadFolder()).filePath(GetNewId() + QStringLiteral(".pdf")));
}

// The archive is fetched first and the user is asked for a name only once it has arrived, so
// cancelling the dialog discards the download. The result is the saved file's name, or empty on
// failure or cancel.
QString TVchasnoSvc::GetDocArchive(const QString &id)
{
    if (!CheckToken(false) || !VchasnoIdUsable(id))
        return QString();
    const TAnswer a = Request("GET", VchasnoDocumentsPath + '/' + VchasnoPathSegment(id) + "/archive", {}, {},
                              VchasnoMaxFileBytes);
    if (!a.Ok || a.Status == 401 || a.Status == 407) {
        Show(a.Ok ? Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен")) : a.Error);
        return QString();
    }
    // With no AskSaveFileName handler there is nowhere to save to, and the result is empty without
    // a message.
    if (a.Body.isEmpty() || !AskSaveFileName)
        return QString();
    const QString folder = DownloadFolder();
    const QString chosen = AskSaveFileName(folder, QDir(folder).filePath(QStringLiteral("archive.zip")),
                                           Tr(QStringLiteral("Файлы ZIP")) + QStringLiteral("|*.zip"));
    if (chosen.isEmpty())
        return QString();
    return SaveDownload(a.Body, chosen);
}
