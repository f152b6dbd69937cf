// What every benchmark program sets up before its first measurement: the
// offscreen platform, a private runtime folder (which holds the cache of
// pictures too), dialogs that answer themselves, and the application.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "Forms.h"
#include "MainUnit.h"
#include "TestSeams.h"

inline void PrepareBenchmarkWorld() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string runtime = "/tmp/pelomira-bench-" + std::to_string(getuid());
  mkdir(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The user's own cache of pictures would make the first visits free.
  setenv("XDG_CACHE_HOME", (runtime + "/cache").c_str(), 1);
  // Every dialog is answered from a script; a quiet moment comes only when
  // asked for.
  static seams::TestScope world;
  Application->Initialize();
}

// Runs the benchmarks against one main window, shown as the user sees it.
inline int RunBenchmarksOnShownWindow(int argc, char** argv) {
  Application->CreateForm(frmMain);
  frmMain->Show();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete frmMain;
  return 0;
}
