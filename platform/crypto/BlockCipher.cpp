/*
 * Guards the 64-bit block ciphers: key length and buffer size are checked here before whole blocks
 * reach the virtual methods of the derived cipher.
 */
#include "BlockCiphers.h"

void TBlockCipher64::SetKey(const uint8_t *key, size_t size)
{
    if (size == 0 || size > MaxKeySize())
        throw ECipherError("A key of " + std::to_string(size) + " bytes does not fit the cipher (1 to "
                           + std::to_string(MaxKeySize()) + ")");
    Schedule(key, size);
    // Set only after Schedule returns, so a first keying that throws leaves the cipher unkeyed.
    FKeyed = true;
}

void TBlockCipher64::Check(size_t size) const
{
    if (!FKeyed)
        throw ECipherError("The cipher has no key");
    if (size % BlockSize != 0)
        throw ECipherError("Enciphered data must be a whole number of 8-byte blocks");
}

void TBlockCipher64::EncryptECB(uint8_t *data, size_t size) const
{
    Check(size);
    EncryptBlocks(data, size / BlockSize);
}

void TBlockCipher64::DecryptECB(uint8_t *data, size_t size) const
{
    Check(size);
    DecryptBlocks(data, size / BlockSize);
}
