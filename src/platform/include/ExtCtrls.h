// The quiet-moment timer: what a program does once its user has paused.
#pragma once

#include <memory>

#include "Classes.h"
#include "Controls.h"

// Calls OnQuiet once the user has left the program alone for Interval
// milliseconds after something happened: a key, a mouse button, a move of
// the pointer or the wheel over one of its windows, a drop, a handler of the
// program that ran, its window moved or resized. One quiet moment, one call:
// the next waits for the next thing that happens. What OnQuiet itself does
// counts as nothing happening.
//
// OnQuiet runs on the GUI thread between handlers: never while a handler of
// the program runs (and so never inside the loop of a modal box, a dialog
// or a context menu that a handler opened), nor while a menu is open, a
// caption is being edited in place or a mouse button is held (a drag).
// When the moment comes at such a time, it is waited for again. An
// exception that OnQuiet lets escape is reported as a handler's is.
class TQuietTimer : public TComponent {
 public:
  explicit TQuietTimer(TComponent* owner);
  ~TQuietTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // A timer made disabled (the default) waits for nothing; enabling it
  // waits for the first quiet moment from now.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnQuiet;

  // The platform's side of the timer: the wait for its quiet moment. Only the
  // platform's code defines it.
  struct Impl;

 private:
  int interval_ = 2000;
  bool enabled_ = false;
  std::unique_ptr<Impl> impl_;
};
