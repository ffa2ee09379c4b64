// Blowfish and CAST-128 through OpenSSL's low-level block functions and key
// schedules (Blowfish's enciphering through rounds of our own on OpenSSL's
// schedule: TBlowfishRounds). OpenSSL 3 marks them deprecated in favour of
// EVP, whose providers keep both only in the legacy module; the low-level
// functions are always there, so the deprecation notices are silenced for
// this one file.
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

// Blowfish's enciphering (BF_encrypt's rounds, on the key schedule that
// BF_set_key made) on several blocks at once. Each round of a block waits
// on four look-ups that depend on the round before; with the rounds of
// eight blocks side by side the processor has work while it waits, where
// the library's one block at a time left it idle most of the time. A first
// save of a project enciphers megabytes of lines this way (a load deciphers
// them on every processor at once, through the library's rounds). One block
// at a time ran at 220 MB/s here, four side by side at 520, eight at 710;
// twelve and sixteen gave no more (the words no longer fit the registers).
class TBlowfishRounds {
public:
    explicit TBlowfishRounds(const BF_KEY &key) : P(key.P), S(key.S) {}

    void Encipher(uint8_t *data, size_t blocks) const
    {
        size_t i = 0;
        for (; i + Lanes <= blocks; i += Lanes, data += 8 * Lanes) {
            // Unrolled whole, so that every word stays in a register of its
            // own and the rounds take their subkeys at fixed places.
            uint32_t l[Lanes], r[Lanes];
#pragma GCC unroll 8
            for (size_t k = 0; k < Lanes; ++k) {
                l[k] = LoadBig(data + 8 * k) ^ P[0];
                r[k] = LoadBig(data + 8 * k + 4);
            }
#pragma GCC unroll 8
            for (int round = 1; round < BF_ROUNDS; round += 2) {
                const uint32_t p = P[round], q = P[round + 1];
#pragma GCC unroll 8
                for (size_t k = 0; k < Lanes; ++k)
                    r[k] ^= p ^ F(l[k]);
#pragma GCC unroll 8
                for (size_t k = 0; k < Lanes; ++k)
                    l[k] ^= q ^ F(r[k]);
            }
            const uint32_t last = P[BF_ROUNDS + 1];
#pragma GCC unroll 8
            for (size_t k = 0; k < Lanes; ++k) {
                StoreBig(data + 8 * k, r[k] ^ last);
                StoreBig(data + 8 * k + 4, l[k]);
            }
        }
        for (; i < blocks; ++i, data += 8) {
            uint32_t l = LoadBig(data) ^ P[0], r = LoadBig(data + 4);
            for (int round = 1; round < BF_ROUNDS; round += 2) {
                r ^= P[round] ^ F(l);
                l ^= P[round + 1] ^ F(r);
            }
            StoreBig(data, r ^ P[BF_ROUNDS + 1]);
            StoreBig(data + 4, l);
        }
    }

private:
    uint32_t F(uint32_t word) const
    {
        // The bytes taken as indices of pointer width: taken in 32 bits,
        // each needed a move of its own into a 64-bit register before its
        // look-up (a tenth of the rounds' instructions).
        const uint64_t x = word;
        return ((S[x >> 24] + S[0x100 + ((x >> 16) & 0xff)]) ^ S[0x200 + ((x >> 8) & 0xff)]) + S[0x300 + (x & 0xff)];
    }

    static constexpr size_t Lanes = 8;
    const BF_LONG *P;
    const BF_LONG *S;
};

static_assert(sizeof(BF_LONG) == sizeof(uint32_t) && BF_ROUNDS % 2 == 0);

} // namespace

void TOpenSslCipher::EncryptBlocks(uint8_t *data, size_t blocks) const
{
    if (FKey->Alg == Algorithm::Blowfish)
        TBlowfishRounds(FKey->Bf).Encipher(data, blocks);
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
