// The script is written once per run into a private file of ours (KWin reads
// scripts only from files), loaded under a name of our own, run, and unloaded
// at the next request or when the program ends: KWin reads and starts it
// after loadScript's answer, so unloading it at once could stop it before it
// ran. It finds our window by
// the process id that KWin knows from the client's socket, which no other
// program can claim, and speaks both KWin 5.27's names (activeClient,
// clientList) and Plasma 6's (activeWindow, windowList).
#include "KWinRaise.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr char kService[] = "org.kde.KWin";
constexpr char kPath[] = "/Scripting";
constexpr char kInterface[] = "org.kde.kwin.Scripting";

// The script's name in KWin, one per process so that two users' programs on
// one desktop (or a program and its restart) do not unload each other's.
// How long the end of the program waits for KWin to unload the script, in
// milliseconds: KWin answers at once or not at all.
constexpr int kQuitWait = 500;

QString PluginName() { return QString("pelomira-raise-%1").arg(QCoreApplication::applicationPid()); }

const char kScript[] = R"((function () {
  var pid = %1;
  var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
  for (var i = 0; i < windows.length; ++i) {
    var w = windows[i];
    if (w.pid !== pid || !w.normalWindow || w.transient) continue;
    w.minimized = false;
    if (workspace.activeWindow !== undefined) workspace.activeWindow = w;
    else workspace.activeClient = w;
    return;
  }
})();
)";

// The file lives as long as the program, in the private runtime folder when
// there is one, and goes with it.
QTemporaryFile* ScriptFile() {
  static std::unique_ptr<QTemporaryFile> file;
  if (file) return file.get();
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  auto made = std::make_unique<QTemporaryFile>(folder + "/pelomira-raise-XXXXXX.js");
  if (!made->open()) return nullptr;
  made->write(QString::fromLatin1(kScript).arg(QCoreApplication::applicationPid()).toUtf8());
  if (!made->flush()) return nullptr;
  file = std::move(made);
  // Static objects outlive the application; the file and the script should
  // not. The program is ending: the unload is waited for, briefly, so that
  // it is sent at all.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    QDBusMessage unload = QDBusMessage::createMethodCall(kService, kPath, kInterface, "unloadScript");
    unload.setArguments({PluginName()});
    QDBusConnection::sessionBus().call(unload, QDBus::Block, kQuitWait);
    file.reset();
  });
  return file.get();
}

void Send(const QString& method, const QVariantList& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(args);
  // Messages to one name are delivered and handled in the order sent, so the
  // unload, the load and the start need not wait for each other's answers.
  QDBusConnection::sessionBus().send(call);
}

}  // namespace

namespace kwin {

bool Present() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktop && std::strstr(desktop, "KDE")) return true;
  QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(kService).value();
}

void BringForward() {
  if (!QCoreApplication::instance() || !Present()) return;
  QTemporaryFile* file = ScriptFile();
  if (!file) return;
  Send("unloadScript", {PluginName()});
  Send("loadScript", {file->fileName(), PluginName()});
  Send("start");
}

}  // namespace kwin
