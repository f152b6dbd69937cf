// The cache of decoded pictures kept between runs: picture_cache::ParseWhole
// on the fuzzer's bytes (after the first, which picks whether their
// checksums are made right first) at two display scales, then the run's own path over
// them as the user's cache file: a bitmap and a PNG are found there or
// decoded, and the file written again at the end of the run must read back
// whole, with the two pictures in it.
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The bytes with their checksums made right where the layout lets them be
// found, so that the fuzzer reaches past them into the entries.
std::string Sealed(std::string bytes) {
  using picture_cache::kEntryBytes;
  using picture_cache::kHeaderBytes;
  if (bytes.size() < kHeaderBytes) return bytes;
  std::uint32_t count, paths;
  std::memcpy(&count, bytes.data() + 20, 4);
  std::memcpy(&paths, bytes.data() + 24, 4);
  const std::uint64_t indexEnd = kHeaderBytes + std::uint64_t{count} * kEntryBytes + paths;
  if (indexEnd > bytes.size()) return bytes;
  const std::uint64_t dataStart = (indexEnd + 15) / 16 * 16;
  for (std::uint32_t i = 0; i < count; ++i) {
    char* entry = bytes.data() + kHeaderBytes + std::size_t{i} * kEntryBytes;
    std::uint32_t offset;
    std::uint16_t width, height;
    std::memcpy(&offset, entry + 56, 4);
    std::memcpy(&width, entry + 60, 2);
    std::memcpy(&height, entry + 62, 2);
    const std::uint64_t at = dataStart + offset, n = std::uint64_t{width} * height * 4;
    if (at + n > bytes.size()) continue;
    const std::uint32_t sum = picture_cache::PixelSum(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n);
    std::memcpy(entry + 68, &sum, 4);
  }
  std::memset(bytes.data() + 40, 0, 8);
  const std::uint64_t sum = picture_cache::Checksum(reinterpret_cast<const std::uint8_t*>(bytes.data()), indexEnd);
  std::memcpy(bytes.data() + 40, &sum, 8);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MakeWorld();
  fuzz::SilenceQt();
  // The clock below is a test seam, which lives in a scope of its own.
  static seams::TestScope scope;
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
  // The first byte picks: the bytes as they are, or sealed.
  if (size == 0) return 0;
  const std::string raw = fuzz::Text(data + 1, size - 1);
  const std::string bytes = data[0] & 1 ? Sealed(raw) : raw;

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
