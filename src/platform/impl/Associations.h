// The freedesktop side of the shell services, through GIO. Platform-internal.
#pragma once

#include "Internal.h"

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace assoc {

// The icon of a desktop entry file (its Icon key: a theme name or an
// absolute path), rendered at size x size; nothing when it has none.
std::optional<QImage> DesktopEntryIcon(const std::string& desktopFile, int size);

// The icon of the desktop entry of the system that starts the program at
// path (its Exec resolves to the same file); nothing when no entry does.
std::optional<QImage> ProgramIcon(const std::string& programPath, int size);

// The MIME type of an existing path, as a file manager sees it: a regular
// file's from its name and first bytes (read here, never by GIO, so that
// only a regular file is opened), a folder's, pipe's, socket's or device's
// from its kind alone (inode/directory, inode/fifo, ...). Empty for a
// missing path.
std::string ContentType(const std::string& path);

// What the shared MIME database calls a MIME type, in the user's language
// where it has a translation ("PDF document"); the type itself when it has
// no description.
std::string TypeDescription(const std::string& type);

// The names of the icon that a file manager shows for the file (GIO's
// standard icon: a folder's, or a document's by its MIME type), most
// specific first; empty when GIO gives no themed icon.
std::vector<std::string> FileIconNames(const std::string& path);

// The first of the named icons that the icon theme has, rendered at size x
// size; nothing when it has none of them.
std::optional<QImage> ThemeIcon(const std::vector<std::string>& names, int size);

// Makes the icon theme usable without a desktop environment: search paths
// from XDG_DATA_DIRS and a real theme when none is set. Runs once.
void PrepareIconTheme();

}  // namespace assoc
