// IDEA as Lai and Massey published it: eight rounds of multiplication modulo
// 2^16+1 (0 standing for 2^16), addition modulo 2^16 and XOR on four 16-bit
// big-endian words, then the output transformation.
#include "BlockCiphers.h"

#include <algorithm>

namespace {

inline uint16_t mul(uint32_t a, uint32_t b)
{
    if (a == 0)
        return static_cast<uint16_t>(1 - b);
    if (b == 0)
        return static_cast<uint16_t>(1 - a);
    const uint32_t p = a * b;
    const uint32_t lo = p & 0xFFFF;
    const uint32_t hi = p >> 16;
    return static_cast<uint16_t>(lo - hi + (lo < hi ? 1 : 0));
}

// Multiplicative inverse modulo 65537; 0 (= 65536) and 1 are their own.
uint16_t mulInv(uint16_t x)
{
    if (x <= 1)
        return x;
    int64_t t0 = 0, t1 = 1;
    int64_t r0 = 65537, r1 = x;
    while (r1 != 0) {
        const int64_t q = r0 / r1;
        int64_t t = t0 - q * t1;
        t0 = t1;
        t1 = t;
        t = r0 - q * r1;
        r0 = r1;
        r1 = t;
    }
    if (t0 < 0)
        t0 += 65537;
    return static_cast<uint16_t>(t0);
}

inline uint16_t addInv(uint16_t x) { return static_cast<uint16_t>(0x10000 - x); }

void cryptBlocks(const uint16_t *k, uint8_t *data, size_t blocks)
{
    for (size_t n = 0; n < blocks; ++n, data += 8) {
        uint32_t x1 = (data[0] << 8) | data[1];
        uint32_t x2 = (data[2] << 8) | data[3];
        uint32_t x3 = (data[4] << 8) | data[5];
        uint32_t x4 = (data[6] << 8) | data[7];
        const uint16_t *z = k;
        for (int r = 0; r < 8; ++r, z += 6) {
            x1 = mul(x1, z[0]);
            x2 = (x2 + z[1]) & 0xFFFF;
            x3 = (x3 + z[2]) & 0xFFFF;
            x4 = mul(x4, z[3]);
            uint32_t t0 = mul(x1 ^ x3, z[4]);
            const uint32_t t1 = mul((t0 + (x2 ^ x4)) & 0xFFFF, z[5]);
            t0 = (t0 + t1) & 0xFFFF;
            x1 ^= t1;
            x4 ^= t0;
            const uint32_t swap = x2 ^ t0;
            x2 = x3 ^ t1;
            x3 = swap;
        }
        const uint32_t y1 = mul(x1, z[0]);
        const uint32_t y2 = (x3 + z[1]) & 0xFFFF;
        const uint32_t y3 = (x2 + z[2]) & 0xFFFF;
        const uint32_t y4 = mul(x4, z[3]);
        data[0] = static_cast<uint8_t>(y1 >> 8);
        data[1] = static_cast<uint8_t>(y1);
        data[2] = static_cast<uint8_t>(y2 >> 8);
        data[3] = static_cast<uint8_t>(y2);
        data[4] = static_cast<uint8_t>(y3 >> 8);
        data[5] = static_cast<uint8_t>(y3);
        data[6] = static_cast<uint8_t>(y4 >> 8);
        data[7] = static_cast<uint8_t>(y4);
    }
}

} // namespace

void TIdeaCipher::Schedule(const uint8_t *key, size_t size)
{
    // The 52 subkeys are successive 16-bit pieces of the key, rotated left by
    // 25 bits after every eight.
    constexpr size_t KeySize = 16;
    uint8_t k[KeySize] = {};
    std::copy(key, key + size, k);
    for (int i = 0; i < 52; ++i) {
        const int j = i % 8;
        if (i > 0 && j == 0) {
            uint8_t r[KeySize];
            for (size_t b = 0; b < KeySize; ++b) {
                // Bit offset 25 = 3 bytes and 1 bit.
                const uint8_t hi = k[(b + 3) % KeySize];
                const uint8_t lo = k[(b + 4) % KeySize];
                r[b] = static_cast<uint8_t>((hi << 1) | (lo >> 7));
            }
            std::copy(r, r + KeySize, k);
        }
        FEncKeys[i] = static_cast<uint16_t>((k[2 * j] << 8) | k[2 * j + 1]);
    }

    // Deciphering runs the same rounds with the inverted subkeys in reverse
    // order; the two additive keys trade places in every round but the
    // first and the last.
    const uint16_t *e = FEncKeys;
    uint16_t *d = FDecKeys;
    for (int r = 0; r <= 8; ++r) {
        const int src = 48 - 6 * r;
        const bool outer = r == 0 || r == 8;
        d[6 * r + 0] = mulInv(e[src + 0]);
        d[6 * r + 1] = addInv(e[src + (outer ? 1 : 2)]);
        d[6 * r + 2] = addInv(e[src + (outer ? 2 : 1)]);
        d[6 * r + 3] = mulInv(e[src + 3]);
        if (r < 8) {
            d[6 * r + 4] = e[src - 2];
            d[6 * r + 5] = e[src - 1];
        }
    }
}

void TIdeaCipher::EncryptBlocks(uint8_t *data, size_t blocks) const { cryptBlocks(FEncKeys, data, blocks); }
void TIdeaCipher::DecryptBlocks(uint8_t *data, size_t blocks) const { cryptBlocks(FDecKeys, data, blocks); }
