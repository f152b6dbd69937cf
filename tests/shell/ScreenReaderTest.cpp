// The program as a screen reader meets it: the real accessibility bus of a
// desktop (a session bus, the bus launcher and the registry, all the test's
// own), the program on an X display, and a client written with the screen
// reader's own library that finds a page tab and an icon by name, opens
// the icon through its action, hears a page switch told by the page's
// name, and the lock told by the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>
#include <vector>

#include "ProgramRuns.h"
#include "TestEnv.h"

namespace {

const char* const kLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kRegistry = "/usr/libexec/at-spi2-registryd";
// The screen reader's library is packaged for Debian's own interpreter.
const char* const kPython = "/usr/bin/python3";

// Finds, in the application named Pelomira, the page tab and the list item
// named on the command line; prints what it found and opens the item. It
// waits for the program to come onto the bus, a bounded number of tries.
// Then it presses the other page's tab and prints what it hears focused:
// the list, by name with its number of icons, and the icon. Last it says
// that it is listening and prints the window's new description when it
// hears one (the lock being set).
const char* const kClient = R"PY(
import sys, time
import pyatspi
from gi.repository import GLib

tab_name, icon_name, other_name = sys.argv[1], sys.argv[2], sys.argv[3]

def switch_page(app):
    other = find(app, pyatspi.ROLE_PAGE_TAB, other_name)
    pressed = []
    def on_focus(event):
        if not pressed or event.detail1 != 1:
            return
        role = event.source.getRole()
        if role == pyatspi.ROLE_LIST:
            print("list", event.source.name, event.source.childCount)
        elif role == pyatspi.ROLE_LIST_ITEM:
            print("icon", event.source.name)
            pressed.clear()
            pyatspi.Registry.stop()
        sys.stdout.flush()
    def press():
        pressed.append(True)
        other.queryAction().doAction(0)
        return False
    def give_up():
        print("silent")
        pyatspi.Registry.stop()
        return False
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.idle_add(press)
    GLib.timeout_add_seconds(60, give_up)
    pyatspi.Registry.start()

def hear_lock():
    def on_description(event):
        if event.source.getRole() != pyatspi.ROLE_FRAME or not event.source.description:
            return
        print("window", event.source.name, event.source.description)
        sys.stdout.flush()
        pyatspi.Registry.stop()
    def give_up():
        print("silent")
        pyatspi.Registry.stop()
        return False
    def ready():
        print("listening")
        sys.stdout.flush()
        return False
    pyatspi.Registry.registerEventListener(on_description, "object:property-change:accessible-description")
    GLib.idle_add(ready)
    GLib.timeout_add_seconds(60, give_up)
    pyatspi.Registry.start()

def find(root, role, name):
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRole() == role and a.name == name)

for attempt in range(600):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "Pelomira":
            continue
        tab = find(app, pyatspi.ROLE_PAGE_TAB, tab_name)
        icon = find(app, pyatspi.ROLE_LIST_ITEM, icon_name)
        if tab is None or icon is None:
            continue
        print("tab", tab.name)
        print("icon", icon.name, icon.description)
        action = icon.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        print("actions", " ".join(names))
        print("opened" if action.doAction(names.index("open")) else "refused")
        sys.stdout.flush()
        switch_page(app)
        hear_lock()
        sys.exit(0)
    time.sleep(0.1)
print("not found")
sys.exit(1)
)PY";

// A process of the test's own, ended by its pid when the test ends,
// together with the children it started (the bus launcher starts the
// accessibility bus).
class Helper {
 public:
  Helper(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, args);
    process_.waitForStarted();
  }
  ~Helper() {
    if (process_.state() == QProcess::NotRunning) return;
    const std::vector<pid_t> children = Children();
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished();
    }
    for (pid_t child : children) kill(child, SIGTERM);
  }
  // Reads output until a line holds text; false when the process ends or
  // stays silent first.
  bool WaitForLine(const QString& text) {
    while (true) {
      while (process_.canReadLine())
        if (QString::fromUtf8(process_.readLine()).contains(text)) return true;
      if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(30000)) return false;
    }
  }

  // What it printed, and how it ended if it did.
  std::string Output() {
    process_.waitForFinished(100);
    std::string out = process_.readAll().toStdString();
    if (process_.state() == QProcess::NotRunning)
      out += " (ended: " + std::to_string(process_.exitCode()) + ", " + process_.errorString().toStdString() + ")";
    return out;
  }

 private:
  std::vector<pid_t> Children() const {
    std::vector<pid_t> out;
    const qint64 pid = process_.processId();
    QFile file(QString("/proc/%1/task/%1/children").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& id : file.readAll().split(' '))
      if (id.trimmed().toInt() > 0) out.push_back(id.trimmed().toInt());
    return out;
  }
  QProcess process_;
};

bool NameAppears(const QString& address, const QString& name) {
  QDBusConnection bus = QDBusConnection::connectToBus(address, "screen-reader-test");
  bool found = false;
  for (QDeadlineTimer deadline(30000); !found && !deadline.hasExpired(); QThread::msleep(20))
    found = bus.isConnected() && bus.interface()->isServiceRegistered(name);
  QDBusConnection::disconnectFromBus("screen-reader-test");
  return found;
}

TEST(ScreenReaderTest, FindsATabAndAnIconByNameOpensTheIconAndHearsAPageSwitchByNameAndTheLock) {
  for (const char* tool : {kLauncher, kRegistry, kPython})
    if (!QFile::exists(tool)) GTEST_SKIP() << tool << " is not installed (at-spi2-core, python3)";
  if (QProcess::execute(kPython, {"-c", "import pyatspi"}) != 0) GTEST_SKIP() << "python3-pyatspi is not installed";
  VirtualDisplay x(VirtualDisplay::Manager::Openbox);
  if (x.Display().isEmpty()) GTEST_SKIP() << x.Missing();
  const std::string services = MakeTempDir();
  SessionBus bus(services);
  if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";

  const std::string dir = MakeTempDir();
  const std::string marker = dir + "opened";
  WriteFile(dir + "touch.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
  chmod((dir + "touch.sh").c_str(), 0755);
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
  WriteFile(dir + "F_Page.inf", "0\r\n90\r\n130\r\n500\r\n300\r\nホーム\r\nその他\r\n//HIDE PAGES//\r\n");
  WriteFile(dir + "F_Page0.inf", "Touch\r\n" + dir + "touch.sh\r\n1\r\n10\r\n10\r\n0\r\n\r\n");
  WriteFile(dir + "F_Page1.inf", "Other\r\n/nowhere/other\r\n1\r\n10\r\n10\r\n0\r\n\r\n");
  WriteFile(dir + "client.py", kClient);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("WAYLAND_DISPLAY");
  env.remove("AT_SPI_BUS_ADDRESS");
  // The bus launcher reads its settings through GSettings, whose schemas lie
  // in the system's data folders (the test process points its own elsewhere).
  env.remove("GSETTINGS_SCHEMA_DIR");
  env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  env.insert("GSETTINGS_BACKEND", "memory");
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  env.insert("DISPLAY", x.Display());
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(RuntimeDir()));
  Helper launcher(kLauncher, {"--launch-immediately"}, env);
  ASSERT_TRUE(NameAppears(bus.Address(), "org.a11y.Bus")) << "the accessibility bus launcher came up: " << launcher.Output();
  Helper registry(kRegistry, {"--use-gnome-session=false"}, env);
  ASSERT_TRUE(registry.WaitForLine("SpiRegistry daemon is running")) << "the registry came up";

  QProcessEnvironment programEnv;
  programEnv.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  programEnv.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  Host host(dir, RuntimeDir(), {}, x.Display(), programEnv);
  ASSERT_TRUE(host.WaitFor("created"));

  QProcess client;
  client.setProcessEnvironment(env);
  client.start(kPython, {QString::fromStdString(dir + "client.py"), "ホーム", "Touch", "その他"});
  QString said;
  while (!said.endsWith("listening\n") && !said.endsWith("not found\n") && client.waitForReadyRead(180000))
    said += QString::fromUtf8(client.readAllStandardOutput());
  if (said.endsWith("listening\n")) {
    // The password box is printed, and answered with an empty password.
    EXPECT_EQ(host.Ask("lock").rfind("dialog inputquery|", 0), 0u);
    EXPECT_TRUE(host.WaitFor("ok"));
  }
  ASSERT_TRUE(client.waitForFinished(180000));
  said += QString::fromUtf8(client.readAllStandardOutput());
  EXPECT_EQ(said, QString::fromStdString("tab ホーム\nicon Touch " + dir +
                                         "touch.sh\nactions open SetFocus ShowMenu\nopened\n"
                                         "list その他 1\nicon Other\nlistening\nwindow Pelomira ロックしました\n"))
      << client.readAllStandardError().toStdString();

  bool ran = false;
  for (QDeadlineTimer deadline(30000); !ran && !deadline.hasExpired(); QThread::msleep(20))
    ran = QFile::exists(QString::fromStdString(marker));
  EXPECT_TRUE(ran) << "the icon's program ran";
}

}  // namespace
