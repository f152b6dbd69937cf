// What the quiet-moment timers (TQuietTimer) are told by the rest of the
// platform. Platform-internal.
#pragma once

#include <functional>

namespace quiet {

// Something happened that a quiet moment must come after (a window moved,
// a handler ran): every enabled timer starts its wait again.
void NoteActivity();

// Marks a handler of the program at work while it lives: no quiet moment
// comes meanwhile, and its end counts as something that happened (but for
// the quiet handler's own).
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

// Calls done after each outermost handler of the program has ended (but the
// quiet handler's), while owner has it set; null done unsets it. done runs
// inside the destructor of the handler's scope: it must not run a handler.
void WhenHandlerEnds(const void* owner, std::function<void()> done);

// Marks an in-place caption edit open while it lives.
class EditScope {
 public:
  EditScope();
  ~EditScope();
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;
};

// Stops every timer's wait, for a world whose quiet moments are held.
void StopWaits();
// Runs the quiet moment of the first enabled timer now, as if its wait had
// passed, under the same rules; false when no timer is enabled or the moment
// must wait.
bool RunFirstNow();

}  // namespace quiet
