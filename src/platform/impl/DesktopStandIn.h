// The stand-in for the shell's desktop icon window: the windows "Progman"
// ("Program Manager") > "SHELLDLL_DefView" > "SysListView32", whose list
// view shows the user's desktop folder. Platform-internal.
#pragma once

#include "Internal.h"

namespace desktop {
// Makes the three windows on first use.
void EnsureStandIn();
}  // namespace desktop
