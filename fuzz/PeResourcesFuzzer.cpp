// The resource walker of Windows programs and libraries: the PE headers,
// the section table, the three levels of the resource tree, the first icon
// group and the RT_ICON pictures it lists.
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
  const bool program = icons::LooksLikePortableExecutable(bytes);
  const QImage image = icons::IconFromPortableExecutable(bytes, 32);
  if (!program && !image.isNull()) std::abort();
  if (!image.isNull() && (image.width() > 1024 || image.height() > 1024)) std::abort();
  return 0;
}
