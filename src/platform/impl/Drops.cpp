// Dropped files.
//
// Copies of the original: a drop handle lists the dropped paths, the count
// comes with the index 0xFFFFFFFF, a path is copied cut to the buffer, and
// DragFinish releases the handle. Left out: the drop point, and drops of
// anything that is not a local file or folder.
#include "Drops.h"

#include <cstring>
#include <set>

namespace {
struct DropData {
  std::vector<std::string> paths;
};
std::set<HWND>& Accepting() {
  static std::set<HWND> windows;
  return windows;
}
}  // namespace

namespace drops {
HDROP MakeDrop(std::vector<std::string> paths) { return reinterpret_cast<HDROP>(new DropData{std::move(paths)}); }
void SetAccepting(HWND hwnd, bool accept) {
  if (accept) {
    Accepting().insert(hwnd);
  } else {
    Accepting().erase(hwnd);
  }
}
bool IsAccepting(HWND hwnd) { return Accepting().count(hwnd) != 0; }
}  // namespace drops

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  if (!drop) return 0;
  const auto& paths = reinterpret_cast<DropData*>(drop)->paths;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& path = paths[index];
  if (!buffer) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) { delete reinterpret_cast<DropData*>(drop); }
