#include "Widgets.h"

#include <QApplication>

QWidget* WidgetOf(TControl* control) { return control->Widget(); }

void Pump() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}
