// Our whole-buffer loop over OpenSSL's Blowfish and CAST-128, and our own
// rounds of Blowfish's enciphering, against OpenSSL's own one-block ECB
// calls: every stored enciphered blob must come out byte for byte as before,
// for buffers of any length once padded as the enciphered streams pad them
// (1 to 8 zero bytes).
#define OPENSSL_SUPPRESS_DEPRECATED
#include "BlockCiphers.h"

#include <openssl/blowfish.h>
#include <openssl/cast.h>

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

uint8_t *sslBytes(QByteArray &b) { return reinterpret_cast<uint8_t *>(b.data()); }

QByteArray PaddedRandom(qsizetype plain, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(plain, Qt::Uninitialized);
    for (char &c : b)
        c = char(gen.bounded(256));
    b.append(8 - b.size() % 8, '\0');
    return b;
}

// One OpenSSL ECB call per 8-byte block, as the ciphers did before.
template <class Key, class Fn>
QByteArray PerBlock(QByteArray data, const Key &key, Fn ecb, int direction)
{
    for (qsizetype i = 0; i < data.size(); i += 8)
        ecb(sslBytes(data) + i, sslBytes(data) + i, &key, direction);
    return data;
}

} // namespace

TEST(OpenSslCiphers, WholeBufferMatchesOneEcbCallPerBlock)
{
    const QByteArray keys[] = {QByteArray("k"), QByteArray("0123456789"),
                               QByteArray("{8E1B3A52-77C4-4F0D-9A61-2B5C0E9D4F13}")};
    // One to nine blocks, sixteen and more: Blowfish is enciphered eight
    // blocks at a time, and the blocks left over one by one.
    for (const qsizetype plain : {0, 7, 8, 9, 16, 24, 32, 55, 56, 64, 127, 4096 + 3}) {
        for (const QByteArray &key : keys) {
            const QByteArray data = PaddedRandom(plain, quint32(plain * 31 + key.size()));
            SCOPED_TRACE(testing::Message() << "plain " << plain << ", key " << key.constData());

            BF_KEY bf;
            BF_set_key(&bf, int(key.size()), reinterpret_cast<const uint8_t *>(key.constData()));
            TBlowfishCipher b;
            b.SetKey(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
            QByteArray enc = data;
            b.EncryptECB(sslBytes(enc), size_t(enc.size()));
            EXPECT_EQ(enc, PerBlock(data, bf, BF_ecb_encrypt, BF_ENCRYPT));
            QByteArray dec = data;
            b.DecryptECB(sslBytes(dec), size_t(dec.size()));
            EXPECT_EQ(dec, PerBlock(data, bf, BF_ecb_encrypt, BF_DECRYPT));

            const QByteArray castKey = key.left(16);
            CAST_KEY ck;
            CAST_set_key(&ck, int(castKey.size()), reinterpret_cast<const uint8_t *>(castKey.constData()));
            TCast128Cipher c;
            c.SetKey(reinterpret_cast<const uint8_t *>(castKey.constData()), size_t(castKey.size()));
            enc = data;
            c.EncryptECB(sslBytes(enc), size_t(enc.size()));
            EXPECT_EQ(enc, PerBlock(data, ck, CAST_ecb_encrypt, CAST_ENCRYPT));
            dec = data;
            c.DecryptECB(sslBytes(dec), size_t(dec.size()));
            EXPECT_EQ(dec, PerBlock(data, ck, CAST_ecb_encrypt, CAST_DECRYPT));
        }
    }
}
