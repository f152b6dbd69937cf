// A control took a key's press as a command of its own (Ctrl+Space in a list
// view): it sends its window this event, and the window's form then hears
// the key's release as that of a key that went down elsewhere, since the
// key alone may mean something else to the form. A window that keeps no
// count of its keys ignores it. Platform-internal.
#pragma once

#include "Internal.h"

#include <QEvent>
#include <QKeyEvent>

class KeyTakenEvent : public QEvent {
 public:
  explicit KeyTakenEvent(const QKeyEvent* press) : QEvent(Kind()), press_(press) {}

  static QEvent::Type Kind() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  // The press that was taken; it lives as long as this event.
  const QKeyEvent* Press() const { return press_; }

 private:
  const QKeyEvent* press_;
};
