// The autostart entry.
//
// The entry is a desktop entry of Type=Application whose Exec line is the
// program file's absolute path, quoted by the Desktop Entry Specification's
// rules where it holds a reserved character, then "--autostart".
// X-GNOME-Autostart-enabled=true is written because GNOME's session reads
// that key, and a copy of the entry turned off in its settings says false
// there. An entry of the same name among the system's (/etc/xdg/autostart)
// is not looked at: only the user's own is written, read and removed.
#include "Autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Forms.h"
#include "GLibOwners.h"
#include "Paths.h"
#include "RegularFiles.h"
#include "SysUtils.h"
#include "TerminalTexts.h"

namespace {

constexpr const char* kEntryName = "io.github.pelomira.Pelomira.desktop";
using terminal::kStartedAtLogin;

std::string AutostartFolder() {
  return IncludeTrailingPathDelimiter(paths::ConfigHome()) + "autostart/";
}

// One argument of an Exec line as a desktop entry's string value holds it:
// quoted where it has a reserved character, "%" doubled since it starts a
// field code, and every backslash doubled again by the string value's own
// escaping. False for an argument no Exec line can hold (a control
// character).
bool ExecArgument(const std::string& arg, std::string& out) {
  static const char* const reserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = arg.empty();
  for (unsigned char c : arg) {
    if (c < 0x20 || c == 0x7F) return false;
    if (std::strchr(reserved, c)) quote = true;
  }
  std::string exec;
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
    exec += c;
    if (c == '%') exec += '%';
  }
  if (quote) exec = "\"" + exec + "\"";
  out.clear();
  for (char c : exec) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return true;
}

bool WriteWhole(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the folders down to folder that are missing, closed to others as
// the base directory specification asks of the folders it makes.
bool MakeFolders(const std::string& folder) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return paths::IsFolder(folder);
}

bool WriteEntry(std::string& failedPath) {
  const std::string folder = AutostartFolder();
  std::string exec;
  if (!ExecArgument(Application->ExeName(), exec)) {
    failedPath = Application->ExeName();
    return false;
  }
  const std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Pelomira\n"
      "Comment=Keep folders, files and programs as icons on named pages\n"
      "Comment[ja]=よく使うフォルダやファイル、プログラムをページごとのアイコンで開く\n"
      "Exec=" + exec + " " + kStartedAtLogin + "\n"
      "Icon=io.github.pelomira.Pelomira\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  failedPath = folder;
  if (!MakeFolders(folder)) return false;
  // A session that reads the folder meanwhile finds the old entry or the
  // new one, never half of one.
  std::string temp = folder + "." + kEntryName + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = fchmod(fd, 0644) == 0 && WriteWhole(fd, text) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temp.c_str(), (folder + kEntryName).c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool AutostartEnabled() {
  std::string text;
  if (!files::ReadRegularFile(AutostartFolder() + kEntryName, text)) return false;
  const owned::KeyFile keys(g_key_file_new());
  if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) return false;
  auto isTrue = [&](const char* key) {
    const owned::Chars value(g_key_file_get_value(keys.get(), "Desktop Entry", key, nullptr));
    return value && std::strcmp(value.get(), "true") == 0;
  };
  auto isFalse = [&](const char* key) {
    const owned::Chars value(g_key_file_get_value(keys.get(), "Desktop Entry", key, nullptr));
    return value && std::strcmp(value.get(), "false") == 0;
  };
  return !isTrue("Hidden") && !isFalse("X-GNOME-Autostart-enabled");
}

bool SetAutostartEnabled(bool enabled, std::string& failedPath) {
  failedPath.clear();
  if (enabled) return WriteEntry(failedPath);
  const std::string entry = AutostartFolder() + kEntryName;
  if (unlink(entry.c_str()) == 0 || errno == ENOENT) return true;
  failedPath = entry;
  return false;
}

bool StartedAtLogin() { return terminal::ArgumentsAskedLoginStart(); }
