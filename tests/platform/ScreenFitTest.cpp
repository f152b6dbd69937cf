// Restored window rectangles against the screens there are now: plain
// geometry, no application.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "impl/ScreenFit.h"

// Found by argument-dependent lookup, so beside ScreenRect.
void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

TEST(ScreenFit, AWindowComesBackWhereItsTitleBarCanBeGrabbedAndNoLargerThanTheScreen) {
  const std::vector<ScreenRect> one = {{0, 0, 1280, 1024}};
  // A wide screen with a panel at the bottom, and a smaller one on its right.
  const std::vector<ScreenRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    std::vector<ScreenRect> areas;
    ScreenRect saved, restored;
  };
  const Case cases[] = {
      {"inside: as saved", one, {130, 90, 500, 300}, {130, 90, 500, 300}},
      {"partly off the right, title bar within reach: as saved", one, {1100, 100, 500, 300}, {1100, 100, 500, 300}},
      {"a narrow window with all its title bar inside: as saved", one, {1220, 100, 60, 40}, {1220, 100, 60, 40}},
      {"on a monitor since unplugged: moved onto the screen", one, {3000, 2000, 500, 300}, {780, 724, 500, 300}},
      {"only a corner shows: moved inside", one, {1210, 984, 500, 300}, {780, 724, 500, 300}},
      {"title bar above the screen: moved down", one, {100, -10, 500, 300}, {100, 0, 500, 300}},
      {"title bar under the panel: moved up", two, {100, 1030, 500, 300}, {100, 740, 500, 300}},
      {"larger than the screen: shrunk to it", {{0, 0, 512, 384}}, {130, 90, 1000, 650}, {0, 0, 512, 384}},
      {"wider than the screen: only the width shrinks", one, {100, 100, 1500, 300}, {0, 100, 1280, 300}},
      {"beyond the right screen: onto it", two, {4000, 100, 500, 300}, {2700, 100, 500, 300}},
      {"across both screens, most of the title bar on one: as saved", two, {1800, 100, 500, 300},
       {1800, 100, 500, 300}},
      // The centre (1950,1650) is 31 columns and 611 rows from the left
      // screen's area, 627 rows below the right one.
      {"below both: onto the screen nearest to its centre", two, {1700, 1500, 500, 300}, {1420, 740, 500, 300}},
      {"edges beyond any int sum", one, {INT_MAX - 10, INT_MIN, 500, 300}, {780, 0, 500, 300}},
      {"no screens: as saved", {}, {3000, 2000, 500, 300}, {3000, 2000, 500, 300}},
      {"screens without size count as none", {{0, 0, 0, 0}}, {3000, 2000, 500, 300}, {3000, 2000, 500, 300}},
  };
  for (const Case& c : cases) {
    const ScreenRect restored = FitOntoScreens(c.saved, c.areas);
    EXPECT_EQ(restored, c.restored) << c.what;
    EXPECT_EQ(FitOntoScreens(restored, c.areas), restored) << c.what << ", fitted again";
  }
}

// Saved at another display scale: kept only where all of it lies on one
// screen, else moved the least way onto the screen that holds most of its
// title bar.
TEST(ScreenFit, AWindowSavedAtAnotherScaleComesBackWhollyOnAScreen) {
  const std::vector<ScreenRect> one = {{0, 0, 1280, 1024}};
  const std::vector<ScreenRect> two = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    std::vector<ScreenRect> areas;
    ScreenRect saved, restored;
  };
  const Case cases[] = {
      {"inside: as saved", one, {130, 90, 500, 300}, {130, 90, 500, 300}},
      {"hanging below a screen of 960 x 600: moved up", {{0, 0, 960, 600}}, {300, 285, 614, 351},
       {300, 249, 614, 351}},
      {"partly off the right: moved left", one, {1100, 100, 500, 300}, {780, 100, 500, 300}},
      {"across both screens: onto the one with most of its title bar", two, {1800, 100, 500, 300},
       {1920, 100, 500, 300}},
      {"larger than the screen: shrunk to it", {{0, 0, 512, 384}}, {130, 90, 1000, 650}, {0, 0, 512, 384}},
      {"no screens: as saved", {}, {3000, 2000, 500, 300}, {3000, 2000, 500, 300}},
  };
  for (const Case& c : cases) {
    const ScreenRect restored = FitOntoScreens(c.saved, c.areas, FitRule::WhollyInside);
    EXPECT_EQ(restored, c.restored) << c.what;
    EXPECT_EQ(FitOntoScreens(restored, c.areas, FitRule::WhollyInside), restored) << c.what << ", fitted again";
    EXPECT_EQ(FitOntoScreens(restored, c.areas), restored) << c.what << ", then kept at the same scale";
  }
}

}  // namespace
