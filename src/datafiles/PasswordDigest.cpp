/*
 * Turns a password into a self-describing digest string and checks a typed one against it. Making
 * and checking run the same key derivation, the first with a fresh salt and the current count, the
 * second with those read back from the string. One strict parser decides what counts as a digest
 * for both the check and the format test.
 */
#include "PasswordDigest.h"

#include <vector>

#include "Crypto.h"
#include "SysUtils.h"

namespace {

constexpr std::size_t SaltBytes = 16;
constexpr std::size_t KeyBytes = 32;
const char* const Scheme = "pbkdf2-sha256";

struct Digest {
  int iterations = 0;
  std::string salt;
  std::string key;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  // Empty parts are kept: the leading "$" of a digest yields an empty first part, hence five parts
  // in all.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// On false, digest may be partly filled, so its fields count only after true.
bool Parse(const std::string& stored, Digest& digest) {
  std::vector<std::string> parts = Split(stored, '$');
  if (parts.size() != 5 || !parts[0].empty() || parts[1] != Scheme) return false;
  const std::string& count = parts[2];
  if (count.size() < 3 || count.compare(0, 2, "i=") != 0) return false;
  // Digits only: no sign, no blanks, no leading zero.
  const std::string digits = count.substr(2);
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  if (!TryStrToInt(digits, digest.iterations) || digest.iterations <= 0 ||
      digest.iterations > MaxPasswordIterations)
    return false;
  return Base64Decode(parts[3], digest.salt) && digest.salt.size() == SaltBytes &&
         Base64Decode(parts[4], digest.key) && digest.key.size() == KeyBytes;
}

}  // namespace

const char* const DigestPrefix = "$pbkdf2-sha256$";

std::string MakePasswordDigest(const std::string& text) {
  if (text.empty()) return "";
  std::string salt, key;
  // A failed derivation gives the empty value too, the same one that stands for no password.
  if (!RandomBytes(SaltBytes, salt) || !Pbkdf2HmacSha256(text, salt, PasswordIterations, KeyBytes, key)) return "";
  return std::string("$") + Scheme + "$i=" + IntToStr(PasswordIterations) + "$" + Base64Encode(salt) + "$" +
         Base64Encode(key);
}

bool PasswordMatches(const std::string& text, const std::string& stored) {
  if (text.empty()) return stored.empty();
  Digest digest;
  // An older file's plain password does not parse, so no typed text matches it here.
  if (!Parse(stored, digest)) return false;
  std::string key;
  return Pbkdf2HmacSha256(text, digest.salt, digest.iterations, KeyBytes, key) &&
         ConstantTimeEquals(key, digest.key);
}

bool IsPasswordDigest(const std::string& stored) {
  Digest digest;
  return Parse(stored, digest);
}
