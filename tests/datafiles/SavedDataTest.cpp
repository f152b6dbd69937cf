// The settings and page list readers: lines in, values out, no window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "datafiles/SavedData.h"

namespace {

// Hands the readers a list that is already split, so neither test depends on a file or on how line
// breaks are parsed.
TStringList Lines(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& l : lines) list.Add(l);
  return list;
}

TEST(SavedData, SettingsLines) {
  // 43 characters is the length of 32 bytes in unpadded base64. The prefix up to the salt takes
  // 24, so the case that keeps 30 characters ends six characters into the salt and has no hash at
  // all.
  const std::string digest = "$pbkdf2-sha256$i=600000$MDEyMzQ1Njc4OWFiY2RlZg$" + std::string(43, 'A');
  // Differs from digest only in its iteration count, so its refusal can come only from that count.
  const std::string tooCostly = "$pbkdf2-sha256$i=10000000$MDEyMzQ1Njc4OWFiY2RlZg$" + std::string(43, 'A');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool below;
    // An empty optional means no usable number was read, which differs from a stored 0. The value
    // is not range-checked: " -7 " comes back as -7.
    std::optional<int> style;
    std::optional<bool> locked;
    // An empty string is a password line that is present but blank. No value means the line is
    // missing or holds a refused digest.
    std::optional<std::string> password;
    bool method2;
    // Damage never discards the fields that could be read. A file ending after two or four lines
    // is not damaged, but one without a style line is.
    bool damaged;
  };
  const std::vector<Case> cases = {
      {"all five", {"下側", "2", "ロック", digest, "Method2"}, true, 2, true, digest, true, false},
      {"a plain password", {"上側", "0", "ロック", "pw", "Method1"}, false, 0, true, "pw", false, false},
      {"two lines keep the rest", {"下側", "1"}, true, 1, std::nullopt, std::nullopt, false, false},
      {"four lines: no method line", {"上側", "0", "フリー", ""}, false, 0, false, "", false, false},
      {"line 0 neither word: above", {"x", " -7 "}, false, -7, std::nullopt, std::nullopt, false, true},
      {"a style that is no number keeps the rest", {"下側", "x", "ロック", "pw", "Method2"}, true, std::nullopt, true,
       "pw", true, true},
      {"a full-width style digit", {"上側", "１", "フリー", "", "Method1"}, false, std::nullopt, false, "", false,
       true},
      {"a missing style line", {"下側"}, true, std::nullopt, std::nullopt, std::nullopt, false, true},
      {"an empty file", {}, false, std::nullopt, std::nullopt, std::nullopt, false, true},
      {"a lock line neither word", {"上側", "0", "locked", "", "Method1"}, false, 0, std::nullopt, "", false, true},
      {"a method line neither word", {"上側", "0", "ロック", "", "method2"}, false, 0, true, "", false, true},
      {"a digest beyond the iteration bound", {"上側", "0", "ロック", tooCostly, "Method1"}, false, 0, true,
       std::nullopt, false, true},
      {"a digest cut short", {"上側", "0", "ロック", digest.substr(0, 30), "Method1"}, false, 0, true, std::nullopt,
       false, true},
  };
  for (const Case& c : cases) {
    const TSettingsLines read = ReadSettingsLines(Lines(c.lines));
    EXPECT_EQ(read.TabsBelow, c.below) << c.what;
    EXPECT_EQ(read.TabStyle, c.style) << c.what;
    EXPECT_EQ(read.Locked, c.locked) << c.what;
    EXPECT_EQ(read.StoredPassword, c.password) << c.what;
    EXPECT_EQ(read.Method2, c.method2) << c.what;
    EXPECT_EQ(read.Damaged, c.damaged) << c.what;
  }
}

TEST(SavedData, PageListLines) {
  const std::string marker = "//HIDE PAGES//";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    // "4294967297" is 2^32 + 1 and would wrap to 1 in 32 bits; the reader must give no value
    // instead.
    std::vector<std::optional<int>> numbers;  // current, top, left, width, height
    std::string first;
    // Names from line six, counting from zero, up to the marker. Line five is kept apart because
    // it is a name whatever it says, so a marker there hides nothing.
    std::vector<std::string> more;
    // Checked apart from the hidden names, since a marker on the last line is found yet leaves
    // that list empty.
    bool hasMarker;
    std::vector<std::string> hidden;
    // Set by an unreadable number or an absent marker, even when the names were read.
    bool damaged;
  };
  const std::vector<Case> cases = {
      {"pages and hidden pages", {"1", "10", "20", "614", "351", "a", "b", marker, "h0", "h1"},
       {1, 10, 20, 614, 351}, "a", {"b"}, true, {"h0", "h1"}, false},
      {"the marker at line six", {"0", "0", "0", "1", "1", "a", marker, "h"}, {0, 0, 0, 1, 1}, "a", {}, true, {"h"}, false},
      {"line five is a name, even the marker's", {"0", "0", "0", "1", "1", marker, "b"}, {0, 0, 0, 1, 1}, marker,
       {"b"}, false, {}, true},
      {"no marker: every name is visible", {"0", "0", "0", "1", "1", "a", "b", "c"}, {0, 0, 0, 1, 1}, "a",
       {"b", "c"}, false, {}, true},
      {"numbers that are none, or beyond 32 bits", {"x", "4294967297", "", "-5", "7"},
       {std::nullopt, std::nullopt, std::nullopt, -5, 7}, "", {}, false, {}, true},
      {"a bound that is none beside the marker", {"0", "0", "O", "1", "1", "a", marker},
       {0, 0, std::nullopt, 1, 1}, "a", {}, true, {}, true},
      {"a short list", {"2"}, {2, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "", {}, false, {}, true},
  };
  for (const Case& c : cases) {
    const TPageListLines read = ReadPageListLines(Lines(c.lines), marker);
    // Must follow the column order of the table, as the vectors are compared position by position;
    // a missing value does not equal 0.
    const std::vector<std::optional<int>> numbers = {read.CurrentTab, read.Top, read.Left, read.Width, read.Height};
    EXPECT_EQ(numbers, c.numbers) << c.what;
    EXPECT_EQ(read.FirstName, c.first) << c.what;
    EXPECT_EQ(read.MoreNames, c.more) << c.what;
    EXPECT_EQ(read.HasMarker, c.hasMarker) << c.what;
    EXPECT_EQ(read.HiddenNames, c.hidden) << c.what;
    EXPECT_EQ(read.Damaged, c.damaged) << c.what;
  }
}

}  // namespace
