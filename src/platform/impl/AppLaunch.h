// Starting desktop entries and the default applications of file types
// through GIO, as the desktop's own launcher starts them: the whole Exec
// line with its field codes, Terminal, Path and DBusActivatable. Left out:
// the show state of the started window (ShowStateWatcher.h).
// Platform-internal.
#pragma once

#include "Internal.h"

#include <string>
#include <vector>

#include "Spawn.h"

namespace processes {

// Starts the desktop entry at path, whether or not the file is marked
// executable, with targets (paths relative to directory or the current
// folder) as the files it opens: its Exec field codes receive them, never as
// programs. The program runs in the entry's Path, else in directory, else in
// our current folder. GIO refuses an entry whose program is not installed:
// an entry that reads as one (it has an Exec key) is then ENOENT, anything
// else, a file that is no regular file included, ENOEXEC.
Started StartDesktopEntry(const std::string& path, const std::vector<std::string>& targets,
                          const std::string& directory);

// What opening a path with the default application of its type came to.
struct Opening {
  std::string type;         // the path's MIME type, "" when it is missing
  bool found = false;       // an application is associated with the type
  std::string application;  // its name, as the desktop's menus show it
  Started started;          // its start, when one was found
};

// Opens an existing path with the default application of its type (a
// folder's type is inode/directory: the file manager), in directory when
// one is given.
Opening OpenWithDefaultApplication(const std::string& path, const std::string& directory);

}  // namespace processes
