/*
 * Turns a password into a salted PBKDF2 text and checks a password against such a text. Hashing
 * draws a salt, derives the hash and joins scheme, count, salt and hash with "$"; verifying takes
 * that text apart, derives again with the salt and count found in it and compares. Since the count
 * travels with the value, texts made with different counts can be checked side by side. A
 * malformed text yields false, while a failure of OpenSSL's derivation or random generator is
 * thrown.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view Scheme = "pbkdf2-sha256";
// A stored iteration count outside this range is refused before any work:
// a damaged or hostile value must not make a login take minutes.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 10000000;

std::string Base64(const unsigned char *data, size_t size)
{
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // appends: a 16-byte salt needs 4 * 6 + 1 = 25, and the resize below cuts that to 24.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Strict base64 of exactly `expected` bytes; false for anything else.
bool FromBase64(std::string_view text, size_t expected, std::vector<unsigned char> &out)
{
    // The length is fixed by expected: 24 characters for 16 bytes, 44 for 32. Testing it first
    // also bounds what is decoded.
    if (text.empty() || text.size() % 4 != 0 || text.size() != 4 * ((expected + 2) / 3))
        return false;
    std::vector<unsigned char> buf(text.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(buf.data(), reinterpret_cast<const unsigned char *>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return false;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the bytes that padding stands for.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --size;
    // The length test alone lets neighbours through: 24 characters with one "=" give 17 bytes,
    // with two the wanted 16.
    if (size != expected)
        return false;
    buf.resize(size);
    out = std::move(buf);
    return true;
}

std::vector<unsigned char> Derive(std::string_view password, const unsigned char *salt, size_t saltSize,
                                  int iterations)
{
    std::vector<unsigned char> hash(PasswordHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                          iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data())
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return hash;
}

} // namespace

std::string HashPassword(std::string_view password, int iterations)
{
    if (iterations < MinIterations || iterations > MaxIterations)
        throw std::invalid_argument("iteration count out of range");
    unsigned char salt[PasswordSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw std::runtime_error("no random bytes for a salt");
    const std::vector<unsigned char> hash = Derive(password, salt, sizeof salt, iterations);
    return std::string(Scheme) + '$' + std::to_string(iterations) + '$' + Base64(salt, sizeof salt) + '$'
         + Base64(hash.data(), hash.size());
}

namespace {

// The iteration count, salt and hash of a stored form; false when it is
// not of the form.
bool ParseStoredPassword(std::string_view stored, int &iterations, std::vector<unsigned char> &salt,
                         std::vector<unsigned char> &expected)
{
    if (IsBlankPassword(stored))
        return false;
    // scheme $ iterations $ salt $ hash
    std::string_view parts[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string_view::npos)
            return false;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    // The fourth part runs to the end of the text, so a surplus "$" can only show up inside it.
    if (parts[0] != Scheme || parts[3].find('$') != std::string_view::npos)
        return false;
    iterations = 0;
    const auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // from_chars stops at the first character it cannot use, so the end pointer is checked too;
    // otherwise "120000x" would pass as 120000.
    if (ec != std::errc() || p != parts[1].data() + parts[1].size() || iterations < MinIterations
        || iterations > MaxIterations)
        return false;
    return FromBase64(parts[2], PasswordSaltBytes, salt) && FromBase64(parts[3], PasswordHashBytes, expected);
}

} // namespace

bool VerifyPassword(std::string_view password, std::string_view stored)
{
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (!ParseStoredPassword(stored, iterations, salt, expected))
        return false;
    const std::vector<unsigned char> actual = Derive(password, salt.data(), salt.size(), iterations);
    // FromBase64 has admitted only a hash of PasswordHashBytes, the length that Derive returns, so
    // the comparison stays inside both buffers.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

bool IsPasswordHash(std::string_view stored)
{
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    return ParseStoredPassword(stored, iterations, salt, expected);
}

bool IsBlankPassword(std::string_view stored)
{
    return stored.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
