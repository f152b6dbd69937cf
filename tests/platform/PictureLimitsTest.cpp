// Icon sources that would cost without bound: directories of thousands of
// entries, pictures that state huge sizes, files of hundreds of megabytes.
// Each is bounded by what it is, never by a clock: a regression either
// hangs (and the guard ends it) or shows a picture it must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics.h"
#include "HangGuard.h"
#include "IconFixtures.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "impl/Pictures.h"
#include "impl/RecentCache.h"

namespace {

constexpr std::uint64_t kMegabyte = 1 << 20;

// Each file here lists 65,535 pictures that do not decode. Decoding every
// one in turn would take from minutes (a full picture that fails at its
// last row, about 10 ms each) to hours (a header stating 5,600 x 5,600
// pixels); looking up each program picture by a search of the directory
// would add the square of the count. Only the best few are tried, and a
// stated size beyond any icon's is refused before decoding.
TEST(IconFiles, ThousandsOfEntriesThatDoNotDecodeCostAFewDecodes) {
  const std::string huge = PngStatingRows(5600, 5600, 45);
  const std::string slow = PngStatingRows(1024, 1024, 1023);
  ASSERT_TRUE(icons::DecodeIconImage(AsBytes(slow)).isNull()) << "the fixture must fail only at its end";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"an icon file of entries stating 5,600 pixels", SharedIconFile(65535, 0, huge)},
      {"an icon file of entries failing at their last row", SharedIconFile(65535, 0, slow)},
      {"a program whose group lists pictures failing at their last row", SharedPictureProgram(65535, slow)},
  };
  const std::string dir = MakeTempDir();
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir + std::to_string(++n) + ".bin";
    WriteFile(path, c.bytes);
    HangGuard guard(std::string("extracting the icon of ") + c.name);
    EXPECT_EQ(Extract(path), "none") << c.name;
  }
}

// Pictures beyond the limits read as pictures that do not decode; those at
// the limits still show.
TEST(PictureLimits, PicturesOverTheLimitsHaveNoIcon) {
  const std::string dir = MakeTempDir();
  const std::string blueSquare =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100000 100000'>"
      "<rect width='100000' height='100000' fill='#0000ff'/></svg>";
  std::string nested = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>";
  for (int i = 0; i < 100000; ++i) nested += "<g>";
  nested += "<rect width='10' height='10' fill='#0000ff'/>";
  for (int i = 0; i < 100000; ++i) nested += "</g>";
  nested += "</svg>";
  const std::string padded = blueSquare.substr(0, blueSquare.size() - 6) + "<!--" +
                             std::string(pictures::kMaxScalableBytes, ' ') + "--></svg>";
  const std::string farEntry = IconDib(24, 32, kRed);
  const std::uint64_t farAt = 400 * kMegabyte;
  const std::string farDirectory = U16(0) + U16(1) + U16(1) + std::string{32, 32, 0, 0} + U16(1) + U16(24) +
                                   U32(static_cast<std::uint32_t>(farEntry.size())) +
                                   U32(static_cast<std::uint32_t>(farAt));
  WriteSparseFile(dir + "far.ico", 500 * kMegabyte, {{0, farDirectory}, {farAt, farEntry}});
  WriteSparseFile(dir + "long.png", 500 * kMegabyte, {{0, Png(32, 32, kRed)}});

  struct Case {
    std::string name;
    std::string bytes;  // none: the file is made above
    std::string expected;
  };
  const Case cases[] = {
      {"at-limit.png", BlackPng(2048, 2048), "32x32 #000000"},
      {"one-row-over.png", BlackPng(2048, 2049), "none"},
      {"stating-30000.png", PngStatingRows(30000, 30000, 2), "none"},
      {"view-box.svg", blueSquare, "32x32 #0000ff"},
      {"nested.svg", nested, "none"},
      {"padded.svg", padded, "none"},
      {"compressed.svg", Gzip(blueSquare), "none"},
      {"far.ico", "", "none"},   // the entry lies beyond the bytes read
      {"long.png", "", "none"},  // a picture file beyond the bytes read
      {"entry.desktop",
       "[Desktop Entry]\nType=Application\nName=Entry\nExec=true\nIcon=" + dir + "one-row-over.png\n", "none"},
  };
  for (const Case& c : cases)
    if (!c.bytes.empty()) WriteFile(dir + c.name, c.bytes);
  for (const Case& c : cases) {
    HangGuard guard("extracting the icon of " + c.name);
    EXPECT_EQ(Extract(dir + c.name), c.expected) << c.name;
  }
}

TEST(PictureLimits, BitmapsOverTheLimitsDoNotDecode) {
  const std::string dir = MakeTempDir();
  WriteSparseFile(dir + "long.bmp", 500 * kMegabyte, {{0, BitmapFile({24, 0, 32, 32}, Quarter(kRed, kBlue))}});
  struct Case {
    std::string name;
    std::string bytes;  // none: the file is made above
    int width;          // 0: EInvalidGraphic
  };
  const Case cases[] = {
      {"at-limit.bmp", RleBitmapStating(2048, 2048), 2048},
      {"one-row-over.bmp", RleBitmapStating(2048, 2049), 0},
      {"stating-5600.bmp", RleBitmapStating(5600, 5600), 0},  // 31 MB of pixels
      {"long.bmp", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) WriteFile(dir + c.name, c.bytes);
    TBitmap bitmap;
    if (c.width == 0) {
      EXPECT_THROW(bitmap.LoadFromFile(dir + c.name), EInvalidGraphic);
    } else {
      ASSERT_NO_THROW(bitmap.LoadFromFile(dir + c.name));
      EXPECT_EQ(bitmap.Width(), c.width);
    }
  }
}

// A program is read in pieces, its headers and the section of its
// resources, wherever in the file that lies.
TEST(PictureLimits, AProgramsResourcesAreFoundFarIntoItsFile) {
  const std::string path = MakeTempDir() + "far.exe";
  const ProgramParts parts = ProgramLaidOut(false, ResourceSectionOf(IconResources()), 300 * kMegabyte);
  WriteSparseFile(path, 400 * kMegabyte, {{0, parts.headers}, {parts.sectionAt, parts.section}});
  EXPECT_EQ(Extract(path), "32x32 #ff0000");
}

// The caches of decoded pictures keep the most recently used, within a
// count and a size.
TEST(PictureLimits, CachesDropTheLeastRecentlyUsed) {
  struct Step {
    const char* action;  // "put" or "find"
    std::string path;
    int version;
    std::size_t bytes;                   // of what is put
    bool found;                          // of a find
    std::vector<std::string> expected;  // the paths held after the step, most recent first
  };
  const Step steps[] = {
      {"put", "a", 1, 3, false, {"a"}},
      {"put", "b", 1, 3, false, {"b", "a"}},
      {"put", "c", 1, 3, false, {"c", "b", "a"}},
      {"find", "a", 1, 0, true, {"a", "c", "b"}},
      {"put", "d", 1, 3, false, {"d", "a", "c"}},        // over three entries
      {"put", "e", 1, 4, false, {"e", "d", "a"}},        // over three, then over ten bytes
      {"put", "f", 1, 11, false, {"e", "d", "a"}},       // larger than the whole cache
      {"find", "d", 2, 0, false, {"e", "d", "a"}},       // another version of the file
      {"put", "d", 2, 1, false, {"d", "e", "a"}},        // replaces the old version
      {"find", "b", 1, 0, false, {"d", "e", "a"}},
      {"put", "g", 1, 6, false, {"g", "d"}},             // over ten bytes: two go
  };
  RecentCache<std::string> cache(3, 10, [](const std::string& v) { return v.size(); });
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " " + s.path);
    const FileStamp stamp{s.version, 0, 0};
    if (std::string(s.action) == "put")
      cache.Put(s.path, stamp, std::string(s.bytes, 'x'));
    else
      EXPECT_EQ(cache.Find(s.path, stamp) != nullptr, s.found);
    EXPECT_EQ(cache.Paths(), s.expected);
  }
}

// The bitmap cache within the program: a picture of a few hundred bytes of
// file can be megabytes of pixels, and the cache lets old ones go.
TEST(PictureLimits, TheBitmapCacheKeepsItsSize) {
  const std::string dir = MakeTempDir();
  const std::size_t count = pictures::kCachedBytes / pictures::kMaxPixels + 1;
  std::vector<TImage> first;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string path = dir + std::to_string(i) + ".bmp";
    WriteFile(path, RleBitmapStating(2048, 2048));
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    first.push_back(bitmap.Image());
  }
  TBitmap oldest, newest;
  oldest.LoadFromFile(dir + "0.bmp");
  newest.LoadFromFile(dir + std::to_string(count - 1) + ".bmp");
  EXPECT_NE(oldest.Image(), first.front()) << "the least recently used picture was let go and decoded again";
  EXPECT_EQ(newest.Image(), first.back()) << "the most recent one is still shared";
}

}  // namespace
