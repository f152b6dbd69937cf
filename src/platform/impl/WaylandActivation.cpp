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
// platform plugin's resources, behind Qt's private header. A window's
// surface is such a resource in every version this builds with.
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

// Qt's connection to the compositor and what proves the user's last input;
// null members on another platform.
struct Connection {
  QPlatformNativeInterface* native = nullptr;  // for the windows' surfaces
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  uint32_t serial = 0;
};

Connection QtConnection() {
  if (!qGuiApp || !activation::OnWayland()) return {};
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return {};
#ifdef PELOMIRA_QT_WAYLAND_APPLICATION
  auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
  if (!wayland) return {};
  return {native, wayland->display(), wayland->seat(), wayland->lastInputSerial()};
#else
  return {native, static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")),
          static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat")),
          static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")))};
#endif
}

wl_surface* SurfaceOf(const Connection& qt, QWindow* window) {
  return qt.native && window ? static_cast<wl_surface*>(qt.native->nativeResourceForWindow("surface", window))
                             : nullptr;
}

// A token asked for on queue, for the focused window (if it is ours) and the
// user's last input.
std::string TokenOn(OwnQueue& queue, const Connection& qt) {
  std::string token;
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(queue.activation());
  xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
  if (wl_surface* surface = SurfaceOf(qt, QGuiApplication::focusWindow()))
    xdg_activation_token_v1_set_surface(request, surface);
  if (qt.seat && qt.serial != 0) xdg_activation_token_v1_set_serial(request, qt.serial, qt.seat);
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
  const Connection qt = QtConnection();
  if (!qt.display) return {};
  OwnQueue queue(qt.display);
  return queue.activation() ? TokenOn(queue, qt) : std::string();
}

void AskForAttention(QWindow* window) {
  const Connection qt = QtConnection();
  wl_surface* surface = qt.display ? SurfaceOf(qt, window) : nullptr;
  if (!surface) return;
  OwnQueue queue(qt.display);
  if (!queue.activation()) return;
  // Whatever token the compositor gives a client without the focus, even
  // one it marks as not granted, is one it refuses to activate with, and a
  // compositor such as KWin then marks the window instead.
  const std::string token = TokenOn(queue, qt);
  if (token.empty()) return;
  xdg_activation_v1_activate(queue.activation(), token.c_str(), surface);
  queue.RoundTrip();
}

}  // namespace wayland
