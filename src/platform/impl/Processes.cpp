// Starting programs, opening documents and folders, and the current folder.
//
// Copies of the original: WinExec takes one command line; when the whole line
// names a file, that file is the program (so a path with blanks needs no
// quotes), else the line is split by the Windows command-line rules
// (CommandLine.h) and the first part is the program, searched along PATH when
// it names no folder (PathSearch.h). The program starts directly, never
// through a shell: blanks, quotes, ";" or "$(...)" in a path are only
// characters of the path. WinExec answers 33 on success and the classic
// failures: 0 (out of memory or processes), 2 (no such file), 3 (a folder on
// the path is missing), 11 (no program: not executable, or of no executable
// format). ShellExecuteA opens a program with its parameters split the same
// way, a document with the program associated with its type, a folder (or
// "Explorer.exe" and a folder parameter) with the desktop's file manager, and
// answers 42 on success or the SE_ERR_ codes. The current folder services
// are getcwd and chdir; GetShortPathNameA gives the path itself, as this file
// system has no short names.
//
// Decisions of our own: a desktop entry (".desktop") is a program and starts
// as the desktop's launcher starts it, through GIO (AppLaunch.h); an entry
// whose program is not installed answers "no such file". Parameters given to
// a desktop entry reach it as the files it opens, never as programs: this is
// how a document opens in the application FindExecutableA names. A script
// whose interpreter is missing is "not a program" (11), not "no such file",
// since the file the user picked is there. Every other program starts in a
// session of its own that outlives us and is never waited for (Spawn.h).
// "Explorer.exe" is the explorer program, not a service: what it cannot open
// it says in a box of its own, naming the path, as the explorer does: a path
// that is not there, a type that no application opens (with the shared MIME
// database's description of the type), a folder when no file manager is
// installed, an application that would not start.
//
// Show states: maximised and minimised are applied under X11 to the started
// program's first window (ShowStateWatcher.h); SW_HIDE and the normal states
// leave the window to the program. Left out: the Windows folder (there is
// none, GetWindowsDirectoryA fails), DDE, the "print", "edit" and other verbs
// (SE_ERR_NOASSOC), and searching the application paths of the registry.
#include "AppLaunch.h"
#include "Associations.h"
#include "CommandLine.h"
#include "Forms.h"
#include "Paths.h"
#include "PathSearch.h"
#include "ShellApi.h"
#include "ShowStateWatcher.h"
#include "Spawn.h"
#include "WinApi.h"
#include "WindowRegistry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using paths::EndsWith;
using paths::Exists;
using paths::HomeFolder;
using paths::IsFolder;
using paths::Lower;
using paths::ParentOf;
using processes::AbsolutePath;
using processes::SearchPath;
using processes::SplitCommandLine;
using processes::Started;

HINSTANCE Code(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

// The values of success. Callers only ask for a value above 31 (WinExec) or
// 32 (ShellExecuteA), but these are the ones they have always seen.
constexpr UINT kWinExecSuccess = 33;
constexpr int kShellSuccess = 42;

// Starts a program: a path (relative to directory or the current folder), or
// a bare name found along PATH only, never in the current folder; a desktop
// entry through GIO.
Started StartProgram(const std::string& name, const std::vector<std::string>& args, const std::string& directory,
                     int show) {
  const bool bare = name.find('/') == std::string::npos;
  const std::string program = bare ? (name.empty() ? "" : SearchPath(name)) : AbsolutePath(name, directory);
  if (program.empty()) return {ENOENT, -1};
  if (!directory.empty() && !IsFolder(directory)) return {ENOTDIR, -1};

  Started started;
  if (EndsWith(program, ".desktop") && Exists(program)) {
    started = processes::StartDesktopEntry(program, args, directory);
  } else {
    started = processes::StartFile(program, args, directory);
    // exec says "no such file" for a missing folder on the way, and for a
    // script's missing interpreter too.
    if (started.error == ENOENT && !IsFolder(ParentOf(program))) started.error = ENOTDIR;
    if (started.error == ENOENT && Exists(program)) started.error = ENOEXEC;
  }
  if (started.error == 0) processes::ApplyShowState(started.pid, show);
  return started;
}

UINT WinExecCode(int error) {
  switch (error) {
    case 0: return kWinExecSuccess;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case ENOMEM: case EAGAIN: case E2BIG: case EMFILE: case ENFILE: return 0;
    default: return ERROR_BAD_FORMAT;
  }
}

int ShellCode(int error) {
  switch (error) {
    case 0: return kShellSuccess;
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return SE_ERR_PNF;
    case EACCES: case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM: case EAGAIN: case E2BIG: case EMFILE: case ENFILE: return SE_ERR_OOM;
    default: return ERROR_BAD_FORMAT;
  }
}

// Opens an existing path with the default application for its type (a
// folder's type is inode/directory: the file manager).
int OpenWithDefault(const std::string& path, const std::string& directory, int show) {
  const processes::Opening opening = processes::OpenWithDefaultApplication(path, directory);
  if (!opening.found) return SE_ERR_NOASSOC;
  if (opening.started.error == 0) processes::ApplyShowState(opening.started.pid, show);
  return ShellCode(opening.started.error);
}

int Explore(const std::string& path, const std::string& directory, int show) {
  if (path.empty()) return OpenWithDefault(HomeFolder(), directory, show);
  const std::string folder = AbsolutePath(path, directory);
  return IsFolder(folder) ? OpenWithDefault(folder, directory, show) : SE_ERR_FNF;
}

// The explorer is a program of its own, and it tells the user in a box of
// its own what it could not open; whoever started it hears only that it
// started. Here it runs in our process: it answers its failure too, after
// the box has been shown.
void ExplorerSays(const std::string& text) { Application->MessageBox(text, "エクスプローラ", MB_ICONERROR); }

// Explorer.exe with its command line: a folder opens in the file manager (the
// home folder when none is named), any other file as a double click on it
// would open it.
int RunExplorer(const std::string& parameters, const std::string& directory, int show) {
  // An empty program in front makes the parameters split as arguments.
  const std::vector<std::string> parts = SplitCommandLine("\"\" " + parameters);
  const std::string target = parts.size() > 1 ? parts[1] : "";
  const std::string path = target.empty() ? HomeFolder() : AbsolutePath(target, directory);
  const std::string named = "「" + path + "」";
  const processes::Opening opening =
      Exists(path) ? processes::OpenWithDefaultApplication(path, directory) : processes::Opening{};
  if (opening.type.empty()) {
    ExplorerSays(named + "が見つかりません。\n削除されたか、移動された可能性があります。");
    return SE_ERR_FNF;
  }
  if (!opening.found && opening.type == "inode/directory") {
    ExplorerSays(named + "を開けません。\nフォルダを開くファイルマネージャがありません。");
    return SE_ERR_NOASSOC;
  }
  if (!opening.found) {
    const std::string type = "「" + assoc::TypeDescription(opening.type) + "」";
    ExplorerSays(named + "を開けません。\n" + type + "の種類のファイルを開くアプリケーションがありません。");
    return SE_ERR_NOASSOC;
  }
  if (opening.started.error != 0) {
    ExplorerSays(named + "を開けません。\n「" + opening.application + "」を起動できませんでした。");
    return ShellCode(opening.started.error);
  }
  processes::ApplyShowState(opening.started.pid, show);
  return kShellSuccess;
}

int Open(const std::string& file, const std::string& parameters, const std::string& directory, int show) {
  if (file.empty()) return SE_ERR_FNF;
  const std::string base = file.substr(file.find_last_of('/') + 1);
  if (Lower(base) == "explorer.exe") return RunExplorer(parameters, directory, show);

  const std::string path = AbsolutePath(file, directory);
  const bool bareProgram = file.find('/') == std::string::npos && !Exists(path) && !SearchPath(file).empty();
  if (bareProgram || IsProgramPath(path)) {
    std::vector<std::string> args = SplitCommandLine("\"\" " + parameters);
    args.erase(args.begin());
    return ShellCode(StartProgram(bareProgram ? file : path, args, directory, show).error);
  }
  return Exists(path) ? OpenWithDefault(path, directory, show) : SE_ERR_FNF;
}

std::string Text(LPCSTR text) { return text ? text : ""; }

}  // namespace

UINT WinExec(LPCSTR cmdLine, UINT show) {
  const std::string line = Text(cmdLine);
  std::vector<std::string> parts;
  if (!line.empty() && Exists(line)) {
    // A whole line that names a file in the current folder is that file, not
    // a name to search along PATH.
    parts.push_back(line.find('/') == std::string::npos ? "./" + line : line);
  } else {
    parts = SplitCommandLine(line);
    if (parts.empty()) return ERROR_FILE_NOT_FOUND;
  }
  const std::vector<std::string> args(parts.begin() + 1, parts.end());
  return WinExecCode(StartProgram(parts[0], args, "", static_cast<int>(show)).error);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show) {
  const std::string action = Lower(Text(verb));
  if (directory && *directory && !IsFolder(directory)) return Code(SE_ERR_PNF);
  if (action.empty() || action == "open") return Code(Open(Text(file), Text(parameters), Text(directory), show));
  if (action == "explore") return Code(Explore(Text(file), Text(directory), show));
  return Code(SE_ERR_NOASSOC);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  if (buffer && size > 0) buffer[0] = '\0';
  return 0;
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  if (!longPath || !Exists(longPath)) {
    SetLastErrorValue(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const size_t length = std::strlen(longPath);
  if (!shortPath || length >= size) return static_cast<DWORD>(length + 1);
  std::memmove(shortPath, longPath, length + 1);
  return static_cast<DWORD>(length);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return 0;
  const size_t length = std::strlen(cwd);
  DWORD result = static_cast<DWORD>(length + 1);
  if (buffer && length < size) {
    std::memcpy(buffer, cwd, length + 1);
    result = static_cast<DWORD>(length);
  }
  std::free(cwd);
  return result;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || !*path || chdir(path) != 0) {
    SetLastErrorValue(path && *path && Exists(ParentOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
