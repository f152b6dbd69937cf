// What tells one desktop icon row from another: its caption and, where the
// desktop gives it, the file name of the desktop icon.
//
// Captions are what the desktop shows, and two desktop icons can show the
// same one: a name with a line break is shown on one line, bytes that are no
// text are shown as a replacement character, two launchers may bear the
// same name. The file names of one desktop folder never repeat, so a row
// keeps its desktop icon's file name beside its five sub items and the
// desktop icon file keeps it in the last line of the row's record, which
// readers of the older files skip.
#pragma once

#include <string>
#include <vector>

// The sub item of a desktop icon row that holds its desktop icon's file name,
// empty when it is not known (a row of an older desktop icon file).
constexpr int DesktopFileNameSubItem = 5;

struct TDesktopRowKey {
  std::string caption;
  std::string fileName;  // empty: not known
};

// For each fresh row, the index of the stored row it takes its state from,
// or -1. No stored row is taken by two fresh rows. A fresh row first takes
// the stored row of its own file name; a row that found none then takes the
// first stored row of its caption that no other row took, in order, so that
// rows of the same caption in older files, which hold no file names, pair off
// one to one in their order. Linear in the number of rows.
std::vector<int> MatchDesktopRows(const std::vector<TDesktopRowKey>& stored, const std::vector<TDesktopRowKey>& fresh);

// A file name as one line of the desktop icon file, and back. A backslash,
// CR and LF are written as "\\", "\r" and "\n", and a byte that is no part
// of UTF-8 text as "\x" and two hex digits, so that the line holds every
// name exactly and the file stays text. Reading is lenient: a backslash
// followed by anything else stands for itself.
std::string FileNameLine(const std::string& fileName);
std::string FileNameFromLine(const std::string& line);
