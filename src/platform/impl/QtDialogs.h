// What the Qt dialogs of the platform share. Platform-internal.
#pragma once

#include "Internal.h"

#include <memory>
#include <string>

#include "Dialogs.h"

class QDialog;
class QWidget;

namespace dialogs {

// The window a dialog belongs to: the active window, else the main form's.
// A dialog of the main form's creation sequence shows the main form first.
QWidget* DialogParent();

// The dialog of InputQuery and InputBox, not yet shown: the prompt, one line
// of text (the dialog's only QLineEdit, named by the prompt), OK and Cancel.
std::unique_ptr<QDialog> MakeInputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& value, TInputEcho echo);

}  // namespace dialogs
