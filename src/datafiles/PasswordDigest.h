// The stored form of the lock password: the empty text for the empty
// password, else a PBKDF2-HMAC-SHA256 digest in the PHC string format,
// "$pbkdf2-sha256$i=<count>$<salt>$<key>" (Base64 without padding; 16 bytes
// of salt, 32 bytes of key).
#pragma once

#include <string>

// Iterations of a new digest.
constexpr int PasswordIterations = 600000;
// The most iterations a stored digest may state. The check runs on the GUI
// thread: a damaged or crafted settings file stating two billion would
// freeze the window for an hour. This is some 16 times the count of a new
// digest, ten seconds or so on a slow machine.
constexpr int MaxPasswordIterations = 10000000;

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
