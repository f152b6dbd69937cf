// The global hot key.
//
// Copies of the original: a window registers a key combination under an
// identifier; pressing it anywhere posts WM_HOTKEY (wParam the identifier) to
// that window; a combination that another program holds is refused.
//
// Two ways, chosen at each registration. On X11 it is a passive key grab on
// the root window, once for each state of the lock modifiers (Caps Lock, Num
// Lock) so they do not hide the key. Where there is no X connection (the
// Wayland platform of Qt, offscreen) or the session is Wayland's (a grab
// through XWayland sees the key only while an X11 window has the focus), the
// desktop portal's global shortcuts bind it (ShortcutPortal.cpp): that
// registration succeeds at once whenever there is a session bus, and the
// desktop, not we, then decides the trigger, also when the portal comes up
// only later. Where the portal has no global shortcuts, or there is no
// portal yet and none that the bus could start, the program says once on
// standard error, and in the help window, that the hot key is not available
// in this session, and the window says it once too (HotKeyNotice.cpp);
// with no way at all, registering fails. Left out: MOD_WIN, MOD_NOREPEAT, thread hot keys (null
// window).
//
// Asking the server costs a round trip per attempt. A caller that walks
// through identifiers after a refusal would pay that thousands of times, so a
// refused combination is refused at once until control returns to the event
// loop.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "HotKey.h"
#include "HotKeyNotice.h"
#include "ShortcutPortal.h"
#include "WinApi.h"
#include "WindowRegistry.h"
#include "X11.h"

namespace {

const uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
const uint16_t kRelevantMods = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct Registration {
  HWND hwnd;
  int id;
  UINT modifiers;
  UINT vk;
  xcb_keycode_t keycode;  // XCB_NO_SYMBOL for a binding of the portal
  uint16_t xmods;
};

std::vector<Registration> gRegistrations;
std::set<std::pair<UINT, UINT>> gRefusedThisTurn;
bool gUnavailable = false;

using x11::Connection;
using x11::RootWindow;

xcb_keysym_t KeySymOf(UINT vk) {
  if (vk >= 112 && vk < 112 + 24) return XK_F1 + (vk - 112);
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  switch (vk) {
    case VK_SPACE: return XK_space;
    case VK_ESCAPE: return XK_Escape;
    case VK_RETURN: return XK_Return;
    case VK_TAB: return XK_Tab;
    case VK_DELETE: return XK_Delete;
    default: return 0;
  }
}

uint16_t XModsOf(UINT modifiers) {
  uint16_t m = 0;
  if (modifiers & MOD_SHIFT) m |= XCB_MOD_MASK_SHIFT;
  if (modifiers & MOD_CONTROL) m |= XCB_MOD_MASK_CONTROL;
  if (modifiers & MOD_ALT) m |= XCB_MOD_MASK_1;
  return m;
}

class HotKeyFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    for (const Registration& r : gRegistrations) {
      if (r.keycode != XCB_NO_SYMBOL && press->detail == r.keycode && (press->state & kRelevantMods) == r.xmods) {
        PostMessageA(r.hwnd, WM_HOTKEY, static_cast<WPARAM>(r.id),
                     static_cast<LPARAM>((r.vk << 16) | r.modifiers));
        return true;
      }
    }
    return false;
  }
};

void InstallFilter() {
  static HotKeyFilter* filter = nullptr;
  if (filter) return;
  filter = new HotKeyFilter;
  QCoreApplication::instance()->installNativeEventFilter(filter);
}

void Ungrab(xcb_connection_t* c, xcb_keycode_t keycode, uint16_t xmods, size_t locks) {
  for (size_t i = 0; i < locks; ++i) xcb_ungrab_key(c, keycode, RootWindow(c), xmods | kLockMasks[i]);
  xcb_flush(c);
}

BOOL Refuse(UINT modifiers, UINT vk, DWORD error) {
  if (gRefusedThisTurn.empty()) QTimer::singleShot(0, [] { gRefusedThisTurn.clear(); });
  gRefusedThisTurn.insert({modifiers, vk});
  SetLastErrorValue(error);
  return FALSE;
}

// A Wayland session: a grab through XWayland would see the key only while
// one of its own windows has the focus.
bool WaylandSession() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (display && *display) || (type && std::strcmp(type, "wayland") == 0);
}

void SayUnavailable() {
  if (gUnavailable) return;
  gUnavailable = true;
  std::fputs("Pelomira: このセッションではグローバルホットキー (Shift+F10) を使えません / "
             "the global hot key is not available in this session\n",
             stderr);
  hotkey_notice::Show();
}

BOOL NotAvailable(UINT modifiers, UINT vk) {
  SayUnavailable();
  return Refuse(modifiers, vk, ERROR_ACCESS_DENIED);
}

}  // namespace

namespace hotkey {

// A portal that came after the notice brings the key after all.
bool UnavailableInThisSession() { return gUnavailable && !shortcut_portal::Bound(); }

}  // namespace hotkey

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  for (const Registration& r : gRegistrations) {
    if ((r.hwnd == hwnd && r.id == id) || (r.modifiers == modifiers && r.vk == vk)) {
      SetLastErrorValue(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  if (gRefusedThisTurn.count({modifiers, vk})) {
    SetLastErrorValue(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  if (!QCoreApplication::instance()) return Refuse(modifiers, vk, ERROR_ACCESS_DENIED);
  xcb_connection_t* c = Connection();
  using shortcut_portal::TPresence;
  const TPresence portal = !c || WaylandSession() ? shortcut_portal::Presence() : TPresence::NoBus;
  if (portal != TPresence::NoBus && (portal != TPresence::NotHere || !c)) {
    if (portal == TPresence::NotHere) SayUnavailable();
    shortcut_portal::Bind(hwnd, id, modifiers, vk, SayUnavailable);
    gRegistrations.push_back({hwnd, id, modifiers, vk, XCB_NO_SYMBOL, 0});
    SetLastErrorValue(ERROR_SUCCESS);
    return TRUE;
  }
  if (!c) return NotAvailable(modifiers, vk);
  xcb_keysym_t sym = KeySymOf(vk);
  if (!sym) return Refuse(modifiers, vk, ERROR_ACCESS_DENIED);

  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
  const x11::Owned<xcb_keycode_t> codes(symbols ? xcb_key_symbols_get_keycode(symbols, sym) : nullptr);
  const xcb_keycode_t keycode = codes ? codes.get()[0] : XCB_NO_SYMBOL;
  if (symbols) xcb_key_symbols_free(symbols);
  if (keycode == XCB_NO_SYMBOL) return Refuse(modifiers, vk, ERROR_FILE_NOT_FOUND);

  const uint16_t xmods = XModsOf(modifiers);
  xcb_void_cookie_t cookies[4];
  for (size_t i = 0; i < 4; ++i)
    cookies[i] = xcb_grab_key_checked(c, 1, RootWindow(c), xmods | kLockMasks[i], keycode, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC);
  bool refused = false;
  for (auto& cookie : cookies) {
    if (x11::Owned<xcb_generic_error_t>(xcb_request_check(c, cookie))) refused = true;
  }
  if (refused) {
    // Release whatever part of the combination we did get.
    Ungrab(c, keycode, xmods, 4);
    return Refuse(modifiers, vk, ERROR_HOTKEY_ALREADY_REGISTERED);
  }
  InstallFilter();
  gRegistrations.push_back({hwnd, id, modifiers, vk, keycode, xmods});
  SetLastErrorValue(ERROR_SUCCESS);
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  for (auto it = gRegistrations.begin(); it != gRegistrations.end(); ++it) {
    if (it->hwnd != hwnd || it->id != id) continue;
    if (it->keycode == XCB_NO_SYMBOL) {
      shortcut_portal::Unbind(hwnd, id);
    } else if (xcb_connection_t* c = Connection()) {
      Ungrab(c, it->keycode, it->xmods, 4);
    }
    gRegistrations.erase(it);
    return TRUE;
  }
  return FALSE;
}
