// The icon image decoder: one picture of an icon file or an RT_ICON
// resource, PNG or a device-independent bitmap with its AND mask.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "impl/IconDecoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image = icons::DecodeIconImage(icons::Bytes(data, size));
  if (image.isNull()) return 0;
  // Larger pictures than 1024 pixels a side are refused as no icons.
  if (image.width() < 1 || image.height() < 1 || image.width() > 1024 || image.height() > 1024) std::abort();
  if (icons::FitToSquare(image, 32).size() != QSize(32, 32)) std::abort();
  return 0;
}
