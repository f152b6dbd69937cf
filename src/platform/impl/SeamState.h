// The values the test seams set. Platform-internal.
#pragma once

#include "Internal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestSeams.h"

namespace seams {
struct State {
  std::optional<bool> shiftDown;
  std::optional<POINT> cursorPos;
  std::string programFileDir;  // empty: the real one
  DesktopFailure desktopFailure = DesktopFailure::None;
  bool ntFamily = false;
  std::vector<TMessage> desktopMessages;  // posted to the desktop stand-in, as handled
  std::optional<std::int64_t> fileRecordClock;  // seconds since the epoch; none: the real clock
  int failSaveWriteAt = 0;    // the temporary write of a save batch that fails, from 1; 0: none
  int saveWrites = 0;         // temporary writes since failSaveWriteAt was set
  int crashSaveCommitAt = 0;  // the commit step at which the process ends, from 1; 0: none
  int commitSteps = 0;        // commit steps since crashSaveCommitAt was set
  bool quietMomentsHeld = false;  // quiet-moment timers wait for RunQuietMoment
  bool collectCommits = false;    // a quiet moment runs: its commits are noted
  std::vector<std::string> committedFiles;  // the files its save batches replaced, as staged
  std::function<void(const std::vector<std::string>&)> quietMomentObserver;
};
State& Current();
}  // namespace seams
