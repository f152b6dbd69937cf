// Files dropped onto a window, as a drop handle. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

#include "WinApi.h"

namespace drops {
// A new drop handle holding the paths; DragFinish releases it.
HDROP MakeDrop(std::vector<std::string> paths);
void SetAccepting(HWND hwnd, bool accept);
bool IsAccepting(HWND hwnd);
}  // namespace drops
