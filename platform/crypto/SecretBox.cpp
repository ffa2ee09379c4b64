/*
 * Encrypts texts with AES-256-GCM and opens them again, refusing a value whose tag does not match.
 * Sealing draws a nonce, writes it in front of the ciphertext and appends the tag; opening cuts
 * the value at those fixed lengths and hands the tag back to OpenSSL for the check. Sealing
 * reports trouble by ECipherError, opening by an empty result, except that a cipher context that
 * cannot be allocated throws in both.
 */
#include "SecretBox.h"

#include "BlockCiphers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int SecretNonceBytes = 12;
constexpr int SecretTagBytes = 16;

using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TCipherCtx NewSecretCtx()
{
    TCipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw ECipherError("AES-GCM: no cipher context");
    return ctx;
}

const unsigned char *Bytes(std::string_view s) { return reinterpret_cast<const unsigned char *>(s.data()); }

} // namespace

std::string RandomBytes(int count)
{
    std::string out(static_cast<size_t>(count), '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw ECipherError("The random generator failed");
    return out;
}

std::string SealSecret(std::string_view key, std::string_view plain)
{
    if (key.size() != SecretKeyBytes)
        throw ECipherError("AES-256-GCM needs a 32-byte key");
    const std::string nonce = RandomBytes(SecretNonceBytes);
    TCipherCtx ctx = NewSecretCtx();
    std::string out = nonce;
    out.resize(nonce.size() + plain.size() + SecretTagBytes);
    // The ciphertext goes straight into its place after the nonce; GCM adds no padding, so 5 bytes
    // of text give 12 + 5 + 16 = 33.
    auto *cipher = reinterpret_cast<unsigned char *>(out.data()) + nonce.size();
    int len = 0;
    int total = 0;
    // The cipher is chosen first, then the nonce length, and only then are key and nonce set,
    // because the length must be known when the nonce is read.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, SecretNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), cipher, &len, Bytes(plain), static_cast<int>(plain.size())) != 1)
        throw ECipherError("AES-GCM: sealing failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1)
        throw ECipherError("AES-GCM: sealing failed");
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, SecretTagBytes, cipher + total) != 1)
        throw ECipherError("AES-GCM: no tag");
    return out;
}

std::optional<std::string> OpenSecret(std::string_view key, std::string_view sealed)
{
    if (key.size() != SecretKeyBytes || sealed.size() < size_t(SecretNonceBytes + SecretTagBytes))
        return std::nullopt;
    const std::string_view nonce = sealed.substr(0, SecretNonceBytes);
    const std::string_view body = sealed.substr(SecretNonceBytes, sealed.size() - SecretNonceBytes - SecretTagBytes);
    // A copy, because EVP_CIPHER_CTX_ctrl takes a pointer that is not const.
    std::string tag(sealed.substr(sealed.size() - SecretTagBytes));
    TCipherCtx ctx = NewSecretCtx();
    std::string plain(body.size(), '\0');
    int len = 0;
    int total = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, SecretNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, Bytes(body),
                             static_cast<int>(body.size()))
               != 1)
        return std::nullopt;
    total = len;
    // The tag must be set before the final call, which compares it; until that succeeds the bytes
    // in plain are unauthenticated and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, SecretTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.resize(static_cast<size_t>(total));
    return plain;
}
