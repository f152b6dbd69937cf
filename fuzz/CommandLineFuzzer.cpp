// A command line as a program path and its parameters arrive from a page
// file, split into the program and its arguments.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "impl/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> parts = processes::SplitCommandLine(line);
  // Splitting only drops characters (blanks, quotes, escaping backslashes).
  std::size_t total = 0;
  for (const std::string& part : parts) total += part.size();
  if (total > size) std::abort();
  // A line without quotes splits at its blanks and nowhere else.
  if (line.find('"') == std::string::npos) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (char c : line) {
      if (c == ' ' || c == '\t') {
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
      } else {
        word += c;
        inWord = true;
      }
    }
    if (inWord) words.push_back(word);
    if (words != parts) std::abort();
  }
  return 0;
}
