// The help viewer: a window that shows a help file, HTML or plain text.
// Platform-internal.
#pragma once

#include "Internal.h"

#include <string>

namespace help {
// Shows the file's contents in the help window (made on first use, raised
// afterwards); false when the file cannot be read.
bool ShowContents(const std::string& file);
void Close();
}  // namespace help
