/*
 * Small string, file and clock helpers over the standard library and POSIX calls. They keep no
 * state between calls, and a failed test, read or copy shows in the result, while StrToInt throws.
 * Paths are plain strings split at PathDelim. The tests for files and folders go through stat, so
 * a symbolic link counts as what it points to. A handle from FileOpen belongs to the caller until
 * it is passed to FileClose.
 */
#include "SysUtils.h"

#include "Paths.h"
#include "RegularFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <climits>

std::string IntToStr(long long value) { return std::to_string(value); }

// Accepts blanks, one optional sign, decimal digits and blanks again. value is written only on
// success, so a caller's default survives text such as "+" or "12a".
bool TryStrToInt(const std::string& text, int& value) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = 0;
  long long v = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    // One past INT_MAX is let through because the sign is applied later: -2147483648 is in range,
    // while 2147483648 fails the last range check. Stopping here also keeps v from overflowing on
    // a long run of digits.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (digits == 0 || i != n) return false;
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Not the opposite of FileExists: a path that stat cannot reach for another reason, such as a
// folder without search permission, is not reported as missing, and neither is an empty one.
bool PathIsMissing(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Keeps the last delimiter, so this part and ExtractFileName join up to the path again: "/a/b.txt"
// gives "/a/" and "b.txt".
std::string ExtractFilePath(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t slash = path.rfind(PathDelim);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

int FileOpen(const std::string& path, int) { return files::OpenRegularFile(path); }

// Returns the number of bytes read, which may be less than count, 0 at the end of the file and -1
// on failure.
int FileRead(int handle, void* buffer, int count) {
  if (handle < 0 || count < 0) return -1;
  ssize_t n;
  do {
    n = read(handle, buffer, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  return static_cast<int>(n);
}

void FileClose(int handle) {
  if (handle >= 0) close(handle);
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters lie outside that range and
// pass through.
std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

bool CopyFileTo(const std::string& source, const std::string& destination) {
  int in = files::OpenRegularFile(source);
  if (in < 0) return false;
  int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take fewer bytes than it is offered, so the loop goes on from done until the chunk
    // is out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  close(in);
  // Some file systems report a failed write only at close, so its result counts too.
  if (close(out) != 0) ok = false;
  return ok;
}

bool CreateDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0; }

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Makes the parents from the outside in: "/a/b/c" makes "/a", then "/a/b". The search starts at
  // 1 to skip a leading root delimiter. Failures are ignored because a parent may already exist;
  // the final check decides.
  for (size_t slash = path.find(PathDelim, 1); slash != std::string::npos; slash = path.find(PathDelim, slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0755);
  mkdir(path.c_str(), 0755);
  return DirectoryExists(path);
}

bool DirectoryIsWritable(const std::string& path) {
  return DirectoryExists(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool DirectoryIsUsersOwn(const std::string& path) {
  struct stat st;
  // 022 masks the write permission of group and others.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 022) == 0;
}

bool DirectoryIsGuarded(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Unlike DirectoryIsUsersOwn this accepts root's folders too, and below, a folder on a file
  // system mounted read-only, whatever its owner and mode.
  if ((st.st_uid == getuid() || st.st_uid == 0) && (st.st_mode & 022) == 0) return true;
  struct statvfs fs;
  return statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

std::string UserDataDir() {
  const char* data = getenv("XDG_DATA_HOME");
  // A relative path in the variable is passed over, like an empty one.
  if (data && data[0] == PathDelim) return IncludeTrailingPathDelimiter(data);
  return IncludeTrailingPathDelimiter(paths::HomeFolder()) + ".local/share/";
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && FileExists(IncludeTrailingPathDelimiter(folder) + name))
        names.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string FormatNow(const std::string& format) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
  std::string out;
  // Here mm is the month and nn the minute, so "hh:nn" gives "09:05" at five past nine. Characters
  // that start no field are copied as they are.
  for (size_t i = 0; i < format.size();) {
    if (format.compare(i, 4, "yyyy") == 0) {
      out += std::to_string(local.tm_year + 1900);
      i += 4;
    } else if (format.compare(i, 2, "mm") == 0) {
      out += two(local.tm_mon + 1), i += 2;
    } else if (format.compare(i, 2, "dd") == 0) {
      out += two(local.tm_mday), i += 2;
    } else if (format.compare(i, 2, "hh") == 0) {
      out += two(local.tm_hour), i += 2;
    } else if (format.compare(i, 2, "nn") == 0) {
      out += two(local.tm_min), i += 2;
    } else if (format.compare(i, 2, "ss") == 0) {
      out += two(local.tm_sec), i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}
