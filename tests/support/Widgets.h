// Driving controls as a user would, on Qt's offscreen platform.
#pragma once

#include <QPoint>
#include <QWidget>

#include "Controls.h"

// The widget that shows a control (never null once the control exists).
QWidget* WidgetOf(TControl* control);
// Lets posted events and repaints run.
void Pump();
