#pragma once
// The PPM block coder of the compressed blob container: the context model of
// PPMd variant G (a context tree with information inheritance in a
// sub-allocated memory area, binary contexts, secondary escape estimation)
// driving a carry-less range coder. A packed block is a 4-byte information
// word (model order, model memory, variant letter) followed by the coder
// output; the end of the data is coded as an escape out of the root context.
//
// Every call builds its own model in its own memory area, so calls need no
// locking.

#include <QByteArray>

#include <cstdint>

// Orders and memory sizes that the information word can carry.
constexpr int PPM_MIN_ORDER = 2;
constexpr int PPM_MAX_ORDER = 16;
constexpr int PPM_MAX_MEMORY_MIB = 256;

// The information word: bits 0-3 order - 1, bits 4-11 memory in MiB - 1,
// bits 12 up the variant letter - 'A'.
uint32_t PPMInfoWord(int order, int memoryMiB);

// Packs count bytes into out (information word first). Returns the number of
// bytes written, 0 when the parameters are out of range or the model memory
// cannot be had.
int64_t PPMCompressBuffer(const uint8_t *input, int64_t count, QByteArray &out, int memoryMiB, int order);

// Unpacks into output, which has room for capacity bytes. Returns the number
// of bytes produced; 0 when the information word names another variant than
// 'G' or parameters out of range, the model memory cannot be had, or the
// packed bytes are damaged or cut short; capacity + 1 when the packed data go
// on beyond capacity bytes (nothing is written past capacity).
int64_t PPMDecompressBuffer(const uint8_t *input, int64_t count, uint8_t *output, int64_t capacity);
