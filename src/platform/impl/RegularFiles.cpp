#include "RegularFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace files {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const std::string& path, struct stat* st) {
  // Looking first keeps devices closed: opening some of them does something
  // (a watchdog starts, a tape rewinds) even when nothing is read.
  struct stat seen {};
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  if (stat(path.c_str(), &seen) != 0) return -1;
  if (!S_ISREG(seen.st_mode)) {
    errno = S_ISDIR(seen.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // O_NONBLOCK: a pipe put in the file's place since the look opens at once
  // instead of waiting for a writer, and fstat refuses it. A regular file
  // ignores the flag, so reads stay plain reads.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  if (st) *st = opened;
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::size_t limit, struct stat* st) {
  bytes.clear();
  struct stat opened {};
  const int fd = OpenRegularFile(path, &opened);
  if (fd < 0) return false;
  if (st) *st = opened;
  bytes.reserve(std::min(limit, static_cast<std::size_t>(opened.st_size)));
  char buffer[65536];
  bool ok = true;
  while (bytes.size() < limit) {
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool StartsLikeProgram(std::string_view head) {
  return head.substr(0, 4) == std::string_view("\177ELF", 4) || head.substr(0, 2) == "#!";
}

bool IsProgramFile(const std::string& path) {
  if (!IsRegularFile(path) || faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) return false;
  std::string head;
  return ReadRegularFile(path, head, 4) && StartsLikeProgram(head);
}

}  // namespace files
