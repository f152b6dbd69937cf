// The cache of decoded pictures kept between runs: picture_cache::ParseWhole
// on the fuzzer's bytes at two display scales, then the run's own path over
// them as the user's cache file: a bitmap and a PNG are found there or
// decoded, and the file written again at the end of the run must read back
// whole, with the two pictures in it.
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzWorld.h"
#include "Graphics.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "TestSeams.h"
#include "impl/PictureCache.h"

namespace {

std::string Encoded(const char* format, QRgb colour) {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  fuzz::SilenceQt();
  static const std::string folder = fuzz::MakeFolder("pictures");
  static const std::string bitmap = folder + "p.bmp", png = folder + "p.png";
  static const bool made = [] {
    fuzz::WriteFile(bitmap, Encoded("BMP", qRgb(200, 40, 10)));
    fuzz::WriteFile(png, Encoded("PNG", qRgb(10, 40, 200)));
    // Files made now count as settled, so that their pictures are kept.
    seams::SetFileRecordClock(4102444800);
    return true;
  }();
  (void)made;
  const std::string bytes = fuzz::Text(data, size);

  for (int pixels : {32, 64}) {
    const auto parsed = picture_cache::ParseWhole(bytes, pixels);
    if (parsed && (parsed->pictures > parsed->entries || !parsed->allFound)) std::abort();
  }

  picture_cache::Forget();
  picture_cache::ForgetRecentPictures();
  const std::string cache = picture_cache::CachePath();
  if (cache.empty()) std::abort();
  fuzz::WriteFile(cache, bytes);
  try {
    TBitmap b;
    b.LoadFromFile(bitmap);
  } catch (const std::exception&) {
  }
  DestroyIcon(ExtractIconA(nullptr, png.c_str(), 0));
  picture_cache::Save();
  const std::string written = ReadAll(cache);
  if (written != bytes) {
    const auto parsed = picture_cache::ParseWhole(written, 32);
    if (!parsed || !parsed->allFound || parsed->pictures < 2) std::abort();
  }
  return 0;
}
