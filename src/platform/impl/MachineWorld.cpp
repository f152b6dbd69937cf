// The machine's world: the real keyboard, pointer and clock, the program
// file where it is, nothing failing on purpose and nobody watching.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <time.h>

#include "QtText.h"
#include "World.h"

namespace platform {
namespace {

class MachineWorld final : public World {
 public:
  // queryKeyboardModifiers asks the window system for the keys held at this moment, where
  // keyboardModifiers would give the state as of the last event Qt delivered.
  bool ShiftDown() override { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }
  POINT CursorPos() override {
    const QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
  }
  // Whole seconds since 1970 by the wall clock, the fraction dropped, so the result can go
  // backwards when the clock is set.
  std::int64_t Now() override {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
  }
  std::string ProgramFile() override {
    // Qt knows the program's path only once an application object exists; before that a fixed bare
    // name stands in.
    return QCoreApplication::instance() ? ss(QCoreApplication::applicationFilePath()) : "Pelomira";
  }
  DesktopFailure DesktopFails() override { return DesktopFailure::None; }
  bool NtFamily() override { return false; }
  bool SaveWriteFails() override { return false; }
  void CommitStep() override {}
  bool QuietMomentsHeld() override { return false; }
  void DesktopMessageHandled(const TMessage&) override {}
  void Raising(const std::string&) override {}
  void QuietMomentBegins() override {}
  void FileReplaced(const std::string&) override {}
  void QuietMomentEnded() override {}
};

// Borrowed, not owned: whoever installs a world keeps it alive while it is installed. Null means
// the real machine.
World* gInstalled = nullptr;

}  // namespace

World& Machine() {
  static MachineWorld machine;
  return machine;
}

World& TheWorld() { return gInstalled ? *gInstalled : Machine(); }

// Gives back the world that was installed before, so that a caller can put it back later; null
// returns to the machine.
World* InstallWorld(World* world) {
  World* before = gInstalled;
  gInstalled = world;
  return before;
}

}  // namespace platform
