// The association tests run in a world of their own: GLib reads the XDG
// folders at its first call and keeps them, so they are set here before
// anything else in the process runs. The world sees the machine's MIME
// database and icon themes (through links) but none of its applications or
// mimeapps.list, so only the fixtures decide which program opens what.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Forms.h"
#include "TestEnv.h"
#include "TestSeams.h"

// Defined with the tests: writes the desktop entries, programs and
// mimeapps.list into the world whose folders main has set.
void MakeAssociationsWorld(const std::string& root);

namespace {
std::string gRoot;
std::atomic<int> gCounter{0};

std::string MakeDir(const std::string& path, mode_t mode = 0755) {
  std::filesystem::create_directories(path);
  chmod(path.c_str(), mode);
  return path;
}
}  // namespace

std::string MakeTempDir() {
  return MakeDir(gRoot + "/t" + std::to_string(++gCounter)) + "/";
}

int main(int argc, char** argv) {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelomira-assoc-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  gRoot = pattern;

  std::string system = MakeDir(gRoot + "/system");
  std::filesystem::create_directory_symlink("/usr/share/mime", system + "/mime");
  std::filesystem::create_directory_symlink("/usr/share/icons", system + "/icons");
  setenv("HOME", MakeDir(gRoot + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", MakeDir(gRoot + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", MakeDir(gRoot + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", MakeDir(gRoot + "/cache").c_str(), 1);
  setenv("XDG_DATA_DIRS", system.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", MakeDir(gRoot + "/sysconfig").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", MakeDir(gRoot + "/runtime", 0700).c_str(), 1);
  // Desktop-specific mimeapps lists would be read for a named desktop.
  unsetenv("XDG_CURRENT_DESKTOP");
  // Test discovery runs this binary at build time without the test's
  // environment: never let QApplication look for a display.
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    QApplication app(argc, argv);
    Application->Initialize();
    seams::TestScope world;
    MakeAssociationsWorld(gRoot);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(gRoot, ignored);
  return result;
}
