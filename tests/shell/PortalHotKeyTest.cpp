// Shift+F10 where no X11 key grab is had: the whole program on Qt's
// offscreen platform, the real desktop portal frontend on a session bus of
// the test's own, and a fake global shortcuts backend that plays the desktop
// and its user.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QStandardPaths>

#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

constexpr char kUnavailable[] = "the global hot key is not available in this session";
// The session token names the program where the portal has no other name
// for it: the desktop file's id, as a token may spell it.
constexpr char kComponent[] = "/io_github_pelomira_Pelomira";

// The session of the backend's log line "create <session> ...".
std::string SessionOf(const std::string& createLine) {
  const std::size_t start = createLine.find(' ') + 1;
  return createLine.substr(start, createLine.find(' ', start) - start);
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PortalHotKey : public ::testing::Test {
 protected:
  // Starts the desktop and the program on it; false (with the test skipped
  // or failed) when either is not there.
  bool Start(const ShortcutDesktop::Backend& backend) {
    desktop_ = std::make_unique<ShortcutDesktop>(backend);
    if (!desktop_->Missing().empty()) return false;
    host_ = std::make_unique<Host>(MakeTempDir(), RuntimeDir(), QStringList{"--report-raises", "yes"}, QString(),
                                   desktop_->Environment());
    return host_->WaitFor("created");
  }

  // The program's next raise of its window: "raise <proof>".
  std::string NextRaise() {
    for (std::string line; (line = host_->Line()) != "<none>";)
      if (line.rfind("raise", 0) == 0) return line;
    return "<none>";
  }

  // Closes the program: the backend's lines up to the closing of the
  // session, which the close sequence's unregistering causes.
  std::vector<std::string> Close() {
    host_->Signal(SIGTERM);
    EXPECT_EQ(host_->Line(), "closed");
    EXPECT_EQ(host_->ExitCode(), 0) << host_->ErrorOutput();
    std::vector<std::string> lines;
    for (std::string line; (line = desktop_->Line()) != "<none>";) {
      lines.push_back(line);
      if (line.rfind("close ", 0) == 0) break;
    }
    return lines;
  }

  std::unique_ptr<ShortcutDesktop> desktop_;
  std::unique_ptr<Host> host_;
};

#define START_OR_SKIP(backend)                                                      \
  do {                                                                              \
    const bool started = Start(backend);                                            \
    if (!desktop_->Missing().empty()) GTEST_SKIP() << desktop_->Missing();          \
    ASSERT_TRUE(started);                                                           \
  } while (0)

// A first start asks for the desktop's list, finds the shortcut new and
// binds Shift+F10 as the trigger we prefer, in a session named after the
// program; the desktop's activation then brings the minimised window back,
// with the activation token when the desktop sent one, whatever version the
// backend reports.
TEST_F(PortalHotKey, TheDesktopsActivationBringsTheMinimisedWindowBack) {
  for (unsigned version : {1u, 2u}) {
    SCOPED_TRACE(version);
    ShortcutDesktop::Backend backend;
    backend.version = version;
    backend.listOnly = true;
    START_OR_SKIP(backend);
    const std::string session = SessionOf(desktop_->LineStarting("create "));
    EXPECT_EQ(session.substr(session.rfind('/')), kComponent);
    EXPECT_EQ(desktop_->Line(), "list " + session);
    EXPECT_EQ(desktop_->Line(), "bind " + session + " [show-window:SHIFT+F10]");

    ASSERT_EQ(host_->Ask("minimize"), "ok");
    ASSERT_EQ(host_->Ask("state"), "minimized 1");
    // Another shortcut's activation is not ours: the next raise is the one
    // that our shortcut caused, with its token.
    desktop_->Tell("activate other-shortcut not-ours");
    desktop_->Tell("activate show-window token-" + std::to_string(version));
    EXPECT_EQ(NextRaise(), "raise token-" + std::to_string(version));
    EXPECT_EQ(host_->Ask("state"), "minimized 0");

    ASSERT_EQ(host_->Ask("minimize"), "ok");
    desktop_->Tell("activate show-window");
    EXPECT_EQ(NextRaise(), "raise");
    EXPECT_EQ(host_->Ask("state"), "minimized 0");

    EXPECT_EQ(Close().back(), "close " + session);
    EXPECT_EQ(Count(host_->ErrorOutput(), kUnavailable), 0);
  }
}

// A shortcut that the desktop knows is not bound again (KDE Plasma opens
// its shortcut settings at every binding): it keeps the trigger the user
// left it with, still brings the window back, and a change in the
// desktop's settings is taken as it is. The desktop tells what it knows
// when the session is made or when asked for its list.
TEST_F(PortalHotKey, AShortcutTheDesktopKnowsIsNotBoundAgain) {
  for (bool listOnly : {false, true}) {
    SCOPED_TRACE(listOnly ? "told in the list" : "told at the session's start");
    ShortcutDesktop::Backend backend;
    backend.known = {"show-window=CTRL+ALT+p"};
    backend.listOnly = listOnly;
    START_OR_SKIP(backend);
    const std::string session = SessionOf(desktop_->LineStarting("create "));
    ASSERT_TRUE(host_->WaitForErrorLine("hot key kept as the desktop has it: CTRL+ALT+p"));

    desktop_->Tell("change show-window ALT+F5");
    // The activation comes after the change: once it has raised the window,
    // the change has reached the program. The window is minimised first:
    // in the active window with the keyboard in the icons the activation
    // opens their menu instead.
    ASSERT_EQ(host_->Ask("minimize"), "ok");
    desktop_->Tell("activate show-window after-change");
    EXPECT_EQ(NextRaise(), "raise after-change");
    std::vector<std::string> expected = {"close " + session};
    if (listOnly) expected.insert(expected.begin(), "list " + session);
    EXPECT_EQ(Close(), expected);
    EXPECT_NE(host_->ErrorOutput().find("ALT+F5"), std::string::npos);
  }
}

// The next start finds the shortcut bound by the first and asks nothing:
// on KDE Plasma no shortcut settings open at every login.
TEST_F(PortalHotKey, TheNextStartFindsTheShortcutBound) {
  START_OR_SKIP(ShortcutDesktop::Backend());
  const std::string first = SessionOf(desktop_->LineStarting("create "));
  EXPECT_EQ(desktop_->LineStarting("bind "), "bind " + first + " [show-window:SHIFT+F10]");
  Close();

  host_ = std::make_unique<Host>(MakeTempDir(), RuntimeDir(), QStringList{"--report-raises", "yes"}, QString(),
                                 desktop_->Environment());
  ASSERT_TRUE(host_->WaitFor("created"));
  const std::string second = SessionOf(desktop_->LineStarting("create "));
  ASSERT_TRUE(host_->WaitForErrorLine("hot key kept as the desktop has it: SHIFT+F10"));
  // Minimised, so that the activation raises rather than opens the icons' menu.
  ASSERT_EQ(host_->Ask("minimize"), "ok");
  desktop_->Tell("activate show-window second-run");
  EXPECT_EQ(NextRaise(), "raise second-run");
  EXPECT_EQ(Close(), std::vector<std::string>{"close " + second});
}

// A start before the portal is up: the bus starts the portal for the
// program where it can, and a portal that comes up by itself later is taken
// when it appears (until then the hot key is said to be missing). Either
// way the key is bound and brings the window back.
TEST_F(PortalHotKey, APortalThatComesAfterTheStartIsTaken) {
  using Frontend = ShortcutDesktop::Backend::Frontend;
  for (Frontend frontend : {Frontend::ByTheBus, Frontend::Later}) {
    const bool later = frontend == Frontend::Later;
    SCOPED_TRACE(later ? "appears later" : "started by the bus");
    ShortcutDesktop::Backend backend;
    backend.frontend = frontend;
    START_OR_SKIP(backend);
    if (later) {
      ASSERT_EQ(host_->Ask("idle"), "ok");
      ASSERT_TRUE(desktop_->Arrive());
    }
    const std::string session = SessionOf(desktop_->LineStarting("create "));
    EXPECT_EQ(desktop_->LineStarting("bind "), "bind " + session + " [show-window:SHIFT+F10]");
    ASSERT_EQ(host_->Ask("minimize"), "ok");
    desktop_->Tell("activate show-window came-" + std::string(later ? "later" : "by-bus"));
    EXPECT_EQ(NextRaise(), "raise came-" + std::string(later ? "later" : "by-bus"));
    EXPECT_EQ(host_->Ask("state"), "minimized 0");
    EXPECT_EQ(Close().back(), "close " + session);
    EXPECT_EQ(Count(host_->ErrorOutput(), kUnavailable), later ? 1 : 0) << host_->ErrorOutput();
  }
}

// In a Wayland session an X11 grab (through XWayland) would see the key only
// while an X11 window has the focus: the program on X11 there still binds
// the key through the portal.
TEST_F(PortalHotKey, AWaylandSessionPrefersThePortalOverAnX11Grab) {
  VirtualDisplay x;
  if (x.Display().isEmpty()) GTEST_SKIP() << x.Missing();
  desktop_ = std::make_unique<ShortcutDesktop>(ShortcutDesktop::Backend());
  if (!desktop_->Missing().empty()) GTEST_SKIP() << desktop_->Missing();
  QProcessEnvironment env = desktop_->Environment();
  env.insert("XDG_SESSION_TYPE", "wayland");
  host_ = std::make_unique<Host>(MakeTempDir(), RuntimeDir(), QStringList{"--report-raises", "yes"}, x.Display(), env);
  ASSERT_TRUE(host_->WaitFor("created"));
  const std::string session = SessionOf(desktop_->LineStarting("create "));
  EXPECT_EQ(desktop_->LineStarting("bind "), "bind " + session + " [show-window:SHIFT+F10]");
  ASSERT_EQ(host_->Ask("minimize"), "ok");
  desktop_->Tell("activate show-window from-wayland");
  EXPECT_EQ(NextRaise(), "raise from-wayland");
  EXPECT_EQ(Close(), std::vector<std::string>{"close " + session});
}

// KDE Plasma 5.27's backend registers shortcuts only from CreateSession's
// options: the program's call carries the shortcut there too, with its
// description and preferred trigger, as it goes over the bus.
TEST_F(PortalHotKey, CreateSessionCarriesTheShortcutForKdesBackend) {
  if (QStandardPaths::findExecutable("dbus-monitor").isEmpty()) GTEST_SKIP() << "dbus-monitor is not installed";
  ShortcutDesktop::Backend backend;
  backend.optionsOnly = true;
  desktop_ = std::make_unique<ShortcutDesktop>(backend);
  if (!desktop_->Missing().empty()) GTEST_SKIP() << desktop_->Missing();

  QProcess monitor;
  monitor.setProcessEnvironment(desktop_->Environment());
  monitor.start("dbus-monitor", {"--session", "type='method_call',interface='org.freedesktop.portal."
                                              "GlobalShortcuts',member='CreateSession'"});
  // It says it has become a monitor (its own name lost) once it listens.
  // Only the whole lines of what it printed count.
  QByteArray seen;
  auto whole = [&seen] { return seen.left(seen.lastIndexOf('\n') + 1); };
  while (!whole().contains("NameLost") && monitor.waitForReadyRead(20000)) seen += monitor.readAllStandardOutput();
  ASSERT_TRUE(whole().contains("NameLost"));

  host_ = std::make_unique<Host>(MakeTempDir(), RuntimeDir(), QStringList{}, QString(), desktop_->Environment());
  ASSERT_TRUE(host_->WaitFor("created"));
  desktop_->LineStarting("bind ");
  while (!whole().contains("SHIFT+F10") && monitor.waitForReadyRead(20000)) seen += monitor.readAllStandardOutput();
  monitor.kill();
  monitor.waitForFinished();
  const std::string call = whole().toStdString();
  const std::size_t options = call.find("string \"shortcuts\"");
  ASSERT_NE(options, std::string::npos) << call;
  EXPECT_NE(call.find("string \"show-window\"", options), std::string::npos) << call;
  EXPECT_NE(call.find("Pelomira のウインドウを前面に出す", options), std::string::npos) << call;
  EXPECT_NE(call.find("string \"SHIFT+F10\"", options), std::string::npos) << call;
  Close();
}

// Without the portal's global shortcuts the program starts and runs as
// before, and says once on standard error that the hot key is not there:
// also when the bus would start a portal but cannot.
TEST(PortalHotKeyAbsent, TheProgramRunsAndSaysSoOnce) {
  struct Case {
    const char* what;
    bool bus;
    bool frontend;
    bool failingStart;
  };
  for (const Case& c : {Case{"no session bus", false, false, false}, Case{"a bus without the portal", true, false, false},
                        Case{"a portal without global shortcuts", true, true, false},
                        Case{"a portal the bus cannot start", true, false, true}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ShortcutDesktop> desktop;
    std::unique_ptr<SessionBus> bus;
    QProcessEnvironment env;
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (c.frontend) {
      ShortcutDesktop::Backend none;
      none.present = false;
      desktop = std::make_unique<ShortcutDesktop>(none);
      if (!desktop->Missing().empty()) GTEST_SKIP() << desktop->Missing();
      env = desktop->Environment();
    } else if (c.bus) {
      const std::string services = MakeTempDir();
      if (c.failingStart)
        WriteFile(services + "org.freedesktop.portal.Desktop.service",
                  "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/false\n");
      bus = std::make_unique<SessionBus>(services);
      if (bus->Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
      env.insert("DBUS_SESSION_BUS_ADDRESS", bus->Address());
    }
    Host host(MakeTempDir(), RuntimeDir(), {}, QString(), env);
    ASSERT_TRUE(host.WaitFor("created"));
    EXPECT_EQ(host.Ask("minimize"), "ok");
    EXPECT_EQ(host.Ask("state"), "minimized 1");
    // The bus's answer to the start comes when it comes.
    EXPECT_TRUE(host.WaitForErrorLine(kUnavailable));
    host.Signal(SIGTERM);
    EXPECT_EQ(host.Line(), "closed");
    EXPECT_EQ(host.ExitCode(), 0);
    EXPECT_EQ(Count(host.ErrorOutput(), kUnavailable), 1) << host.ErrorOutput();
  }
}

// The window says it too, once a run, for a user who has not turned the
// notice off (the tests' own settings have it off).
TEST(PortalHotKeyAbsent, TheWindowSaysSoOnce) {
  QProcessEnvironment env;
  env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(MakeTempDir()));
  Host host(MakeTempDir(), RuntimeDir(), {}, QString(), env);
  ASSERT_TRUE(host.WaitFor("created"));
  auto isNotice = [](const std::string& line) { return line.rfind("dialog notice|", 0) == 0; };
  std::string line;
  while ((line = host.Line()) != "<none>" && !isNotice(line)) {
  }
  ASSERT_TRUE(isNotice(line));
  host.Signal(SIGTERM);
  int more = 0;
  bool closed = false;
  for (; (line = host.Line()) != "<none>";) {
    if (isNotice(line)) ++more;
    if (line == "closed") closed = true;
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(more, 0);
}

}  // namespace
