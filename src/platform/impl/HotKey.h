// What the global hot key's registration found out about this session.
// Platform-internal.
#pragma once

namespace hotkey {

// Neither an X11 key grab nor the desktop portal's global shortcuts were
// there when the program registered a hot key, and no portal has bound it
// since: the user should hear that the key will not bring the window back.
bool UnavailableInThisSession();

}  // namespace hotkey
