// The word in the window that the global hot key is missing in this
// session. Platform-internal.
#pragma once

#include <string>

namespace hotkey_notice {

// Shows the notice once the event loop runs, unless the user asked not to
// see it again. Once per run.
void Show();

// The box itself, now: shown through the dialog host (kind "notice"); an
// answer that confirms stands for "次回から表示しない" ticked, which is
// kept in the program's own settings folder. On GNOME the box offers
// "ショートカットを登録" (flags MB_YESNO; the answer's result IDYES takes
// it), which adds a GNOME shortcut that starts the program and tells how
// that went in a message. False when it was not shown: turned off, or a
// GNOME shortcut starts the program already.
bool ShowNow();

// The file that remembers that the notice is not wanted:
// $XDG_CONFIG_HOME/pelomira/notices (~/.config when unset), apart from the
// data files, whose formats stay as they are.
std::string SettingsFile();

}  // namespace hotkey_notice
