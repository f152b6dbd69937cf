// The display scale of the last start, kept apart from the data files in the
// program's own settings folder ($XDG_CONFIG_HOME/pelomira/scale), since
// the data files keep the window's bounds without the scale they were
// measured at. Platform-internal.
#pragma once

#include "Internal.h"

namespace scale_memory {

// Whether the display's scale now (its device pixels per unit) is the one
// the last start recorded; false when none was recorded or the record
// cannot be read. Records the scale of now. The first call of a process
// decides; later ones give the same answer.
bool SameAsLastStart();

}  // namespace scale_memory
