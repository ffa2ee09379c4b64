// Blowfish and CAST-128 through OpenSSL's low-level block functions. OpenSSL 3
// marks them deprecated in favour of EVP, whose providers keep both only in
// the legacy module; the low-level functions are always there, so the
// deprecation notices are silenced for this one file.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "BlockCiphers.h"

#include <openssl/blowfish.h>
#include <openssl/cast.h>
#include <openssl/crypto.h>

struct TBlowfishCipher::Schedule {
    BF_KEY Key;
    ~Schedule() { OPENSSL_cleanse(&Key, sizeof Key); }
};

struct TCast128Cipher::Schedule {
    CAST_KEY Key;
    ~Schedule() { OPENSSL_cleanse(&Key, sizeof Key); }
};

TBlowfishCipher::TBlowfishCipher() : FKey(std::make_unique<Schedule>()) {}
TBlowfishCipher::~TBlowfishCipher() = default;

void TBlowfishCipher::SetKey(const uint8_t *key, size_t size)
{
    if (size == 0 || size > MaxKeySize)
        throw ECipherError("A Blowfish key takes 1 to 56 bytes");
    BF_set_key(&FKey->Key, static_cast<int>(size), key);
    SetKeyed();
}

void TBlowfishCipher::EncryptBlocks(uint8_t *data, size_t blocks) const
{
    for (size_t i = 0; i < blocks; ++i, data += 8)
        BF_ecb_encrypt(data, data, &FKey->Key, BF_ENCRYPT);
}

void TBlowfishCipher::DecryptBlocks(uint8_t *data, size_t blocks) const
{
    for (size_t i = 0; i < blocks; ++i, data += 8)
        BF_ecb_encrypt(data, data, &FKey->Key, BF_DECRYPT);
}

TCast128Cipher::TCast128Cipher() : FKey(std::make_unique<Schedule>()) {}
TCast128Cipher::~TCast128Cipher() = default;

void TCast128Cipher::SetKey(const uint8_t *key, size_t size)
{
    if (size == 0 || size > MaxKeySize)
        throw ECipherError("A CAST-128 key takes 1 to 16 bytes");
    // OpenSSL pads the key with zero bytes and picks 12 rounds for keys of
    // up to 10 bytes, as RFC 2144 prescribes.
    CAST_set_key(&FKey->Key, static_cast<int>(size), key);
    SetKeyed();
}

void TCast128Cipher::EncryptBlocks(uint8_t *data, size_t blocks) const
{
    for (size_t i = 0; i < blocks; ++i, data += 8)
        CAST_ecb_encrypt(data, data, &FKey->Key, CAST_ENCRYPT);
}

void TCast128Cipher::DecryptBlocks(uint8_t *data, size_t blocks) const
{
    for (size_t i = 0; i < blocks; ++i, data += 8)
        CAST_ecb_encrypt(data, data, &FKey->Key, CAST_DECRYPT);
}
