// The e-document client against a local stand-in of the service: what goes
// on the wire, how answers become records, and how every failure ends.

#include "TestEdocService.h"
#include "TestSupport.h"
#include "Registry.h"
#include "Translation.h"
#include "UVchasnoSvc.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// One message the client wanted to show. The tests compare the whole list of them, so a message
// too many fails as surely as a missing one.
struct TShown {
    QString Text;
    TVchasnoIcon Icon;
};

// A stand-in service, the installation's settings pointing at it, and a
// client made after them with its messages recorded.
class VchasnoSvcTest : public ::testing::Test {
protected:
    // The order matters: the environment variable must lead to the temporary folder before a
    // setting is written, and the settings must be there before the client is made.
    void SetUp() override
    {
        ASSERT_TRUE(Service.Listening());
        Etc = std::make_unique<ScopedEnv>("BORVINA_ETC", EtcDir.path());
        SetSetting(QStringLiteral("VchasnoUrl"), Service.BaseUrl());
        SetSetting(QStringLiteral("VchasnoCaFile"), Service.CaFile());
        Svc = MakeClient();
    }

    void SetSetting(const QString &name, const QString &value)
    {
        // ASSERT_TRUE needs a function without a result, and a failure leaves this helper alone,
        // not the test that called it.
        ASSERT_TRUE(TRegistryStore(TRegistryScope::Machine).WriteString(VchasnoSettingsKey(), name, value));
    }

    // Makes a client from the settings as they are at this moment. Tests that change a setting, or
    // whose server has closed the connection, replace Svc with a new one; the messages still go to
    // the same Shown, as it belongs to the fixture. Hooks set on the old client, such as
    // AskSaveFileName, are lost with it.
    std::unique_ptr<TVchasnoSvc> MakeClient()
    {
        auto svc = std::make_unique<TVchasnoSvc>();
        svc->Message = [this](const QString &text, TVchasnoIcon icon) { Shown.push_back({text, icon}); };
        svc->SetDownloadFolder(DownloadDir.filePath(QStringLiteral("Downloads")));
        // The blanks are there for the upload test, which expects the bare "tok-42" in the header.
        svc->SetToken(QStringLiteral("  tok-42  "));
        return svc;
    }

    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = FilesDir.filePath(name);
        // The file is closed when f goes out of scope, so its bytes are on disk before the client
        // is given the path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QStringList ShownTexts() const
    {
        QStringList out;
        for (const TShown &s : Shown)
            out << s.Text;
        return out;
    }

    // Members are destroyed from the last to the first, so the client goes before the environment
    // is restored, the folders are removed and the service stops.
    TTestEdocService Service;
    QTemporaryDir EtcDir;
    QTemporaryDir FilesDir;
    QTemporaryDir DownloadDir;
    std::unique_ptr<ScopedEnv> Etc;
    std::unique_ptr<TVchasnoSvc> Svc;
    std::vector<TShown> Shown;
};

const QByteArray OneDocAnswer = R"({"documents":[{"id":"D-1","status":7000,"title":"Акт","category":1}]})";

TEST_F(VchasnoSvcTest, UploadSendsTheQueryTheFileAndTheTrimmedToken)
{
    // The length is given because the content has a zero byte in it, at which a plain C string
    // would end. 8 + 1 + 4 + 2 + 1 + 1 make 17 characters, and the literal's own closing zero is
    // the 18th. The upload must carry all of them.
    const QString file = WriteFile(QStringLiteral("Акт \"1\"\n.pdf"), QByteArray("%PDF-1.4 body\r\n\0x", 18));
    struct TCase {
        const char *what;
        TLoadVchasnoDocParams params;
        QByteArray query;
    };
    // Only the recipient's code is set. The one signature for either side, "owner" as the first
    // signer and category 0 in the expected query come from the defaults.
    TLoadVchasnoDocParams minimal;
    minimal.recipient_edrpou = QStringLiteral("12345678");
    TLoadVchasnoDocParams full = minimal;
    full.category = 3;
    full.first_sign_by = QStringLiteral("recipient");
    full.doc_number = QStringLiteral("№ 7/Б");
    full.doc_title = QStringLiteral("Кошторис & акт");
    full.date_document = QDate(2024, 3, 9);
    // The product falls just short of 29, and the query must still say amount=29: the value is
    // rounded, not cut to 28.99.
    full.amount = 0.29 * 100; // 28.999999999999996
    TLoadVchasnoDocParams none = minimal;
    // A negative category leaves the parameter out, since 0 is a category of its own and is sent.
    // Likewise 0.004 rounds to zero hundredths, and a zero amount is left out.
    none.category = -1;
    none.amount = 0.004;
    const TCase cases[] = {
        {"category 0 is still sent; nothing else beyond the four", minimal,
         "?recipient_edrpou=12345678&expected_owner_signatures=1&expected_recipient_signatures=1"
         "&first_sign_by=owner&category=0"},
        {"every optional parameter, Cyrillic in UTF-8, whole hundredths", full,
         "?recipient_edrpou=12345678&expected_owner_signatures=1&expected_recipient_signatures=1"
         "&first_sign_by=recipient&category=3&doc_number=%E2%84%96%207%2F%D0%91&date_document=2024-03-09"
         "&title=%D0%9A%D0%BE%D1%88%D1%82%D0%BE%D1%80%D0%B8%D1%81%20%26%20%D0%B0%D0%BA%D1%82&amount=29"},
        {"no category; an amount below one hundredth is none", none,
         "?recipient_edrpou=12345678&expected_owner_signatures=1&expected_recipient_signatures=1"
         "&first_sign_by=owner"},
    };
    for (const TCase &c : cases) {
        Service.ClearRequests();
        Service.Script(200, "OK", OneDocAnswer);
        // Starts as true so that the check below proves the client resets it on success.
        bool shown = true;
        EXPECT_TRUE(Svc->LoadDocToSvc(file, c.params, shown)) << c.what;
        EXPECT_FALSE(shown) << c.what;
        ASSERT_EQ(Service.Requests().size(), 1) << c.what;
        const TRecordedRequest &r = Service.Requests()[0];
        EXPECT_EQ(r.Method, "POST");
        EXPECT_EQ(r.Target, "/api/v2/documents" + c.query) << c.what;
    }
    // The list was last cleared at the start of the third case, so this is that case's request.
    // File and token are the same in all three.
    const TRecordedRequest &r = Service.Requests()[0];
    EXPECT_EQ(r.Headers.value("authorization"), "tok-42") << "the token alone, trimmed";
    const QByteArray type = r.Headers.value("content-type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
    // The boundary is taken from the header because the test can't know it beforehand; with it the
    // body can be compared byte for byte.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    EXPECT_EQ(boundary.size(), 36);
    // The quotation mark and the line break of the name cannot end the
    // header early.
    const QByteArray expected = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"" +
                                QStringLiteral("Акт %221%22%0A.pdf").toUtf8() +
                                "\"\r\nContent-Type: application/pdf\r\n\r\n" + QByteArray("%PDF-1.4 body\r\n\0x", 18) +
                                "\r\n--" + boundary + "--";
    EXPECT_EQ(r.Body, expected);
    // Three uploads were answered with a document, yet there is one record: a new answer replaces
    // the list instead of adding to it.
    ASSERT_EQ(Svc->ParsedDocs().size(), 1u);
    EXPECT_EQ(Svc->ParsedDocs()[0]->id, QStringLiteral("D-1"));
    EXPECT_EQ(Svc->ParsedDocs()[0]->title, QStringLiteral("Акт"));
    EXPECT_TRUE(Shown.empty());
}

TEST_F(VchasnoSvcTest, UploadFailures)
{
    const QString file = WriteFile(QStringLiteral("a.pdf"), "%PDF-1.4");
    TLoadVchasnoDocParams params;
    // true on purpose: the missing file must set it to false, which tells the caller that the user
    // has not been informed yet.
    bool shown = true;
    // A missing file: nothing asked, nothing said.
    EXPECT_FALSE(Svc->LoadDocToSvc(FilesDir.filePath(QStringLiteral("none.pdf")), params, shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Service.Requests().isEmpty());
    EXPECT_TRUE(Shown.empty());
    // A refusal of access is no failure of the exchange: the caller says
    // that the upload failed.
    Service.Script(401, "Unauthorized", R"({"reason":"bad token"})");
    EXPECT_FALSE(Svc->LoadDocToSvc(file, params, shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Shown.empty());
    // An error status: its text after the upload's own.
    Service.Script(404, "Not Found", "{}");
    EXPECT_FALSE(Svc->LoadDocToSvc(file, params, shown));
    EXPECT_TRUE(shown);
    // One text after three failures, as the first two were silent. The status line of the answer
    // follows the client's own wording.
    EXPECT_EQ(ShownTexts(), QStringList{Tr(QStringLiteral("Ошибка отправки документа")) + QStringLiteral(": 404 Not Found")});
    EXPECT_EQ(Shown[0].Icon, TVchasnoIcon::Error);
    EXPECT_FALSE(Svc->WorkInProgress());
}

TEST_F(VchasnoSvcTest, AnEmptyTokenSendsNothingAndSaysSoOnce)
{
    Svc->SetToken(QStringLiteral("   "));
    // The argument true asks for the check without a message; the token of blanks counts as empty
    // after trimming.
    EXPECT_FALSE(Svc->CheckToken(true));
    EXPECT_TRUE(Shown.empty()) << "silent";
    bool shown = false;
    EXPECT_FALSE(Svc->GetDocs(shown));
    EXPECT_TRUE(shown);
    // Without a token this call sends nothing either. The message from GetDocs is not repeated, so
    // the list below still holds one text.
    Svc->DeleteDoc(QStringLiteral("D-1"));
    EXPECT_EQ(ShownTexts(), QStringList{Tr(QStringLiteral("Не задан токен для системы \"Вчасно\""))});
    EXPECT_TRUE(Service.Requests().isEmpty());
}

TEST_F(VchasnoSvcTest, SendForSigningPostsOneJsonObjectPerAddress)
{
    bool shown = true;
    // The quotation mark, the backslash and the line break would each break a JSON string if the
    // body were put together without escaping.
    const QString edrpou = QStringLiteral("1234\"5678");
    const QStringList emails{QStringLiteral("a\\b@x.ua"), QStringLiteral("line\nbreak@x.ua")};
    EXPECT_TRUE(Svc->DoSendDocForSign(QStringLiteral("D-1"), edrpou, shown, emails));
    EXPECT_FALSE(shown);
    ASSERT_EQ(Service.Requests().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TRecordedRequest &r = Service.Requests()[i];
        EXPECT_EQ(r.Target, "/api/v2/documents/D-1/send");
        EXPECT_EQ(r.Headers.value("content-type"), "application/json");
        // Checked on the raw bytes, because a parsed QJsonObject no longer tells in which order
        // the members came.
        EXPECT_TRUE(r.Body.startsWith("{\"edrpou\":")) << "edrpou first, no blanks: " << r.Body.constData();
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.Body, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.Body.constData();
        EXPECT_EQ(o.value(QStringLiteral("edrpou")).toString(), edrpou);
        EXPECT_EQ(o.value(QStringLiteral("email")).toString(), emails[i]);
        // Nothing besides the two members goes to the service.
        EXPECT_EQ(o.size(), 2);
    }
    // The first failure ends the loop with one message; no address sent.
    Service.ClearRequests();
    Service.Script(500, "Internal Server Error", "{}");
    EXPECT_FALSE(Svc->DoSendDocForSign(QStringLiteral("D-1"), edrpou, shown, emails));
    EXPECT_TRUE(shown);
    // Two addresses were given and one request was made: after the failure the second address is
    // not tried.
    EXPECT_EQ(Service.Requests().size(), 1);
    EXPECT_EQ(ShownTexts(), QStringList{Tr(QStringLiteral("Ошибка отправки документа на подпись"))});
    // A later failure still counts what was sent.
    Shown.clear();
    Service.Script(200, "OK", "{}");
    Service.Script(500, "Internal Server Error", "{}");
    // The result and shown answer different questions. The first address went through, so the
    // result is true; the second failed with a message, so shown is true as well. A caller has to
    // look at both.
    EXPECT_TRUE(Svc->DoSendDocForSign(QStringLiteral("D-1"), edrpou, shown, emails));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Svc->DoSendDocForSign(QStringLiteral("D-1"), edrpou, shown, {})) << "no address";
}

TEST_F(VchasnoSvcTest, CommentsAndStatusAndDeletion)
{
    // A comment with the characters JSON must escape.
    const QString text = QStringLiteral("Він сказав \"так\"\\\nі пішов");
    EXPECT_TRUE(Svc->SetDocComment(QStringLiteral("D-1"), text));
    ASSERT_EQ(Service.Requests().size(), 1);
    // A reference into the service's list, so it may be used only until ClearRequests below.
    const TRecordedRequest &posted = Service.Requests()[0];
    EXPECT_EQ(posted.Target, "/api/v2/documents/D-1/comments");
    const QJsonObject o = QJsonDocument::fromJson(posted.Body).object();
    EXPECT_EQ(o.value(QStringLiteral("text")).toString(), text);
    EXPECT_EQ(o.value(QStringLiteral("is_internal")), QJsonValue(false));
    EXPECT_TRUE(posted.Body.startsWith("{\"text\":"));

    Service.ClearRequests();
    Service.Script(200, "OK", OneDocAnswer);
    EXPECT_TRUE(Svc->GetDocStatus({QStringLiteral("A"), QStringLiteral("B")}));
    Svc->DeleteDoc(QStringLiteral("A"));
    ASSERT_EQ(Service.Requests().size(), 2);
    EXPECT_EQ(Service.Requests()[0].Method, "GET");
    // The ids are repeated parameters, not one list parted by commas, and the recipients are asked
    // for as in GetDocs.
    EXPECT_EQ(Service.Requests()[0].Target, "/api/v2/documents?ids=A&ids=B&with_recipients=1");
    EXPECT_EQ(Service.Requests()[1].Method, "DELETE");
    EXPECT_EQ(Service.Requests()[1].Target, "/api/v2/documents/A");

    // An id from an answer stays one path segment.
    Service.ClearRequests();
    Service.Script(200, "OK", R"({"comments":[]})");
    EXPECT_TRUE(Svc->GetDocComments(QStringLiteral("../x?y")));
    ASSERT_EQ(Service.Requests().size(), 1);
    // The slash and the question mark are escaped as %2F and %3F; left as they are, they would
    // lead to another path or begin a query.
    EXPECT_EQ(Service.Requests()[0].Target, "/api/v2/documents/..%2Fx%3Fy/comments");
    Svc->DeleteDoc(QStringLiteral(".."));
    // Two dots have nothing to escape, and as a path segment they would mean the folder above,
    // /api/v2 instead of a document. The client sends nothing, so the count stays at 1.
    EXPECT_EQ(Service.Requests().size(), 1) << "\"..\" names no document";
    EXPECT_TRUE(Shown.empty());
}

TEST_F(VchasnoSvcTest, AnswersBecomeRecordsNullsLeaveClearedValues)
{
    // The first document fills the fields; the second has null in most of its members and its
    // amount as a string, where the first has a number.
    Service.Script(200, "OK", R"({"documents":[
        {"id":"D-1","status":7004,"title":"Акт","extension":".pdf","type":"pdf","number":"12","date":"2024-03-09",
         "amount":150,"first_sign_by":"owner","signatures_to_finish":2,"date_created":"2024-03-09T10:20:30+00:00",
         "date_delivered":null,"is_delivered":true,"preview_url":"https://p","url":"https://u",
         "is_multilateral":false,"category":16,"vendor":"v","vendor_id":"7",
         "signatures":[{"id":"S1","email":"s@x.ua","date_created":"2024-03-10"}],
         "recipients":[{"edrpou":"87654321","emails":["r1@x.ua","r2@x.ua"],"name":"ТОВ Ромашка",
                        "is_emails_hidden":true}]},
        {"id":"D-2","status":null,"title":null,"category":null,"is_delivered":null,"amount":"250"}]})");
    bool shown = false;
    ASSERT_TRUE(Svc->GetDocs(shown));
    EXPECT_EQ(Service.Requests().value(0).Target, "/api/v2/documents?with_recipients=1");
    const TVchasnoDocs &docs = Svc->ParsedDocs();
    ASSERT_EQ(docs.size(), 2u);
    const TVchasnoDoc &a = *docs[0];
    EXPECT_EQ(a.status, 7004);
    EXPECT_EQ(a._type, QStringLiteral("pdf"));
    // The amount is kept as text whichever way it comes: the number 150 gives "150" and the string
    // "250" stays as it is.
    EXPECT_EQ(a.amount, QStringLiteral("150")) << "a number's text";
    EXPECT_EQ(a.signatures_to_finish, 2);
    EXPECT_TRUE(a.date_delivered.isEmpty());
    EXPECT_TRUE(a.is_delivered);
    EXPECT_EQ(a.category, 16);
    ASSERT_EQ(a.signatures.size(), 1u);
    EXPECT_EQ(a.signatures[0]->email, QStringLiteral("s@x.ua"));
    ASSERT_EQ(a.recipients.size(), 1u);
    EXPECT_EQ(a.recipients[0]->_name, QStringLiteral("ТОВ Ромашка"));
    EXPECT_EQ(a.recipients[0]->emails, (QStringList{QStringLiteral("r1@x.ua"), QStringLiteral("r2@x.ua")}));
    EXPECT_TRUE(a.recipients[0]->is_emails_hidden);
    const TVchasnoDoc &b = *docs[1];
    // A null is read like an absent member: zero, an empty text or false, and no failure of the
    // whole answer.
    EXPECT_EQ(b.status, 0);
    EXPECT_TRUE(b.title.isEmpty());
    EXPECT_EQ(b.category, 0);
    EXPECT_FALSE(b.is_delivered);
    EXPECT_EQ(b.amount, QStringLiteral("250"));
    EXPECT_TRUE(b.signatures.empty() && b.recipients.empty());

    // Comments with their authors; an author without is_legal keeps true.
    Service.Script(200, "OK", R"({"comments":[
        {"date_created":"2024-03-11T08:00:00Z","text":"Погоджено","type":"comment",
         "author":{"email":"a@x.ua","edrpou":"1","is_legal":false,"first_name":"Іван","second_name":null,
                   "last_name":"Петренко"}},
        {"text":"без автора"}]})");
    ASSERT_TRUE(Svc->GetDocComments(QStringLiteral("D-1")));
    const TVchasnoDocComments &c = Svc->DocComments();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]->author.last_name, QStringLiteral("Петренко"));
    EXPECT_FALSE(c[0]->author.is_legal);
    EXPECT_TRUE(c[0]->author.second_name.isEmpty());
    // The second comment has no author at all, so this is the value the record starts with.
    EXPECT_TRUE(c[1]->author.is_legal);
    EXPECT_EQ(c[1]->text, QStringLiteral("без автора"));

    // An answer of another shape changes nothing and fails the list.
    Service.Script(200, "OK", "<html>not json</html>");
    EXPECT_FALSE(Svc->GetDocs(shown));
    // The two documents of the earlier answer are still there, so a caller must go by the result
    // and not by the list being filled.
    EXPECT_EQ(Svc->ParsedDocs().size(), 2u);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(VchasnoSvcTest, AStaleOrRefusedCommentsAnswerIsAFailure)
{
    // Fills the list first. A client that judged success by a filled list would take the old
    // comment for the answer to the requests below.
    Service.Script(200, "OK", R"({"comments":[{"text":"old"}]})");
    ASSERT_TRUE(Svc->GetDocComments(QStringLiteral("D-1")));
    // Unlike an upload, where a 401 is left to the caller to report, a refusal here has a message
    // of its own.
    const struct {
        const char *what;
        int status;
        QByteArray reason;
        QByteArray body;
        QString message;
    } cases[] = {
        {"not JSON", 200, "OK", "<html/>", Tr(QStringLiteral("Ошибка при получении комментариев"))},
        {"no comments member", 200, "OK", R"({"documents":[]})", Tr(QStringLiteral("Ошибка при получении комментариев"))},
        {"refused access", 401, "Unauthorized", R"({"reason":"token"})",
         Tr(QStringLiteral("Нет доступа к сервису \"Вчасно\": проверьте токен"))},
    };
    for (const auto &c : cases) {
        Shown.clear();
        Service.Script(c.status, c.reason, c.body);
        EXPECT_FALSE(Svc->GetDocComments(QStringLiteral("D-1"))) << c.what;
        EXPECT_EQ(ShownTexts(), QStringList{c.message}) << c.what;
    }
}

TEST_F(VchasnoSvcTest, TransportFailuresEndWithAMessage)
{
    TScriptedAnswer redirect;
    redirect.Status = 302;
    redirect.Reason = "Found";
    // The target lies on the same service, so a followed redirect would show up as a second
    // recorded request.
    redirect.Headers << qMakePair(QByteArray("Location"), (Service.BaseUrl() + QStringLiteral("/elsewhere")).toUtf8());
    TScriptedAnswer huge;
    // One byte over the limit, by the header alone: the body is a single character, so the refusal
    // can't wait for the data to arrive.
    huge.DeclaredLength = VchasnoMaxJsonBytes + 1;
    huge.Body = "{";
    TScriptedAnswer hugeUndeclared;
    // No length is declared here and the end of the connection ends the answer, so the client has
    // to count while it reads. The text around the filling adds 15 + 3 bytes, which puts the body
    // 18 over the limit.
    hugeUndeclared.CloseDelimited = true;
    hugeUndeclared.Body = "{\"documents\":[\"" + QByteArray(VchasnoMaxJsonBytes, 'x') + "\"]}";
    const struct {
        const char *what;
        TScriptedAnswer answer;
        QString message;
        int requests;
    } cases[] = {
        {"a redirect is not followed with the token", redirect,
         Tr(QStringLiteral("Сервис \"Вчасно\" перенаправил запрос; перенаправление не выполняется")) +
             QStringLiteral(" (302)"),
         1},
        {"an answer declared too long", huge, Tr(QStringLiteral("Ответ сервиса \"Вчасно\" слишком большой")), 1},
        {"an answer found too long", hugeUndeclared, Tr(QStringLiteral("Ответ сервиса \"Вчасно\" слишком большой")),
         1},
    };
    for (const auto &c : cases) {
        Shown.clear();
        Service.ClearRequests();
        Service.Script(c.answer);
        bool shown = false;
        EXPECT_FALSE(Svc->GetDocs(shown)) << c.what;
        EXPECT_TRUE(shown) << c.what;
        EXPECT_EQ(ShownTexts(), QStringList{c.message}) << c.what;
        // One request also means that a failed one is not repeated.
        EXPECT_EQ(Service.Requests().size(), c.requests) << c.what;
        // A fresh client for the next case: the server closed its connection.
        Svc = MakeClient();
    }
}

TEST_F(VchasnoSvcTest, ASlowAnswerTimesOutAndTheWindowsKeepRunning)
{
    // With this setting the wait has to end before the answer comes at 3000 ms, but after the
    // timer below at 200 ms.
    SetSetting(QStringLiteral("VchasnoTimeout"), QStringLiteral("1"));
    Svc = MakeClient();
    TScriptedAnswer slow;
    slow.DelayMs = 3000;
    slow.Body = OneDocAnswer;
    Service.Script(slow);
    bool busyDuring = false;
    // Fires only if events are processed while GetDocs waits, and then sees the client busy.
    // GetDocs returns later than that, so the captured locals are still alive.
    QTimer::singleShot(200, [&] { busyDuring = Svc->WorkInProgress(); });
    bool shown = false;
    EXPECT_FALSE(Svc->GetDocs(shown));
    EXPECT_TRUE(busyDuring) << "timers run while the request waits";
    // The busy mark must be cleared after a timeout too, not just after an answer.
    EXPECT_FALSE(Svc->WorkInProgress());
    EXPECT_EQ(ShownTexts(), QStringList{Tr(QStringLiteral("Запрос прерван по истечении времени ожидания"))});
}

TEST_F(VchasnoSvcTest, OnlyAVerifiedHttpsServiceGetsTheToken)
{
    // The server's certificate comes from a CA the client was not told of.
    SetSetting(QStringLiteral("VchasnoCaFile"), Service.OtherCaFile());
    Svc = MakeClient();
    bool shown = false;
    EXPECT_FALSE(Svc->GetDocs(shown));
    EXPECT_TRUE(shown);
    ASSERT_EQ(Shown.size(), 1u);
    // Only the beginning is compared, as the details of the connection error follow it.
    EXPECT_TRUE(Shown[0].Text.startsWith(Tr(QStringLiteral("Ошибка соединения с сервисом \"Вчасно\""))))
        << Shown[0].Text.toStdString();
    // The connection fails before the request is written, so the token, which travels in a header,
    // has not left the client.
    EXPECT_TRUE(Service.Requests().isEmpty()) << "no request arrives";
    // Plain http is refused before anything is sent.
    Shown.clear();
    // The text expected below is about the address and not about a failed connection, which shows
    // that the refusal comes from the check of the scheme.
    Svc->SetBaseUrl(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(Svc->GetDocs(shown));
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_TRUE(Shown[0].Text.startsWith(Tr(QStringLiteral("Адрес сервиса \"Вчасно\" должен начинаться с https://"))));
    // The setting's CA again: the same client now reaches the service.
    Svc->SetBaseUrl(Service.BaseUrl());
    // Both setters act on the existing client: a new address or CA takes effect with the next
    // request, and the earlier failures leave nothing behind that would block it.
    Svc->SetCaFile(Service.CaFile());
    Shown.clear();
    Service.Script(200, "OK", OneDocAnswer);
    EXPECT_TRUE(Svc->GetDocStatus({QStringLiteral("A")})) << ShownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Service.Requests().size(), 1);
}

TEST_F(VchasnoSvcTest, DownloadsLandInTheDownloadFolderOnlyWhenTheyAreWhatTheySay)
{
    const QString folder = DownloadDir.filePath(QStringLiteral("Downloads"));
    // An empty answer writes nothing.
    Service.Script(200, "OK", "");
    // The empty answer gives an empty path without a message: the list checked after the next
    // request holds that request's text alone.
    EXPECT_TRUE(Svc->GetDocPdfView(QStringLiteral("D-1")).isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(Service.Requests().value(0).Target, "/api/v2/documents/D-1/pdf/print");
    // Something that is not a PDF is not saved for opening.
    Service.Script(200, "OK", "<html>login</html>");
    // A sign-in page with status 200 is the case meant here. The content decides, not the status.
    EXPECT_TRUE(Svc->GetDocPdfView(QStringLiteral("D-1")).isEmpty());
    EXPECT_EQ(ShownTexts(), QStringList{Tr(QStringLiteral("Ответ сервиса \"Вчасно\" не является файлом PDF"))});
    EXPECT_TRUE(QDir(folder).isEmpty());
    // A PDF under a fresh name in the folder.
    Service.Script(200, "OK", "%PDF-1.7 content");
    const QString pdf = Svc->GetDocPdfView(QStringLiteral("D-1"));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf")));
    QFile saved(pdf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-1.7 content");

    // The archive goes where the save dialog says; cancelled, nowhere.
    QString askedFolder, askedName, askedFilter;
    // The hook captures this variable by reference, so the test changes what the dialog "returns"
    // by assigning to it between the calls.
    QString answer = FilesDir.filePath(QStringLiteral("signed.zip"));
    Svc->AskSaveFileName = [&](const QString &f, const QString &proposed, const QString &filter) {
        askedFolder = f;
        askedName = proposed;
        askedFilter = filter;
        return answer;
    };
    Service.ClearRequests();
    Service.Script(200, "OK", "PK\x03\x04zip");
    EXPECT_EQ(Svc->GetDocArchive(QStringLiteral("D-1")), answer);
    EXPECT_EQ(Service.Requests().value(0).Target, "/api/v2/documents/D-1/archive");
    EXPECT_EQ(askedFolder, folder);
    // The proposal is a full path in the download folder, so the dialog can open there with the
    // name filled in.
    EXPECT_EQ(askedName, QDir(folder).filePath(QStringLiteral("archive.zip")));
    EXPECT_EQ(askedFilter, Tr(QStringLiteral("Файлы ZIP")) + QStringLiteral("|*.zip"));
    QFile zip(answer);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_EQ(zip.readAll(), "PK\x03\x04zip");
    // An empty name stands for a cancelled dialog. The archive has been scripted all the same, and
    // the result is an empty path.
    answer.clear();
    Service.Script(200, "OK", "PK\x03\x04zip");
    EXPECT_TRUE(Svc->GetDocArchive(QStringLiteral("D-1")).isEmpty());
    // A refusal of access is not saved as the archive.
    Service.Script(401, "Unauthorized", "{}");
    answer = FilesDir.filePath(QStringLiteral("refused.zip"));
    EXPECT_TRUE(Svc->GetDocArchive(QStringLiteral("D-1")).isEmpty());
    // A name was ready for the dialog, so a file here would mean that the error's body had been
    // written as the archive.
    EXPECT_FALSE(QFile::exists(answer));
}

// A download cut short is no download: nothing is kept, and the user is
// told; a list answer cut short is no list either.
TEST_F(VchasnoSvcTest, ADownloadCutShortIsNotKept)
{
    const QString folder = DownloadDir.filePath(QStringLiteral("Downloads"));
    const QString cutText = Tr(QStringLiteral("Ответ сервиса \"Вчасно\" получен не полностью"));
    const QString zip = FilesDir.filePath(QStringLiteral("cut.zip"));
    bool asked = false;
    Svc->AskSaveFileName = [&](const QString &, const QString &, const QString &) {
        asked = true;
        return zip;
    };
    TScriptedAnswer cutPdf;
    // The header promises 100000 bytes and the connection ends after a few. The beginnings are
    // right for a PDF and an archive, so the missing length is the one sign that something is
    // wrong.
    cutPdf.DeclaredLength = 100000;
    cutPdf.Body = "%PDF-1.7 18 bytes.";
    TScriptedAnswer cutZip = cutPdf;
    cutZip.Body = "PK\x03\x04 eighteen byt";
    TScriptedAnswer cutList = cutPdf;
    // Thirty bytes of the list are broken JSON too, but a list of the wrong shape fails silently.
    // The expected text shows that the length is checked before the parsing.
    cutList.Body = OneDocAnswer.left(30);
    const struct {
        const char *what;
        TScriptedAnswer answer;
        // Gives true if the request yielded something. The lambdas reach Svc through the fixture
        // at the time of the call, so they work with the client that the loop puts in place.
        std::function<bool()> request;
    } cases[] = {
        {"a PDF", cutPdf, [&] { return !Svc->GetDocPdfView(QStringLiteral("D-1")).isEmpty(); }},
        {"an archive", cutZip, [&] { return !Svc->GetDocArchive(QStringLiteral("D-1")).isEmpty(); }},
        {"a list", cutList, [&] {
             bool shown = false;
             return Svc->GetDocs(shown);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Shown.clear();
        Service.Script(c.answer);
        EXPECT_FALSE(c.request());
        EXPECT_EQ(ShownTexts(), QStringList{cutText});
        EXPECT_TRUE(QDir(folder).isEmpty());
        // The dialog opens after the archive has arrived whole; otherwise the user would choose a
        // name for a file that is not going to be written.
        EXPECT_FALSE(asked) << "nothing to save";
        EXPECT_FALSE(QFile::exists(zip));
        // A fresh client for the next case: the server closed its connection.
        Svc = MakeClient();
        // The hook belongs to the client, so the new one needs it again; without it the archive
        // case would not notice a dialog opened too early.
        Svc->AskSaveFileName = [&](const QString &, const QString &, const QString &) {
            asked = true;
            return zip;
        };
    }
}

} // namespace
