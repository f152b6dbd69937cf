// Driving controls as a user would, on Qt's offscreen platform.
#pragma once

#include <QPoint>
#include <Qt>
#include <vector>
#include <QWidget>

#include "Controls.h"

// The widget that shows a control (never null once the control exists).
QWidget* WidgetOf(TControl* control);
// Lets posted events and repaints run.
void Pump();
// Types keys one after another as the window system delivers them: each
// press and each release to the open popup menu, else to the focused widget,
// looked up again for every event (a press may close a menu or move the
// focus). Every event runs from the event loop, so a key that opens a modal
// menu or box does not hold up the keys that follow it.
struct TypedKey {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
void TypeKeys(const std::vector<TypedKey>& keys);
