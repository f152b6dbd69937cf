// Starting a program file directly, never through a shell, in a session of
// its own that outlives us and is never waited for. Left out: desktop
// entries and default applications, which GIO starts (AppLaunch.h), and the
// show state of the program's window (ShowStateWatcher.h).
// Platform-internal.
#pragma once

#include "Internal.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace processes {

// What a start came to: 0 or the errno value that tells why the program did
// not start, and the program's process id when known (else -1).
struct Started {
  int error = 0;
  pid_t pid = -1;
};

// Starts a program file (an absolute path) with its arguments, in directory
// (the current folder when empty). The program gets our environment without
// what described our own start (launching::IsOwnStartVariable), and a Wayland
// activation token when one can be had. A folder that cannot be entered is
// ENOTDIR; a failed exec gives exec's errno; a failed fork, or a middle
// process that died before it could tell, EAGAIN or fork's errno.
Started StartFile(const std::string& program, const std::vector<std::string>& args, const std::string& directory);

}  // namespace processes
