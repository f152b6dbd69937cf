/*
 * Starts a headless Wayland compositor as a child process and waits for its socket file to appear.
 * The constructor reports failure through missing_ and leaves socket_ empty, which the script
 * methods check before they do anything. RunScript and ScriptLoaded talk to KWin over the session
 * bus whose address was given at construction, while PrintedLine reads what scripts print from the
 * child's merged output. The destructor ends the child.
 */
#include "Compositor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>

#include "ProgramRuns.h"
#include "TestEnv.h"

HeadlessCompositor::HeadlessCompositor(Kind kind, const QProcessEnvironment& with) {
  const QString program = QStandardPaths::findExecutable(kind == Kind::Weston ? "weston" : "kwin_wayland");
  if (program.isEmpty()) {
    missing_ = kind == Kind::Weston ? "weston is not installed" : "kwin_wayland is not installed";
    return;
  }
  const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  if (plugins.entryList({"libqwayland*"}).isEmpty()) {
    missing_ = "Qt's Wayland platform (qt6-wayland) is not installed";
    return;
  }
  runtimeDir_ = ::RuntimeDir();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir_));
  // The test's own desktop must not leak in: with a display inherited, the compositor could open
  // as a window there.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  // Comes last, so the caller's values win over the inherited ones and those set above.
  env.insert(with);
  bus_ = with.value("DBUS_SESSION_BUS_ADDRESS");
  server_.setProcessEnvironment(env);
  server_.setProcessChannelMode(QProcess::MergedChannels);
  if (kind == Kind::Weston) {
    server_.start(program, {"--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0", "--use-pixman",
                            "--width=1024", "--height=768"});
  } else {
    // The installed file carries a capability that a sandbox may not grant,
    // which keeps it from starting at all; a plain copy runs.
    const QString copy = QString::fromStdString(runtimeDir_) + "kwin_wayland";
    QFile::copy(program, copy);
    // The owner needs execute permission to start the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    // KWin is a Qt program too: it must not look for a display of its own.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The process keeps its own copy of the environment, so a change to env has to be set again
    // before the start.
    server_.setProcessEnvironment(env);
    server_.start(copy, {"--virtual", "--socket", "wayland-test", "--width", "1024", "--height", "768"});
  }
  server_.waitForStarted();
  const QString socket = QString::fromStdString(runtimeDir_ + "wayland-test");
  const QDeadlineTimer deadline(10000);
  // The socket file is the sign of readiness. Each wait lasts up to 20 ms and returns early if the
  // child exits, so a failed start does not use up the whole 10 seconds.
  while (!QFile::exists(socket) && !deadline.hasExpired() && server_.state() == QProcess::Running)
    server_.waitForFinished(20);
  if (QFile::exists(socket))
    socket_ = "wayland-test";
  else
    missing_ = "weston did not start: " + server_.readAll().toStdString();
}

HeadlessCompositor::~HeadlessCompositor() {
  // Also covers a constructor that returned before starting anything.
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  // Five seconds to exit on its own terms, then it is killed; the last wait reaps it.
  if (!server_.waitForFinished(5000)) {
    server_.kill();
    server_.waitForFinished();
  }
}

QProcessEnvironment HeadlessCompositor::Environment() const {
  QProcessEnvironment env;
  env.insert("WAYLAND_DISPLAY", QString::fromStdString(socket_));
  env.insert("XDG_SESSION_TYPE", "wayland");
  return env;
}

bool HeadlessCompositor::RunScript(const std::string& script) {
  if (bus_.isEmpty() || socket_.empty()) return false;
  // The counter gives each script its own name and file, the first being "pelomira-test-1"; that
  // name is what ScriptLoaded can ask for.
  const std::string name = "pelomira-test-" + std::to_string(++scripts_);
  const std::string file = runtimeDir_ + name + ".js";
  WriteFile(file, script);
  bool taken = false;
  {
    // The inner block destroys the connection object before disconnectFromBus drops the named
    // connection; an object still alive would keep it open.
    QDBusConnection bus = QDBusConnection::connectToBus(bus_, "pelomira-test-kwin");
    QDBusMessage load = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                                       "loadScript");
    load.setArguments({QString::fromStdString(file), QString::fromStdString(name)});
    const QDBusMessage id = bus.call(load);
    // loadScript answers with the script's number; a negative one, an error reply or an empty one
    // counts as not taken, and start is then not called.
    taken = id.type() == QDBusMessage::ReplyMessage && !id.arguments().isEmpty() && id.arguments()[0].toInt() >= 0;
    if (taken)
      bus.call(QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start"));
  }
  QDBusConnection::disconnectFromBus("pelomira-test-kwin");
  return taken;
}

bool HeadlessCompositor::ScriptLoaded(const std::string& name) {
  if (bus_.isEmpty() || socket_.empty()) return false;
  bool loaded = false;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(bus_, "pelomira-test-kwin");
    QDBusMessage ask = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                                      "isScriptLoaded");
    ask.setArguments({QString::fromStdString(name)});
    const QDBusMessage answer = bus.call(ask);
    loaded = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
             answer.arguments()[0].toBool();
  }
  QDBusConnection::disconnectFromBus("pelomira-test-kwin");
  return loaded;
}

std::string HeadlessCompositor::PrintedLine(const std::string& prefix) {
  const std::string wanted = "js: " + prefix;
  for (;;) {
    while (server_.canReadLine()) {
      const std::string line = server_.readLine().trimmed().toStdString();
      // Cuts off only "js: ", so the prefix stays in the result: for "size", the line "js: size
      // 10" gives "size 10". Lines that don't match are consumed and lost to later calls.
      if (line.compare(0, wanted.size(), wanted) == 0) return line.substr(4);
    }
    // The 20 seconds apply to each wait for output, not to the whole search. Lines still buffered
    // after the child has ended are read before giving up.
    if (server_.state() == QProcess::NotRunning || !server_.waitForReadyRead(20000)) {
      if (!server_.canReadLine()) return "<none>";
    }
  }
}
