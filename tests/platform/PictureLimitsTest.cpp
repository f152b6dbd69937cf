// Icon sources that would cost without bound. Each is bounded by what it
// is, never by a clock: a regression hangs, and the guard ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HangGuard.h"
#include "IconFixtures.h"
#include "TestEnv.h"

namespace {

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

}  // namespace
