// Splitting a command line by the Windows rules (CommandLine.h). A pure
// function: nothing here looks at files or the environment.
#include "CommandLine.h"

namespace processes {

// The program and the arguments are read by separate loops, because only the second gives
// backslashes and doubled quotes a meaning. A quote left open runs to the end of the line without
// an error.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string> parts;
  size_t i = 0, n = line.size();
  while (i < n && blank(line[i])) ++i;
  if (i == n) return parts;

  std::string program;
  bool quoted = false;
  for (; i < n && (quoted || !blank(line[i])); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      program += line[i];
  }
  parts.push_back(program);

  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i == n) break;
    std::string arg;
    quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      if (line[i] == '\\') {
        size_t count = 0;
        for (; i < n && line[i] == '\\'; ++i) ++count;
        const bool beforeQuote = i < n && line[i] == '"';
        // Three backslashes before a quote add one here, and the odd one makes the next line take
        // the quote as text. Two also add one, but the quote stays for the next pass, which
        // toggles quoted.
        arg.append(beforeQuote ? count / 2 : count, '\\');
        if (beforeQuote && count % 2 == 1) arg += line[i++];
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    parts.push_back(arg);
  }
  return parts;
}

}  // namespace processes
