// The launch context of the programs we start, as a desktop's launcher gives
// it.
//
// Startup notification follows the freedesktop startup-notification protocol
// over X11: the id goes to the program in DESKTOP_STARTUP_ID (GIO sets it for
// an entry with StartupNotify=true), a "new:" message tells the desktop, the
// program's first window claims the id, and we send "remove:" when the launch
// failed or half a minute has passed. The id ends in "_TIME" and the X server
// time of the user's last input to one of our windows, which is what the
// window manager weighs against its focus-stealing rules.
//
// On Wayland a started program gets an xdg-activation token instead, in
// XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID, when the compositor gives one.
// The token and the startup id we were started with are never passed on.
#include "LaunchContext.h"

#include <gio/gdesktopappinfo.h>

#include "WaylandActivation.h"
#include "X11.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kOwnStartVariables[] = {
    "DESKTOP_STARTUP_ID",      "XDG_ACTIVATION_TOKEN",           "DESKTOP_AUTOSTART_ID",
    "GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID", "BAMF_DESKTOP_FILE_HINT",
};

// The session bus address that stands for none (see
// KeepFromStartingASessionBus). No library can reach it, so no program we
// start has a use for it.
constexpr char kNoBus[] = "disabled:";
constexpr char kNoBusEntry[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";

bool SessionBusIsNone() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address && std::strcmp(address, kNoBus) == 0;
}

// How long the desktop is told a start is under way when the program never
// says that it has come up.
constexpr int kStartupTimeoutMs = 30000;

// The X connection when this thread may use it: Qt's connection belongs to
// the GUI thread.
xcb_connection_t* GuiConnection() {
  if (!qGuiApp || QThread::currentThread() != qGuiApp->thread()) return nullptr;
  return x11::Connection();
}

// The X server time of the user's last key or button on one of our windows,
// 0 when there was none. Qt keeps it in _NET_WM_USER_TIME of each top-level
// window, or of the window that _NET_WM_USER_TIME_WINDOW names.
uint32_t LastUserTime(xcb_connection_t* c) {
  const xcb_atom_t timeWindow = x11::Atom(c, "_NET_WM_USER_TIME_WINDOW");
  const xcb_atom_t userTime = x11::Atom(c, "_NET_WM_USER_TIME");
  uint32_t latest = 0;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->handle()) continue;
    auto id = static_cast<xcb_window_t>(window->winId());
    const std::vector<uint32_t> holder = x11::Property(c, id, timeWindow, XCB_ATOM_WINDOW);
    if (!holder.empty() && holder[0] != 0) id = holder[0];
    const std::vector<uint32_t> time = x11::Property(c, id, userTime, XCB_ATOM_CARDINAL);
    // Server time wraps around: the later of two times is the one less than
    // half the range ahead.
    if (!time.empty() && (latest == 0 || static_cast<int32_t>(time[0] - latest) > 0)) latest = time[0];
  }
  return latest;
}

// Only letters, digits and a few marks, so that the id needs no quoting.
std::string IdPart(const std::string& text) {
  std::string part;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '+' || c == '_';
    part += plain ? c : '_';
  }
  return part.empty() ? "_" : part;
}

void Withdraw(const std::string& id) {
  if (xcb_connection_t* c = GuiConnection()) x11::SendStartupMessage(c, "remove: ID=" + x11::StartupMessageValue(id));
}

// The "new:" message's description of the application: its name, program,
// icon, window class and entry, as far as the entry gives them.
std::string Describe(GAppInfo* info) {
  std::string fields;
  auto add = [&fields](const char* key, const char* value) {
    if (value && *value) fields += std::string(" ") + key + "=" + x11::StartupMessageValue(value);
  };
  add("NAME", g_app_info_get_name(info));
  const char* executable = g_app_info_get_executable(info);
  if (executable && *executable) add("BIN", owned::Chars(g_path_get_basename(executable)).get());
  GIcon* icon = g_app_info_get_icon(info);
  if (icon && G_IS_THEMED_ICON(icon)) {
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    if (names && names[0]) add("ICON", names[0]);
  } else if (icon && G_IS_FILE_ICON(icon)) {
    add("ICON", owned::Chars(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))).get());
  }
  if (G_IS_DESKTOP_APP_INFO(info)) {
    add("WMCLASS", g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info)));
    add("APPLICATION_ID", g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
  }
  return fields;
}

std::string HostName() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

char* StartupId(GAppLaunchContext*, GAppInfo* info, GList*) {
  xcb_connection_t* c = GuiConnection();
  if (!c) return nullptr;
  static std::atomic<unsigned> sequence{0};
  // The entry's name tells more than its program, which may be only "env".
  const char* entry = G_IS_DESKTOP_APP_INFO(info) ? g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)) : nullptr;
  const char* executable = g_app_info_get_executable(info);
  const char* named = entry && *entry ? entry : executable;
  std::string program = named && *named ? owned::Chars(g_path_get_basename(named)).get() : std::string("app");
  if (program.size() > 8 && program.compare(program.size() - 8, 8, ".desktop") == 0) program.resize(program.size() - 8);
  const std::string id = "pelomira-" + std::to_string(getpid()) + "-" + IdPart(HostName()) + "-" + IdPart(program) +
                         "-" + std::to_string(++sequence) + "_TIME" + std::to_string(LastUserTime(c));

  std::string message = "new: ID=" + id + " SCREEN=0";
  const std::vector<uint32_t> workspace =
      x11::Property(c, x11::RootWindow(c), x11::Atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
  if (!workspace.empty()) message += " DESKTOP=" + std::to_string(workspace[0]);
  x11::SendStartupMessage(c, message + Describe(info));
  QTimer::singleShot(kStartupTimeoutMs, qGuiApp, [id] { Withdraw(id); });
  return g_strdup(id.c_str());
}

void LaunchFailed(GAppLaunchContext*, const char* id) {
  if (id) Withdraw(id);
}

}  // namespace

// The GObject type of our launch context; its only own behaviour is the
// startup id.
struct PelomiraLaunchContext {
  GAppLaunchContext parent;
};
struct PelomiraLaunchContextClass {
  GAppLaunchContextClass parent;
};
G_DEFINE_TYPE(PelomiraLaunchContext, pelomira_launch_context, G_TYPE_APP_LAUNCH_CONTEXT)

static void pelomira_launch_context_class_init(PelomiraLaunchContextClass* type) {
  GAppLaunchContextClass* base = G_APP_LAUNCH_CONTEXT_CLASS(type);
  base->get_startup_notify_id = StartupId;
  base->launch_failed = LaunchFailed;
}

static void pelomira_launch_context_init(PelomiraLaunchContext*) {}

namespace launching {

owned::Object<GAppLaunchContext> NewContext() {
  auto* context = G_APP_LAUNCH_CONTEXT(g_object_new(pelomira_launch_context_get_type(), nullptr));
  for (const char* name : kOwnStartVariables) g_app_launch_context_unsetenv(context, name);
  // On Wayland the program's window comes to the front with a token of its
  // own. Programs read it from either variable, depending on their toolkit.
  const std::string token = wayland::NewActivationToken();
  if (!token.empty()) {
    g_app_launch_context_setenv(context, "XDG_ACTIVATION_TOKEN", token.c_str());
    g_app_launch_context_setenv(context, "DESKTOP_STARTUP_ID", token.c_str());
  }
  if (SessionBusIsNone()) g_app_launch_context_unsetenv(context, "DBUS_SESSION_BUS_ADDRESS");
  return owned::Object<GAppLaunchContext>(context);
}

bool IsOwnStartVariable(const char* entry) {
  if (std::strcmp(entry, kNoBusEntry) == 0) return true;
  for (const char* name : kOwnStartVariables) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

void KeepFromStartingASessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return;
  // Where a desktop session without the variable keeps its bus.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
}

}  // namespace launching
