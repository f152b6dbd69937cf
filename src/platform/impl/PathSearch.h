// Where the name of a program leads: a bare name along PATH, a relative path
// from the folder it is given in. Left out: the application paths of the
// Windows registry, and the Windows habit of looking in the current folder
// before PATH. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>

namespace processes {

// The program a bare name means: the first executable file of that name in a
// PATH folder, else the first file of that name at all (so that starting it
// tells why it cannot run), else the empty text. An empty folder in PATH is
// the current folder, as the shell reads it; an unset PATH is
// "/usr/local/bin:/usr/bin:/bin".
std::string SearchPath(const std::string& name);

// A relative path is relative to directory when one is given, else to the
// current folder, as FindExecutableA reads it. An absolute path is itself.
std::string AbsolutePath(const std::string& path, const std::string& directory);

}  // namespace processes
