// The window back on KDE Plasma's Wayland without an activation token: KWin
// hands tokens only to the focused client, and its global shortcuts portal
// sends none, so the program asks KWin itself through its scripting
// interface. What KWin then did is read from KWin, by a script of the test's
// own that prints our window's state at every change.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "Compositor.h"
#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

// Prints "watch active=A minimized=M" for the program's main window whenever
// a window is added or activated or ours is minimised or restored, in KWin
// 5.27's names and Plasma 6's.
std::string Watcher(qint64 pid) {
  return "(function () {\n"
         "  var pid = " + std::to_string(pid) + ";\n"
         "  var watched = [];\n"
         "  function active() {\n"
         "    return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;\n"
         "  }\n"
         "  function ours(w) { return w && w.pid === pid && w.normalWindow && !w.transient; }\n"
         "  function tell() {\n"
         "    var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
         "    for (var i = 0; i < windows.length; ++i) {\n"
         "      var w = windows[i];\n"
         "      if (!ours(w)) continue;\n"
         "      if (watched.indexOf(w) < 0) { watched.push(w); w.minimizedChanged.connect(tell); }\n"
         "      print('watch active=' + (active() === w ? 1 : 0) + ' minimized=' + (w.minimized ? 1 : 0));\n"
         "      return;\n"
         "    }\n"
         "    print('watch none');\n"
         "  }\n"
         "  (workspace.windowAdded || workspace.clientAdded).connect(tell);\n"
         "  (workspace.windowActivated || workspace.clientActivated).connect(tell);\n"
         "  tell();\n"
         "})();\n";
}

// Reads the watcher's lines until one says state: true when it came.
bool WaitForState(HeadlessCompositor& kwin, const std::string& state) {
  for (std::string line; (line = kwin.PrintedLine("watch ")) != "<none>";)
    if (line == "watch " + state) return true;
  return false;
}

// A second start that brings no token (as from a terminal or a desktop
// shortcut that gives none) brings the minimised window back and makes it
// the active one; the hot key's activation through the portal, which brings
// none on Plasma 5.27, raises the window the same way.
TEST(KWin, ASecondStartWithoutATokenBringsTheWindowBack) {
  SessionBus bus(MakeTempDir());
  if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed or did not start";
  QProcessEnvironment session;
  session.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  HeadlessCompositor kwin(HeadlessCompositor::Kind::KWin, session);
  if (kwin.Socket().empty()) GTEST_SKIP() << kwin.Missing();
  QProcessEnvironment environment = kwin.Environment();
  environment.insert(session);
  // Not said by the desktop here: KWin is found by its name on the bus.
  environment.remove("XDG_CURRENT_DESKTOP");
  Host first(MakeTempDir(), kwin.RuntimeDir(), {"--report-raises", "yes"}, {}, environment);
  ASSERT_TRUE(first.WaitFor("created"));
  ASSERT_TRUE(kwin.RunScript(Watcher(first.Pid())));
  ASSERT_EQ(first.Ask("minimize"), "ok");
  ASSERT_TRUE(WaitForState(kwin, "active=0 minimized=1"));

  Host second(MakeTempDir(), kwin.RuntimeDir(), {}, {}, environment);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(first.Line(), "raise");
  EXPECT_TRUE(WaitForState(kwin, "active=1 minimized=0"));
  first.Signal(SIGTERM);
  EXPECT_EQ(first.ExitCode(), 0) << first.ErrorOutput();
}

}  // namespace
