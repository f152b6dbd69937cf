// The system reaches the operating system through the platform layer
// (SysUtils.h, WinApi.h, ShellApi.h), never by its own calls.
#error "system code uses the platform layer, not POSIX: see src/platform/include"
