#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <sstream>

#include "Forms.h"
#include "TestEnv.h"
#include "TestSeams.h"

namespace {
QTemporaryDir* gRoot = nullptr;
std::atomic<int> gCounter{0};
}  // namespace

std::string MakeTempDir() {
  std::string dir = gRoot->path().toStdString() + "/t" + std::to_string(++gCounter) + "/";
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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

  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  Application->Initialize();
  seams::UseScriptedDialogs();
  return RUN_ALL_TESTS();
}
