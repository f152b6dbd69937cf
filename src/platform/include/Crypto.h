// Cryptographic primitives, from OpenSSL's libcrypto.
#pragma once

#include <cstddef>
#include <string>

// PBKDF2 with HMAC-SHA256 (RFC 8018) of password and salt; false when the
// derivation fails or iterations is not positive.
bool Pbkdf2HmacSha256(const std::string& password, const std::string& salt, int iterations, std::size_t keyLength,
                      std::string& key);
// count bytes from a cryptographically strong source; false when it fails.
bool RandomBytes(std::size_t count, std::string& bytes);
// Compares in a time that depends only on the lengths.
bool ConstantTimeEquals(const std::string& a, const std::string& b);

// Standard Base64 (RFC 4648 alphabet) without "=" padding, as the PHC
// string format writes it. Decoding is strict: any other character, padding
// or a length no encoding gives fails.
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);
