// The container's CRC-32: the reflected polynomial 0xEDB88320 on the plain
// register (started at the given value, no inversion on the way in or out).
//
// Every unpacked block is checked against it, so on large blobs it costs as
// much as a good part of the inflating. Where the processor multiplies
// without carries (PCLMULQDQ), the bytes are folded 64 at a time by
// multiplication modulo the polynomial and the last 128 bits are reduced by
// Barrett's method; elsewhere, and for the few bytes left over, zlib's
// table-driven crc32 does the work.

#include "EasyCompression.h"

#include <zlib.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ECL_CRC_FOLDING 1
#endif

namespace {

// zlib's crc32 is the same CRC with the register inverted on entry and
// exit: inverting both around it leaves the plain register.
uint32_t EclCrcByTable(const uint8_t *data, size_t count, uint32_t crc)
{
    return ~uint32_t(crc32_z(~uLong(crc) & 0xFFFFFFFFu, data, count));
}

#ifdef ECL_CRC_FOLDING

// Folding constants of the bit-reflected polynomial 0x104C11DB7: x^(k) mod P
// for the distances of a 4 x 128-bit fold, a 128-bit fold and the final
// 64 -> 32-bit fold; then P itself and the Barrett quotient of x^64 / P.
alignas(16) constexpr uint64_t EclFold512[2] = {0x154442bd4, 0x1c6e41596};
alignas(16) constexpr uint64_t EclFold128[2] = {0x1751997d0, 0x0ccaa009e};
alignas(16) constexpr uint64_t EclFold64[2] = {0x163cd6124, 0};
alignas(16) constexpr uint64_t EclBarrett[2] = {0x1db710641, 0x1f7011641};

// A 128-bit lane multiplied by the constants and folded onto the next data.
__attribute__((target("pclmul,sse4.1"))) inline __m128i EclFold(__m128i lane, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// count is a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t EclCrcByFolding(const uint8_t *p, size_t count, uint32_t crc)
{
    const auto load = [](const uint8_t *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    count -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(EclFold512));
    for (; count >= 64; p += 64, count -= 64) {
        x1 = EclFold(x1, k, load(p));
        x2 = EclFold(x2, k, load(p + 16));
        x3 = EclFold(x3, k, load(p + 32));
        x4 = EclFold(x4, k, load(p + 48));
    }

    // Four lanes into one, then the remaining 16-byte pieces.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(EclFold128));
    x1 = EclFold(x1, k, x2);
    x1 = EclFold(x1, k, x3);
    x1 = EclFold(x1, k, x4);
    for (; count >= 16; p += 16, count -= 16)
        x1 = EclFold(x1, k, load(p));

    // 128 -> 64 bits (multiplying in 32 zero bits), then 64 -> 32.
    const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(EclFold64));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);

    // Barrett reduction to the 32-bit remainder.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(EclBarrett));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

bool EclCanFold()
{
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

#endif

} // namespace

uint32_t ECLCrc32(const void *data, int64_t count, uint32_t crc)
{
    if (count <= 0)
        return crc;
    const auto *p = static_cast<const uint8_t *>(data);
    auto n = static_cast<size_t>(count);
#ifdef ECL_CRC_FOLDING
    if (n >= 64 && EclCanFold()) {
        const size_t folded = n & ~size_t(15);
        crc = EclCrcByFolding(p, folded, crc);
        p += folded;
        n -= folded;
    }
#endif
    return n > 0 ? EclCrcByTable(p, n, crc) : crc;
}

#undef ECL_CRC_FOLDING
