// The icon file reader: the directory of an .ico or .cur file, the choice of
// the entry nearest to the icon size, and the decoding of that entry.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "impl/IconDecoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const icons::Bytes bytes(data, size);
  const bool looks = icons::LooksLikeIconFile(bytes);
  const std::vector<icons::IconEntry> entries = icons::ParseIconDirectory(bytes);
  // A directory is read only from what looks like an icon file, and every
  // entry it gives has its data inside the buffer.
  if (!looks && !entries.empty()) std::abort();
  for (const icons::IconEntry& e : entries) {
    if (e.width < 1 || e.width > 256 || e.height < 1 || e.height > 256) std::abort();
    if (e.location > size || e.bytes > size - e.location) std::abort();
  }
  const std::vector<std::size_t> order = icons::PreferenceOrder(entries, 32);
  if (order.size() != entries.size()) std::abort();
  const QImage image = icons::IconFromIconFile(bytes, 32);
  if (!image.isNull() && (entries.empty() || image.width() > 1024 || image.height() > 1024)) std::abort();
  const QImage square = icons::FitToSquare(image, 32);
  if (!image.isNull() && square.size() != QSize(32, 32)) std::abort();
  return 0;
}
