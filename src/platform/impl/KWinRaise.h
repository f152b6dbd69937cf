// Bringing our window forward through KWin's scripting interface, where the
// compositor is KWin and we hold no activation token for it. Platform-internal.
//
// KWin 5.27 on Wayland hands activation tokens only to the focused client,
// and its global shortcuts portal sends none with an activation, so neither
// the hot key nor a second start could bring a minimised or covered window
// back. A script that KWin runs on our behalf may unminimise and activate a
// window without one: the same thing that the desktop's own window switcher
// does.
#pragma once

namespace kwin {

// The session's compositor is KWin and it is on our session bus: the
// desktop says it is KDE's, or KWin's name is on the bus.
bool Present();

// Asks KWin to unminimise our main window (the program's window that is no
// dialog of another) and make it the active one. Nothing happens when KWin is
// not there; the script runs after this returns.
void BringForward();

}  // namespace kwin
