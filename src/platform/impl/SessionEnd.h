// The end of the session reaches the main form as WM_ENDSESSION: on SIGTERM,
// SIGHUP, SIGINT, SIGQUIT and the X session manager's request to save.
// Platform-internal.
#pragma once

#include "Internal.h"

namespace session {
// Installs the handlers once; later calls do nothing.
void InstallEndHandlers();
}
