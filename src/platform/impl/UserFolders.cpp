// The user's own folders that a file dialog may start in.
//
// The icons folders are the ones icon themes read from the user's side
// (the Icon Theme Specification's $XDG_DATA_HOME/icons and the older
// ~/.icons); the pictures folder is the one xdg-user-dirs names.
#include "DesktopFolder.h"
#include "Paths.h"
#include "SysUtils.h"

std::string UserPicturesDir() {
  const std::string home = IncludeTrailingPathDelimiter(paths::HomeFolder());
  for (const std::string& folder :
       {UserDataDir() + "icons", home + ".icons", desktop::UserDir("XDG_PICTURES_DIR", "Pictures")}) {
    if (paths::IsFolder(folder)) return IncludeTrailingPathDelimiter(folder);
  }
  return home;
}
