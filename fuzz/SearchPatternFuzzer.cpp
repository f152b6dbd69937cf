// Finding: a query (the first line of the input) read through the romaji
// dictionary into a pattern, whose parts this program splits and compiles
// itself, run over a text (the rest) folded as names are. The two ways of
// searching must agree: the place of the query in one name, and the pass
// through many names ended by line breaks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SearchText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\n');
  // A query is what one types into a field: a few dozen characters.
  const std::string query = input.substr(0, std::min<size_t>(end, 64));
  std::string text = end == std::string::npos ? "" : SearchFold(input.substr(end + 1));
  for (char& c : text)
    if (c == '\n') c = ' ';
  const TSearchPattern pattern(query);
  const TSearchHit hit = pattern.Find(text);
  TSearchPattern::TScan scan;
  const size_t next = pattern.Next(text + "\n", 0, scan);
  if ((hit == TSearchHit::None) != (next == std::string_view::npos)) std::abort();
  if (hit == TSearchHit::Start && next != 0) std::abort();
  return 0;
}
