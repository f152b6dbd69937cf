// The settings and page list readers: lines in, values out, no window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datafiles/SavedData.h"

namespace {

TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& l : lines) list.Add(l);
  return list;
}

TEST(SavedData, SettingsLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool below;
    std::optional<int> style;
    std::optional<bool> locked;
    std::optional<std::string> password;
    bool method2;
  };
  const std::vector<Case> cases = {
      {"all five", {"下側", "2", "ロック", "$pbkdf2-sha256$x", "Method2"}, true, 2, true, "$pbkdf2-sha256$x", true},
      {"two lines keep the rest", {"下側", "1"}, true, 1, std::nullopt, std::nullopt, false},
      {"four lines: no method line", {"上側", "0", "フリー", ""}, false, 0, false, "", false},
      {"anything but 下側 is above", {"x", " -7 "}, false, -7, std::nullopt, std::nullopt, false},
      {"a style that is no number stops there", {"下側", "x", "ロック", "pw", "Method2"}, true, std::nullopt,
       std::nullopt, std::nullopt, false},
      {"a missing style line", {"下側"}, true, std::nullopt, std::nullopt, std::nullopt, false},
      {"an empty file", {}, false, std::nullopt, std::nullopt, std::nullopt, false},
      {"only Method2 counts", {"上側", "0", "ロック", "", "method2"}, false, 0, true, "", false},
  };
  for (const Case& c : cases) {
    const TSettingsLines read = ReadSettingsLines(Lines(c.lines));
    EXPECT_EQ(read.TabsBelow, c.below) << c.what;
    EXPECT_EQ(read.TabStyle, c.style) << c.what;
    EXPECT_EQ(read.Locked, c.locked) << c.what;
    EXPECT_EQ(read.StoredPassword, c.password) << c.what;
    EXPECT_EQ(read.Method2, c.method2) << c.what;
  }
}

TEST(SavedData, PageListLines) {
  const std::string marker = "//HIDE PAGES//";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::optional<int>> numbers;  // current, top, left, width, height
    std::string first;
    std::vector<std::string> more;
    bool hasMarker;
    std::vector<std::string> hidden;
  };
  const std::vector<Case> cases = {
      {"pages and hidden pages", {"1", "10", "20", "614", "351", "a", "b", marker, "h0", "h1"},
       {1, 10, 20, 614, 351}, "a", {"b"}, true, {"h0", "h1"}},
      {"the marker at line six", {"0", "0", "0", "1", "1", "a", marker, "h"}, {0, 0, 0, 1, 1}, "a", {}, true, {"h"}},
      {"line five is a name, even the marker's", {"0", "0", "0", "1", "1", marker, "b"}, {0, 0, 0, 1, 1}, marker,
       {"b"}, false, {}},
      {"no marker: every name is visible", {"0", "0", "0", "1", "1", "a", "b", "c"}, {0, 0, 0, 1, 1}, "a",
       {"b", "c"}, false, {}},
      {"numbers that are none, or beyond 32 bits", {"x", "4294967297", "", "-5", "7"},
       {std::nullopt, std::nullopt, std::nullopt, -5, 7}, "", {}, false, {}},
      {"a short list", {"2"}, {2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "", {}, false, {}},
  };
  for (const Case& c : cases) {
    const TPageListLines read = ReadPageListLines(Lines(c.lines), marker);
    const std::vector<std::optional<int>> numbers = {read.CurrentTab, read.Top, read.Left, read.Width, read.Height};
    EXPECT_EQ(numbers, c.numbers) << c.what;
    EXPECT_EQ(read.FirstName, c.first) << c.what;
    EXPECT_EQ(read.MoreNames, c.more) << c.what;
    EXPECT_EQ(read.HasMarker, c.hasMarker) << c.what;
    EXPECT_EQ(read.HiddenNames, c.hidden) << c.what;
  }
}

}  // namespace
