#pragma once
// Secrets kept in a settings file under a key of the machine: AES-256-GCM
// with a fresh random nonce per sealing, so that the file never holds the
// secret in clear and a changed or foreign value is refused, not garbled.
//     sealed = nonce (12 bytes) | ciphertext | tag (16 bytes)

#include <optional>
#include <string>
#include <string_view>

inline constexpr int SecretKeyBytes = 32;

// `count` bytes of the system's random generator; ECipherError (from
// BlockCiphers.h) when it fails.
std::string RandomBytes(int count);

// Seals the text under the 32-byte key; ECipherError for a key of another
// length or a failure of the cipher.
std::string SealSecret(std::string_view key, std::string_view plain);
// The text sealed under the key; none when the value is too short, was
// sealed under another key or was changed.
std::optional<std::string> OpenSecret(std::string_view key, std::string_view sealed);
