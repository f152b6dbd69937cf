// Reading files that the user names, and telling programs from documents.
// Platform-internal.
//
// A path the user gives may name a pipe (FIFO), a socket or a device. Opening
// a pipe for reading waits until something writes to it, and the GUI thread
// would wait with it, so every read of such a path goes through here: only a
// regular file is ever opened. Anything else reads like a file that cannot
// be opened.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace files {

// Whether path names a regular file (after following links). Looks at the
// file's status only; never opens it.
bool IsRegularFile(const std::string& path);

// A read-only, close-on-exec descriptor of the regular file at path, or -1
// (errno set) when it is missing, unreadable or of another kind. A pipe,
// socket or device is never opened; a path that turns into one between the
// look and the open is opened without waiting and refused. st, when given,
// receives the opened file's status.
int OpenRegularFile(const std::string& path, struct stat* st = nullptr);

// A regular file opened for reading pieces of it, as OpenRegularFile opens
// it. Pieces are read, never mapped: a file that another process cuts short
// meanwhile reads short instead of faulting.
class RegularFile {
 public:
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The file's status as it was opened.
  const struct stat& Status() const { return status_; }
  // Up to limit bytes from offset into bytes, fewer at the end of the file;
  // false, with bytes empty, when the file is not open or a read fails.
  bool Read(std::uint64_t offset, std::size_t limit, std::string& bytes) const;

 private:
  int fd_ = -1;
  struct stat status_ {};
};

// The first limit bytes of a regular file (all of it by default) into bytes;
// false, with bytes empty, when OpenRegularFile refuses it or a read fails.
// st, when given, receives the file's status as it was opened.
bool ReadRegularFile(const std::string& path, std::string& bytes, std::size_t limit = static_cast<std::size_t>(-1),
                     struct stat* st = nullptr);

// Whether the first bytes of a file are those of a program this platform
// runs: an ELF header or a "#!" interpreter line.
bool StartsLikeProgram(std::string_view head);

// Whether path is a program file: a regular file that we may execute and
// that starts like a program. The executable bit alone says nothing on file
// systems that set it on every file (FAT, exFAT, NTFS, CIFS), so the file's
// first four bytes decide; nothing else of it is read.
bool IsProgramFile(const std::string& path);

}  // namespace files
