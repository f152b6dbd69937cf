// The click point read back from the desktop icon file's text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzWorld.h"
#include "desktop/ClickPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int value = ReadClickPoint(fuzz::Text(data, size));
  // The decimal text of any value reads back as that value.
  if (ReadClickPoint(std::to_string(value)) != value) std::abort();
  if (size >= 8) {
    int x, y;
    __builtin_memcpy(&x, data, 4);
    __builtin_memcpy(&y, data + 4, 4);
    const int point = ClickPoint(x, y);
    if (ReadClickPoint(std::to_string(point)) != point) std::abort();
  }
  return 0;
}
