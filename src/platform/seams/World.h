// What the platform reads from the machine and the person at it, and what it
// tells back that only a watcher wants, as one installed object: the program
// runs in the machine's world, a test installs a world of its own (see
// TestSeams.h). Platform-internal.
#pragma once

#include "../impl/Internal.h"

#include <cstdint>
#include <string>

#include "WinApi.h"

namespace platform {

// Where the stand-in for the shell's desktop icon window stops being found,
// step by step.
enum class DesktopFailure { None, NoProgman, NoDefView, NoListView, NoImageList };

class World {
 public:
  virtual ~World() = default;

  // The keyboard's Shift key and the pointer, in screen coordinates.
  virtual bool ShiftDown() = 0;
  virtual POINT CursorPos() = 0;
  // Seconds since the epoch, as records of files read reckon how long a file
  // was left alone.
  virtual std::int64_t Now() = 0;
  // The path of the program file.
  virtual std::string ProgramFile() = 0;
  // Where the desktop stand-in fails; GetVersionExA reports the 95/98/Me
  // family only where it does not and NtFamily is false.
  virtual DesktopFailure DesktopFails() = 0;
  virtual bool NtFamily() = 0;

  // Asked before each temporary file that a save batch writes: true makes
  // the write fail as on a full disk.
  virtual bool SaveWriteFails() = 0;
  // Told at each step of a commit that keeps a commit record (the steps are
  // numbered in TestSeams.h); it may end the process there, as a kill would.
  virtual void CommitStep() = 0;
  // Whether quiet-moment timers wait for nothing, so that a quiet moment
  // comes only when asked for.
  virtual bool QuietMomentsHeld() = 0;

  // Told what the platform did, for whoever watches.
  virtual void DesktopMessageHandled(const TMessage& message) = 0;
  // A raise of one of our windows with the proof of the user's request (an
  // activation token or a startup id), empty when it had none.
  virtual void Raising(const std::string& proof) = 0;
  // A quiet moment begins, a save batch replaced a file (as staged), the
  // quiet moment ended.
  virtual void QuietMomentBegins() = 0;
  virtual void FileReplaced(const std::string& path) = 0;
  virtual void QuietMomentEnded() = 0;
};

// The installed world; the machine's until another is installed.
World& TheWorld();
// The machine's own world, whatever is installed.
World& Machine();
// Installs a world (nullptr: the machine's) and gives the one it replaces.
World* InstallWorld(World* world);

}  // namespace platform
