#include "FuzzWorld.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Forms.h"
#include "MainUnit.h"
#include "TestSeams.h"

namespace fuzz {

namespace {

std::string gRoot;

std::string Folder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path + "/";
}

}  // namespace

void SilenceQt() {
  // Qt and libpng warn about every damaged picture; the fuzzer's own report
  // is what counts.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
      std::fprintf(stderr, "%s\n", qPrintable(message));
      std::abort();
    }
  });
}

void MakeWorld() {
  if (!gRoot.empty()) return;
  SilenceQt();
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelomira-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  gRoot = pattern + "/";
  // A run that ends normally leaves nothing behind; one that crashes leaves
  // its world for a look.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
  });
  const std::string home = Folder(gRoot + "home"), xdg = Folder(gRoot + "xdg");
  const std::string data = Folder(xdg + "data"), config = Folder(xdg + "config"), dirs = Folder(xdg + "dirs");
  Folder(data + "applications");
  // The MIME database and the icon themes of the system, but no desktop
  // entry of it: no program of the machine is ever associated.
  for (const char* shared : {"mime", "icons"})
    symlink((std::string("/usr/share/") + shared).c_str(), (dirs + shared).c_str());
  const std::string runtime = gRoot + "runtime";
  mkdir(runtime.c_str(), 0700);

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void MakeApplication() {
  MakeWorld();
  if (QApplication::instance()) return;
  // Qt must not see libFuzzer's options; it gets a command line of its own.
  // The application lives as long as the process.
  static int argc = 1;
  static char name[] = "pelomira-fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  Application->Initialize();
  // Every dialog is answered from a script; quiet moments come as time
  // passes, as in the program.
  static seams::TestScope world;
  seams::HoldQuietMoments(false);
}

const std::string& Root() { return gRoot; }

std::string MakeFolder(const std::string& name) { return Folder(gRoot + name); }

std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static long long writes = 0;
  ++writes;
  const struct timespec times[2] = {{1000000000 + writes / 1000000000, writes % 1000000000},
                                    {1000000000 + writes / 1000000000, writes % 1000000000}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TfrmMain* OpenMainWindow(const std::string& dir) {
  seams::SetProgramFileDir(dir);
  Application->CreateForm(frmMain);
  ForgetDialogs();
  return frmMain;
}

void CloseMainWindow(TfrmMain* form) {
  delete form;
  frmMain = nullptr;
  KeyGuard = TKeyGuard::KeyUpActs;
  ForgetDialogs();
  // No event loop runs between inputs: what the window posted or left for
  // deletion goes now, or it would pile up for the whole run.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ForgetDialogs() {
  seams::TakeShownDialogs();
  seams::ScriptProblems();
}

}  // namespace fuzz
