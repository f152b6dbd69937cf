// The program's name and face on the desktop. Platform-internal.
#pragma once

#include "Internal.h"

#include <QString>

namespace app_icon {

// The desktop file id (without ".desktop") of the program's entry: its
// application id on Wayland and the name of its icon in the icon theme.
inline const QString kAppId = QStringLiteral("io.github.pelomira.Pelomira");

// Gives the application its desktop file name, so that a dock or task bar
// matches its windows to its entry (the Wayland app id, the X11 hint
// _GTK_APPLICATION_ID), and every window its icon: the icon theme's, where
// it is installed, else the one built into the program.
void Install();

}  // namespace app_icon
