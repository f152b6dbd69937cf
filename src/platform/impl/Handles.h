// Kernel object handles of this process. Platform-internal.
#pragma once

#include "Internal.h"

#include "WinApi.h"

// Every HANDLE the platform gives out points at one of these. The kind tells
// the services which objects they may work on; CloseHandle releases any kind
// through its destructor.
struct HANDLE__ {
  enum class Kind { Mutex, FileMapping };
  explicit HANDLE__(Kind k) : kind(k) {}
  virtual ~HANDLE__() = default;
  HANDLE__(const HANDLE__&) = delete;
  HANDLE__& operator=(const HANDLE__&) = delete;
  const Kind kind;
};

namespace handles {

// Makes a new object's handle known to CloseHandle and the services; the
// handle owns the object from now on.
HANDLE Register(HANDLE__* object);
// The object of a live handle when it is of the kind; null for null, a
// closed or foreign handle, or another kind.
HANDLE__* Find(HANDLE handle, HANDLE__::Kind kind);

}  // namespace handles
