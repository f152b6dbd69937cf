// Watching for a started program's first window to give it the show state
// it was started with (ShowStateWatcher.h). The window manager applies the
// state; we only ask, with the messages of the EWMH and ICCCM.
#include "ShowStateWatcher.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <set>
#include <vector>

#include "WinApi.h"
#include "X11.h"

namespace processes {
namespace {

using namespace std::chrono_literals;
using x11::Atom;
using x11::Property;

// A program shows its first window within a second or two of its start, a
// big one on a loaded machine within a few; five seconds cover that, and a
// window that comes later is likely not the one the user started it for.
constexpr std::chrono::milliseconds kWatchTime = 5s;
// Each look asks the server for the client list and, for each new client,
// its process id: a round trip or two. Six or seven looks a second find the
// window soon after it maps, so that it shows in its first state only for a
// moment, at a cost the server does not notice.
constexpr std::chrono::milliseconds kLookInterval = 150ms;
// The looks that fit in the watch time (33).
constexpr int kLooks = static_cast<int>(kWatchTime / kLookInterval);

}  // namespace

// The clients that exist when the watch starts are old; each new one is
// asked for its process id once.
void ApplyShowState(pid_t pid, int show) {
  const bool maximise = show == SW_SHOWMAXIMIZED;
  if (pid <= 0 || (!maximise && show != SW_MINIMIZE && show != SW_SHOWMINIMIZED)) return;
  xcb_connection_t* c = x11::Connection();
  if (!c || QThread::currentThread() != qGuiApp->thread()) return;

  const xcb_window_t root = x11::RootWindow(c);
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const std::vector<uint32_t> before = Property(c, root, clientList, XCB_ATOM_WINDOW);
  std::set<xcb_window_t> seen(before.begin(), before.end());

  auto* timer = new QTimer(qGuiApp);
  QObject::connect(timer, &QTimer::timeout, timer, [=, ticks = 0]() mutable {
    xcb_connection_t* now = x11::Connection();
    if (!now || ++ticks > kLooks) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    for (uint32_t window : Property(now, root, clientList, XCB_ATOM_WINDOW)) {
      if (!seen.insert(window).second) continue;
      std::vector<uint32_t> owner = Property(now, window, wmPid, XCB_ATOM_CARDINAL);
      if (owner.empty() || owner[0] != static_cast<uint32_t>(pid)) continue;

      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      if (maximise) {
        event.type = Atom(now, "_NET_WM_STATE");
        event.data.data32[0] = 1;  // add the states
        event.data.data32[1] = Atom(now, "_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = Atom(now, "_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 1;  // asked for by an application
      } else {
        event.type = Atom(now, "WM_CHANGE_STATE");
        event.data.data32[0] = 3;  // IconicState
      }
      xcb_send_event(now, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
      xcb_flush(now);
      timer->stop();
      timer->deleteLater();
      return;
    }
  });
  timer->start(kLookInterval);
}

}  // namespace processes
