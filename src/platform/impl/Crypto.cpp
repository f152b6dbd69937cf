/*
 * Wraps OpenSSL's key derivation, random bytes and constant-time comparison, and adds a Base64
 * coder that writes no padding. The functions share no state but the alphabet. Those that can fail
 * return false and leave the caller's output as it was, because they build the result in a local
 * string and swap it in last.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

bool Pbkdf2HmacSha256(const std::string& password, const std::string& salt, int iterations, std::size_t keyLength,
                      std::string& key) {
  // OpenSSL takes these lengths as int, so a larger one would be cut by the casts below.
  if (iterations <= 0 || keyLength == 0 || keyLength > INT_MAX || password.size() > INT_MAX || salt.size() > INT_MAX)
    return false;
  std::string out(keyLength, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), static_cast<int>(keyLength), reinterpret_cast<unsigned char*>(out.data())) != 1)
    return false;
  key.swap(out);
  // After the swap, out holds what the caller's key held before, so this wipes the old contents
  // and not the new key.
  OPENSSL_cleanse(out.data(), out.size());
  return true;
}

bool RandomBytes(std::size_t count, std::string& bytes) {
  if (count > INT_MAX) return false;
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) return false;
  bytes.swap(out);
  return true;
}

bool ConstantTimeEquals(const std::string& a, const std::string& b) {
  // The sizes must match first, as the comparison reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  // Rounds up to the exact length: 1 byte takes 2 characters, 2 take 3 and 3 take 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

// "TQ" gives the single byte "M"; "TR" would give it too but leaves a 1 in the four spare bits and
// is refused. So is "=", which has no value here.
bool Base64Decode(const std::string& text, std::string& bytes) {
  // A single character left over carries six bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    int d = ValueOf(c);
    if (d < 0) return false;
    // Old bits are not cleared but move out at the top; at most the low 12 are still needed.
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  // The bits left over must be zero, or another text would give the same bytes.
  if (bits > 0 && (v & ((1u << bits) - 1)) != 0) return false;
  bytes.swap(out);
  return true;
}
