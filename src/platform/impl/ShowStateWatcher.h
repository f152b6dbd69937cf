// Maximising or minimising the first window of a program we started, under
// X11, by asking the window manager as a pager would. Left out: Wayland and
// the offscreen platform, where a client cannot ask for another client's
// window state, and windows of other processes (a program that hands over to
// a running copy of itself). Platform-internal.
#pragma once

#include "Internal.h"

#include <sys/types.h>

namespace processes {

// Applies show (SW_SHOWMAXIMIZED, SW_MINIMIZE or SW_SHOWMINIMIZED) to the
// first top-level window that process pid maps within about five seconds
// (its _NET_WM_PID), on a timer of the GUI thread. Any other show state, a
// pid of 0 or less, no X11 connection or a call from another thread leave
// the window to the program.
void ApplyShowState(pid_t pid, int show);

}  // namespace processes
