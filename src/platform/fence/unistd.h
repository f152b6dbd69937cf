// The system reaches the operating system through the platform layer
// (SysUtils.h, WinApi.h, ShellApi.h), never by its own calls. This header
// stands on the system's include path before the real one (see Prelude.h).
#ifndef PELOMIRA_FENCE_OPEN
#error "system code uses the platform layer, not POSIX: see src/platform/include"
#endif
#include_next <unistd.h>
