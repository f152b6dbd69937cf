/*
 * Sends test input to Qt widgets through the real event loop, with one zero-delay timer step per
 * key press or release.
 */
#include "Widgets.h"

#include "impl/ControlWidgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <functional>

QWidget* WidgetOf(TControl* control) { return ControlWidgets::Of(control); }

void Pump() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

namespace {
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  return QApplication::activeWindow();
}
}  // namespace

void TypeKeys(const std::vector<TypedKey>& keys) {
  QEventLoop done;
  size_t next = 0;
  std::function<void()> step = [&] {
    // Two steps per key, even for press and odd for release: with two keys, steps 0 to 3 send
    // events and step 4 quits.
    if (next == 2 * keys.size()) {
      done.quit();
      return;
    }
    const TypedKey& k = keys[next / 2];
    const bool press = next % 2 == 0;
    ++next;
    // Queued before sending, because a press that opens a modal loop returns only when that loop
    // ends; the timer fires inside it.
    QTimer::singleShot(0, step);
    if (press)
      QTest::keyPress(KeyTarget(), k.key, k.modifiers);
    else
      QTest::keyRelease(KeyTarget(), k.key, k.modifiers);
  };
  QTimer::singleShot(0, step);
  done.exec();
  Pump();
}
