// The record of a row: the seven lines that a page's lines, the item
// clipboard and the desktop icon file keep for one row of a list view, and
// the row's caption and five sub items that show it.
//
// A page item's sub items are its path, icon path, x, y and image index. A
// desktop icon row keeps the same shape with its click point in place of the
// path and its standard image index in place of the image index.
#pragma once

#include <string>

#include "Classes.h"
#include "ComCtrls.h"

struct TItemRecord {
  // name, the five fields, an empty line
  static constexpr int LineCount = 7;
  // The sub item index of each field, and the record line that holds it is
  // one more (the name comes first).
  enum Field { Path, IconPath, X, Y, ImageIndex, FieldCount };
  // A desktop icon row's first field.
  static constexpr Field ClickPoint = Path;
  static constexpr int LineOf(Field field) { return field + 1; }

  std::string Name;
  std::string Fields[FieldCount];

  // The record that starts at lines[first]; lines past the end read as empty.
  static TItemRecord ReadFrom(const TStringList& lines, int first);
  // A row's caption and sub items (missing sub items read as empty).
  static TItemRecord OfRow(const TListItem* row);

  void AppendTo(TStringList& lines) const;
  // Gives the row this caption and these five sub items, one by one: a text
  // joined with line breaks would split again at a break inside a field.
  void ShowIn(TListItem* row) const;

  // The page store's two ways, straight between a page's lines and a row,
  // with no record in between: a page switch moves every row of the page.
  // The same as ReadFrom(lines, first).ShowIn(row) and OfRow(row).AppendTo(lines).
  static void ShowLinesIn(const TStringList& lines, int first, TListItem* row);
  static void AppendRowTo(const TListItem* row, TStringList& lines);
};

// The bitmap step's answer when the file is no 32 x 32 bitmap.
extern const char* const NotBmpFile;
// A desktop icon row's icon path while it shows its standard image.
extern const char* const DefaultImage;
// The two images of ImageList1 that an item shows when it has none of its
// own, and the icon paths that record them: an icon path that begins with
// the image's digit shows that image.
constexpr int FolderImage = 0;
constexpr int QuestionImage = 1;
extern const char* const FolderIconPath;
extern const char* const QuestionIconPath;

// Whether an item's path or icon path names a place where nothing is now: an
// absolute path whose file, or a folder on the way, does not exist. Such a
// path may come back (a stick plugged in again, a share mounted), so the
// item keeps it. A relative name is never missing: it names no fixed place.
bool NamesMissingFile(const std::string& path);
