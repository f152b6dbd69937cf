// The window back on KDE Plasma's Wayland without an activation token: KWin
// hands tokens only to the focused client, and its global shortcuts portal
// sends none, so the program asks KWin itself through its scripting
// interface. What KWin then did is read from KWin, by a script of the test's
// own that prints our window's state at every change.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <memory>
#include <string>
#include <utility>

#include "Compositor.h"
#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

// Prints "watch active=A minimized=M attention=T" for the program's main
// window whenever a window is added or activated or ours is minimised,
// restored or marked as wanting attention, in KWin 5.27's names and Plasma
// 6's. A is 1 when ours is the active window, 2 when another is, 0 when none
// is.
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
         "      if (watched.indexOf(w) < 0) {\n"
         "        watched.push(w);\n"
         "        w.minimizedChanged.connect(tell);\n"
         "        w.demandsAttentionChanged.connect(tell);\n"
         "      }\n"
         "      var a = active();\n"
         "      print('watch active=' + (a === w ? 1 : a ? 2 : 0) + ' minimized=' + (w.minimized ? 1 : 0) +\n"
         "            ' attention=' + (w.demandsAttention ? 1 : 0));\n"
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

// KDE Plasma's Wayland session as the test's own: a session bus, KWin on its
// virtual backend, and on demand the real desktop portal with KDE's backend,
// which binds global shortcuts through KWin's kglobalaccel.
class KdeSession {
 public:
  KdeSession() : bus_(MakeTempDir()) {
    if (bus_.Address().isEmpty()) {
      missing_ = "dbus-daemon is not installed or did not start";
      return;
    }
    session_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.Address());
    kwin_ = std::make_unique<HeadlessCompositor>(HeadlessCompositor::Kind::KWin, session_);
    if (kwin_->Socket().empty()) missing_ = kwin_->Missing();
  }
  ~KdeSession() {
    for (QProcess* p : {&other_, &frontend_, &backend_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished();
      }
    }
  }

  const std::string& Missing() const { return missing_; }
  HeadlessCompositor& KWin() { return *kwin_; }
  // What a program of this session runs with. The desktop's name is left
  // out: KWin is found by its name on the bus.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = kwin_->Environment();
    env.insert(session_);
    return env;
  }

  // Starts KDE's portal backend and the portal in front of it; why not,
  // empty when they run.
  std::string StartPortal() {
    const QStringList found = QDir("/usr/lib").entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    QString backend;
    for (const QString& arch : found) {
      const QString path = "/usr/lib/" + arch + "/libexec/xdg-desktop-portal-kde";
      if (QFile::exists(path)) backend = path;
    }
    if (backend.isEmpty()) return "xdg-desktop-portal-kde is not installed";
    if (!QFile::exists("/usr/libexec/xdg-desktop-portal")) return "xdg-desktop-portal is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert(session_);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(RuntimeDir()));
    env.insert("XDG_CURRENT_DESKTOP", "KDE");
    // The backend is a Qt program that shows no window for shortcuts.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto [process, program] : {std::pair{&backend_, backend}, {&frontend_, QString("/usr/libexec/xdg-desktop-portal")}}) {
      process->setProcessEnvironment(env);
      process->setStandardOutputFile(QProcess::nullDevice());
      process->setStandardErrorFile(QProcess::nullDevice());
      process->start(program, {});
      const QString name = process == &backend_ ? "org.freedesktop.impl.portal.desktop.kde" : "org.freedesktop.portal.Desktop";
      if (!WaitForName(*process, name)) return program.toStdString() + " did not start";
    }
    return {};
  }

  // Starts a window of another program (weston's flower); why not, empty
  // when it runs.
  std::string StartOtherWindow() {
    const QString program = QStandardPaths::findExecutable("weston-flower");
    if (program.isEmpty()) return "weston-flower (weston) is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert(kwin_->Environment());
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(kwin_->RuntimeDir()));
    other_.setProcessEnvironment(env);
    other_.setStandardOutputFile(QProcess::nullDevice());
    other_.setStandardErrorFile(QProcess::nullDevice());
    other_.start(program, {});
    return other_.waitForStarted() ? "" : "weston-flower did not start";
  }

  // Presses the shortcut of component, as KWin does when its keys are
  // pressed.
  bool Invoke(const std::string& component, const std::string& shortcut) {
    bool sent = false;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(bus_.Address(), "pelomira-test-kde");
      QDBusMessage invoke = QDBusMessage::createMethodCall(
          "org.kde.kglobalaccel", QString::fromStdString("/component/" + component), "org.kde.kglobalaccel.Component",
          "invokeShortcut");
      invoke.setArguments({QString::fromStdString(shortcut)});
      sent = bus.call(invoke).type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection::disconnectFromBus("pelomira-test-kde");
    return sent;
  }

 private:
  bool WaitForName(const QProcess& process, const QString& name) {
    bool owned = false;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(bus_.Address(), "pelomira-test-kde-wait");
      const QDeadlineTimer deadline(20000);
      while (bus.isConnected() && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        if ((owned = bus.interface()->isServiceRegistered(name).value())) break;
        QThread::msleep(20);
      }
    }
    QDBusConnection::disconnectFromBus("pelomira-test-kde-wait");
    return owned;
  }

  SessionBus bus_;
  QProcessEnvironment session_;
  std::unique_ptr<HeadlessCompositor> kwin_;
  QProcess backend_;
  QProcess frontend_;
  QProcess other_;
  std::string missing_;
};

// Starts the program in session with environment, minimises its window and
// makes another program's window the active one, as the desktop would have
// it (a compositor with no active window at all lets any client activate).
// Null, the test failed or skipped, when it did not come so far.
std::unique_ptr<Host> StartBehind(KdeSession& session, const QProcessEnvironment& environment) {
  auto host = std::make_unique<Host>(MakeTempDir(), session.KWin().RuntimeDir(), QStringList{"--report-raises", "yes"},
                                     QString(), environment);
  EXPECT_TRUE(host->WaitFor("created"));
  EXPECT_TRUE(session.KWin().RunScript(Watcher(host->Pid())));
  EXPECT_EQ(host->Ask("minimize"), "ok");
  if (!WaitForState(session.KWin(), "active=0 minimized=1 attention=0")) return nullptr;
  const std::string other = session.StartOtherWindow();
  if (!other.empty()) {
    ADD_FAILURE() << other;
    return nullptr;
  }
  if (!WaitForState(session.KWin(), "active=2 minimized=1 attention=0")) return nullptr;
  return host;
}

// A second start that brings no token (as from a terminal or a desktop
// shortcut that gives none) brings the minimised window back and makes it
// the active one.
TEST(KWin, ASecondStartWithoutATokenBringsTheWindowBack) {
  KdeSession session;
  if (!session.Missing().empty()) GTEST_SKIP() << session.Missing();
  std::unique_ptr<Host> first = StartBehind(session, session.Environment());
  ASSERT_TRUE(first);

  Host second(MakeTempDir(), session.KWin().RuntimeDir(), {}, {}, session.Environment());
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(first->Line(), "raise");
  EXPECT_TRUE(WaitForState(session.KWin(), "active=1 minimized=0 attention=0"));
  first->Signal(SIGTERM);
  EXPECT_EQ(first->ExitCode(), 0) << first->ErrorOutput();
  // The program takes its script with it.
  EXPECT_FALSE(session.KWin().ScriptLoaded("pelomira-raise-" + std::to_string(first->Pid())));
}

// Where KWin cannot be asked (it is not on the program's session bus), the
// window asks for the user's attention instead, and stays where it is.
TEST(KWin, AWindowThatKWinCannotBringBackAsksForAttention) {
  KdeSession session;
  if (!session.Missing().empty()) GTEST_SKIP() << session.Missing();
  SessionBus elsewhere(MakeTempDir());
  if (elsewhere.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  QProcessEnvironment environment = session.Environment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", elsewhere.Address());
  std::unique_ptr<Host> first = StartBehind(session, environment);
  ASSERT_TRUE(first);

  Host second(MakeTempDir(), session.KWin().RuntimeDir(), {}, {}, environment);
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(first->Line(), "raise");
  EXPECT_TRUE(WaitForState(session.KWin(), "active=2 minimized=1 attention=1"));
  first->Signal(SIGTERM);
  EXPECT_EQ(first->ExitCode(), 0) << first->ErrorOutput();
}

// The hot key bound through the real portal with KDE's backend: its
// activation comes with no token, and the window comes back all the same.
TEST(KWin, TheHotKeyThroughKdesPortalBringsTheWindowBack) {
  KdeSession session;
  if (!session.Missing().empty()) GTEST_SKIP() << session.Missing();
  const std::string portal = session.StartPortal();
  if (!portal.empty()) GTEST_SKIP() << portal;
  std::unique_ptr<Host> host = StartBehind(session, session.Environment());
  ASSERT_TRUE(host);
  // KWin's kglobalaccel holds the shortcut under the program's session
  // token once the portal has registered it.
  ASSERT_TRUE(host->WaitForErrorLine("hot key ")) << host->ErrorOutput();
  EXPECT_EQ(host->ErrorOutput().find("not available"), std::string::npos) << host->ErrorOutput();

  ASSERT_TRUE(session.Invoke("io_github_pelomira_Pelomira", "show-window"));
  EXPECT_EQ(host->Line(), "raise");
  EXPECT_TRUE(WaitForState(session.KWin(), "active=1 minimized=0 attention=0"));
  host->Signal(SIGTERM);
  EXPECT_EQ(host->ExitCode(), 0) << host->ErrorOutput();
}

}  // namespace
