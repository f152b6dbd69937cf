/*
 * Answers questions about paths from the environment, the password database and the file system,
 * with a fallback where one of them has no answer. The cache folder builds on the home folder and
 * is the only answer here that creates or changes anything on disk. FileSystemPath goes from a
 * path as shown in Qt text back to the bytes of the real name.
 */
#include "Paths.h"

#include "QtText.h"

#include <dirent.h>

#include <QStringList>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace paths {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDir() {
  // Given null and 0, getcwd allocates a buffer of the size it needs, which has to be freed here.
  char* cwd = getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : "/";
  std::free(cwd);
  return dir;
}

std::string HomeFolder() {
  // A HOME that is set but empty counts as unset.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const struct passwd* user = getpwuid(getuid());
  return user && user->pw_dir && *user->pw_dir ? user->pw_dir : "/";
}

std::string ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return config && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
}

std::string PrivateCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string folder = cache && cache[0] == '/' ? std::string(cache) : HomeFolder() + "/.cache";
  if (folder.empty() || folder[0] != '/') return "";
  folder += "/pelomira";
  // For "/home/u/.cache/pelomira" this tries "/home", "/home/u" and "/home/u/.cache" in turn.
  // Failures are ignored, since most often the folder is there already; the checks below decide.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  struct stat st;
  // lstat does not follow a link in the last place, so a link is seen as a link and refused.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
  // 077 covers the rights of group and others: a mode of 0755 leaves 055, so the folder is set to
  // 0700.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return "";
  // Looked at again, unfollowed: it must still be ours and closed.
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0
             ? folder
             : "";
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const std::string& suffix, bool anyCase) {
  if (s.size() < suffix.size()) return false;
  const std::string tail = s.substr(s.size() - suffix.size());
  return (anyCase ? Lower(tail) : tail) == suffix;
}

}  // namespace paths

std::string FileSystemPath(const QString& shown) {
  const std::string given = ss(shown);
  // Only an absolute path that holds a replacement character and leads nowhere as it stands needs
  // the search below.
  if (!shown.contains(QChar::ReplacementCharacter) || !shown.startsWith('/') || paths::Exists(given)) return given;
  std::string built;
  for (const QString& part : shown.split('/', Qt::SkipEmptyParts)) {
    std::string name = ss(part);
    if (part.contains(QChar::ReplacementCharacter)) {
      std::string found;
      int matches = 0;
      if (DIR* folder = opendir(built.empty() ? "/" : built.c_str())) {
        while (const dirent* entry = readdir(folder)) {
          // A name whose bytes are not UTF-8 decodes with replacement characters, so the names on
          // disk are decoded alike and compared as text.
          if (QString::fromUtf8(entry->d_name) == part) {
            found = entry->d_name;
            ++matches;
          }
        }
        closedir(folder);
      }
      // Different bytes can decode to the same text. With two matches there is no telling which is
      // meant, so the name stays as given.
      if (matches == 1) name = found;
    }
    built += "/" + name;
  }
  return built.empty() ? "/" : built;
}
