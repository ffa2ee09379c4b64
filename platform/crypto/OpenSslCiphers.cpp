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

namespace {

// What BF_ecb_encrypt and CAST_ecb_encrypt do for one block, without their
// call and the key argument checks, over the whole buffer: each block is two
// big-endian 32-bit words, run through the cipher and stored back the same way.
uint32_t LoadBig(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void StoreBig(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

template <class Word, class Key, class Fn>
void RunBlocks(uint8_t *data, size_t blocks, const Key *key, Fn fn)
{
    for (size_t i = 0; i < blocks; ++i, data += 8) {
        Word d[2] = {Word(LoadBig(data)), Word(LoadBig(data + 4))};
        fn(d, key);
        StoreBig(data, uint32_t(d[0]));
        StoreBig(data + 4, uint32_t(d[1]));
    }
}

} // namespace

void TOpenSslCipher::EncryptBlocks(uint8_t *data, size_t blocks) const
{
    if (FKey->Alg == Algorithm::Blowfish)
        RunBlocks<BF_LONG>(data, blocks, &FKey->Bf, BF_encrypt);
    else
        RunBlocks<CAST_LONG>(data, blocks, &FKey->Cast, CAST_encrypt);
}

void TOpenSslCipher::DecryptBlocks(uint8_t *data, size_t blocks) const
{
    if (FKey->Alg == Algorithm::Blowfish)
        RunBlocks<BF_LONG>(data, blocks, &FKey->Bf, BF_decrypt);
    else
        RunBlocks<CAST_LONG>(data, blocks, &FKey->Cast, CAST_decrypt);
}
