#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <sstream>
#include <vector>

#include "Forms.h"
#include "TestEnv.h"
#include "TestSeams.h"

namespace {
QTemporaryDir* gRoot = nullptr;
std::atomic<int> gCounter{0};
}  // namespace

std::string BmpBytes(int width, int height, unsigned rgb) {
  const int row = (width * 3 + 3) & ~3;
  const unsigned imageSize = static_cast<unsigned>(row * height);
  std::string b;
  auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  b += "BM";
  u32(54 + imageSize), u32(0), u32(54);
  u32(40), u32(static_cast<unsigned>(width)), u32(static_cast<unsigned>(height)), u16(1), u16(24), u32(0),
      u32(imageSize), u32(2835), u32(2835), u32(0), u32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      b += static_cast<char>(rgb & 0xFF);
      b += static_cast<char>((rgb >> 8) & 0xFF);
      b += static_cast<char>((rgb >> 16) & 0xFF);
    }
    b.append(static_cast<size_t>(row - width * 3), '\0');
  }
  return b;
}

std::string IcoBytes(unsigned rgb) {
  const unsigned pixels = 32 * 32 * 4, mask = 32 * 4;
  std::string b;
  auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>((v >> 8) & 0xFF); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(1), u16(1);
  b += static_cast<char>(32), b += static_cast<char>(32), b += '\0', b += '\0';
  u16(1), u16(32), u32(40 + pixels + mask), u32(22);
  u32(40), u32(32), u32(64), u16(1), u16(32), u32(0), u32(pixels + mask), u32(0), u32(0), u32(0), u32(0);
  for (int i = 0; i < 32 * 32; ++i) u32(0xFF000000u | rgb);
  b.append(mask, '\0');
  return b;
}

namespace {
std::string gViewer;
std::string gViewerEntry;
std::string gLog;

// File types of the tests' own, in the user's MIME database beside the
// machine's: GIO reads a folder of the database only through its compiled
// cache, which update-mime-database makes (in a child we wait for).
void MakeOwnFileTypes(const std::string& mime) {
  QDir().mkpath(QString::fromStdString(mime + "/packages"));
  auto type = [](const std::string& name, const std::string& comment, const std::string& glob) {
    return "  <mime-type type=\"" + name + "\">\n    <comment>" + comment + "</comment>\n    <glob pattern=\"" + glob +
           "\"/>\n  </mime-type>\n";
  };
  WriteFile(mime + "/packages/pelomira-test.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
                type(kSampleType, kSampleTypeDescription, "*.pmsample") +
                type("application/x-pelomira-broken", "Pelomira broken sample", "*.pmbroken") + "</mime-info>\n");
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.emplace_back("PKGSYSTEM_ENABLE_FSYNC=0");
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string folder = mime;
  char program[] = "update-mime-database";
  char* argv[] = {program, folder.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program, &actions, nullptr, argv, envp.data()) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

// GLib reads the XDG folders once, at its first call: the world is made
// before anything else runs.
void MakeWorld(const std::string& root) {
  auto dir = [&](const std::string& d) {
    QDir().mkpath(QString::fromStdString(root + d));
    return root + d;
  };
  const std::string home = dir("/home"), data = dir("/xdg/data"), config = dir("/xdg/config"),
                    dirs = dir("/xdg/dirs"), bin = dir("/bin");
  dir("/xdg/data/applications");
  // The system's GSettings schemas come too (their values stay in this
  // world, see GSETTINGS_BACKEND below).
  for (const char* shared : {"mime", "icons", "glib-2.0"})
    symlink((std::string("/usr/share/") + shared).c_str(), (dirs + "/" + shared).c_str());

  // The fixture programs append "name|current folder|arg|arg..." to the log,
  // and "|mark=..." when PELOMIRA_MARK is set. The line is put together
  // first and written with one printf, so that a reader never meets half of
  // it.
  auto logger = [&](const std::string& name) {
    std::string script = bin + "/pelomira-test-" + name;
    WriteFile(script, "#!/bin/sh\nline=\"" + name + "|$(pwd)\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                      "[ -n \"$PELOMIRA_MARK\" ] && line=\"$line|mark=$PELOMIRA_MARK\"\n"
                      "printf '%s\\n' \"$line\" >> \"" + gLog + "\"\n");
    chmod(script.c_str(), 0755);
    return script;
  };
  gLog = root + "/launch.log";
  gViewer = logger("viewer");
  logger("files");
  logger("app");
  const std::string runner = logger("runner");
  // Stand-ins for terminals under every name GIO looks for, so that none of the
  // machine's own is taken: each drops the option that comes before the
  // command ("-e", "-x" or "--") and logs as "terminal".
  for (const char* terminal : {"xdg-terminal-exec", "kgx", "gnome-terminal", "mate-terminal", "xfce4-terminal",
                               "tilix", "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm"}) {
    const std::string script = bin + "/" + terminal;
    WriteFile(script, "#!/bin/sh\ncase \"$1\" in -e|-x|--) shift;; esac\nexec \"" + bin +
                          "/pelomira-test-terminal\" \"$@\"\n");
    chmod(script.c_str(), 0755);
  }
  logger("terminal");

  QImage icon(32, 32, QImage::Format_RGB32);
  icon.fill(QColor::fromRgb(TestViewerColor));
  icon.save(QString::fromStdString(root + "/viewer.png"));
  const std::string apps = data + "/applications/";
  gViewerEntry = apps + "pelomira-test-viewer.desktop";
  WriteFile(gViewerEntry, "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=pelomira-test-viewer %f\nIcon=" +
                              root + "/viewer.png\nMimeType=text/plain;\n");
  WriteFile(apps + "pelomira-test-files.desktop",
            "[Desktop Entry]\nType=Application\nName=Test Files\nExec=pelomira-test-files %f\n"
            "MimeType=inode/directory;\n");
  // Default applications as desktops ship them: behind an env wrapper, in a
  // sandbox runner that takes URIs, and in a terminal.
  WriteFile(apps + "pelomira-test-wrapped.desktop",
            "[Desktop Entry]\nType=Application\nName=Wrapped\n"
            "Exec=env PELOMIRA_MARK=wrapped pelomira-test-app --view %f\nMimeType=text/markdown;\n");
  WriteFile(apps + "org.example.Sandboxed.desktop",
            "[Desktop Entry]\nType=Application\nName=Sandboxed\nExec=" + runner +
                " run --branch=stable --arch=x86_64 --command=app --file-forwarding org.example.Sandboxed @@u %U @@\n"
                "MimeType=text/csv;\n");
  WriteFile(apps + "pelomira-test-console.desktop",
            "[Desktop Entry]\nType=Application\nName=Console\nExec=pelomira-test-app --tty %f\nTerminal=true\n"
            "MimeType=text/x-log;\n");
  // An opener that cannot start: the folder it runs in is not there.
  WriteFile(apps + "pelomira-test-broken.desktop",
            "[Desktop Entry]\nType=Application\nName=Broken Opener\nExec=pelomira-test-app %f\n"
            "Path=" + root + "/no-such-folder\nMimeType=application/x-pelomira-broken;\n");
  // The tests' world has no global hot key; the box that says so once is
  // turned off here, as a user may turn it off, and its own tests turn it
  // on in a settings folder of theirs.
  QDir().mkpath(QString::fromStdString(config + "/pelomira"));
  WriteFile(config + "/pelomira/notices", "hotkey-unavailable=off\n");
  WriteFile(config + "/mimeapps.list",
            "[Default Applications]\ntext/plain=pelomira-test-viewer.desktop\n"
            "inode/directory=pelomira-test-files.desktop\ntext/markdown=pelomira-test-wrapped.desktop\n"
            "text/csv=org.example.Sandboxed.desktop\ntext/x-log=pelomira-test-console.desktop\n"
            "application/x-pelomira-broken=pelomira-test-broken.desktop\n");
  MakeOwnFileTypes(data + "/mime");

  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_CACHE_HOME", dir("/xdg/cache").c_str(), 1);
  setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
  // GSettings of this world live in a key file of its config folder, never
  // in the machine's dconf.
  setenv("GSETTINGS_BACKEND", "keyfile", 1);
  std::string path = bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  setenv("PATH", path.c_str(), 1);
}
}  // namespace

std::string TestViewerPath() { return gViewer; }
std::string TestViewerEntry() { return gViewerEntry; }
std::string LaunchLogPath() { return gLog; }

std::vector<std::string> LaunchLogLines() {
  const std::string log = ReadFile(gLog);
  return log == "<missing>" ? std::vector<std::string>{} : WholeLines(log);
}

std::string MakeTempDir() {
  std::string dir = gRoot->path().toStdString() + "/t" + std::to_string(++gCounter) + "/";
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

int main(int argc, char** argv) {
  // Test discovery runs this binary at build time without the test's
  // environment: never let QApplication look for a display.
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir root;
  gRoot = &root;
  std::string runtime = root.path().toStdString() + "/runtime";
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  MakeWorld(root.path().toStdString());

  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  // Every dialog is answered from a script, and a test's outcome may not
  // depend on whether two seconds passed while it ran: a quiet moment comes
  // only when a test asks for one.
  seams::TestScope world;
  return RUN_ALL_TESTS();
}
