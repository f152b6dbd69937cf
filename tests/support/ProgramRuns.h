// Whole program runs: the program's own entry in a host process (the test
// host, see TestHost.cpp), and a virtual X display of the test's own, with a
// window manager when one is asked for.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class Host {
 public:
  // Starts the test host over programDir. An empty display runs it on Qt's
  // offscreen platform, a WAYLAND_DISPLAY in environment on Qt's Wayland
  // platform. environment adds to or replaces the test's own.
  Host(const std::string& programDir, const std::string& runtimeDir, const QStringList& extra = {},
       const QString& display = {}, const QProcessEnvironment& environment = {});
  ~Host();

  // The next line of output, or "<none>" when none comes.
  std::string Line();
  // Reads lines until one equals line; true when it came.
  bool WaitFor(const std::string& line);
  std::string Ask(const std::string& command);
  void Signal(int sig);
  // The exit code, or -1 when the host did not end normally.
  int ExitCode();
  std::string RemainingOutput();
  // What the host wrote to standard error so far.
  std::string ErrorOutput();
  // Reads standard error until a whole line holds part; false when none
  // came.
  bool WaitForErrorLine(const std::string& part);
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
  std::string error_;
};

// A fresh private runtime folder (mode 0700).
std::string RuntimeDir();

// A session bus of the test's own: a dbus-daemon that activates the services
// of servicesDir. Address() is empty when it did not start.
class SessionBus {
 public:
  explicit SessionBus(const std::string& servicesDir);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  const QString& Address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// The desktop portal's real frontend (xdg-desktop-portal) on a session bus
// of the test's own, with the fake global shortcuts backend of the tests
// (FakeShortcutBackend.cpp) behind it, or with no backend at all.
class ShortcutDesktop {
 public:
  struct Backend {
    bool present = true;
    unsigned version = 1;
    bool optionsOnly = false;  // KDE Plasma 5.27's way: see the backend
    QStringList known;         // "ID=TRIGGER": shortcuts from an earlier run
    bool listOnly = false;     // tells them only when asked to list them
    // How the frontend comes: started with the desktop, started by the bus
    // when a program asks for it (D-Bus activation), or only by Arrive().
    enum class Frontend { AtOnce, ByTheBus, Later };
    Frontend frontend = Frontend::AtOnce;
  };

  explicit ShortcutDesktop(const Backend& backend);
  ~ShortcutDesktop();
  ShortcutDesktop(const ShortcutDesktop&) = delete;
  ShortcutDesktop& operator=(const ShortcutDesktop&) = delete;

  // Why the desktop is not there (a package missing, a part that did not
  // start), empty when it is.
  const std::string& Missing() const { return missing_; }
  // What the program needs to find this desktop's session bus.
  QProcessEnvironment Environment() const;

  // The backend's next log line, or "<none>" when none comes.
  std::string Line();
  // Reads the backend's log until a line starts with prefix: that line, or
  // "<none>".
  std::string LineStarting(const std::string& prefix);
  void Tell(const std::string& command);
  // Starts the frontend of a desktop made with Frontend::Later; false when
  // it did not start.
  bool Arrive();

 private:
  bool WaitForName(const QString& name);

  std::unique_ptr<SessionBus> bus_;
  QProcess backend_;
  QProcess frontend_;
  QProcessEnvironment frontendEnv_;
  std::string missing_;
};

class VirtualDisplay {
 public:
  enum class Manager { None, Openbox };

  // Starts Xvfb on a free display with one screen of this many pixels, and
  // the window manager on it. Display() is empty when Xvfb or the window
  // manager is missing or did not start.
  explicit VirtualDisplay(Manager manager = Manager::None, QSize screen = QSize(1024, 768));
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const QString& Display() const { return display_; }
  // Why Display() is empty.
  const std::string& Missing() const { return missing_; }

  // Runs an X client on this display: its exit code (-1 when it did not end
  // normally), or its standard output.
  int Run(const QString& program, const QStringList& args) const;
  std::string Output(const QString& program, const QStringList& args) const;

 private:
  void RunClient(QProcess& process, const QString& program, const QStringList& args) const;

  QProcess server_;
  QProcess manager_;
  QString display_;
  std::string missing_;
};
