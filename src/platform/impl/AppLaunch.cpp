// GIO's launches of desktop entries and default applications (AppLaunch.h),
// and what GIO's spawn errors mean as errno values. A desktop entry gets a
// session of its own like any program we start; GIO's own spawning already
// leaves it to init to reap, and a launch context as the desktop gives
// (LaunchContext.h).
#include "AppLaunch.h"

#include <unistd.h>

#include <cerrno>

#include "Associations.h"
#include "GLibOwners.h"
#include "LaunchContext.h"
#include "PathSearch.h"
#include "RegularFiles.h"

// GLib's desktop entries come after the platform's own TRUE and FALSE (by
// GLibOwners.h); Qt's "signals" macro would break their header.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

namespace processes {
namespace {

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

// Starts an application with files (URIs) to open.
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

}  // namespace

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

Opening OpenWithDefaultApplication(const std::string& path, const std::string& directory) {
  Opening opening;
  opening.type = assoc::ContentType(path);
  const owned::Object<GAppInfo> app(
      opening.type.empty() ? nullptr : g_app_info_get_default_for_type(opening.type.c_str(), FALSE));
  if (!app) return opening;
  opening.found = true;
  if (const char* name = g_app_info_get_name(app.get())) opening.application = name;
  opening.started = LaunchApp(app.get(), FileUris({path}, ""), directory);
  return opening;
}

}  // namespace processes
