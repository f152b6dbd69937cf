// The values the test seams set. Platform-internal.
#pragma once

#include "Internal.h"

#include <cstdint>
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
};
State& Current();
}  // namespace seams
