/*
 * Checks the stored form of a password from the bottom up: first the key derivation against a
 * published vector, then the text encoding of salt and key, then whole digest strings. The later
 * tests build on the earlier ones, since a digest put together by hand from the derivation and the
 * encoding has to match its password. Strings that break the format must fail both the format
 * check and the password match.
 */
#include <gtest/gtest.h>

#include "Crypto.h"
#include "SysUtils.h"
#include "datafiles/PasswordDigest.h"

namespace {

// The unsigned char keeps bytes from 0x80 up from turning into negative indexes.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
  return out;
}

TEST(PasswordDigest, TheDerivationIsPbkdf2HmacSha256) {
  // RFC 7914, section 11.
  std::string key;
  // 64 bytes take two SHA-256 blocks, so the joining of blocks is checked too.
  ASSERT_TRUE(Pbkdf2HmacSha256("passwd", "salt", 1, 64, key));
  EXPECT_EQ(Hex(key),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(PasswordDigest, Base64IsStandardWithoutPadding) {
  struct Case {
    std::string bytes, text;
  };
  // The last row reaches both symbols: bits 111110 111111 1111 give 62, 63 and, filled with two
  // zero bits, 60, that is "+/8".
  const Case cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "+/8"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.bytes), c.text);
    std::string back;
    ASSERT_TRUE(Base64Decode(c.text, back)) << c.text;
    EXPECT_EQ(back, c.bytes);
  }
  std::string ignored;
  // "Z" holds six bits, less than a byte; "Zh" ends in leftover bits that are not zero, so it
  // would be a second spelling of "f".
  for (const char* bad : {"Zg==", "Z", "Zh", "Zm9v!", "Zm 9"}) EXPECT_FALSE(Base64Decode(bad, ignored)) << bad;
}

TEST(PasswordDigest, ANewDigestMatchesItsTextOnly) {
  const std::string stored = MakePasswordDigest("ひみつ");
  ASSERT_TRUE(IsPasswordDigest(stored)) << stored;
  EXPECT_EQ(stored.rfind("$pbkdf2-sha256$i=600000$", 0), 0u);
  EXPECT_TRUE(PasswordMatches("ひみつ", stored));
  EXPECT_FALSE(PasswordMatches("ひみつ ", stored));
  EXPECT_FALSE(PasswordMatches("", stored));
  EXPECT_NE(MakePasswordDigest("ひみつ"), stored) << "every digest has its own salt";

  // An empty password is stored as an empty string, which matches the empty password alone.
  EXPECT_EQ(MakePasswordDigest(""), "");
  EXPECT_TRUE(PasswordMatches("", ""));
  EXPECT_FALSE(PasswordMatches("x", ""));
}

TEST(PasswordDigest, TheStatedCountIsUsedAndMalformedStringsAreNoDigests) {
  // salt "0123456789abcdef", count 1: the key is derived here, as any other
  // implementation of the format would.
  std::string key;
  ASSERT_TRUE(Pbkdf2HmacSha256("pw", "0123456789abcdef", 1, 32, key));
  const std::string salt = Base64Encode("0123456789abcdef");
  const std::string good = "$pbkdf2-sha256$i=1$" + salt + "$" + Base64Encode(key);
  EXPECT_TRUE(PasswordMatches("pw", good));

  const std::string k = Base64Encode(key);
  // Each row breaks one part of the good string. 4294967296 is 2^32, which would wrap to 0 in 32
  // bits.
  const std::string malformed[] = {
      "pw",
      "$pbkdf2-sha256$i=0$" + salt + "$" + k,
      "$pbkdf2-sha256$i=-1$" + salt + "$" + k,
      "$pbkdf2-sha256$i=01$" + salt + "$" + k,
      "$pbkdf2-sha256$i=4294967296$" + salt + "$" + k,
      // A count beyond the bound would freeze the window for seconds or an
      // hour at each unlock; such a string is refused before any derivation.
      "$pbkdf2-sha256$i=2147483647$" + salt + "$" + k,
      "$pbkdf2-sha256$i=10000000$" + salt + "$" + k,
      "$pbkdf2-sha256$i=" + IntToStr(MaxPasswordIterations + 1) + "$" + salt + "$" + k,
      "$pbkdf2-sha256$i=x$" + salt + "$" + k,
      "$pbkdf2-sha512$i=1$" + salt + "$" + k,
      "$pbkdf2-sha256$i=1$" + salt + "==$" + k,
      "$pbkdf2-sha256$i=1$" + Base64Encode("short salt") + "$" + k,
      "$pbkdf2-sha256$i=1$" + salt + "$" + k.substr(1),
      "$pbkdf2-sha256$i=1$" + salt + "$" + k + "$",
  };
  for (const auto& m : malformed) {
    EXPECT_FALSE(IsPasswordDigest(m)) << m;
    EXPECT_FALSE(PasswordMatches("pw", m)) << m;
  }
  // The bound is inclusive: the maximum passes, one more is refused above.
  EXPECT_TRUE(IsPasswordDigest("$pbkdf2-sha256$i=" + IntToStr(MaxPasswordIterations) + "$" + salt + "$" + k));
}

}  // namespace
