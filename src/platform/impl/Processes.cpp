// Starting programs, opening documents and folders, and the current folder.
//
// Copies of the original: WinExec takes one command line; when the whole line
// names a file, that file is the program (so a path with blanks needs no
// quotes), else the line is split by the Windows command-line rules and the
// first part is the program, searched along PATH when it names no folder.
// The program starts directly, never through a shell: blanks, quotes, ";" or
// "$(...)" in a path are only characters of the path. WinExec answers 33 on
// success and the classic failures: 0 (out of memory or processes), 2 (no
// such file), 3 (a folder on the path is missing), 11 (no program: not
// executable, or of no executable format). ShellExecuteA opens a program with
// its parameters split the same way, a document with the program associated
// with its type, a folder (or "Explorer.exe" and a folder parameter) with the
// desktop's file manager, and answers 42 on success or the SE_ERR_ codes.
// The current folder services are getcwd and chdir; GetShortPathNameA gives
// the path itself, as this file system has no short names.
//
// Decisions of our own: a desktop entry (".desktop") is a program and starts
// as the desktop's launcher starts it, through GIO (the whole Exec line with
// its field codes, Terminal, Path, DBusActivatable), whether or not the entry
// file is marked executable; an entry whose program is not installed answers
// "no such file". Parameters given to a desktop entry reach it as the files
// it opens (its Exec field codes receive them), never as programs: this is
// how a document opens in the application FindExecutableA names. A script
// whose interpreter is missing is "not a program" (11), not "no such file",
// since the file the user picked is there.
//
// Every started program gets a session of its own, so that it outlives us and
// our terminal, and is never waited for: a short-lived middle process starts
// it and exits at once, which hands the program to init to reap. The middle
// process reports the program's process id, and the program reports a failed
// exec, through a close-on-exec pipe; a pipe that closes with no report means
// the exec succeeded. Every started program gets our environment without
// what described our own start, and GIO's launches a launch context as the
// desktop gives (LaunchContext.h).
//
// Show states: under X11, maximised and minimised are applied to the first
// top-level window that the program maps within five seconds (its
// _NET_WM_PID), on a timer of the GUI thread; without X11, or when the window
// belongs to another process (a program that hands over to a running copy),
// the state is ignored. SW_HIDE and the normal states leave the window to the
// program. Left out: the Windows folder (there is none, GetWindowsDirectoryA
// fails), DDE, the "print", "edit" and other verbs (SE_ERR_NOASSOC), and
// searching the application paths of the registry.
#include "Associations.h"
#include "CommandLine.h"
#include "GLibOwners.h"
#include "LaunchContext.h"
#include "WaylandActivation.h"
#include "Paths.h"
#include "RegularFiles.h"
#include "ShellApi.h"
#include "WinApi.h"
#include "WindowRegistry.h"
#include "X11.h"

// GLib defines TRUE and FALSE as macros, so it comes after the platform's own
// constants of those names; Qt's "signals" macro would break its headers.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using paths::CurrentDir;
using paths::EndsWith;
using paths::Exists;
using paths::HomeFolder;
using paths::IsFolder;
using paths::Lower;
using paths::ParentOf;
using processes::SplitCommandLine;
using x11::Atom;
using x11::Property;

HINSTANCE Code(int code) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code)); }

constexpr int kShellSuccess = 42;
constexpr int SE_ERR_OOM = 8;

// A relative path is relative to directory when one is given, else to the
// current folder, as FindExecutableA reads it.
std::string AbsolutePath(const std::string& path, const std::string& directory) {
  if (!path.empty() && path[0] == '/') return path;
  std::string base = directory.empty() ? CurrentDir() : directory;
  if (base[0] != '/') base = CurrentDir() + "/" + base;
  if (base.back() != '/') base += '/';
  return base + path;
}

// The program a bare name means: the first executable file of that name in a
// PATH folder, else the first file of that name at all (so that starting it
// tells why it cannot run), else the empty text.
std::string SearchPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  const std::string list = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
  std::string firstFile;
  size_t start = 0;
  for (;;) {
    size_t colon = list.find(':', start);
    std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0) return candidate;
      if (firstFile.empty()) firstFile = candidate;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return firstFile;
}

// Asks the window manager to maximise or minimise the started program's first
// window once it appears. The clients that exist now are old; each new one is
// asked for its process id once.
void ApplyShowState(pid_t pid, int show) {
  const bool maximise = show == SW_SHOWMAXIMIZED;
  if (pid <= 0 || (!maximise && show != SW_MINIMIZE && show != SW_SHOWMINIMIZED)) return;
  xcb_connection_t* c = x11::Connection();
  if (!c || QThread::currentThread() != qGuiApp->thread()) return;

  const xcb_window_t root = x11::RootWindow(c);
  const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wmPid = Atom(c, "_NET_WM_PID");
  const std::vector<uint32_t> before = Property(c, root, clientList, XCB_ATOM_WINDOW);
  std::set<xcb_window_t> seen(before.begin(), before.end());

  auto* timer = new QTimer(qGuiApp);
  QObject::connect(timer, &QTimer::timeout, timer, [=, ticks = 0]() mutable {
    xcb_connection_t* now = x11::Connection();
    if (!now || ++ticks > 33) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    for (uint32_t window : Property(now, root, clientList, XCB_ATOM_WINDOW)) {
      if (!seen.insert(window).second) continue;
      std::vector<uint32_t> owner = Property(now, window, wmPid, XCB_ATOM_CARDINAL);
      if (owner.empty() || owner[0] != static_cast<uint32_t>(pid)) continue;

      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      if (maximise) {
        event.type = Atom(now, "_NET_WM_STATE");
        event.data.data32[0] = 1;  // add the states
        event.data.data32[1] = Atom(now, "_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = Atom(now, "_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 1;  // asked for by an application
      } else {
        event.type = Atom(now, "WM_CHANGE_STATE");
        event.data.data32[0] = 3;  // IconicState
      }
      xcb_send_event(now, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
      xcb_flush(now);
      timer->stop();
      timer->deleteLater();
      return;
    }
  });
  timer->start(150);
}

// What a start came to: 0 or the errno value that tells why the program did
// not start, and the program's process id when known.
struct Started {
  int error = 0;
  pid_t pid = -1;
};

struct Report {
  enum Kind : int { Forked, ForkFailed, ChdirFailed, ExecFailed } kind;
  int value;
};

void Send(int fd, Report report) {
  while (write(fd, &report, sizeof report) < 0 && errno == EINTR) {
  }
}

// Runs in the program's own process between fork and exec, where only
// async-signal-safe calls are allowed. A signal we ignore or block would stay
// ignored or blocked in the program, so both are put back to the defaults.
[[noreturn]] void BecomeProgram(int reportFd, const char* program, char* const* argv, char* const* envp,
                                const char* directory) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaction(signal, &byDefault, nullptr);

  if (*directory && chdir(directory) != 0) {
    Send(reportFd, {Report::ChdirFailed, errno});
    _exit(127);
  }
  execve(program, argv, envp);
  Send(reportFd, {Report::ExecFailed, errno});
  _exit(127);
}

// Starts a program file (an absolute path) with its arguments, in directory
// (the current folder when empty).
Started StartFile(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Made before the fork: the child may not allocate.
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry)
    if (!launching::IsOwnStartVariable(*entry)) envp.push_back(*entry);
  // The token that lets the program's window come to the front on Wayland.
  const std::string token = wayland::NewActivationToken();
  std::string tokenEntry = "XDG_ACTIVATION_TOKEN=" + token, idEntry = "DESKTOP_STARTUP_ID=" + token;
  if (!token.empty()) envp.insert(envp.end(), {tokenEntry.data(), idEntry.data()});
  envp.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {errno, -1};
  const pid_t middle = fork();
  if (middle < 0) {
    const int error = errno;
    close(fds[0]);
    close(fds[1]);
    return {error, -1};
  }
  if (middle == 0) {
    close(fds[0]);
    setsid();
    const pid_t pid = fork();
    if (pid == 0) BecomeProgram(fds[1], program.c_str(), argv.data(), envp.data(), directory.c_str());
    Send(fds[1], pid < 0 ? Report{Report::ForkFailed, errno} : Report{Report::Forked, pid});
    _exit(0);
  }

  close(fds[1]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe ends when the middle process has exited and the program has
  // exec'd or failed to; their reports may come in either order.
  // A middle process that died before its report counts as a fork failure.
  Started started{EAGAIN, -1};
  bool failed = false;
  Report report;
  for (;;) {
    ssize_t got = read(fds[0], &report, sizeof report);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof report)) break;
    if (report.kind == Report::Forked && !failed) {
      started = {0, report.value};
    } else if (report.kind != Report::Forked) {
      failed = true;
      started = {report.kind == Report::ChdirFailed ? ENOTDIR : report.value, -1};
    }
  }
  close(fds[0]);
  return started;
}

struct LaunchSetup {
  const char* directory;  // empty: the entry's own folder or ours
};

void SetUpLaunchedChild(gpointer data) {
  setsid();
  const char* directory = static_cast<LaunchSetup*>(data)->directory;
  if (*directory && chdir(directory) != 0) _exit(127);
}

void RememberPid(GDesktopAppInfo*, GPid pid, gpointer data) { *static_cast<pid_t*>(data) = pid; }

int ErrnoOf(const GError* error) {
  if (!error || error->domain != G_SPAWN_ERROR) return ENOEXEC;
  switch (error->code) {
    case G_SPAWN_ERROR_NOENT: return ENOENT;
    case G_SPAWN_ERROR_ACCES: case G_SPAWN_ERROR_PERM: return EACCES;
    case G_SPAWN_ERROR_CHDIR: case G_SPAWN_ERROR_NOTDIR: case G_SPAWN_ERROR_LOOP: return ENOTDIR;
    case G_SPAWN_ERROR_NOMEM: case G_SPAWN_ERROR_FORK: case G_SPAWN_ERROR_MFILE: case G_SPAWN_ERROR_NFILE:
    case G_SPAWN_ERROR_TOO_BIG: return ENOMEM;
    default: return ENOEXEC;
  }
}

// Starts an application with files (URIs) to open. A desktop entry gets a
// session of its own like any program we start; GIO's own spawning already
// leaves it to init to reap.
Started LaunchApp(GAppInfo* app, const std::vector<std::string>& uris, const std::string& directory) {
  // The list only borrows the strings.
  GList* list = nullptr;
  for (const std::string& uri : uris) list = g_list_append(list, const_cast<char*>(uri.c_str()));
  Started started;
  GError* error = nullptr;
  gboolean ok;
  const owned::Object<GAppLaunchContext> context = launching::NewContext();
  if (G_IS_DESKTOP_APP_INFO(app)) {
    auto* entry = G_DESKTOP_APP_INFO(app);
    const owned::Chars ownFolder(g_desktop_app_info_get_string(entry, "Path"));
    LaunchSetup setup{ownFolder && *ownFolder ? "" : directory.c_str()};
    ok = g_desktop_app_info_launch_uris_as_manager(entry, list, context.get(), G_SPAWN_SEARCH_PATH, SetUpLaunchedChild,
                                                   &setup, RememberPid, &started.pid, &error);
  } else {
    ok = g_app_info_launch_uris(app, list, context.get(), &error);
  }
  const owned::Error failure(error);
  if (!ok) started.error = ErrnoOf(failure.get());
  g_list_free(list);
  return started;
}

std::vector<std::string> FileUris(const std::vector<std::string>& paths, const std::string& directory) {
  std::vector<std::string> uris;
  for (const std::string& path : paths) {
    const owned::Object<GFile> file(g_file_new_for_path(AbsolutePath(path, directory).c_str()));
    uris.push_back(owned::Chars(g_file_get_uri(file.get())).get());
  }
  return uris;
}

// Starts a desktop entry as its Exec line says. GIO refuses an entry whose
// program is not installed; an entry that reads as one is then "no such
// file", anything else "no program".
Started StartDesktopEntry(const std::string& path, const std::vector<std::string>& targets,
                          const std::string& directory) {
  // GLib opens the entry before it looks at its kind; a pipe would hold us.
  if (!files::IsRegularFile(path)) return {ENOEXEC, -1};
  const owned::Object<GDesktopAppInfo> entry(g_desktop_app_info_new_from_filename(path.c_str()));
  if (!entry) {
    const owned::KeyFile keys(g_key_file_new());
    const bool readable =
        g_key_file_load_from_file(keys.get(), path.c_str(), G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_key(keys.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    return {readable ? ENOENT : ENOEXEC, -1};
  }
  return LaunchApp(G_APP_INFO(entry.get()), FileUris(targets, directory), directory);
}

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
    started = StartDesktopEntry(program, args, directory);
  } else {
    started = StartFile(program, args, directory);
    // exec says "no such file" for a missing folder on the way, and for a
    // script's missing interpreter too.
    if (started.error == ENOENT && !IsFolder(ParentOf(program))) started.error = ENOTDIR;
    if (started.error == ENOENT && Exists(program)) started.error = ENOEXEC;
  }
  if (started.error == 0) ApplyShowState(started.pid, show);
  return started;
}

UINT WinExecCode(int error) {
  switch (error) {
    case 0: return 33;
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
  const std::string type = assoc::ContentType(path);
  const owned::Object<GAppInfo> app(type.empty() ? nullptr : g_app_info_get_default_for_type(type.c_str(), FALSE));
  if (!app) return SE_ERR_NOASSOC;
  Started started = LaunchApp(app.get(), FileUris({path}, ""), directory);
  if (started.error == 0) ApplyShowState(started.pid, show);
  return ShellCode(started.error);
}

int Explore(const std::string& path, const std::string& directory, int show) {
  if (path.empty()) return OpenWithDefault(HomeFolder(), directory, show);
  const std::string folder = AbsolutePath(path, directory);
  return IsFolder(folder) ? OpenWithDefault(folder, directory, show) : SE_ERR_FNF;
}

int Open(const std::string& file, const std::string& parameters, const std::string& directory, int show) {
  if (file.empty()) return SE_ERR_FNF;
  const std::string base = file.substr(file.find_last_of('/') + 1);
  if (Lower(base) == "explorer.exe") {
    // An empty program in front makes the parameters split as arguments.
    std::vector<std::string> parts = SplitCommandLine("\"\" " + parameters);
    const std::string target = parts.size() > 1 ? parts[1] : "";
    if (target.empty() || IsFolder(AbsolutePath(target, directory))) return Explore(target, directory, show);
    // Explorer given a file opens it as a double click on it would.
    const std::string path = AbsolutePath(target, directory);
    return Exists(path) ? OpenWithDefault(path, directory, show) : SE_ERR_FNF;
  }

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
