// Window handles, messages and small system queries.
//
// Copies of the original: handles name windows, SendMessageA answers at once,
// PostMessageA queues the message for the event loop, FindWindowA/ExA search
// by class and title, GetVersionExA tells the platform family (the 95/98/Me
// family while the stand-in for the shell's desktop icon window is there,
// else NT). Left out: windows of other processes, message hooks, thread
// queues.
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <map>

#include "Activation.h"
#include "DesktopStandIn.h"
#include "Drops.h"
#include "Forms.h"
#include "InstanceChannel.h"
#include "World.h"
#include "WinApi.h"
#include "WindowRegistry.h"

namespace {

struct Registry {
  std::map<HWND, win::WindowRecord> windows;  // ordered by handle = by creation
  std::uintptr_t next = 0x10;
};

Registry& Windows() {
  static Registry registry;
  return registry;
}

bool Present(const win::WindowRecord& r) { return !r.present || r.present(); }

bool Matches(const win::WindowRecord& r, LPCSTR className, LPCSTR windowName) {
  return Present(r) && (!className || r.className == className) && (!windowName || r.title == windowName);
}

// Posted messages travel as events to one receiver on the GUI thread.
class PostedMessage : public QEvent {
 public:
  static QEvent::Type Kind() {
    static int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(Kind()), hwnd(h), msg(m), wParam(w), lParam(l) {}
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class PostedMessageReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != PostedMessage::Kind()) return QObject::event(e);
    auto* m = static_cast<PostedMessage*>(e);
    Application->Guard([&] { win::DeliverPosted(m->hwnd, m->msg, m->wParam, m->lParam); });
    return true;
  }
};

thread_local DWORD gLastError = 0;

}  // namespace

HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(0x400000);

namespace win {

HWND RegisterWindow(WindowRecord record) {
  auto& r = Windows();
  r.next += 0x10;
  HWND h = reinterpret_cast<HWND>(r.next);
  r.windows.emplace(h, std::move(record));
  return h;
}

void UnregisterWindow(HWND hwnd) {
  Windows().windows.erase(hwnd);
  // Accepting dropped files is a property of the window: it ends with it.
  drops::SetAccepting(hwnd, false);
}

bool IsWindow(HWND hwnd) { return Windows().windows.count(hwnd) != 0; }

QWidget* WidgetOf(HWND hwnd) {
  auto it = Windows().windows.find(hwnd);
  return it == Windows().windows.end() ? nullptr : it->second.widget;
}

LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Windows().windows.find(hwnd);
  if (it == Windows().windows.end() || !it->second.wndProc) return 0;
  auto proc = it->second.wndProc;  // the handler may unregister its window
  return proc(msg, wParam, lParam);
}

void DeliverPosted(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Windows().windows.find(hwnd);
  if (it == Windows().windows.end()) return;
  if (!it->second.posted) {
    Deliver(hwnd, msg, wParam, lParam);
    return;
  }
  auto posted = it->second.posted;  // the handler may unregister its window
  posted(msg, wParam, lParam);
}

}  // namespace win

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return win::Deliver(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!win::IsWindow(hwnd) || !QCoreApplication::instance()) return FALSE;
  static QPointer<PostedMessageReceiver> receiver;
  if (!receiver) receiver = new PostedMessageReceiver;
  QCoreApplication::postEvent(receiver, new PostedMessage(hwnd, msg, wParam, lParam));
  return TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  desktop::EnsureStandIn();
  for (auto& [h, r] : Windows().windows)
    if (!r.parent && Matches(r, className, windowName)) return h;
  return nullptr;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  if (!parent) return FindWindowA(className, windowName);
  auto& windows = Windows().windows;
  auto parentIt = windows.find(parent);
  if (parentIt == windows.end() || !Present(parentIt->second)) return nullptr;
  auto it = childAfter ? windows.upper_bound(childAfter) : windows.begin();
  for (; it != windows.end(); ++it)
    if (it->second.parent == parent && Matches(it->second, className, windowName)) return it->first;
  return nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  QWidget* w = win::WidgetOf(hwnd);
  if (!w) return FALSE;
  activation::Raise(w->window());
  return TRUE;
}

SHORT GetKeyState(int vk) {
  if (vk != VK_SHIFT) return 0;
  return platform::TheWorld().ShiftDown() ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = platform::TheWorld().CursorPos();
  return TRUE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info) return FALSE;
  // The desktop icon features work where the shell's desktop icon window is,
  // which the original has only in the 95/98/Me family: while the stand-in
  // for it is there, we say we are Windows 98 Second Edition.
  platform::World& world = platform::TheWorld();
  const bool win9x = world.DesktopFails() == platform::DesktopFailure::None && !world.NtFamily();
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (win9x) {
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 10;
    info->dwBuildNumber = (4u << 24) | (10u << 16) | 2222u;  // the family keeps the version in the high word
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    std::strcpy(info->szCSDVersion, " A ");
  } else {
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  }
  return TRUE;
}

DWORD GetLastError() { return gLastError; }

void SetLastErrorValue(DWORD error) { gLastError = error; }

void Halt(int exitCode) {
  instance_channel::ForgetAll();
  std::fflush(nullptr);
  _exit(exitCode);
}
