#include "X11.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace x11 {

xcb_connection_t* Connection() {
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return app ? app->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const Owned<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  std::vector<uint32_t> values;
  const Owned<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr));
  if (reply && reply->format == 32) {
    auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  }
  return values;
}

// A value of a startup message: quoted when it holds a blank, a quote or a
// backslash, with the last two escaped.
std::string StartupMessageValue(const std::string& value) {
  if (value.find_first_of(" \"\\") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Sends a startup message to every client that listens on the root window, in
// pieces of 20 bytes from a window made for the purpose, the terminating zero
// included.
void SendStartupMessage(xcb_connection_t* c, const std::string& message) {
  const xcb_window_t root = x11::RootWindow(c);
  const xcb_atom_t begin = x11::Atom(c, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = x11::Atom(c, "_NET_STARTUP_INFO");
  const xcb_window_t sender = xcb_generate_id(c);
  const uint32_t overrideRedirect = 1;
  xcb_create_window(c, 0, sender, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
  const std::string bytes = message + '\0';
  for (std::size_t offset = 0; offset < bytes.size(); offset += 20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = sender;
    event.type = offset == 0 ? begin : more;
    std::memcpy(event.data.data8, bytes.data() + offset, std::min<std::size_t>(20, bytes.size() - offset));
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
  }
  xcb_destroy_window(c, sender);
  xcb_flush(c);
}

}  // namespace x11
