// What the settings file and the page list say, read from their lines
// without touching the window: the start-up load applies it afterwards, in
// its own order and with its own failure points.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Classes.h"

// The settings file "F_State.inf": five lines, of which a file may have
// fewer (each missing one keeps its default). Each line is read on its own:
// one that is not as the close writes it keeps its default, the others are
// still taken, and the file counts as damaged.
struct TSettingsLines {
  bool TabsBelow = false;  // line 0 is "下側"
  // Line 1 as a number; empty when it is no integer or missing.
  std::optional<int> TabStyle;
  // Lines 2 and 3, only when the file has at least four lines: the lock and
  // the password as stored (a digest, the empty value, or an older file's
  // plain password). Each is empty when its line is damaged.
  std::optional<bool> Locked;
  std::optional<std::string> StoredPassword;
  bool Method2 = false;  // line 4 is "Method2"
  // A line is damaged: line 0, 2 or 4 is neither of the two words the close
  // writes there, line 1 is no integer or missing, or line 3 starts as a
  // digest but is none (a damaged string, or one that states more
  // iterations than a check may cost). Lines the file does not have at all
  // are no damage, but for line 1: every file the close wrote has it.
  bool Damaged = false;
};
TSettingsLines ReadSettingsLines(const TStringList& lines);

// The page list "F_Page.inf": the current tab, the window's bounds, the
// visible pages' names, the marker and the hidden pages' names.
struct TPageListLines {
  // Lines 0 to 4 as numbers, each empty when it is no integer or missing.
  std::optional<int> CurrentTab, Top, Left, Width, Height;
  // Line 5, the first page's name ("" when the list is shorter): it is
  // never taken for the marker.
  std::string FirstName;
  // The names from line 6 on, up to the marker or the end.
  std::vector<std::string> MoreNames;
  // The names after the marker; none without a marker.
  bool HasMarker = false;
  std::vector<std::string> HiddenNames;
  // A number line is missing or no integer, or the marker is missing: the
  // close writes both, so the list was cut short or edited. What it has is
  // still read; a number that is none keeps the window's value.
  bool Damaged = false;
};

TPageListLines ReadPageListLines(const TStringList& lines, const std::string& marker);

// Whether a page file's lines are whole item records: seven lines each, with
// a number where a record holds one (x, y and the image index). A line lost
// or added by a hand edit shifts every later field by one; the load must say
// so before the close makes the shift permanent.
bool PageLinesAreWhole(const TStringList& lines);
