// What a started program gets from us beyond its command line: the launch
// context a desktop's own launcher gives, and an environment cleared of what
// only described our own start. Platform-internal.
#pragma once

#include "GLibOwners.h"

namespace launching {

// A launch context for GIO's launch of a desktop entry or a default
// application. It clears the variables of IsOwnStartVariable, and gives an
// entry that asks for startup notification (StartupNotify=true) a startup id
// under X11: the desktop shows the start, and the window manager gives the
// new window the focus that the user's click or key asked for. The id is
// announced to the desktop when GIO asks for it and withdrawn when the
// launch fails or the program never claims it.
owned::Object<GAppLaunchContext> NewContext();

// Whether an environment entry ("NAME=value") describes the start of this
// process and must not reach a program that we start: the startup id and
// activation token we were started with (each is for one window, ours), the
// session manager's client id given to an autostarted program, and the
// desktop entry that GIO or a dock says started us.
bool IsOwnStartVariable(const char* entry);

// Outside a desktop session there is no session bus, and the first library
// that asks for one (Qt's D-Bus library, GLib) starts one of its own
// ("autolaunch") that outlives us. When there is no bus to find, this gives
// the process an address that no library can reach, so that none starts
// one; the programs we start do not see that address. Runs before the
// application object is made.
void KeepFromStartingASessionBus();

}  // namespace launching
