#include "datafiles/SavedData.h"

#include "ItemRecord.h"
#include "SysUtils.h"
#include "datafiles/PasswordDigest.h"

namespace {

std::optional<int> Number(const TStringList& lines, int i) {
  int value = 0;
  // A view: the lines of a page not shown stay as the file's bytes.
  if (i >= lines.Count() || !TryStrToInt(std::string(lines.View(i)), value)) return std::nullopt;
  return value;
}

}  // namespace

TSettingsLines ReadSettingsLines(const TStringList& lines) {
  TSettingsLines read;
  // One of the two words the close writes at line i: true for the second,
  // false for the first, empty (and damage) for anything else.
  auto word = [&](int i, const char* first, const char* second) -> std::optional<bool> {
    if (lines.Get(i) == first) return false;
    if (lines.Get(i) == second) return true;
    read.Damaged = true;
    return std::nullopt;
  };
  read.TabsBelow = word(0, "上側", "下側").value_or(false);
  read.TabStyle = Number(lines, 1);
  if (!read.TabStyle) read.Damaged = true;
  if (lines.Count() >= 4) {
    read.Locked = word(2, "フリー", "ロック");
    const std::string& stored = lines.Get(3);
    // Any other text is an older file's plain password.
    if (stored.rfind(DigestPrefix, 0) == 0 && !IsPasswordDigest(stored))
      read.Damaged = true;
    else
      read.StoredPassword = stored;
  }
  if (lines.Count() >= 5) read.Method2 = word(4, "Method1", "Method2").value_or(false);
  return read;
}

TPageListLines ReadPageListLines(const TStringList& lines, const std::string& marker) {
  TPageListLines read;
  read.CurrentTab = Number(lines, 0);
  read.Top = Number(lines, 1);
  read.Left = Number(lines, 2);
  read.Width = Number(lines, 3);
  read.Height = Number(lines, 4);
  read.FirstName = lines.Get(5);
  int i = 6;
  for (; i < lines.Count(); ++i) {
    if (lines.Get(i) == marker) {
      read.HasMarker = true;
      ++i;
      break;
    }
    read.MoreNames.push_back(lines.Get(i));
  }
  for (; read.HasMarker && i < lines.Count(); ++i) read.HiddenNames.push_back(lines.Get(i));
  read.Damaged = !read.HasMarker || !read.CurrentTab || !read.Top || !read.Left || !read.Width || !read.Height;
  return read;
}

bool PageLinesAreWhole(const TStringList& lines) {
  if (lines.Count() % TItemRecord::LineCount != 0) return false;
  for (int first = 0; first < lines.Count(); first += TItemRecord::LineCount) {
    for (TItemRecord::Field field : {TItemRecord::X, TItemRecord::Y, TItemRecord::ImageIndex}) {
      if (!Number(lines, first + TItemRecord::LineOf(field))) return false;
    }
  }
  return true;
}
