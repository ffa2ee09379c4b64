// Blowfish and CAST-128 through OpenSSL's low-level block functions. OpenSSL 3
// marks them deprecated in favour of EVP, whose providers keep both only in
// the legacy module; the low-level functions are always there, so the
// deprecation notices are silenced for this one file.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "BlockCiphers.h"

#include <openssl/blowfish.h>
#include <openssl/cast.h>
#include <openssl/crypto.h>

struct TOpenSslCipher::TKeySchedule {
    Algorithm Alg;
    union {
        BF_KEY Bf;
        CAST_KEY Cast;
    };
    ~TKeySchedule() { OPENSSL_cleanse(this, sizeof *this); }
};

TOpenSslCipher::TOpenSslCipher(Algorithm algorithm) : FKey(std::make_unique<TKeySchedule>())
{
    FKey->Alg = algorithm;
}

TOpenSslCipher::~TOpenSslCipher() = default;

size_t TOpenSslCipher::MaxKeySize() const { return FKey->Alg == Algorithm::Blowfish ? 56 : 16; }

void TOpenSslCipher::Schedule(const uint8_t *key, size_t size)
{
    // For CAST-128 OpenSSL pads the key with zero bytes and picks 12 rounds
    // for keys of up to 10 bytes, as RFC 2144 prescribes.
    if (FKey->Alg == Algorithm::Blowfish)
        BF_set_key(&FKey->Bf, static_cast<int>(size), key);
    else
        CAST_set_key(&FKey->Cast, static_cast<int>(size), key);
}

void TOpenSslCipher::EncryptBlocks(uint8_t *data, size_t blocks) const
{
    if (FKey->Alg == Algorithm::Blowfish) {
        for (size_t i = 0; i < blocks; ++i, data += 8)
            BF_ecb_encrypt(data, data, &FKey->Bf, BF_ENCRYPT);
    } else {
        for (size_t i = 0; i < blocks; ++i, data += 8)
            CAST_ecb_encrypt(data, data, &FKey->Cast, CAST_ENCRYPT);
    }
}

void TOpenSslCipher::DecryptBlocks(uint8_t *data, size_t blocks) const
{
    if (FKey->Alg == Algorithm::Blowfish) {
        for (size_t i = 0; i < blocks; ++i, data += 8)
            BF_ecb_encrypt(data, data, &FKey->Bf, BF_DECRYPT);
    } else {
        for (size_t i = 0; i < blocks; ++i, data += 8)
            CAST_ecb_encrypt(data, data, &FKey->Cast, CAST_DECRYPT);
    }
}
