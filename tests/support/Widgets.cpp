#include "Widgets.h"

#include "impl/ControlWidgets.h"

#include <QApplication>

QWidget* WidgetOf(TControl* control) { return ControlWidgets::Of(control); }

void Pump() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}
