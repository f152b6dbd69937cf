#include "Compositor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>

#include "ProgramRuns.h"

HeadlessCompositor::HeadlessCompositor(Kind kind) {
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
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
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
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    // KWin is a Qt program too: it must not look for a display of its own.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    server_.setProcessEnvironment(env);
    server_.start(copy, {"--virtual", "--socket", "wayland-test", "--width", "1024", "--height", "768"});
  }
  server_.waitForStarted();
  const QString socket = QString::fromStdString(runtimeDir_ + "wayland-test");
  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(socket) && !deadline.hasExpired() && server_.state() == QProcess::Running)
    server_.waitForFinished(20);
  if (QFile::exists(socket))
    socket_ = "wayland-test";
  else
    missing_ = "weston did not start: " + server_.readAll().toStdString();
}

HeadlessCompositor::~HeadlessCompositor() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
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
