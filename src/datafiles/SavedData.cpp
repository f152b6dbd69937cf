#include "datafiles/SavedData.h"

#include "ItemRecord.h"
#include "SysUtils.h"

namespace {

std::optional<int> Number(const TStringList& lines, int i) {
  int value = 0;
  if (i >= lines.Count() || !TryStrToInt(lines.Get(i), value)) return std::nullopt;
  return value;
}

}  // namespace

TSettingsLines ReadSettingsLines(const TStringList& lines) {
  TSettingsLines read;
  read.TabsBelow = lines.Get(0) == "下側";
  read.TabStyle = Number(lines, 1);
  if (!read.TabStyle) return read;
  if (lines.Count() >= 4) {
    read.Locked = lines.Get(2) == "ロック";
    read.StoredPassword = lines.Get(3);
  }
  read.Method2 = lines.Count() >= 5 && lines.Get(4) == "Method2";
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
