#include "BlockCiphers.h"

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
