// The program that opens a file, file attributes, and the folder browser.
//
// Copies of the original: FindExecutableA gives what opening the file would
// start, a program gives itself, and the failures keep their codes (no such
// file, no association). For a document, what opening starts is the default
// application's desktop entry, not the first word of its Exec line: that word
// is often only a runner ("env", "flatpak"), and the rest of the line, its
// Terminal and DBusActivatable keys say how the document reaches the
// application. Starting the entry with the document (ShellExecuteA) does all
// of that through GIO. GetFileAttributesA tells folders and files
// we may not write. SHBrowseForFolderA lets the user pick a folder and gives
// an item list that SHGetPathFromIDListA turns into a path and CoTaskMemFree
// releases.
//
// Left out: FindExecutable's search along the program path for a bare name.
// Hidden, system and archive attributes, which this file system does not keep.
// The folder browser shows Qt's folder dialog with the title as its window
// caption; it does not call the browse callback, it opens at pidlRoot instead
// of being confined to it, and it shows no virtual folders (every item list
// names a path).
#include "ShellApi.h"

#include "Associations.h"
#include "DialogHost.h"
#include "GLibOwners.h"
#include "Paths.h"
#include "QtDialogs.h"
#include "QtText.h"
#include "RegularFiles.h"

// GLib defines TRUE and FALSE as macros, so it comes after the platform's own
// constants of those names; Qt's "signals" macro would break its headers.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using paths::CurrentDir;
using paths::EndsWith;
using paths::IsFolder;

HINSTANCE Code(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

// Copies text into a buffer of size bytes, cut to fit, always terminated.
void CopyText(const std::string& text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// A relative file is relative to directory when one is given, else to the
// current folder (and a relative directory to the current folder too).
std::string AbsolutePath(const std::string& file, const char* directory) {
  if (!file.empty() && file[0] == '/') return file;
  std::string base = directory && *directory ? directory : CurrentDir();
  if (base[0] != '/') base = CurrentDir() + "/" + base;
  if (base.back() != '/') base += '/';
  return base + file;
}

// The MIME type of a file as it is now: sniffed once for each state of the
// file (its modification time, size and inode), since the same path may hold
// another kind of file later.
std::string ContentType(const std::string& path, const struct stat& st) {
  struct Known {
    struct timespec modified;
    off_t size;
    ino_t inode;
    std::string type;
  };
  static std::mutex mutex;
  static std::map<std::string, Known> types;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = types.find(path);
  if (it != types.end() && it->second.modified.tv_sec == st.st_mtim.tv_sec &&
      it->second.modified.tv_nsec == st.st_mtim.tv_nsec && it->second.size == st.st_size &&
      it->second.inode == st.st_ino)
    return it->second.type;
  std::string type = assoc::ContentType(path);
  types[path] = Known{st.st_mtim, st.st_size, st.st_ino, type};
  return type;
}

// The desktop entry file of the default application for a MIME type, or ""
// when none opens it. GIO lists only entries whose program is installed. It
// reads every desktop entry and mimeapps.list for the answer, so each type is
// asked once per run. An entry whose path would not fit the caller's buffer
// counts as none: a cut path would name another file.
std::string DefaultEntry(const std::string& type) {
  if (type.empty()) return "";
  static std::mutex mutex;
  static std::map<std::string, std::string> entries;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = entries.find(type);
  if (known != entries.end()) return known->second;

  std::string entry;
  if (const owned::Object<GAppInfo> app{g_app_info_get_default_for_type(type.c_str(), FALSE)}) {
    const char* file = G_IS_DESKTOP_APP_INFO(app.get())
                           ? g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app.get()))
                           : nullptr;
    if (file && *file == '/' && std::strlen(file) < MAX_PATH) entry = file;
  }
  entries.emplace(type, entry);
  return entry;
}

// What a file manager shows for the folder: GIO's display name (the text of
// a name that is not valid UTF-8, "/" for the root), else the last component.
std::string DisplayName(const std::string& path) {
  std::string name;
  const owned::Object<GFile> file(g_file_new_for_path(path.c_str()));
  if (const owned::Object<GFileInfo> info{g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME,
                                                            G_FILE_QUERY_INFO_NONE, nullptr, nullptr)}) {
    if (const char* shown = g_file_info_get_display_name(info.get())) name = shown;
  }
  if (!name.empty()) return name;
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// An item list is one heap block: the tag, then the path and its zero. The tag
// lets SHGetPathFromIDListA refuse a pointer that is not one of ours.
constexpr char kListTag[] = "path:";
constexpr std::size_t kListTagSize = sizeof kListTag - 1;

LPITEMIDLIST MakeList(const std::string& path) {
  char* block = static_cast<char*>(std::malloc(kListTagSize + path.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, kListTag, kListTagSize);
  std::memcpy(block + kListTagSize, path.c_str(), path.size() + 1);
  return reinterpret_cast<LPITEMIDLIST>(block);
}

const char* ListPath(LPITEMIDLIST list) {
  const char* block = reinterpret_cast<const char*>(list);
  if (!block || std::memcmp(block, kListTag, kListTagSize) != 0) return nullptr;
  return block + kListTagSize;
}

}  // namespace

bool IsProgramPath(const std::string& path) {
  if (EndsWith(path, ".exe", true) || EndsWith(path, ".desktop", false)) return true;
  return files::IsProgramFile(path);
}

HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result) {
  CopyText("", result, MAX_PATH);
  if (!file || !*file) return Code(SE_ERR_FNF);
  std::string path = AbsolutePath(file, directory);
  // Only a regular file is a document or a program. A pipe, socket or device
  // is not found, as a missing file is: nothing would open it, and reading
  // a pipe to tell its type would wait for a writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Code(SE_ERR_FNF);

  std::string program = IsProgramPath(path) ? path : DefaultEntry(ContentType(path, st));
  if (program.empty()) return Code(SE_ERR_NOASSOC);
  CopyText(program, result, MAX_PATH);
  return Code(33);
}

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
  if (!info) return nullptr;
  std::string title = info->lpszTitle ? info->lpszTitle : "";
  const char* start = ListPath(info->pidlRoot);

  const dialogs::DialogAnswer answer =
      dialogs::Host().Run({"browsefolder", title, "", start ? start : ""}, dialogs::Answer::Needed, [&] {
        QFileDialog dialog(dialogs::DialogParent(), qs(title));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (start) dialog.setDirectory(QString::fromUtf8(start));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
          return dialogs::DialogAnswer::Cancel();
        return dialogs::DialogAnswer::Chosen({FileSystemPath(dialog.selectedFiles().front())});
      });
  if (!answer.ok || answer.files.empty()) return nullptr;
  std::string chosen = answer.files.front();
  if (chosen.empty()) return nullptr;
  chosen = FileSystemPath(QDir::cleanPath(QFileInfo(qs(chosen)).absoluteFilePath()));
  if ((info->ulFlags & BIF_RETURNONLYFSDIRS) && !IsFolder(chosen)) return nullptr;

  CopyText(DisplayName(chosen), info->pszDisplayName, MAX_PATH);
  return MakeList(chosen);
}

BOOL SHGetPathFromIDListA(LPITEMIDLIST list, LPSTR path) {
  const char* listed = ListPath(list);
  if (!listed) {
    CopyText("", path, MAX_PATH);
    return FALSE;
  }
  CopyText(listed, path, MAX_PATH);
  return TRUE;
}

void CoTaskMemFree(void* memory) { std::free(memory); }
