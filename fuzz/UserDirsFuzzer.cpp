// The user-dirs.dirs parser that names the desktop folder.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "impl/DesktopFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = desktop::DesktopDirFromUserDirs(fuzz::Text(data, size), "/home/user");
  // Nothing, or an absolute path without a trailing slash (the root alone
  // keeps its slash).
  if (folder.empty()) return 0;
  if (folder[0] != '/') std::abort();
  if (folder.size() > 1 && folder.back() == '/') std::abort();
  return 0;
}
