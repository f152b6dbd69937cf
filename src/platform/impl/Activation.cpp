#include "Activation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <utility>

#include "KWinRaise.h"
#include "WaylandActivation.h"
#include "World.h"
#include "X11.h"

namespace {

std::string gPending;

constexpr std::size_t kLongest = 4096;

bool IsPlainText(const std::string& text) {
  return !text.empty() && text.size() <= kLongest && activation::IsPrintableAscii(text);
}

// The X server time that a startup id carries after its last "_TIME", 0 when
// it carries none.
uint32_t TimeOf(const std::string& id) {
  const std::size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return 0;
  const std::string digits = id.substr(at + 5);
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  const unsigned long long time = std::strtoull(digits.c_str(), nullptr, 10);
  return time <= 0xffffffffULL ? static_cast<uint32_t>(time) : 0;
}

// Asks the window manager to activate the window, as the application on the
// user's behalf at the given time.
void RequestActiveWindow(xcb_connection_t* c, xcb_window_t window, uint32_t time) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = x11::Atom(c, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 1;
  event.data.data32[1] = time;
  xcb_send_event(c, 0, x11::RootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

}  // namespace

namespace activation {

bool IsPrintableAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

void Offer(const std::string& tokenOrStartupId) {
  if (IsPlainText(tokenOrStartupId)) gPending = tokenOrStartupId;
}

const std::string& Pending() { return gPending; }

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void Raise(QWidget* top) {
  const std::string proof = std::exchange(gPending, std::string());
  platform::TheWorld().Raising(proof);
  top->raise();
  if (OnWayland()) {
    // Qt's Wayland platform hands this variable's token to xdg-activation at
    // the next activation request, and clears it.
    if (!proof.empty()) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(proof));
    top->activateWindow();
    if (proof.empty()) {
      // Without a token the window at least asks for the user's attention,
      // and the compositor may still bring it forward on our behalf (KWin
      // through a script of ours), which ends the asking.
      wayland::AskForAttention(top->windowHandle());
      QApplication::alert(top);
      kwin::BringForward();
    }
    return;
  }
  xcb_connection_t* c = x11::Connection();
  const uint32_t time = TimeOf(proof);
  if (c && time != 0 && top->windowHandle()) {
    RequestActiveWindow(c, static_cast<xcb_window_t>(top->winId()), time);
    // The launcher shows a start under way until the id's window appears;
    // ours is already there.
    x11::SendStartupMessage(c, "remove: ID=" + x11::StartupMessageValue(proof));
    return;
  }
  top->activateWindow();
}

}  // namespace activation
