// Every modal dialog passes through here: in the program it is shown, in
// tests it is answered from the script. Platform-internal.
#pragma once

#include "Internal.h"

#include <optional>

#include "TestSeams.h"

class QWidget;

namespace dialogs {

// Records the dialog. When dialogs are scripted, returns the answer (a
// dialog that needs none is answered OK); otherwise returns nothing and the
// caller shows the real dialog.
std::optional<seams::DialogAnswer> Intercept(const seams::DialogRecord& record, bool needsAnswer);

// The window a dialog belongs to: the active window, else the main form's.
// A dialog of the main form's creation sequence shows the main form first.
QWidget* DialogParent();

}  // namespace dialogs
