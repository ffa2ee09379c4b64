#pragma once
// Whole memory streams enciphered in place with one of three 64-bit block
// ciphers. Enciphering appends 8 - (size mod 8) zero bytes (1 to 8) and then
// enciphers every 8-byte block by itself (ECB); deciphering leaves that
// padding in place, so every reader of deciphered data stops at its own end
// marker. Nothing here checks integrity: a wrong key gives wrong bytes, and
// the format inside tells.

#include "BlockCiphers.h"
#include "Streams.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TStreamCipher {
public:
    virtual ~TStreamCipher() = default;

    // Keys the cipher with the Windows-1251 bytes of the key text, taken up
    // to the cipher's longest key or up to the first zero character. A key
    // text that gives no bytes leaves the cipher as it was.
    void Init(const QString &keyText);
    // Pads the stream and enciphers its whole contents in place; leaves it
    // at position 0. Raises ECipherError when the object was never keyed.
    void SaveToStream(TMemoryStream &stream) const;
    // Deciphers the whole contents in place (the padding stays); leaves the
    // stream at position 0. A size that is not a multiple of 8 means damaged
    // data: ECipherError, and the stream is left untouched.
    void LoadFromStream(TMemoryStream &stream) const;

    bool IsKeyed() const { return FCipher->IsKeyed(); }

protected:
    explicit TStreamCipher(std::unique_ptr<TBlockCipher64> cipher) : FCipher(std::move(cipher)) {}

private:
    std::unique_ptr<TBlockCipher64> FCipher;
};

// IDEA; at most 16 key bytes, padded with zero bytes to 128 bits.
class TStreamI : public TStreamCipher {
public:
    TStreamI() : TStreamCipher(std::make_unique<TIdeaCipher>()) {}
};

// Blowfish; at most 56 key bytes.
class TStreamBF : public TStreamCipher {
public:
    TStreamBF() : TStreamCipher(std::make_unique<TBlowfishCipher>()) {}
};

// CAST-128; at most 16 key bytes (12 rounds for keys of up to 10 bytes).
class TStreamC : public TStreamCipher {
public:
    TStreamC() : TStreamCipher(std::make_unique<TCast128Cipher>()) {}
};

// The shipped value of the pass phrase of the client-server exchange. The
// programs read the installation's value from their protected settings and
// hand it to SetProtocolPassPhrase; it is never written to a log.
inline const QString RCSRV_INIT_STR1_DEFAULT = QStringLiteral("Qe7Vt!mz0Rp^Lk8wNb2$Hs5cXy9Gd&Uf3");

// The pass phrase in force (the shipped value until the settings give one).
extern QString RCSRV_INIT_STR1;

// Process-wide instances, created at start-up. RCCC is keyed with the pass
// phrase and may serve several threads; the others are keyed before every
// use, by one thread at a time (the GUI thread in the main program).
extern TStreamI RCCC;
extern TStreamI &RCSRV;      // the same object as RCCC
extern TStreamC RCBRSERVER;  // inner layer of a service reply, keyed with the request id
extern TStreamC RCBR;        // normative rate records, keyed with the basis code
extern TStreamBF RCBF;       // normative corrections, keyed with the correction's code

// Replaces the pass phrase in force and keys RCCC with it. Call before any
// thread uses RCCC. An empty text keeps the pass phrase as it was.
void SetProtocolPassPhrase(const QString &passPhrase);
