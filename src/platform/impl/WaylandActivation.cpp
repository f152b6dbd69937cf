// The token is asked for on an event queue of our own, on Qt's connection to
// the compositor: the answer is awaited there without running Qt's event
// handling in between, and the compositor sees the request come from the
// client whose window has the focus.
#include "WaylandActivation.h"

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGlobal>
#include <cstring>
// Qt 6.5 and later name the connection to the compositor, its seat and the
// serial of the last input in a public interface; before, they are only the
// platform plugin's resources, behind Qt's private header. The focused
// window's surface is such a resource in every version this builds with.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QtGui/qtguiglobal.h>
#if defined(QT_FEATURE_wayland) && QT_FEATURE_wayland == 1
#define PELOMIRA_QT_WAYLAND_APPLICATION 1
#endif
#endif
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

// Qt's connection to the compositor and what proves the user's last input.
struct Connection {
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  uint32_t serial = 0;
};

Connection QtConnection() {
#ifdef PELOMIRA_QT_WAYLAND_APPLICATION
  auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
  if (!wayland) return {};
  return {wayland->display(), wayland->seat(), wayland->lastInputSerial()};
#else
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return {};
  return {static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")),
          static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat")),
          static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")))};
#endif
}

wl_surface* SurfaceOf(QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window)) : nullptr;
}

// How many round trips the compositor gets to answer: it answers at once or
// not at all, but a window change may come in between.
constexpr int kRoundTrips = 3;

}  // namespace

namespace wayland {

std::string NewActivationToken() {
  if (!qGuiApp || !activation::OnWayland()) return {};
  const Connection qt = QtConnection();
  wl_display* const display = qt.display;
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
      if (wl_surface* surface = SurfaceOf(focus)) xdg_activation_token_v1_set_surface(request, surface);
    }
    if (qt.seat && qt.serial != 0) xdg_activation_token_v1_set_serial(request, qt.serial, qt.seat);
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
