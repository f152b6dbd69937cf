// The stored form of the lock password: the empty text for the empty
// password, else a PBKDF2-HMAC-SHA256 digest in the PHC string format,
// "$pbkdf2-sha256$i=<count>$<salt>$<key>" (Base64 without padding; 16 bytes
// of salt, 32 bytes of key).
#pragma once

#include <string>

// Iterations of a new digest.
constexpr int PasswordIterations = 600000;
// The most iterations a stored digest may state. The check runs on the GUI
// thread at every unlock: a damaged or crafted settings file stating ten
// million would freeze the window for seconds at each try. This bound costs
// some 0.7 s here and leaves room for a stronger count of a later version.
constexpr int MaxPasswordIterations = 2000000;
static_assert(MaxPasswordIterations >= PasswordIterations, "the program must accept the digests it writes");
// How every digest string starts.
extern const char* const DigestPrefix;

// The empty text gives the empty value; any other text a new digest with a
// fresh salt (the empty value if no random salt can be had).
std::string MakePasswordDigest(const std::string& text);
// The empty text matches only the empty value; any other text only a digest
// whose key is the derivation of the text with the digest's salt and count.
bool PasswordMatches(const std::string& text, const std::string& stored);
// Whether stored is a well-formed digest string: a count from 1 to
// MaxPasswordIterations, a salt and a key of the right lengths in valid
// Base64.
bool IsPasswordDigest(const std::string& stored);
