// Finding programs along PATH and making paths absolute (PathSearch.h).
#include "PathSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "Paths.h"

namespace processes {

std::string SearchPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  const std::string list = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
  std::string firstFile;
  size_t start = 0;
  // Runs once more than there are colons: "/a::/b" gives "/a", the empty folder and "/b".
  for (;;) {
    size_t colon = list.find(':', start);
    std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st;
    // stat follows links, and the test for a regular file passes over a folder that happens to
    // have the name.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      // AT_EACCESS tests the effective user's rights, which count when the program is started, not
      // the real user's.
      if (faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0) return candidate;
      if (firstFile.empty()) firstFile = candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return firstFile;
}

std::string AbsolutePath(const std::string& path, const std::string& directory) {
  if (!path.empty() && path[0] == '/') return path;
  std::string base = directory.empty() ? paths::CurrentDir() : directory;
  // A relative directory is itself taken from the current folder: "x" in "bin", from "/home",
  // gives "/home/bin/x". Any ".." stays in the text.
  if (base[0] != '/') base = paths::CurrentDir() + "/" + base;
  if (base.back() != '/') base += '/';
  return base + path;
}

}  // namespace processes
