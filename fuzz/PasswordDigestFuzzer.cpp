// The digest parser of the lock password: IsPasswordDigest, and
// PasswordMatches on a password and a stored string. The input is the
// password, a line break, then the stored string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzWorld.h"
#include "datafiles/PasswordDigest.h"

namespace {

// A stored digest states its own iteration count, and PasswordMatches
// derives with it: a count in the hundreds of thousands costs a fifth of a
// second, and the fuzzer soon learns to state one. The parse is what is
// fuzzed here, not PBKDF2, so digests stating more iterations than this are
// only parsed, not matched.
constexpr long kMostIterations = 1000;

// The count of a string IsPasswordDigest accepted: "$pbkdf2-sha256$i=<count>$...".
long StatedIterations(const std::string& stored) {
  const std::size_t at = stored.find("$i=");
  return at == std::string::npos ? 0 : std::strtol(stored.c_str() + at + 3, nullptr, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = fuzz::Text(data, size);
  const std::size_t split = input.find('\n');
  const std::string text = split == std::string::npos ? std::string() : input.substr(0, split);
  const std::string stored = split == std::string::npos ? input : input.substr(split + 1);

  const bool digest = IsPasswordDigest(stored);
  if (digest) {
    const long iterations = StatedIterations(stored);
    if (iterations <= 0) std::abort();
    if (iterations > kMostIterations) return 0;
  }
  const bool matches = PasswordMatches(text, stored);
  // The empty password matches only the empty value; any other only a digest.
  if (text.empty() && matches != stored.empty()) std::abort();
  if (!text.empty() && matches && !digest) std::abort();
  return 0;
}
