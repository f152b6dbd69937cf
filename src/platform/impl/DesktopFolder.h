// The user's desktop folder and the icon grid, as the stand-in for the
// shell's desktop icon window shows them. Platform-internal.
#pragma once

#include "Internal.h"

#include <cstdint>
#include <string>
#include <vector>

#include "WinApi.h"

namespace desktop {

// The icons lie in the cells of an icon grid (IconGrid.h) from the
// desktop's top-left corner, filling each column from the top before the
// next one, as a desktop arranges them. An icon's position is the top-left
// corner of its cell, in the desktop's client coordinates; a point hits the
// icon whose cell holds it.

// How many cells a column holds on a desktop of the height: as many as fit,
// at least one.
int RowsFor(int height);
// The top-left corner of cell index (0 upwards) when a column holds rows cells.
TPoint CellPosition(int index, int rows);
// The index of the cell that holds point when a column holds rows cells; -1
// for a point left of or above the grid or below its last row.
int CellIndexAt(TPoint point, int rows);

// The desktop folder that the text of a user-dirs.dirs file names
// (XDG_DESKTOP_DIR, "$HOME/..." or an absolute path, the last line that sets
// it wins), without a trailing slash; "" when the text names none.
std::string DesktopDirFromUserDirs(const std::string& text, const std::string& home);
// The folder that the text names for key (XDG_PICTURES_DIR, ...), read as
// for the desktop folder.
std::string UserDirFromUserDirs(const std::string& text, const std::string& home, const std::string& key);
// The user's folder for key now, as user-dirs.dirs names it, else
// ~/fallback; without a trailing slash.
std::string UserDir(const std::string& key, const std::string& fallback);
// The user's desktop folder now: as $XDG_CONFIG_HOME/user-dirs.dirs (by
// default ~/.config/user-dirs.dirs) names it, else ~/Desktop.
std::string DesktopFolder();

// One entry of the desktop folder.
struct Entry {
  std::string name;  // the file name
  std::string path;
  bool folder = false;
  bool desktopEntry = false;  // a regular file named "*.desktop"
  // What tells one state of the file from another.
  std::uint64_t inode = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t size = 0;
  std::uint32_t mode = 0;
  bool operator==(const Entry&) const = default;
};

// The entries of the folder in name order (bytewise), leaving out hidden
// ones (names that start with "."); none when the folder is missing. A
// symbolic link counts as what it points to.
std::vector<Entry> ListFolder(const std::string& folder);

// The text a desktop shows for the entry: a desktop entry's Name in the
// user's language, else the file name (as valid UTF-8), on one line (a line
// break becomes a space).
std::string DisplayName(const Entry& entry);

}  // namespace desktop
