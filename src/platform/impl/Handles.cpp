// Handles of kernel objects and CloseHandle.
//
// Copies of the original: a handle names one object of this process until it
// is closed, closing releases the object's resources, and a handle that was
// closed already (or never given out) is refused with ERROR_INVALID_HANDLE
// instead of being followed. Left out: duplicating and inheriting handles,
// waiting on them, and handles of other processes.
#include "Handles.h"

#include <unordered_set>

#include "WindowRegistry.h"

namespace {

std::unordered_set<HANDLE>& Live() {
  static std::unordered_set<HANDLE> live;
  return live;
}

}  // namespace

namespace handles {

HANDLE Register(HANDLE__* object) {
  Live().insert(object);
  return object;
}

HANDLE__* Find(HANDLE handle, HANDLE__::Kind kind) {
  if (!handle || !Live().count(handle) || handle->kind != kind) return nullptr;
  return handle;
}

}  // namespace handles

BOOL CloseHandle(HANDLE handle) {
  if (!handle || Live().erase(handle) == 0) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete handle;
  return TRUE;
}
