#pragma once
// The client of the outside e-document signing service "Вчасно" (its HTTPS
// interface under "/api/v2/documents"): uploads a PDF as a new document,
// sends it to a counterparty for signing, reads the user's documents and
// their state, deletes a document, reads and adds comments, and downloads a
// document's printable PDF and its signed archive. The service's JSON
// answers become the plain records below.
//
// Every request runs on the calling (GUI) thread in a local event loop, so
// the windows stay painted and their timers and clicks keep arriving while
// it runs; WorkInProgress tells callers to leave a second request for later.
// Every failure goes to the Message slot (the program's message box) and
// becomes a false or empty result.
//
// The access token travels only in the "Authorization" header of a request
// to an https address whose certificate chain and host name were verified
// (the system's roots plus the installation's extra CA file); a redirect is
// refused rather than followed. The token is never logged or shown.

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

class TVchasnoSign {
public:
    QString id;
    QString email;
    QString date_created;
    void Clear();
};

class TVchasnoRecipient {
public:
    QString edrpou;
    QStringList emails;
    QString _name;
    bool is_emails_hidden = false;
    void Clear();
};

class TVchasnoDoc {
public:
    TVchasnoDoc() { Clear(); }
    QString id;
    int32_t status = 0;
    QString title;
    QString extension;
    QString _type;
    QString number;
    QString date;
    QString amount;
    QString first_sign_by;
    int32_t signatures_to_finish = 0;
    QString date_created;
    QString date_delivered;
    bool is_delivered = false;
    QString preview_url;
    QString url;
    bool is_multilateral = false;
    int32_t category = 0;
    std::vector<std::unique_ptr<TVchasnoSign>> signatures;
    QString vendor;
    QString vendor_id;
    // Filled only by parsing; Clear leaves it.
    std::vector<std::unique_ptr<TVchasnoRecipient>> recipients;
    void Clear();
};

class TVchasnoDocCommentAuthor {
public:
    TVchasnoDocCommentAuthor() { Clear(); }
    QString email;
    QString edrpou;
    bool is_legal = true;
    QString first_name;
    QString second_name;
    QString last_name;
    void Clear();
};

class TVchasnoDocComment {
public:
    QString date_created;
    QString text;
    QString _type;
    TVchasnoDocCommentAuthor author;
    void Clear();
};

// The parameters of one upload.
class TLoadVchasnoDocParams {
public:
    TLoadVchasnoDocParams() { Clear(); }
    QString recipient_edrpou;
    int32_t expected_owner_signatures = 1;
    int32_t expected_recipient_signatures = 1;
    // Index into the category table; negative: none.
    int32_t category = 0;
    QString doc_number;
    // Null: none.
    QDate date_document;
    // "owner" or "recipient".
    QString first_sign_by;
    QStringList recipient_emails;
    QString doc_title;
    // Hundredths of the currency unit; 0: none. Sent rounded to a whole
    // number of hundredths.
    double amount = 0;
    void Clear();
};

using TVchasnoDocs = std::vector<std::unique_ptr<TVchasnoDoc>>;
using TVchasnoDocComments = std::vector<std::unique_ptr<TVchasnoDocComment>>;

// The icon of a message of the client.
enum class TVchasnoIcon { Error, Information };

// The installation's settings of the service (machine scope of the
// program's registry store): the base address ("https://host[:port]"),
// an optional PEM file of CA certificates trusted beside the system's, and
// the time-out of one request in seconds.
QString VchasnoBaseUrlSetting();
QString VchasnoCaFileSetting();
int VchasnoTimeoutSetting();
// The registry key and value names of those settings.
QString VchasnoSettingsKey();
inline constexpr int VchasnoDefaultTimeoutSec = 90;

// The upper bounds of an answer: JSON answers, downloaded files.
inline constexpr qint64 VchasnoMaxJsonBytes = 16 * 1024 * 1024;
inline constexpr qint64 VchasnoMaxFileBytes = 256 * 1024 * 1024;

// The query of an upload, from "?" on.
QByteArray VchasnoUploadQuery(const TLoadVchasnoDocParams &params);
// The multipart body of an upload of the file's bytes under its name.
QByteArray VchasnoMultipartBody(const QByteArray &boundary, const QString &fileName, const QByteArray &bytes);
// A document id as one path segment: every character outside the unreserved
// set (and the dot) percent-encoded.
QByteArray VchasnoPathSegment(const QString &id);

// Parsers of the two answer shapes. ParseDocs refills docs and returns true
// when the answer is a JSON object holding "documents" (an array);
// otherwise docs stay as they were. ParseDocComments likewise for
// "comments".
bool ParseDocs(const QByteArray &answer, TVchasnoDocs &docs);
bool ParseDocComments(const QByteArray &answer, TVchasnoDocComments &comments);

class TVchasnoSvc {
public:
    TVchasnoSvc();
    ~TVchasnoSvc();
    TVchasnoSvc(const TVchasnoSvc &) = delete;
    TVchasnoSvc &operator=(const TVchasnoSvc &) = delete;

    // Stores the trimmed token.
    void SetToken(const QString &token);
    // False when the token is empty (then, unless silent, the token
    // message).
    bool CheckToken(bool silent);

    bool LoadDocToSvc(const QString &fileName, const TLoadVchasnoDocParams &params, bool &msgShown);
    bool DoSendDocForSign(const QString &id, const QString &edrpou, bool &msgShown, const QStringList &emails);
    bool GetDocStatus(const QStringList &ids);
    bool GetDocs(bool &msgShown);
    void DeleteDoc(const QString &id);
    bool SetDocComment(const QString &id, const QString &text);
    bool GetDocComments(const QString &id);
    // The full name of the saved file, or empty.
    QString GetDocPdfView(const QString &id);
    QString GetDocArchive(const QString &id);

    const TVchasnoDocs &ParsedDocs() const { return FParsedDocs; }
    const TVchasnoDocComments &DocComments() const { return FDocComments; }
    void ClearDocComments() { FDocComments.clear(); }
    bool WorkInProgress() const { return FWorkInProgress; }

    // Where requests go and what they trust (the settings unless set).
    // A change drops the open connections, which keep what they verified.
    void SetBaseUrl(const QString &url);
    void SetCaFile(const QString &file);
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
    // The folder of downloads (the user's download folder unless set).
    void SetDownloadFolder(const QString &folder) { FDownloadFolder = folder; }
    QString DownloadFolder() const;

    // What the client asks of the windows: its messages, and the save
    // dialog of an archive (filter "Name|*.ext"; the chosen name, empty
    // when cancelled). Unbound messages go only to the log; an unbound save
    // dialog saves nothing.
    std::function<void(const QString &text, TVchasnoIcon icon)> Message;
    std::function<QString(const QString &folder, const QString &proposed, const QString &filter)> AskSaveFileName;

private:
    struct TAnswer {
        bool Ok = false;
        int Status = 0;
        QByteArray Body;
        QString Error;
    };
    TAnswer Request(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body,
                    const QByteArray &contentType, qint64 limit);
    void Show(const QString &text, TVchasnoIcon icon = TVchasnoIcon::Error);
    QString SaveDownload(const QByteArray &bytes, const QString &fileName);

    QString FToken;
    std::unique_ptr<QNetworkAccessManager> FHttpCli;
    TVchasnoDocs FParsedDocs;
    TVchasnoDocComments FDocComments;
    bool FWorkInProgress = false;
    QString FBaseUrl;
    QString FCaFile;
    int FTimeoutMs = VchasnoDefaultTimeoutSec * 1000;
    QString FDownloadFolder;
};
