// Trusted launchers (ShellApi.h): desktop entries that a desktop runs without
// asking, the texts a question about one shows, and the mark that makes one
// trusted. The rule is the file managers': an entry marked executable, or one
// in an application or autostart folder. The folders come from GLib, so they
// are the ones GIO itself reads entries from.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GLibOwners.h"
#include "RegularFiles.h"
#include "ShellApi.h"

namespace {

// The path with every symbolic link resolved, or "" when it names nothing.
std::string Resolved(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return "";
  std::string out = resolved;
  free(resolved);
  return out;
}

// The application and autostart folders, resolved; the ones missing left out.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders = {std::string(g_get_user_data_dir()) + "/applications",
                                      std::string(g_get_user_config_dir()) + "/autostart"};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
    folders.push_back(std::string(*dir) + "/applications");
  for (const gchar* const* dir = g_get_system_config_dirs(); *dir; ++dir)
    folders.push_back(std::string(*dir) + "/autostart");
  std::vector<std::string> resolved;
  for (const std::string& folder : folders) {
    std::string real = Resolved(folder);
    if (!real.empty()) resolved.push_back(real);
  }
  return resolved;
}

bool IsInside(const std::string& path, const std::string& folder) {
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool IsTrustedLauncher(const std::string& path) {
  const std::string file = Resolved(path);
  if (file.empty() || !files::IsRegularFile(file)) return false;
  if (faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0) return true;
  for (const std::string& folder : ApplicationFolders())
    if (IsInside(file, folder)) return true;
  return false;
}

TLauncherText ReadLauncherText(const std::string& path) {
  TLauncherText text;
  // GLib opens the file as it is: a pipe would hold us.
  if (!files::IsRegularFile(path)) return text;
  const owned::KeyFile keys(g_key_file_new());
  if (!g_key_file_load_from_file(keys.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return text;
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  const owned::Chars name(
      g_key_file_get_locale_string(keys.get(), group, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr, nullptr));
  const owned::Chars command(g_key_file_get_string(keys.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
  if (name) text.Name = name.get();
  if (command) text.Command = command.get();
  return text;
}

bool TrustLauncher(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return chmod(path.c_str(), (st.st_mode & 07777) | S_IXUSR) == 0;
}
