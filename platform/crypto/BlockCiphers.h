#pragma once
// The three 64-bit block ciphers under the enciphered streams: IDEA (our own,
// from the published algorithm), Blowfish and CAST-128 (OpenSSL's low-level
// implementations). Each works in ECB mode on whole 8-byte blocks in place.
// Enciphering and deciphering only read the keyed state, so one keyed object
// may serve several threads at once; keying it again must not overlap use.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

class ECipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBlockCipher64 {
public:
    static constexpr size_t BlockSize = 8;

    virtual ~TBlockCipher64() = default;

    // The longest key in bytes.
    virtual size_t MaxKeySize() const = 0;
    // Keys the cipher with 1 to MaxKeySize() bytes; ECipherError otherwise.
    void SetKey(const uint8_t *key, size_t size);
    bool IsKeyed() const { return FKeyed; }

    // Both raise ECipherError when the cipher is not keyed or size is not a
    // multiple of the block size; nothing is changed then.
    void EncryptECB(uint8_t *data, size_t size) const;
    void DecryptECB(uint8_t *data, size_t size) const;

protected:
    virtual void Schedule(const uint8_t *key, size_t size) = 0;
    virtual void EncryptBlocks(uint8_t *data, size_t blocks) const = 0;
    virtual void DecryptBlocks(uint8_t *data, size_t blocks) const = 0;

private:
    void Check(size_t size) const;
    bool FKeyed = false;
};

// IDEA: 128-bit key (a shorter one is padded on the right with zero bytes),
// 8.5 rounds on 16-bit big-endian words.
class TIdeaCipher : public TBlockCipher64 {
public:
    size_t MaxKeySize() const override { return 16; }

protected:
    void Schedule(const uint8_t *key, size_t size) override;
    void EncryptBlocks(uint8_t *data, size_t blocks) const override;
    void DecryptBlocks(uint8_t *data, size_t blocks) const override;

private:
    uint16_t FEncKeys[52] = {};
    uint16_t FDecKeys[52] = {};
};

// The ciphers that OpenSSL computes for us.
class TOpenSslCipher : public TBlockCipher64 {
public:
    ~TOpenSslCipher() override;
    size_t MaxKeySize() const override;

protected:
    enum class Algorithm { Blowfish, Cast128 };
    explicit TOpenSslCipher(Algorithm algorithm);
    void Schedule(const uint8_t *key, size_t size) override;
    void EncryptBlocks(uint8_t *data, size_t blocks) const override;
    void DecryptBlocks(uint8_t *data, size_t blocks) const override;

private:
    struct TKeySchedule;
    std::unique_ptr<TKeySchedule> FKey;
};

// Blowfish: keys of 1 to 56 bytes.
class TBlowfishCipher : public TOpenSslCipher {
public:
    TBlowfishCipher() : TOpenSslCipher(Algorithm::Blowfish) {}
};

// CAST-128: keys of 1 to 16 bytes, padded with zero bytes to 128 bits; keys
// of up to 80 bits run 12 rounds, longer ones 16 (RFC 2144).
class TCast128Cipher : public TOpenSslCipher {
public:
    TCast128Cipher() : TOpenSslCipher(Algorithm::Cast128) {}
};
