// The application's X11 display connection, for the services that talk to
// the window manager or grab keys. Platform-internal.
#pragma once

#include "Internal.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace x11 {

// The connection Qt's xcb platform holds; null on any other platform (the
// offscreen one of the tests, Wayland).
xcb_connection_t* Connection();
xcb_window_t RootWindow(xcb_connection_t* c);

// The atom of a name, XCB_ATOM_NONE when the server gives none.
xcb_atom_t Atom(xcb_connection_t* c, const char* name);
// The 32-bit values of a window property of the given type, empty when it is
// not set.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

// A value of a startup-notification message, quoted where it must be.
std::string StartupMessageValue(const std::string& value);
// Sends a startup-notification message ("new: ...", "remove: ...") to every
// client that listens on the root window.
void SendStartupMessage(xcb_connection_t* c, const std::string& message);

struct Free {
  void operator()(void* memory) const { std::free(memory); }
};
// What xcb allocates with malloc for the caller: a reply, an error, a list
// of key codes.
template <typename T>
using Owned = std::unique_ptr<T, Free>;

}  // namespace x11
