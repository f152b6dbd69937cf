// Small questions about paths and the file system that several services
// ask. Platform-internal.
#pragma once

#include "Internal.h"

#include <string>

namespace paths {

// Whether something is at path (after following links).
bool Exists(const std::string& path);
// Whether path names a folder (after following links).
bool IsFolder(const std::string& path);
// The current folder; "/" when it cannot be told (it was removed).
std::string CurrentDir();
// The user's home folder: $HOME, else the password database's entry, else "/".
std::string HomeFolder();
// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config.
std::string ConfigHome();
// "pelomira" in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), made private if needed: the folder and every missing parent
// are made closed to others, and a folder of ours that others may enter is
// closed. Empty when it cannot be had, as when somebody else owns it or it
// is a link.
std::string PrivateCacheFolder();
// The folder part of path, as dirname answers: "." for a bare name, "/" for
// a name in the root.
std::string ParentOf(const std::string& path);
// Whether s ends with suffix; with anyCase, ASCII letters of s match either
// case (suffix is given in lower case).
bool EndsWith(const std::string& s, const std::string& suffix, bool anyCase = false);
// s with its ASCII letters in lower case.
std::string Lower(std::string s);

}  // namespace paths
