// The stand-in for the shell's desktop icon window. Platform-internal.
#pragma once

namespace desktop {
// Makes the windows "Progman" ("Program Manager") > "SHELLDLL_DefView" >
// "SysListView32" on first use.
void EnsureStandIn();
}  // namespace desktop
