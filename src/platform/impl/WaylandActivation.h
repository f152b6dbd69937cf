// Activation tokens for the programs we start, on Wayland. Platform-internal.
#pragma once

#include <string>

namespace wayland {

// A new xdg-activation token from the compositor, for one program about to
// be started: it carries our window with the focus and the user's last
// input, so that the compositor lets the new program's window come to the
// front. Empty when Qt does not run on Wayland, when the compositor has no
// xdg-activation, or when it gives no token (most give one only to the
// client that has the focus).
std::string NewActivationToken();

}  // namespace wayland
