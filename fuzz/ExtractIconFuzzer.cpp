// ExtractIconA on a file of the fuzzer's bytes. The first byte picks the
// file's name, since the name decides how some kinds are read (.png, .svg
// and .desktop by name; .ico, .exe and .dll by content, their name only
// telling "damaged" from "no icon kind").
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzWorld.h"
#include "Graphics.h"
#include "ShellApi.h"
#include "impl/Images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::MakeApplication();
  static const char* const kExtensions[] = {".ico", ".exe", ".dll", ".bmp", ".png", ".svg", ".desktop"};
  static const std::string folder = fuzz::MakeFolder("extract");
  const std::string path = folder + "file" + kExtensions[data[0] % std::size(kExtensions)];
  fuzz::WriteFile(path, fuzz::Text(data + 1, size - 1));

  HICON icon = ExtractIconA(nullptr, path.c_str(), 0);
  if (icon && icon != NoIconKind()) {
    // A picture handed out is always the icon size.
    const TImage image = IconImage(icon);
    if (!image || image->image.size() != QSize(32, 32)) std::abort();
    if (!DestroyIcon(icon)) std::abort();
  }
  // Only the first icon is served.
  HICON second = ExtractIconA(nullptr, path.c_str(), 1);
  if (second && second != NoIconKind()) std::abort();
  return 0;
}
