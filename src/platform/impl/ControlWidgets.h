// The Qt widgets behind the controls, for the platform's own code and for
// the tests that look at what the user sees. The controls' public headers
// name no widget; this is the one way in. Platform-internal.
#pragma once

#include "Internal.h"

#include "Controls.h"

class QWidget;

struct ControlWidgets {
  // The widget that shows the control; null before it has one.
  static QWidget* Of(const TControl* control) { return control ? control->widget_ : nullptr; }
  // The widget that holds the control's children.
  static QWidget* ClientOf(const TWinControl* control) { return control ? control->ClientWidget() : nullptr; }
};
