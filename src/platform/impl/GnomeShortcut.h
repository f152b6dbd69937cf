// A keyboard shortcut of GNOME's own that starts the program: where GNOME
// has no global shortcuts portal, the one way for a key to bring the window
// back, since a second start raises the running window. Platform-internal.
//
// It is a custom keybinding of GNOME's settings daemon (the schema
// org.gnome.settings-daemon.plugins.media-keys: a list of paths in
// custom-keybindings, each path a custom-keybinding with its name, command
// and binding), the same that GNOME's keyboard settings make, read and
// written through GSettings so that whichever store the session uses (dconf,
// a key file) takes it.
#pragma once

#include <string>

namespace gnome_shortcut {

// The desktop is GNOME (XDG_CURRENT_DESKTOP names it) and its settings
// daemon's schemas are installed.
bool Offerable();

// The command that starts the program file at path, quoted as GNOME splits
// a command into words (as a shell would, without running one).
std::string CommandFor(const std::string& path);

// A custom keybinding runs this command already (whatever its key).
bool Present(const std::string& command);

// Adds a custom keybinding "Pelomira" that runs command on Shift+F10,
// unless one with this command is there; false when the settings could not
// be written (or the schemas are not installed).
bool Add(const std::string& command);

}  // namespace gnome_shortcut
