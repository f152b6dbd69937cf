// The user's pick of a tab, as the tab strip reports it to its TTabControl,
// for the platform's other ways in (the accessibility interface) and for the
// tests that pick a tab as a user would. Platform-internal.
#pragma once

#include "Internal.h"

#include "ComCtrls.h"

struct TabControlEvents {
  // OnChanging, which may refuse, then, with the tab current, OnChange.
  static void UserSelect(TTabControl* control, int index) { control->UserSelect(index); }
};
