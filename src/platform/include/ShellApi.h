// Shell services: icons of files, the program that opens a file, the folder
// browser.
#pragma once

#include <string>

#include "WinApi.h"

// The first icon (index 0) of a file that carries icons:
// - a Windows icon file: its 32 x 32 entry of the first image (else the
//   nearest size, scaled); PNG-compressed entries too;
// - a Windows program or library: the first icon group of its resources;
// - a freedesktop icon file (.png, .svg, .xpm);
// - a desktop entry (.desktop): its Icon, through the icon theme;
// - an executable program that a desktop entry of the system starts: that
//   entry's icon.
// Gives the null handle when such a file has no icon, and the value 1 when
// the file is of no kind that carries icons (or does not exist). Release a
// real handle with DestroyIcon (a TIcon given the handle does it).
// Within one run each source (path and modification time) is decoded once.
HICON ExtractIconA(HINSTANCE instance, LPCSTR file, UINT index);
inline HICON NoIconKind() { return reinterpret_cast<HICON>(1); }

// What opening file starts, by the freedesktop rules: for a document, the
// desktop entry file of the default application of its MIME type (the type
// from its content and name, the application from mimeapps.list); an
// existing program finds itself. ShellExecuteA's "open" of that entry with
// the document as parameter starts the application as the desktop does.
// result (MAX_PATH bytes) receives the path, or the empty text on failure. Returns a value above 32 on success, SE_ERR_FNF when the
// file does not exist or is no regular file (a folder, pipe, socket or
// device), SE_ERR_NOASSOC when no program opens it.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE FindExecutableA(LPCSTR file, LPCSTR directory, LPSTR result);

// The platform's test for a program path: a name ending in ".exe" (any case)
// or ".desktop", or an executable regular file that starts like a program (an
// ELF header or "#!"). A document marked executable, as every file is on FAT,
// exFAT, NTFS and CIFS mounts, is no program.
bool IsProgramPath(const std::string& path);

// Desktop entries (".desktop" files) as launchers. A launcher can run any
// command under any icon and name, so a desktop runs one without asking only
// when it is trusted: its file is executable for us (the mark a file manager
// sets when the user says to trust it), or it lies in one of the folders the
// system and the user install applications into: $XDG_DATA_HOME/applications,
// each $XDG_DATA_DIRS/applications, $XDG_CONFIG_HOME/autostart and each
// $XDG_CONFIG_DIRS/autostart, or a folder inside one of them. Symbolic links
// are followed first: a link in an application folder to a file elsewhere is
// judged by where its file lies, and a link to an installed entry is trusted.
// A path that names no regular file is not trusted.
bool IsTrustedLauncher(const std::string& path);

// What a launcher says it is and does: its Name (in the user's language) and
// its Exec line as written in the file. Empty texts for what the file does
// not say, and for a file that is no readable desktop entry.
struct TLauncherText {
  std::string Name;
  std::string Command;
};
TLauncherText ReadLauncherText(const std::string& path);

// Marks a launcher trusted as file managers do: its owner's execute bit is
// set and its other bits are kept. False when the file could not be changed.
bool TrustLauncher(const std::string& path);

// Opens or explores a file with the shell.
// - "open" of a program (IsProgramPath) starts it with the parameters split
//   by the Windows command-line rules (double quotes group); a desktop entry
//   receives them as the files it opens, as its Exec line says; "open" of a
//   document opens it in the program its type is associated with; "open" of
//   "Explorer.exe" (any folder, any case) is the desktop's file manager: the
//   parameter folder opens in the default application for folders.
// - "explore" of a folder opens it in the file manager; of a file or a
//   missing path it returns SE_ERR_FNF; with no file it opens the home folder.
// Returns a value above 32 on success, else SE_ERR_FNF (2), SE_ERR_PNF (3),
// SE_ERR_ACCESSDENIED (5), SE_ERR_OOM (8, out of memory or processes),
// ERROR_BAD_FORMAT (11) or SE_ERR_NOASSOC (31).
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
// The shell's other failures, which this platform never returns; callers
// that explain every code name them.
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_DLLNOTFOUND = 32;
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

// The folder browser.
using LPITEMIDLIST = struct ITEMIDLIST__*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
struct BROWSEINFOA {
  HWND hwndOwner = nullptr;
  LPITEMIDLIST pidlRoot = nullptr;  // null: the top of the file system
  LPSTR pszDisplayName = nullptr;   // receives the chosen folder's display name (MAX_PATH bytes)
  LPCSTR lpszTitle = nullptr;
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;
};
// Shows the folder browser; null when cancelled. Release the result with
// CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Copies the folder's path into path (MAX_PATH bytes); FALSE when the list
// names no file-system folder.
BOOL SHGetPathFromIDListA(LPITEMIDLIST list, LPSTR path);
void CoTaskMemFree(void* memory);
