#include "RegularFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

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

RegularFile::RegularFile(const std::string& path) { fd_ = OpenRegularFile(path, &status_); }

RegularFile::~RegularFile() {
  if (fd_ >= 0) close(fd_);
}

bool RegularFile::Read(std::uint64_t offset, std::size_t limit, std::string& bytes) const {
  bytes.clear();
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const auto size = static_cast<std::uint64_t>(status_.st_size);
  // Read straight into bytes, asking for one byte more than the file held
  // when it was opened: a regular file gives less than asked only at its
  // end, so a file left as it was is read in one call, and one that grew
  // since is seen to go on.
  const std::uint64_t left = offset < size ? size - offset : 0;
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, left + 1)));
  std::size_t got = 0;
  while (got < limit) {
    if (got == bytes.size()) bytes.resize(std::min(limit, std::max<std::size_t>(2 * got, 65536)));
    const std::size_t asked = bytes.size() - got;
    const ssize_t n = pread(fd_, bytes.data() + got, asked, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return false;
    }
    got += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < asked) break;
  }
  bytes.resize(got);
  return true;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::size_t limit, struct stat* st) {
  bytes.clear();
  const RegularFile file(path);
  if (!file.IsOpen()) return false;
  if (st) *st = file.Status();
  return file.Read(0, limit, bytes);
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
