// The bitmap loader: TBitmap::LoadFromFile on a .bmp file of the fuzzer's
// bytes, with the check for rows that end before the last pixel.
#include <cstdint>
#include <cstdlib>

#include "FuzzWorld.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "impl/IconDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeApplication();
  static const std::string path = fuzz::MakeFolder("bitmap") + "picture.bmp";
  icons::BitmapPixelsPresent(icons::Bytes(data, size));
  fuzz::WriteFile(path, fuzz::Text(data, size));
  TBitmap bitmap;
  try {
    bitmap.LoadFromFile(path);
  } catch (const EInvalidGraphic&) {
    // No bitmap: the picture stays empty.
    if (!bitmap.Empty()) std::abort();
    return 0;
  }
  if (bitmap.Empty() || bitmap.Width() < 1 || bitmap.Height() < 1) std::abort();
  bitmap.Pixel(0, 0);
  bitmap.Pixel(bitmap.Width() - 1, bitmap.Height() - 1);
  return 0;
}
