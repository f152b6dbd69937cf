// Starting the program when the user logs in: the desktop's autostart entry
// of this program, as the XDG Desktop Application Autostart Specification
// has it (a desktop entry in $XDG_CONFIG_HOME/autostart/, by default
// ~/.config/autostart/, named after the program's desktop file id).
//
// The entry starts the running program's own file, by its absolute path,
// with the argument "--autostart", which tells a start at login from any
// other: such a start shows its window without taking the focus, and leaves
// a copy already running as it is.
#pragma once

#include <string>

// Whether the user's autostart entry is there and starts the program at
// login: not hidden (Hidden=true) and not switched off by the desktop
// (X-GNOME-Autostart-enabled=false).
bool AutostartEnabled();

// Writes the entry (replacing whatever is there, all at once) or removes it.
// False when that failed, with failedPath naming the file or folder that
// could not be written or removed; nothing else changed then.
bool SetAutostartEnabled(bool enabled, std::string& failedPath);

// Whether this run was started by the autostart entry.
bool StartedAtLogin();
