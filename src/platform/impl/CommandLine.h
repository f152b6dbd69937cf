// Splitting a command line into a program and its arguments, the way
// Windows programs split theirs. Plain text in, parts out; no file system.
// Left out: the caret escapes of the Windows command interpreter, since a
// line never passes through one. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

namespace processes {

// The parts of line: the program first, then each argument; no parts for a
// line of blanks only. Blanks (space, tab) separate parts outside double
// quotes. In the arguments, 2n backslashes before a quote stand for n
// backslashes and the quote groups, 2n+1 for n backslashes and a literal
// quote; other backslashes are literal; inside quotes, two quotes in a row
// are one literal quote. The first part, the program, takes no escapes: its
// quotes only group, as backslashes there are folder separators on Windows.
// An empty quoted part ("") is an empty part, so a line that starts with ""
// splits the rest as arguments.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace processes
