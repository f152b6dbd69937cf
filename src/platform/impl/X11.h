// The application's X11 display connection, for the services that talk to
// the window manager or grab keys. Platform-internal.
#pragma once

#include "Internal.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace x11 {

// The connection Qt's xcb platform holds; null on any other platform (the
// offscreen one of the tests, Wayland).
xcb_connection_t* Connection();
xcb_window_t RootWindow(xcb_connection_t* c);

struct Free {
  void operator()(void* memory) const { std::free(memory); }
};
// What xcb allocates with malloc for the caller: a reply, an error, a list
// of key codes.
template <typename T>
using Owned = std::unique_ptr<T, Free>;

}  // namespace x11
