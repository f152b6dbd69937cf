// Put before everything else in each file of the system (see the fence's
// headers beside this one). The C++ library reaches <unistd.h> from within
// <memory> and the other headers that wait on atomics; it does so here, once,
// while the fence stands open, and never again in the same file, since the
// library's own headers are guarded. After this, an include of <unistd.h>
// is the system's own and stops the build.
#pragma once

#define PELOMIRA_FENCE_OPEN
#include <atomic>
#include <memory>
#undef PELOMIRA_FENCE_OPEN
