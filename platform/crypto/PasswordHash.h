#pragma once
// The one form in which passwords of program users are stored (USERS.PSW,
// user-list files) and checked, shared by the main program's login and the
// administrator program: salted PBKDF2-HMAC-SHA256 as one self-describing
// text,
//     pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// A stored value that is blank stands for "no password"; it is not a hash
// and never matches a password.

#include <string>
#include <string_view>

inline constexpr int PasswordHashIterations = 120000;
inline constexpr int PasswordSaltBytes = 16;
inline constexpr int PasswordHashBytes = 32;

// A new stored form of the password (its UTF-8 bytes as given; callers trim
// first where the password is typed), with a fresh random salt.
std::string HashPassword(std::string_view password, int iterations = PasswordHashIterations);

// Whether the password matches the stored form. A blank stored value, a
// value that is not of the form above (a password kept in clear by an old
// installation included) or one with an iteration count out of range never
// matches. The comparison takes the same time wherever the hashes differ.
bool VerifyPassword(std::string_view password, std::string_view stored);

// Whether the value is a stored form as HashPassword writes it (a password
// in clear is not).
bool IsPasswordHash(std::string_view stored);

// Whether the stored value stands for "no password" (empty or blanks only).
bool IsBlankPassword(std::string_view stored);
