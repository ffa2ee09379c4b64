#pragma once
// Update packages for the tests: a throwaway Ed25519 key pair put in force
// as the publisher's key, and packages written and signed with it.

#include "UClassBorvinaUpdate.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>

class TTestUpdateKey {
public:
    TTestUpdateKey()
    {
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        if (!key)
            throw std::runtime_error("keygen");
        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        Pem = QByteArray(data, n);
        BIO_free(bio);
        unsigned char pub[32];
        size_t len = sizeof pub;
        EVP_PKEY_get_raw_public_key(key, pub, &len);
        Public = QByteArray(reinterpret_cast<const char *>(pub), 32).toHex();
        EVP_PKEY_free(key);
    }
    QByteArray Pem;
    QString Public;
};

// Puts a key in force as the publisher's while it lives.
class TScopedUpdateKey {
public:
    explicit TScopedUpdateKey(const QString &publicHex) : FSaved(UpdatePublicKey) { UpdatePublicKey = publicHex; }
    ~TScopedUpdateKey() { UpdatePublicKey = FSaved; }

private:
    QString FSaved;
};

inline QString UpgPathOf(const QString &xml)
{
    return xml.left(xml.size() - 4) + QStringLiteral(".upg");
}

// Writes the package's two files into the folder under the name and signs
// both with the key; the header file's path.
inline QString WriteSignedPackage(const TBorvinaUpdate &u, const QString &folder, const QString &name,
                                  const QByteArray &pem)
{
    const QString xml = QDir(folder).filePath(name + QStringLiteral(".xml"));
    u.SaveHeader(xml);
    for (const QString &f : {xml, UpgPathOf(xml)}) {
        const QString error = SignUpdateFile(f, pem);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }
    return xml;
}

inline QByteArray ReadAllOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline void WriteAllTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("write");
    f.write(bytes);
}
