#include "ProgramRuns.h"

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "TestEnv.h"

Host::Host(const std::string& programDir, const std::string& runtimeDir, const QStringList& extra,
           const QString& display, const QProcessEnvironment& environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The session the tests run in is not the program's: a Wayland session
  // there would send its hot key to the desktop's portal, and the program
  // must never reach the tester's compositor.
  env.remove("WAYLAND_DISPLAY");
  env.remove("XDG_SESSION_TYPE");
  // Comes after the removals, so a test can still name a Wayland display of its own, and before
  // the next line, so that runtimeDir wins.
  env.insert(environment);
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
  // A Wayland display named by the caller comes first, then offscreen when display is empty, else
  // X11. DISPLAY is removed in the first two cases so that the tester's X server is out of reach.
  if (environment.contains("WAYLAND_DISPLAY")) {
    env.insert("QT_QPA_PLATFORM", "wayland");
    env.remove("DISPLAY");
  } else if (display.isEmpty()) {
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
  } else {
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
  }
  process_.setProcessEnvironment(env);
  // Keeps error output out of the lines that Line reads as answers.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  QStringList args = {"--program-dir", QString::fromStdString(programDir)};
  process_.start(TESTHOST_PATH, args + extra);
  process_.waitForStarted();
}

Host::~Host() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

std::string Host::Line() {
  while (!process_.canReadLine()) {
    // The process may have left a last full line before it ended, so the buffer is checked again
    // before giving up. The 20 seconds apply to each wait for new output, not to the whole line.
    if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(20000)) {
      if (!process_.canReadLine()) return "<none>";
    }
  }
  return process_.readLine().trimmed().toStdString();
}

bool Host::WaitFor(const std::string& line) {
  // Lines before the match are consumed and cannot be read again.
  for (std::string next; (next = Line()) != "<none>";)
    if (next == line) return true;
  return false;
}

std::string Host::Ask(const std::string& command) {
  process_.write((command + "\n").c_str());
  process_.waitForBytesWritten();
  // Takes the next line as the answer, so earlier output must have been read first.
  return Line();
}

void Host::Signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }

int Host::ExitCode() {
  process_.waitForFinished(30000);
  // A crash or a killing signal gives -1.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

std::string Host::RemainingOutput() { return process_.readAllStandardOutput().toStdString(); }

std::string Host::ErrorOutput() {
  // A wait of 0 collects what is already in the pipe without blocking. The text is added to
  // error_, so each call returns everything seen so far.
  process_.waitForReadyRead(0);
  error_ += process_.readAllStandardError().toStdString();
  return error_;
}

bool Host::WaitForErrorLine(const std::string& part) {
  for (;;) {
    const std::string seen = ErrorOutput();
    // Searches finished lines only: of "abc\nde" just "abc\n" counts. With no newline yet, rfind
    // gives npos, adding 1 wraps to 0, and nothing is searched.
    if (seen.substr(0, seen.rfind('\n') + 1).find(part) != std::string::npos) return true;
    // waitForReadyRead answers for the current channel only. It is switched back right after,
    // because Line reads standard output.
    process_.setReadChannel(QProcess::StandardError);
    const bool more = process_.state() != QProcess::NotRunning && process_.waitForReadyRead(20000);
    process_.setReadChannel(QProcess::StandardOutput);
    // No more is coming, so an unfinished last line counts as well.
    if (!more) return ErrorOutput().find(part) != std::string::npos;
  }
}

std::string RuntimeDir() {
  std::string dir = MakeTempDir();
  // A runtime directory has to be accessible to its owner alone.
  QFile::setPermissions(QString::fromStdString(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

SessionBus::SessionBus(const std::string& servicesDir) {
  // Without the daemon address_ stays empty, which ShortcutDesktop takes as a missing bus.
  if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
  const std::string dir = RuntimeDir();
  // The names are appended directly, so the directory has to end in a slash.
  const std::string socket = dir + "bus";
  WriteFile(dir + "bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=" + socket + "</listen>"
            "<servicedir>" + servicesDir + "</servicedir>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  daemon_.start("dbus-daemon", {"--nofork", "--nopidfile", "--config-file=" + QString::fromStdString(dir + "bus.conf")});
  daemon_.waitForStarted();
  const QDeadlineTimer deadline(10000);
  // The socket's appearance shows that the bus listens. The short wait inside the loop serves as
  // the pause and also notices a daemon that ends early.
  while (!QFile::exists(QString::fromStdString(socket)) && !deadline.hasExpired() &&
         daemon_.state() == QProcess::Running)
    daemon_.waitForFinished(20);
  if (QFile::exists(QString::fromStdString(socket))) address_ = QString::fromStdString("unix:path=" + socket);
}

SessionBus::~SessionBus() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(5000)) {
    daemon_.kill();
    daemon_.waitForFinished();
  }
}

namespace {

constexpr char kFrontend[] = "/usr/libexec/xdg-desktop-portal";
constexpr char kBackendName[] = "org.freedesktop.impl.portal.desktop.pelomiratest";

// Asks first and kills after five seconds, so that a child can clean up but cannot hold up the
// test.
void Stop(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished();
  }
}

}  // namespace

ShortcutDesktop::ShortcutDesktop(const Backend& backend) {
  if (!QFile::exists(kFrontend)) {
    missing_ = "xdg-desktop-portal is not installed";
    return;
  }
  const std::string services = MakeTempDir();
  // Must exist before Environment is called, which takes the bus address from it.
  bus_ = std::make_unique<SessionBus>(services);
  if (bus_->Address().isEmpty()) {
    missing_ = "dbus-daemon is not installed or did not start";
    return;
  }
  // The frontend picks the backend whose UseIn names the current desktop.
  const std::string portals = MakeTempDir();
  // Without a backend the portals folder stays empty, so the frontend finds none to use.
  if (backend.present) {
    WriteFile(portals + "pelomiratest.portal", std::string("[portal]\nDBusName=") + kBackendName +
                                                   "\nInterfaces=org.freedesktop.impl.portal.GlobalShortcuts\n"
                                                   "UseIn=pelomiratest\n");
    QStringList args = {"--name", kBackendName, "--version", QString::number(backend.version)};
    if (backend.optionsOnly) args << "--options-only";
    if (backend.listOnly) args << "--list-only";
    for (const QString& k : backend.known) args << "--known" << k;
    QProcessEnvironment env = Environment();
    backend_.setProcessEnvironment(env);
    // Errors go to the test's own error stream, and standard output stays free for Line.
    backend_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend_.start(FAKE_SHORTCUTS_PATH, args);
    // Waits for the backend to report in before the frontend is started below.
    if (Line() != "ready") {
      missing_ = "the fake backend did not start";
      return;
    }
  }
  frontendEnv_ = Environment();
  frontendEnv_.insert("XDG_CURRENT_DESKTOP", "pelomiratest");
  frontendEnv_.insert("XDG_DESKTOP_PORTAL_DIR", QString::fromStdString(portals));
  frontendEnv_.insert("XDG_RUNTIME_DIR", QString::fromStdString(RuntimeDir()));
  if (backend.frontend == Backend::Frontend::ByTheBus) {
    // The bus starts it with the bus's own environment: the desktop's part
    // of it goes on the command line. It ends with the bus.
    std::string exec = "/usr/bin/env";
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_DESKTOP_PORTAL_DIR", "XDG_RUNTIME_DIR"})
      exec += std::string(" ") + name + "=" + frontendEnv_.value(name).toStdString();
    WriteFile(services + "org.freedesktop.portal.Desktop.service",
              "[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=" + exec + " " + kFrontend + "\n");
  } else if (backend.frontend == Backend::Frontend::AtOnce && !Arrive()) {
    missing_ = "xdg-desktop-portal did not start";
  }
}

bool ShortcutDesktop::Arrive() {
  frontend_.setProcessEnvironment(frontendEnv_);
  frontend_.setStandardOutputFile(QProcess::nullDevice());
  frontend_.setStandardErrorFile(QProcess::nullDevice());
  frontend_.start(kFrontend, {});
  // A started process is not enough: the frontend is usable once it owns its bus name.
  return WaitForName("org.freedesktop.portal.Desktop");
}

ShortcutDesktop::~ShortcutDesktop() {
  Stop(frontend_);
  // The backend sees the end of its input before Stop asks it to terminate. The frontend, which
  // uses it, has gone by then.
  if (backend_.state() != QProcess::NotRunning) backend_.closeWriteChannel();
  Stop(backend_);
}

QProcessEnvironment ShortcutDesktop::Environment() const {
  // Starts empty and not from the system's environment, so nothing of the tester's session is
  // passed on.
  QProcessEnvironment env;
  if (bus_) env.insert("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
  return env;
}

bool ShortcutDesktop::WaitForName(const QString& name) {
  bool owned = false;
  {
    // The inner block ends this object's life before disconnectFromBus, since the connection stays
    // open while a reference to it remains.
    QDBusConnection bus = QDBusConnection::connectToBus(bus_->Address(), "pelomira-test-wait");
    const QDeadlineTimer deadline(20000);
    // Also gives up when the frontend ends, and not only at the deadline.
    while (bus.isConnected() && !deadline.hasExpired() && frontend_.state() != QProcess::NotRunning) {
      if ((owned = bus.interface()->isServiceRegistered(name).value())) break;
      QThread::msleep(20);
    }
  }
  QDBusConnection::disconnectFromBus("pelomira-test-wait");
  return owned;
}

std::string ShortcutDesktop::Line() {
  while (!backend_.canReadLine()) {
    if (backend_.state() == QProcess::NotRunning || !backend_.waitForReadyRead(20000)) {
      // As in Host::Line, a full line left by a finished process still counts.
      if (!backend_.canReadLine()) return "<none>";
    }
  }
  return backend_.readLine().trimmed().toStdString();
}

std::string ShortcutDesktop::LineStarting(const std::string& prefix) {
  for (std::string next; (next = Line()) != "<none>";)
    if (next.compare(0, prefix.size(), prefix) == 0) return next;
  return "<none>";
}

void ShortcutDesktop::Tell(const std::string& command) {
  // Sends without reading an answer. Any reply waits for Line or LineStarting.
  backend_.write((command + "\n").c_str());
  backend_.waitForBytesWritten();
}

VirtualDisplay::VirtualDisplay(Manager manager, QSize screen) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    missing_ = "Xvfb is not installed";
    return;
  }
  // Checked before the server starts, so a missing manager costs no start-up.
  if (manager == Manager::Openbox && QStandardPaths::findExecutable("openbox").isEmpty()) {
    missing_ = "openbox is not installed";
    return;
  }
  // The server picks a free display itself and writes its number to us.
  const QString size = QString("%1x%2x24").arg(screen.width()).arg(screen.height());
  server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", size});
  QString number;
  while (!number.endsWith('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
  if (number.trimmed().isEmpty()) {
    missing_ = "Xvfb did not start";
    return;
  }
  display_ = ":" + number.trimmed();
  if (manager == Manager::None) return;

  // A window manager that has just taken the display may still be managing
  // what it found there and drop a window mapped meanwhile: its start-up
  // command runs once it is ready.
  const QString ready = QString::fromStdString(MakeTempDir() + "ready");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  // The window manager is the display's, not the program's: it reads its
  // configuration and theme from the system's folders.
  env.insert("XDG_CONFIG_DIRS", "/etc/xdg");
  env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  manager_.setProcessEnvironment(env);
  manager_.start("openbox", {"--sm-disable", "--startup", "touch " + ready});
  manager_.waitForStarted();
  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(ready) && !deadline.hasExpired() && manager_.state() == QProcess::Running)
    manager_.waitForFinished(20);
  if (!QFile::exists(ready)) {
    missing_ = "openbox did not start";
    // The server still runs, but the display is withdrawn so that the address of a half-ready one
    // is not handed out.
    display_.clear();
  }
}

VirtualDisplay::~VirtualDisplay() {
  // The window manager goes first, as it is a client of the server.
  for (QProcess* p : {&manager_, &server_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished();
    }
  }
}

void VirtualDisplay::RunClient(QProcess& process, const QString& program, const QStringList& args) const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  process.setProcessEnvironment(env);
  process.start(program, args);
  // Bounded, so a client that hangs cannot block the test for longer than this.
  process.waitForFinished(10000);
}

int VirtualDisplay::Run(const QString& program, const QStringList& args) const {
  QProcess p;
  RunClient(p, program, args);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::string VirtualDisplay::Output(const QString& program, const QStringList& args) const {
  // Being local, p also ends a client that is still running when this returns.
  QProcess p;
  RunClient(p, program, args);
  return p.readAllStandardOutput().toStdString();
}
