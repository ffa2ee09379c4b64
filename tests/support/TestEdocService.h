#pragma once
// A stand-in for the outside e-document service: an HTTPS server on
// 127.0.0.1 at a free port, with a certificate issued by a CA made for the
// test run (its PEM file is what the client is told to trust). It speaks
// enough HTTP/1.1 (keep-alive, Content-Length bodies), records every request
// it reads, and answers from a script: each request takes the next scripted
// answer, or an empty JSON object when the script is used up.
//
// The server runs on the test's thread: the client's local event loop
// serves it while a request waits.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QSslServer;

// A CA and a server certificate for 127.0.0.1 and localhost signed by it,
// all PEM.
struct TTestCertificates {
    QByteArray CaPem;
    QByteArray ServerCertPem;
    QByteArray ServerKeyPem;
};
TTestCertificates MakeTestCertificates(const QString &caName);

struct TRecordedRequest {
    QByteArray Method;
    // Path and query as they arrived.
    QByteArray Target;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> Headers;
    QByteArray Body;
};

struct TScriptedAnswer {
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    QByteArray ContentType = "application/json";
    // Extra header lines ("Name", "value").
    QList<QPair<QByteArray, QByteArray>> Headers;
    // Milliseconds before the answer is written.
    int DelayMs = 0;
    // Without Content-Length: the body ends when the connection closes.
    bool CloseDelimited = false;
    // A Content-Length that differs from the body (a claim only).
    qint64 DeclaredLength = -1;
};

class TTestEdocService {
public:
    // Listens with a certificate of a fresh CA; CaFile() holds that CA.
    TTestEdocService();
    ~TTestEdocService();
    TTestEdocService(const TTestEdocService &) = delete;
    TTestEdocService &operator=(const TTestEdocService &) = delete;

    bool Listening() const;
    QString BaseUrl() const;
    QString CaFile() const { return FCaFile; }
    // A PEM file of another CA, which did not issue the server's certificate.
    QString OtherCaFile() const { return FOtherCaFile; }

    void Script(const TScriptedAnswer &answer) { FScript << answer; }
    // What a request gets once the script is used up (an empty JSON object
    // unless set).
    void SetDefaultAnswer(const TScriptedAnswer &answer) { FDefault = answer; }
    void Script(int status, const QByteArray &reason, const QByteArray &body);
    void ClearScript() { FScript.clear(); }
    const QList<TRecordedRequest> &Requests() const { return FRequests; }
    void ClearRequests() { FRequests.clear(); }

private:
    class TConnection;
    void Accept();
    TScriptedAnswer NextAnswer();

    QTemporaryDir FDir;
    QString FCaFile;
    QString FOtherCaFile;
    std::unique_ptr<QSslServer> FServer;
    QList<TScriptedAnswer> FScript;
    TScriptedAnswer FDefault;
    QList<TRecordedRequest> FRequests;
};
