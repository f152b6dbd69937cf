// The platform's side of a control: the Qt widget that shows it and the one
// that holds its children, for the platform's own code and for the tests
// that look at what the user sees. The controls' public headers name no
// widget; this is the one way in. Platform-internal.
#pragma once

#include "Internal.h"

#include <QPointer>
#include <QWidget>

#include "Controls.h"

struct TControl::Impl {
  // Null before the control has a widget, and once Qt has deleted it (a
  // parent widget may take it along).
  QWidget* widget = nullptr;
  // The widget itself, or the part of it that a control with a strip or a
  // frame of its own keeps for its children.
  QPointer<QWidget> client;

  // The widget that shows the control; null before it has one.
  static QWidget* Of(const TControl* control) { return control ? control->impl_->widget : nullptr; }
  // The widget that holds the control's children.
  static QWidget* ClientOf(const TWinControl* control) { return control ? control->impl_->client.data() : nullptr; }
  // A control makes its widget in its constructor and hands it over here; the
  // widget holds the children unless SetClient names another.
  static void Attach(TControl* control, QWidget* widget);
  static void SetClient(TWinControl* control, QWidget* client) { control->impl_->client = client; }
};

using ControlWidgets = TControl::Impl;
