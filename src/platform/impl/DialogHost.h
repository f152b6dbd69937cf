// Every modal dialog passes through here: in the program it is shown, in
// tests it is answered from the script. Platform-internal.
#pragma once

#include "Internal.h"

#include <memory>
#include <optional>
#include <string>

#include "Dialogs.h"

#include "TestSeams.h"

class QDialog;
class QWidget;

namespace dialogs {

// Records the dialog. When dialogs are scripted, returns the answer (a
// dialog that needs none is answered OK); otherwise returns nothing and the
// caller shows the real dialog.
std::optional<seams::DialogAnswer> Intercept(const seams::DialogRecord& record, bool needsAnswer);

// The window a dialog belongs to: the active window, else the main form's.
// A dialog of the main form's creation sequence shows the main form first.
QWidget* DialogParent();

// The dialog of InputQuery and InputBox, not yet shown: the prompt, one line
// of text (the dialog's only QLineEdit, named by the prompt), OK and Cancel.
std::unique_ptr<QDialog> MakeInputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& value, TInputEcho echo);

}  // namespace dialogs
