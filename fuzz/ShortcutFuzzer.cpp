// The shortcut reader: the target path that TfrmMain::ReadShortcutTarget
// finds in the bytes of a .lnk file.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "MainUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  static const std::string path = fuzz::MakeFolder("shortcut") + "link.lnk";
  fuzz::WriteFile(path, fuzz::Text(data, size));
  const std::string target = TfrmMain::ReadShortcutTarget(path);
  // The target is the path itself or text of the file, never past its end.
  if (target != path && target.size() > size) std::abort();
  return 0;
}
