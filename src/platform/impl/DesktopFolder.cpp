// The user's desktop folder and the icon grid of the desktop stand-in.
//
// Copies of the original: the desktop shows the entries of the user's desktop
// folder, each with its display name, arranged in columns of equal cells from
// the top-left corner. Here the folder is the XDG desktop folder as
// xdg-user-dirs names it in user-dirs.dirs (falling back to ~/Desktop, as
// xdg-user-dir does), and a desktop entry shows its localised Name as desktops
// do.
//
// Left out: the XDG_DESKTOP_DIR environment variable (only the file counts,
// so the machine's own session cannot leak in), the desktop's virtual items
// (the computer, the network, the recycle bin), hidden files, and names in
// the user's collation order: entries are sorted bytewise.
#include "DesktopFolder.h"
#include "IconGrid.h"
#include "GLibOwners.h"
#include "Paths.h"

#include "RegularFiles.h"

// GLib defines TRUE and FALSE as macros, so it comes after the platform's own
// constants of those names.
#include <glib.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace desktop {

int RowsFor(int height) { return IconGrid::RowsFor(height); }

TPoint CellPosition(int index, int rows) { return IconGrid::ColumnMajorCell(index, rows); }

int CellIndexAt(TPoint point, int rows) { return IconGrid::ColumnMajorIndexAt(point, rows); }

namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of a line "KEY=\"...\"", unquoted and with its backslash
// escapes undone, read as leniently as GLib reads it (blanks around "=" are
// allowed); false when the line sets something else or its value is not
// quoted.
bool UserDirValue(const std::string& line, const std::string& key, std::string& value) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line.compare(i, key.size(), key) != 0) return false;
  i = line.find_first_not_of(" \t", i + key.size());
  if (i == std::string::npos || line[i] != '=') return false;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line[i] != '"') return false;
  value.clear();
  for (++i; i < line.size(); ++i) {
    if (line[i] == '"') return true;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return false;
}

}  // namespace

std::string DesktopDirFromUserDirs(const std::string& text, const std::string& home) {
  return UserDirFromUserDirs(text, home, "XDG_DESKTOP_DIR");
}

std::string UserDirFromUserDirs(const std::string& text, const std::string& home, const std::string& key) {
  std::string found;
  std::istringstream lines(text);
  std::string line, value;
  while (std::getline(lines, line)) {
    if (!UserDirValue(line, key, value)) continue;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      found = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      found = value;
    // A relative path is not allowed there and leaves the setting as it was.
  }
  return found.empty() ? "" : WithoutTrailingSlashes(found);
}

std::string UserDir(const std::string& key, const std::string& fallback) {
  const std::string home = WithoutTrailingSlashes(paths::HomeFolder());
  std::string text;
  files::ReadRegularFile(paths::ConfigHome() + "/user-dirs.dirs", text);
  const std::string named = UserDirFromUserDirs(text, home, key);
  return named.empty() ? home + "/" + fallback : named;
}

std::string DesktopFolder() { return UserDir("XDG_DESKTOP_DIR", "Desktop"); }

std::vector<Entry> ListFolder(const std::string& folder) {
  std::vector<Entry> entries;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return entries;
  while (const struct dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    Entry entry;
    entry.name = d->d_name;
    entry.path = folder + "/" + entry.name;
    struct stat st {};
    if (stat(entry.path.c_str(), &st) != 0 && lstat(entry.path.c_str(), &st) != 0) continue;
    entry.folder = S_ISDIR(st.st_mode);
    entry.desktopEntry = S_ISREG(st.st_mode) && entry.name.size() > 8 &&
                         entry.name.compare(entry.name.size() - 8, 8, ".desktop") == 0;
    entry.inode = st.st_ino;
    entry.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    entry.size = st.st_size;
    entry.mode = st.st_mode;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

namespace {

// A desktop shows a label on one line; a file name or a Name= value (whose
// "\n" escape the key file reader expands) may hold a break, which the
// mirror's data file could not keep.
std::string OnOneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::string LabelOf(const Entry& entry) {
  if (entry.desktopEntry) {
    std::string name;
    // Read here rather than by GLib, which would open a pipe put in the
    // entry's place since the folder was listed and wait on it.
    std::string text;
    const owned::KeyFile keys(g_key_file_new());
    if (files::ReadRegularFile(entry.path, text) &&
        g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
      const owned::Chars localised(
          g_key_file_get_locale_string(keys.get(), "Desktop Entry", "Name", nullptr, nullptr));
      if (localised) name = localised.get();
    }
    if (!name.empty()) return name;
  }
  const owned::Chars shown(g_filename_display_name(entry.name.c_str()));
  return shown ? shown.get() : entry.name;
}

}  // namespace

std::string DisplayName(const Entry& entry) { return OnOneLine(LabelOf(entry)); }

}  // namespace desktop
