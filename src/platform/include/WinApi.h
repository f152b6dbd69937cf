// The window, message and process services the system calls by their Win32
// names, with the results it relies on.
//
// Handles are opaque. A window handle names a window of this process (a form,
// a control, or the stand-in for the shell's desktop icon window); messages
// sent to it are answered synchronously on the GUI thread, messages posted to
// it are handled later by the event loop. Not provided: other processes'
// windows, Unicode ("W") forms, security attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;

using HWND = struct HWND__*;
using HANDLE = struct HANDLE__*;
using HDROP = struct HDROP__*;
using HIMAGELIST = struct HIMAGELIST__*;
using HINSTANCE = struct HINSTANCE__*;
using HICON = struct HICON__*;

// The program's own module, as the first argument of the services that ask
// for it.
extern HINSTANCE HInstance;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The longest path of this platform, with its terminating zero. Every buffer
// that receives a path is this large, so no path is ever cut.
constexpr int MAX_PATH = 4096;

struct TPoint {
  int x = 0;
  int y = 0;
};
using POINT = TPoint;

// A message as the form's Dispatch receives it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

constexpr UINT WM_ENDSESSION = 0x0016;
// A control's context menu, as the right click's release, the Menu key and
// Shift+F10 ask for it: wParam the control's handle, lParam the screen point
// (x in the low 16 bits, y in the high, both signed), or -1 for the keyboard,
// which opens it at the control's focused part.
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_APP = 0x8000;

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
constexpr UINT LVM_GETITEMPOSITION = LVM_FIRST + 16;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVA_ALIGNLEFT = 1;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Top-level windows by class and title (either may be null for "any");
// children of a parent after childAfter (null: from the first).
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);

BOOL SetForegroundWindow(HWND hwnd);

// The named mutex is a per-user lock that the kernel drops when its holder
// dies. GetLastError() is ERROR_ALREADY_EXISTS after CreateMutexA when another
// process holds it; the handle is then null.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
// The folder that named mutexes live in: the session's private runtime
// folder, else a private folder in the user's cache folder; empty when
// neither can be had. Any other failure of CreateMutexA than
// ERROR_ALREADY_EXISTS (ERROR_ACCESS_DENIED) means that no lock could be
// made there, for a person to be told where.
std::string MutexFolder();

// Bringing back the window of the instance that runs already. On this
// platform no process reaches the windows of another, so a second start
// cannot find the first one's window and raise it. Instead the holder of a
// named mutex listens for requests to show itself: ShowMutexHolderWindow asks
// the process that holds the named mutex (the one that made CreateMutexA
// report ERROR_ALREADY_EXISTS) to bring its main window to the front, and
// hands over the proof that the user asked for the program just now, which
// this process got from its launcher (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN),
// so that the desktop lets the holder take the focus. It returns at once:
// TRUE when the holder took the request; FALSE when nobody listens
// (ERROR_FILE_NOT_FOUND), the holder is another user's (ERROR_ACCESS_DENIED)
// or it does not take requests now (ERROR_BUSY). The holder's platform posts
// WM_SHOWINSTANCE (wParam and lParam 0) to its application's main form, whose
// Dispatch shows the window; a form that does not route it ignores it.
constexpr DWORD ERROR_BUSY = 170;
constexpr UINT WM_SHOWINSTANCE = WM_APP + 0x100;
BOOL ShowMutexHolderWindow(LPCSTR name);
// Closes a mutex or file-mapping handle; FALSE (ERROR_INVALID_HANDLE) for a
// handle that is closed already or was never given out.
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();

// A global hot key. On X11 it is a passive grab on the root window. Without
// X11 (offscreen, Wayland), and in any Wayland session, the desktop portal's
// global shortcuts bind it instead when the session bus has them:
// registering then succeeds at once, the desktop binds in the background
// (the combination is only the trigger we prefer; the user may change it in
// the desktop's settings) and its activation posts the same WM_HOTKEY, after
// offering the desktop's activation token to the next SetForegroundWindow.
// With neither, registering fails and the program says once on standard
// error that the hot key is not available in this session. A key
// combination that another client holds is refused; repeated attempts for
// the same combination before control returns to the event loop are refused
// without asking again.
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);

constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_DELETE = 46;
constexpr int VK_NUMPAD2 = 98;
constexpr int VK_DECIMAL = 110;
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F10 = 121;

// Negative while the key is down.
SHORT GetKeyState(int vk);
BOOL GetCursorPos(POINT* point);

// Dropped files. DragQueryFileA with index 0xFFFFFFFF gives the count; with an
// index and a buffer it copies the path cut to size - 1 bytes plus a zero and
// gives the bytes copied; with a null buffer it gives the path's length.
void DragAcceptFiles(HWND hwnd, BOOL accept);
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Named shared memory. A named block is shared by every process of the user
// in the same session (the same runtime folder) that opens the same name; it
// lives until the last handle and view of it in this process are gone, and
// then the name is free again. CreateFileMappingA takes INVALID_HANDLE_VALUE
// as the file (memory, not a file), PAGE_READWRITE, and the size in
// maxSizeHigh and maxSizeLow; a new block is filled with zeros. It opens the
// block when the name exists already, keeping that block's size
// (GetLastError() is then ERROR_ALREADY_EXISTS), and returns null on failure
// (a size of 0, another file or protection, a block of another user). A null
// name makes a block no other call can open. MapViewOfFile with
// FILE_MAP_WRITE maps the block readable and writable; offsets must be
// multiples of 65536, and 0 bytes maps from the offset to the end. The view is
// an address of this process, valid until UnmapViewOfFile is given that same
// address.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, LPCSTR name);
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);
BOOL UnmapViewOfFile(const void* view);

// Mouse message key states (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// File attributes: INVALID_FILE_ATTRIBUTES for a path that does not exist;
// FILE_ATTRIBUTE_DIRECTORY is set for a folder.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesA(LPCSTR path);

// Releases an icon handle that ExtractIconA gave (null and 1 are no handles).
BOOL DestroyIcon(HICON icon);

// Show states of a started program's first window.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;

// Starts the program that the command line names, directly (never through a
// shell): the whole line is the program's path when that names a file, else
// the line is split by the Windows command-line rules and the first part is
// the program. A desktop entry starts as its Exec line says. The child
// starts in the current directory and is not waited for. Returns a value
// above 31 on success; 0 when out of memory or processes; ERROR_FILE_NOT_FOUND
// (2) when the file does not exist; ERROR_PATH_NOT_FOUND (3) when a folder on
// the path does not exist; ERROR_BAD_FORMAT (11) when the file is no program.
constexpr UINT ERROR_PATH_NOT_FOUND = 3;
constexpr UINT ERROR_BAD_FORMAT = 11;
UINT WinExec(LPCSTR cmdLine, UINT show);

// This platform has no Windows folder: fails, returning 0.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// This platform has no short names: copies the path itself when it exists
// and fits (returning its length), else returns 0 (or the size needed).
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
// The process's current folder; setting an empty or missing folder fails.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);

// Ends the process at once with the given exit code.
[[noreturn]] void Halt(int exitCode);
