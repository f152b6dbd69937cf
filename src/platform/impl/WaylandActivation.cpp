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

}  // namespace

namespace wayland {

std::string NewActivationToken() {
  if (!qGuiApp || !activation::OnWayland()) return {};
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
  if (!display) return {};

  wl_event_queue* queue = wl_display_create_queue(display);
  auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
  wl_registry* registry = wl_display_get_registry(ours);
  xdg_activation_v1* activation = nullptr;
  wl_registry_add_listener(registry, &kRegistryListener, &activation);
  wl_display_roundtrip_queue(display, queue);

  std::string token;
  if (activation) {
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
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
      if (wl_display_roundtrip_queue(display, queue) < 0) break;
    }
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(activation);
  }
  wl_registry_destroy(registry);
  wl_proxy_wrapper_destroy(ours);
  wl_event_queue_destroy(queue);
  return token;
}

}  // namespace wayland
