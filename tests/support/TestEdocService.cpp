/*
 * Serves HTTPS requests on the test's own event loop and answers them from a prepared list. The
 * constructor makes two unrelated CAs with OpenSSL, writes their certificates to the temporary
 * folder and gives the Qt server the certificate and key issued under the first. Accept() wraps a
 * pending socket in a TConnection, which gathers bytes, cuts complete requests out of them,
 * records them and asks NextAnswer() what to send. The script and the record belong to the service
 * and are shared by its connections, so answers are handed out in the order in which requests
 * become complete, whichever connection carries them.
 */
#include "TestEdocService.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

using EdocKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using EdocCert = std::unique_ptr<X509, decltype(&X509_free)>;

// The curve matters to the caller too: the service's constructor loads the server key as QSsl::Ec.
EdocKey EdocNewKey()
{
    EdocKey key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key)
        throw std::runtime_error("no key");
    return key;
}

// `value` is in the text syntax of OpenSSL's configuration files. The context names issuer and
// subject because "hash" is computed from the subject's public key and "keyid" is taken from the
// issuer's key identifier; both must be set before the call.
void EdocAddExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("bad extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// A certificate of the subject's key, signed by the issuer's key (itself
// when no issuer certificate is given).
EdocCert EdocNewCert(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey, bool ca, long serial)
{
    EdocCert cert(X509_new(), X509_free);
    // The field counts from zero: 2 means X.509 v3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, which tolerates a clock slightly behind, until 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(commonName), -1,
                               -1, 0);
    // A self-signed certificate copies its issuer name from itself, so the subject name has to be
    // filled in by now.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (ca) {
        EdocAddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        EdocAddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        EdocAddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        EdocAddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        EdocAddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        EdocAddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // Clients compare the host of the URL with these names; BaseUrl() uses the IP address.
        EdocAddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        EdocAddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    if (!X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()))
        throw std::runtime_error("cannot sign");
    return cert;
}

template <class W>
QByteArray EdocPem(W write)
{
    BIO *bio = BIO_new(BIO_s_mem());
    write(bio);
    char *data = nullptr;
    // `data` points into the BIO's own memory, so the bytes are copied before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return out;
}

QByteArray EdocCertPem(X509 *cert)
{
    return EdocPem([cert](BIO *bio) { PEM_write_bio_X509(bio, cert); });
}

bool EdocWriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The CA comes first, since the server certificate takes its issuer name, key identifier and
// signature from it. The serials 1 and 2 differ because both certificates carry the same issuer
// name.
TTestCertificates MakeTestCertificates(const QString &caName)
{
    const QByteArray ca = caName.toUtf8();
    const EdocKey caKey = EdocNewKey();
    const EdocCert caCert = EdocNewCert(caKey.get(), ca.constData(), nullptr, nullptr, true, 1);
    const EdocKey serverKey = EdocNewKey();
    const EdocCert serverCert = EdocNewCert(serverKey.get(), "127.0.0.1", caCert.get(), caKey.get(), false, 2);
    TTestCertificates out;
    out.CaPem = EdocCertPem(caCert.get());
    out.ServerCertPem = EdocCertPem(serverCert.get());
    EVP_PKEY *k = serverKey.get();
    // No cipher is given, so the key is written unencrypted and loads without a passphrase.
    out.ServerKeyPem =
        EdocPem([k](BIO *bio) { PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr); });
    return out;
}

// One client connection: reads requests one after another and answers each.
class TTestEdocService::TConnection : public QObject {
public:
    // The socket is the parent, so the deleteLater on disconnection removes the connection along
    // with it.
    TConnection(TTestEdocService &owner, QSslSocket *socket) : QObject(socket), FOwner(owner), FSocket(socket)
    {
        connect(socket, &QSslSocket::readyRead, this, [this] { Read(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before the signal was connected are not announced again.
        Read();
    }

private:
    // Runs on new bytes and again after an answer. An incomplete request stays in FBuffer
    // untouched and is parsed afresh next time.
    void Read()
    {
        FBuffer += FSocket->readAll();
        while (!FBusy) {
            const qsizetype end = FBuffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            TRecordedRequest r;
            const QList<QByteArray> lines = FBuffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.Method = first.value(0);
            r.Target = first.value(1);
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                r.Headers[name] = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = r.Headers[name].toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": with `end` at 120 and a Content-Length of 30
            // the request takes 154 bytes, and what follows belongs to the next one.
            if (FBuffer.size() < end + 4 + length)
                return;
            r.Body = FBuffer.mid(end + 4, length);
            FBuffer.remove(0, end + 4 + length);
            FOwner.FRequests << r;
            const TScriptedAnswer answer = FOwner.NextAnswer();
            // Holds back requests already buffered until this answer is written, so a delayed
            // answer is not overtaken by a later one.
            FBusy = true;
            QPointer<QSslSocket> socket = FSocket;
            QTimer::singleShot(answer.DelayMs, this, [this, socket, answer] {
                if (socket)
                    Answer(answer);
            });
        }
    }

    void Answer(const TScriptedAnswer &a)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(a.Status) + ' ' + a.Reason + "\r\n";
        if (!a.ContentType.isEmpty())
            head += "Content-Type: " + a.ContentType + "\r\n";
        for (const auto &h : a.Headers)
            head += h.first + ": " + h.second + "\r\n";
        if (a.CloseDelimited)
            head += "Connection: close\r\n";
        else
            head += "Content-Length: " +
                    QByteArray::number(a.DeclaredLength >= 0 ? a.DeclaredLength : qint64(a.Body.size())) + "\r\n";
        head += "\r\n";
        FSocket->write(head);
        FSocket->write(a.Body);
        // The close is what ends the body, or cuts it short: with 10 bytes sent and 50 declared
        // the client sees the connection end 40 bytes early. disconnectFromHost() first writes
        // what is pending. FBusy stays true, so no further request is read here.
        if (a.CloseDelimited || a.DeclaredLength >= 0) {
            FSocket->disconnectFromHost();
            return;
        }
        // The next request may be in the buffer already, with no readyRead to come for it.
        FBusy = false;
        Read();
    }

    TTestEdocService &FOwner;
    QSslSocket *FSocket;
    QByteArray FBuffer;
    bool FBusy = false;
};

TTestEdocService::TTestEdocService() : FServer(std::make_unique<QSslServer>())
{
    FDefault.Body = "{}";
    const TTestCertificates certs = MakeTestCertificates(QStringLiteral("Borvina test CA"));
    const TTestCertificates other = MakeTestCertificates(QStringLiteral("Another test CA"));
    FCaFile = FDir.filePath(QStringLiteral("ca.pem"));
    FOtherCaFile = FDir.filePath(QStringLiteral("other-ca.pem"));
    EdocWriteFile(FCaFile, certs.CaPem);
    EdocWriteFile(FOtherCaFile, other.CaPem);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate(certs.ServerCertPem, QSsl::Pem));
    ssl.setPrivateKey(QSslKey(certs.ServerKeyPem, QSsl::Ec, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    FServer->setSslConfiguration(ssl);
    QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, FServer.get(), [this] { Accept(); });
    // Port 0 lets the kernel choose; BaseUrl() reads the choice back. Listening starts after the
    // certificate and the signal are in place.
    FServer->listen(QHostAddress::LocalHost, 0);
}

// Defined here because the header only declares QSslServer, and unique_ptr needs the whole type to
// delete it.
TTestEdocService::~TTestEdocService() = default;

bool TTestEdocService::Listening() const { return FServer->isListening(); }

QString TTestEdocService::BaseUrl() const
{
    return QStringLiteral("https://127.0.0.1:") + QString::number(FServer->serverPort());
}

void TTestEdocService::Script(int status, const QByteArray &reason, const QByteArray &body)
{
    TScriptedAnswer a;
    a.Status = status;
    a.Reason = reason;
    a.Body = body;
    FScript << a;
}

void TTestEdocService::Accept()
{
    // Empties the queue, as several connections may be waiting. The new object is owned by its
    // socket.
    while (QTcpSocket *s = FServer->nextPendingConnection())
        if (auto *ssl = qobject_cast<QSslSocket *>(s))
            new TConnection(*this, ssl);
}

// A scripted answer is used up by one request; the default is copied and stays.
TScriptedAnswer TTestEdocService::NextAnswer()
{
    return FScript.isEmpty() ? FDefault : FScript.takeFirst();
}
