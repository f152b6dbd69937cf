// The platform's side of a TTabControl: the strip widget that draws it, and
// the user's pick of a tab as the strip, the accessibility interface and the
// tests that pick a tab as a user would report it. Platform-internal.
#pragma once

#include "Internal.h"

#include <QPointer>

#include "ComCtrls.h"
#include "TabStrip.h"

struct TTabControl::Impl {
  // Null once Qt has deleted the widget (its window went first).
  QPointer<TabStrip> strip;

  // OnChanging, which may refuse, then, with the tab current, OnChange.
  static void UserSelect(TTabControl* control, int index) { control->UserSelect(index); }
};

using TabControlEvents = TTabControl::Impl;
