// The global hot key through the desktop portal's global shortcuts, where
// no X11 key grab reaches every window (a Wayland session). Platform-internal.
//
// The portal binds a shortcut for us in a session of its own; the desktop,
// not we, decides its trigger, shows it in its settings and lets the user
// change or remove it. We bind only a shortcut that the desktop does not
// know yet, with the trigger we prefer; one it knows stays as it stands.
#pragma once

#include "WinApi.h"

namespace shortcut_portal {

// What the session bus offers for a binding, asked at each call.
enum class TPresence {
  NoBus,       // no session bus: nothing will ever bind
  Here,        // the portal runs and has global shortcuts
  Starting,    // the bus is starting the portal for us (D-Bus activation)
  NotHere,     // no portal with global shortcuts now; one that appears
               // later is still taken
};
TPresence Presence();

// Starts binding, as the last Presence() found the portal, the combination for the window in the background and
// returns at once. When the portal is not there yet, the binding waits for
// it to appear on the bus (also after a restart of the portal), and
// onUnavailable runs once if the portal that appears has no global
// shortcuts. When the user triggers the shortcut, the desktop's
// activation token is offered to the next raise of our window and WM_HOTKEY
// (wParam the identifier, lParam the virtual key in the high word and the
// modifiers in the low word) is posted to the window, as a key grab does.
// Only one binding per window and identifier.
void Bind(HWND hwnd, int id, UINT modifiers, UINT vk, void (*onUnavailable)());

// Whether a portal has bound or kept a shortcut of ours in this run, as one
// that came after the start may.
bool Bound();

// Closes the binding's portal session; the desktop forgets the binding (not
// the trigger the user chose). False when there was none.
bool Unbind(HWND hwnd, int id);

}  // namespace shortcut_portal
