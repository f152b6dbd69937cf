// The named mutex.
//
// Copies of the original: one holder per name, and the holder's death frees
// it. Here it is a per-user lock file locked with flock, in $XDG_RUNTIME_DIR
// when that is a private folder of ours, else under /tmp with the user id in
// its name. The kernel drops the lock when the holding process dies. Left out:
// waiting for the mutex, sharing it between users, security attributes.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Handles.h"
#include "WinApi.h"
#include "WindowRegistry.h"

namespace {

// The lock is held while the file stays open: closing the handle drops it.
struct MutexHandle : HANDLE__ {
  explicit MutexHandle(int descriptor) : HANDLE__(Kind::Mutex), fd(descriptor) {}
  ~MutexHandle() override { close(fd); }
  const int fd;
};

bool IsPrivateDir(const char* dir) {
  struct stat st;
  return dir && *dir == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

std::string LockPath(const std::string& name) {
  std::string safe;
  for (char c : name) safe += (c == '/' || c == '\0') ? '_' : c;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsPrivateDir(runtime)) return std::string(runtime) + "/" + safe + ".lock";
  return "/tmp/" + safe + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

HANDLE CreateMutexA(void*, BOOL, LPCSTR name) {
  std::string path = LockPath(name ? name : "");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastErrorValue(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A file somebody else made in a shared folder is not our lock.
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    SetLastErrorValue(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    SetLastErrorValue(err == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SetLastErrorValue(ERROR_SUCCESS);
  return handles::Register(new MutexHandle(fd));
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* m = static_cast<MutexHandle*>(handles::Find(mutex, HANDLE__::Kind::Mutex));
  return m && flock(m->fd, LOCK_UN) == 0;
}
