// The named mutex.
//
// Copies of the original: one holder per name, and the holder's death frees
// it. Here it is a per-user lock file locked with flock, in a folder that
// only this user can enter: $XDG_RUNTIME_DIR when that is a private folder of
// ours, else "pelomira" in the user's cache folder, which is made private
// when missing and used only when it is ours and closed to others. A shared
// folder such as /tmp is never used: another user could take the name there
// first and keep every start from running. The kernel drops the lock when
// the holding process dies. The holder also listens on a socket beside the
// lock, so that a second start can ask it to show its window
// (InstanceChannel.cpp). Left out: waiting for the mutex, sharing it between
// users, security attributes.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "Autostart.h"
#include "Handles.h"
#include "InstanceChannel.h"
#include "Paths.h"
#include "WinApi.h"
#include "WindowRegistry.h"

namespace {

// The lock is held while the file stays open: closing the handle drops it.
// The socket goes first, while the path is still ours.
struct MutexHandle : HANDLE__ {
  MutexHandle(int descriptor, instance_channel::ListenerPtr l)
      : HANDLE__(Kind::Mutex), fd(descriptor), listener(std::move(l)) {}
  ~MutexHandle() override {
    listener.reset();
    close(fd);
  }
  const int fd;
  instance_channel::ListenerPtr listener;
};

// A link is followed only where the session set the folder: the runtime
// folder may be reached through one, a folder that we make never is.
enum class Links { Follow, Refuse };

bool IsPrivateDir(const std::string& dir, Links links) {
  struct stat st;
  const int got = links == Links::Follow ? stat(dir.c_str(), &st) : lstat(dir.c_str(), &st);
  return !dir.empty() && dir[0] == '/' && got == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && IsPrivateDir(runtime, Links::Follow)) return runtime;
  return paths::PrivateCacheFolder();
}

// Empty when there is no private folder for the lock.
std::string LockPath(const std::string& name) {
  const std::string folder = LockFolder();
  if (folder.empty()) return "";
  std::string safe;
  for (char c : name) safe += (c == '/' || c == '\0') ? '_' : c;
  return folder + "/" + safe + ".lock";
}

}  // namespace

HANDLE CreateMutexA(void*, BOOL, LPCSTR name) {
  std::string path = LockPath(name ? name : "");
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
  auto listener = instance_channel::Listen(instance_channel::SocketPathFor(path));
  SetLastErrorValue(ERROR_SUCCESS);
  return handles::Register(new MutexHandle(fd, std::move(listener)));
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto* m = static_cast<MutexHandle*>(handles::Find(mutex, HANDLE__::Kind::Mutex));
  if (!m) return FALSE;
  m->listener.reset();
  return flock(m->fd, LOCK_UN) == 0;
}

BOOL ShowMutexHolderWindow(LPCSTR name) {
  auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // A start at login that finds a copy running (one the user started, or a
  // session that starts its programs twice) leaves its window where it is:
  // the user did not ask for it.
  if (StartedAtLogin()) {
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
  }
  const std::string lock = LockPath(name ? name : "");
  if (lock.empty()) {
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD result = instance_channel::AskToShow(instance_channel::SocketPathFor(lock), variable("DESKTOP_STARTUP_ID"),
                                                   variable("XDG_ACTIVATION_TOKEN"));
  SetLastErrorValue(result);
  return result == ERROR_SUCCESS;
}

std::string MutexFolder() { return LockFolder(); }
