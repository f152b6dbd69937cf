// The token is asked for on an event queue of our own, on Qt's connection to
// the compositor: the answer is awaited there without running Qt's event
// handling in between, and the compositor sees the request come from the
// client whose window has the focus.
#include "WaylandActivation.h"

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>

#include "Activation.h"

namespace {

void AddGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto** activation = static_cast<xdg_activation_v1**>(data);
  if (!*activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
    *activation = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void RemoveGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {AddGlobal, RemoveGlobal};

void TokenDone(void* data, xdg_activation_token_v1*, const char* token) {
  *static_cast<std::string*>(data) = token ? token : "";
}

const xdg_activation_token_v1_listener kTokenListener = {TokenDone};

// How many round trips the compositor gets to answer: it answers at once or
// not at all, but a window change may come in between.
constexpr int kRoundTrips = 3;

// xdg-activation bound on an event queue of our own, for as long as it
// lives; activation() is null where the compositor has none.
class OwnQueue {
 public:
  explicit OwnQueue(wl_display* display) : display_(display), queue_(wl_display_create_queue(display)) {
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    wl_registry_add_listener(registry_, &kRegistryListener, &activation_);
    wl_display_roundtrip_queue(display_, queue_);
  }
  ~OwnQueue() {
    if (activation_) xdg_activation_v1_destroy(activation_);
    wl_registry_destroy(registry_);
    wl_proxy_wrapper_destroy(wrapper_);
    wl_event_queue_destroy(queue_);
  }
  OwnQueue(const OwnQueue&) = delete;
  OwnQueue& operator=(const OwnQueue&) = delete;

  xdg_activation_v1* activation() const { return activation_; }
  bool RoundTrip() { return wl_display_roundtrip_queue(display_, queue_) >= 0; }

 private:
  wl_display* display_;
  wl_event_queue* queue_;
  wl_display* wrapper_ = nullptr;
  wl_registry* registry_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
};

QPlatformNativeInterface* Native() {
  if (!qGuiApp || !activation::OnWayland()) return nullptr;
  return QGuiApplication::platformNativeInterface();
}

wl_display* DisplayOf(QPlatformNativeInterface* native) {
  return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// A token asked for on queue, for the focused window (if it is ours) and the
// user's last input.
std::string TokenOn(OwnQueue& queue, QPlatformNativeInterface* native) {
  std::string token;
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(queue.activation());
  xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
  if (QWindow* focus = QGuiApplication::focusWindow()) {
    if (auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", focus)))
      xdg_activation_token_v1_set_surface(request, surface);
  }
  auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
  const auto serial = static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
  if (seat && serial != 0) xdg_activation_token_v1_set_serial(request, serial, seat);
  xdg_activation_token_v1_commit(request);
  for (int i = 0; i < kRoundTrips && token.empty(); ++i) {
    if (!queue.RoundTrip()) break;
  }
  xdg_activation_token_v1_destroy(request);
  return token;
}

}  // namespace

namespace wayland {

std::string NewActivationToken() {
  QPlatformNativeInterface* native = Native();
  wl_display* display = DisplayOf(native);
  if (!display) return {};
  OwnQueue queue(display);
  return queue.activation() ? TokenOn(queue, native) : std::string();
}

void AskForAttention(QWindow* window) {
  QPlatformNativeInterface* native = Native();
  wl_display* display = DisplayOf(native);
  auto* surface = display && window ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
  if (!surface) return;
  OwnQueue queue(display);
  if (!queue.activation()) return;
  // Whatever token the compositor gives a client without the focus, even
  // one it marks as not granted, is one it refuses to activate with, and a
  // compositor such as KWin then marks the window instead.
  const std::string token = TokenOn(queue, native);
  if (token.empty()) return;
  xdg_activation_v1_activate(queue.activation(), token.c_str(), surface);
  queue.RoundTrip();
}

}  // namespace wayland
