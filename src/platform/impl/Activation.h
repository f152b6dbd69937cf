// Bringing one of our windows to the front where the desktop guards the
// focus. Platform-internal.
//
// A window manager or compositor that prevents focus stealing lets a program
// raise its window only with proof that the user asked for it just now: on
// X11 the server time of the user's key or click (a startup id of a launcher
// carries it after "_TIME"), on Wayland an xdg-activation token that the
// compositor handed to whoever saw the user's input. Such proof reaches us
// from outside, with the global shortcut portal's activation or with a second
// start of the program, and is kept here until the next raise uses it.
#pragma once

#include <string>

class QWidget;

namespace activation {

// Keeps what the next Raise uses: an xdg-activation token or a startup id
// (whichever the session has; both are opaque text). A later offer replaces
// an earlier one; text that is not printable ASCII or is over 4 KB is not
// taken, since it goes to the display server as it is.
void Offer(const std::string& tokenOrStartupId);

// Whether text holds only printable ASCII (0x20 to 0x7e), as tokens and
// startup ids do; the empty text does.
bool IsPrintableAscii(const std::string& text);

// What was offered and is still unused, empty when nothing is.
const std::string& Pending();

// Raises the top-level window and gives it the focus, using and clearing what
// was offered. On X11 a startup id's time stamps the request to the window
// manager, and the launcher's busy feedback for that id ends. On Wayland a
// token goes to the compositor's xdg-activation; without one KWin is asked to
// bring the window forward where it is the compositor, and the window asks
// for the user's attention, as far as the compositor allows.
void Raise(QWidget* top);

// The Wayland platform of Qt is in use: window positions can be neither set
// nor read, and there is no X connection.
bool OnWayland();

}  // namespace activation
