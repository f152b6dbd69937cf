// Activation tokens for the programs we start, and the attention of the
// user for our own window, on Wayland. Platform-internal.
#pragma once

#include <string>

class QWindow;

namespace wayland {

// A new xdg-activation token from the compositor, for one program about to
// be started: it carries our window with the focus and the user's last
// input, so that the compositor lets the new program's window come to the
// front. Empty when Qt does not run on Wayland, when the compositor has no
// xdg-activation, or when it gives no token (most give one only to the
// client that has the focus).
std::string NewActivationToken();

// Asks the compositor to activate window with a token of no worth: where the
// compositor refuses the activation, it may mark the window as wanting the
// user's attention instead (KWin does, the task bar shows it). Nothing
// happens when Qt does not run on Wayland or the compositor has no
// xdg-activation.
void AskForAttention(QWindow* window);

}  // namespace wayland
