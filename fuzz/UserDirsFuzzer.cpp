// The user-dirs.dirs parser that names the desktop and pictures folders.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "impl/DesktopFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::Text(data, size);
  for (const std::string& folder : {desktop::DesktopDirFromUserDirs(text, "/home/user"),
                                    desktop::UserDirFromUserDirs(text, "/home/user", "XDG_PICTURES_DIR")}) {
    // Nothing, or an absolute path without a trailing slash (the root alone
    // keeps its slash).
    if (folder.empty()) continue;
    if (folder[0] != '/') std::abort();
    if (folder.size() > 1 && folder.back() == '/') std::abort();
  }
  return 0;
}
