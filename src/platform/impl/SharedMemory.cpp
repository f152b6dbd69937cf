// Named shared memory blocks: CreateFileMappingA, MapViewOfFile and
// UnmapViewOfFile.
//
// Copies of the original: a block backed by memory rather than by a file is
// made by name, or opened when the name exists already (ERROR_ALREADY_EXISTS);
// a new block holds zeros; a view maps the whole block, or a part of it, at an
// address of this process; the block lives while a handle or a view of it
// does. Here a block is a POSIX shared memory object. Its name holds the user
// id and a mark of the session (the runtime folder), since the names of one
// machine are shared by all users and sessions while the original's belong to
// one session; objects are made with mode 0600, and one found made by another
// user is refused. When the last handle and the last view of a block in this
// process are gone, its name is removed (shm_unlink), so that no object
// outlives its use here, as the original's would not.
//
// Left out: file-backed mappings, protections other than PAGE_READWRITE,
// security attributes, copy-on-write views, and blocks that another process
// still holds after we removed the name (they live on, nameless, for that
// process only).
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Handles.h"
#include "WinApi.h"
#include "WindowRegistry.h"

namespace {

// What the original aligns view offsets to.
constexpr std::uint64_t kAllocationGranularity = 65536;

// The session mark: the runtime folder names the session here, as it does for
// the named mutex. FNV-1a keeps it short and the same in every process.
std::string SessionMark() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char* c = runtime; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 0x100000001b3ull;
  char mark[17];
  std::snprintf(mark, sizeof mark, "%016llx", static_cast<unsigned long long>(hash));
  return mark;
}

// "/pelomira-<uid>-<session>-<name>", with the slashes of name made
// underscores (a POSIX object name holds only its leading slash).
std::string ObjectName(const std::string& name) {
  std::string safe;
  for (char c : name) safe += c == '/' ? '_' : c;
  return "/pelomira-" + std::to_string(getuid()) + "-" + SessionMark() + "-" + safe;
}

// How many handles and views of each named object this process holds.
std::map<std::string, int>& Users() {
  static std::map<std::string, int> users;
  return users;
}

void Use(const std::string& object) {
  if (!object.empty()) ++Users()[object];
}

void Unuse(const std::string& object) {
  if (object.empty()) return;
  auto it = Users().find(object);
  if (it == Users().end() || --it->second > 0) return;
  Users().erase(it);
  shm_unlink(object.c_str());
}

struct MappingHandle : HANDLE__ {
  MappingHandle(int descriptor, std::string objectName)
      : HANDLE__(Kind::FileMapping), fd(descriptor), object(std::move(objectName)) {
    Use(object);
  }
  ~MappingHandle() override {
    close(fd);
    Unuse(object);
  }
  const int fd;
  const std::string object;  // empty for a block without a name
};

struct View {
  std::size_t bytes;
  std::string object;
};

std::map<const void*, View>& Views() {
  static std::map<const void*, View> views;
  return views;
}

HANDLE Fail(DWORD error) {
  SetLastErrorValue(error);
  return nullptr;
}

// Opens the object when it exists, or makes it; -1 with errno on failure.
// created tells which happened.
int OpenOrMake(const std::string& object, off_t size, bool& created) {
  // The name may vanish between a failed exclusive make and the open that
  // follows (its last user removed it): then try again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (ftruncate(fd, size) != 0) {
        const int error = errno;
        close(fd);
        shm_unlink(object.c_str());
        errno = error;
        return -1;
      }
      created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd >= 0) {
      created = false;
      return fd;
    }
    if (errno != ENOENT) return -1;
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD maxSizeHigh, DWORD maxSizeLow, LPCSTR name) {
  if (file != INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
  const std::uint64_t size = (static_cast<std::uint64_t>(maxSizeHigh) << 32) | maxSizeLow;
  if (protect != PAGE_READWRITE || size == 0 || size > static_cast<std::uint64_t>(INT64_MAX))
    return Fail(ERROR_INVALID_PARAMETER);

  if (!name) {
    const int fd = memfd_create("pelomira-block", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      return Fail(ERROR_ACCESS_DENIED);
    }
    SetLastErrorValue(ERROR_SUCCESS);
    return handles::Register(new MappingHandle(fd, ""));
  }

  const std::string object = ObjectName(name);
  bool created = false;
  const int fd = OpenOrMake(object, static_cast<off_t>(size), created);
  if (fd < 0) return Fail(errno == ENAMETOOLONG || errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
  // An object of our name that another user made is a trap, not our block.
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  auto* handle = new MappingHandle(fd, object);
  SetLastErrorValue(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return handles::Register(handle);
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  auto* block = static_cast<MappingHandle*>(handles::Find(mapping, HANDLE__::Kind::FileMapping));
  if (!block) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  struct stat st {};
  if (fstat(block->fd, &st) != 0 || offset % kAllocationGranularity != 0 ||
      offset >= static_cast<std::uint64_t>(st.st_size) ||
      bytes > static_cast<std::uint64_t>(st.st_size) - offset) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::size_t length = bytes ? bytes : static_cast<std::size_t>(st.st_size - static_cast<off_t>(offset));
  const int protection = (access & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, length, protection, MAP_SHARED, block->fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastErrorValue(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Views()[view] = View{length, block->object};
  Use(block->object);
  return view;
}

BOOL UnmapViewOfFile(const void* view) {
  auto it = Views().find(view);
  if (it == Views().end()) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  munmap(const_cast<void*>(view), it->second.bytes);
  const std::string object = it->second.object;
  Views().erase(it);
  Unuse(object);
  return TRUE;
}
