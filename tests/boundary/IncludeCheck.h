// The check that keeps the system on its side of the platform: it reads the
// #include lines of every source file of the system and lets through only
// the platform's public headers, the system's own headers and a short,
// named list of standard C++ headers that do not reach the operating system.
//
// It reads text and compiles nothing, so it says the same under every
// compiler. It reads what the preprocessor would: lines joined by a trailing
// backslash, comments left out, blanks anywhere around the '#' and inside
// the brackets. It does not evaluate #if: an include that a condition turns
// off still counts. An include by a macro name cannot be read and is refused.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace boundary {

// One include the system may not have.
struct Violation {
  std::string file;     // relative to the folder that holds src/
  int line = 0;         // 1-based, the line that starts the directive
  std::string include;  // as written, e.g. "<cstdio>" or "\"platform/impl/Handles.h\""
  std::string reason;
};

// Checks every .cpp and .h of the system's folders under srcRoot (the
// program's src/ folder) and src/main.cpp. A folder of srcRoot that is
// neither the platform nor a known folder of the system is a violation too,
// so that a new subsystem cannot escape the check by its name.
std::vector<Violation> CheckSystemIncludes(const std::filesystem::path& srcRoot);

// Checks the platform's public headers (src/platform/include under srcRoot)
// for what would tie the system to the platform's insides without an
// include: a Qt name (a class, a function or the Qt namespace) outside the
// comments, and a friend that is no class of the public headers (an
// implementation class that reaches into a control's private part). The
// include of a violation holds the name found.
std::vector<Violation> CheckPublicHeaders(const std::filesystem::path& srcRoot);

// "src/shell/X.cpp:12: #include <cstdio>: <reason>", as a compiler would
// name a place.
std::string Describe(const Violation& violation);

}  // namespace boundary
