// Icons of desktop entries, of the programs they start, and of file types.
//
// Copies of the original: a program shows the icon the desktop shows for it,
// a shortcut shows its target's icon, and the desktop shows a document or a
// folder with the icon of its type. Here a desktop entry stands in for the
// shortcut, a program that no entry starts has no icon of its own (an ELF
// file carries none), and a type's icon comes from the icon theme under the
// names GIO gives for the file. Left out: entries added or removed while we
// run (the program-to-entry map is made once per run), Exec lines that start
// the program through a wrapper such as "env" or "sh -c", and thumbnails.
// First: it brings GLib in after the platform's own TRUE and FALSE.
#include "GLibOwners.h"

#include <gio/gdesktopappinfo.h>

#include "Associations.h"

#include "IconDecoders.h"
#include "Pictures.h"
#include "RegularFiles.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

// How much of a file GIO looks at to tell its type.
constexpr std::size_t kSniffLength = 4096;

// The most bytes of a desktop entry that are read. Entries are a few
// kilobytes; one with every translation of its name and comment stays far
// below this.
constexpr std::size_t kMaxEntryBytes = 1u << 20;

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The icon at exactly size x size: a smaller picture (an icon file that has
// no larger one) is scaled up and centred, keeping its proportions.
std::optional<QImage> Render(const QIcon& icon, int size) {
  if (icon.isNull() || size <= 0) return std::nullopt;
  const pictures::AllocationLimit limit;
  QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
  if (pixmap.isNull()) return std::nullopt;
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  image.setDevicePixelRatio(1.0);
  if (image.size() == QSize(size, size)) return image;
  QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage canvas(size, size, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  painter.end();
  return canvas;
}

// A desktop entry's Icon key reaches us as a GThemedIcon (a name, which GIO
// has already stripped of a file extension) or a GFileIcon (an absolute path).
std::optional<QImage> RenderGIcon(GIcon* gicon, int size) {
  if (!gicon) return std::nullopt;
  if (G_IS_THEMED_ICON(gicon)) {
    std::vector<std::string> names;
    for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(gicon)); name && *name; ++name)
      names.emplace_back(*name);
    return assoc::ThemeIcon(names, size);
  }
  if (G_IS_FILE_ICON(gicon)) {
    const owned::Chars path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(gicon))));
    if (!path) return std::nullopt;
    // Read as any picture the user names is: within the limits, and never
    // from a pipe, which would not answer.
    const QImage picture = pictures::ReadFile(path.get(), size);
    if (picture.isNull()) return std::nullopt;
    return icons::FitToSquare(picture, size);
  }
  return std::nullopt;
}

// Programs that only start the program named after them: an entry that runs
// through one of them does not make it "that program".
bool IsWrapper(const std::string& realExecutable) {
  static const std::set<std::string> wrappers = {"env", "sh", "bash", "dash", "flatpak", "snap"};
  std::string name = realExecutable.substr(realExecutable.rfind('/') + 1);
  return wrappers.count(name) != 0;
}

// Every program that a desktop entry of the system starts (its real path),
// with that entry's file. Only entries with an icon count; of several entries
// for one program the first that GIO lists wins (the user's own come first).
std::map<std::string, std::string> ProgramEntries() {
  std::map<std::string, std::string> entries;
  GList* all = g_app_info_get_all();
  for (GList* item = all; item; item = item->next) {
    GAppInfo* info = G_APP_INFO(item->data);
    if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_get_icon(info)) continue;
    const char* executable = g_app_info_get_executable(info);
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!executable || !*executable || !file) continue;
    const owned::Chars found(g_find_program_in_path(executable));
    if (!found) continue;
    const std::string real = RealPath(found.get());
    if (!real.empty() && !IsWrapper(real)) entries.emplace(real, file);
  }
  g_list_free_full(all, g_object_unref);
  return entries;
}

}  // namespace

namespace assoc {

std::optional<QImage> DesktopEntryIcon(const std::string& desktopFile, int size) {
  // Read here rather than by GLib, which opens the file before it looks at
  // its kind (a pipe would hold us) and reads it whole, however large.
  std::string bytes;
  if (!files::ReadRegularFile(desktopFile, bytes, kMaxEntryBytes + 1) || bytes.size() > kMaxEntryBytes)
    return std::nullopt;
  const owned::KeyFile keys(g_key_file_new());
  const bool loaded = g_key_file_load_from_data(keys.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr);
  const owned::Object<GDesktopAppInfo> info(loaded ? g_desktop_app_info_new_from_keyfile(keys.get()) : nullptr);
  if (!info) return std::nullopt;
  return RenderGIcon(g_app_info_get_icon(G_APP_INFO(info.get())), size);
}

std::optional<QImage> ProgramIcon(const std::string& programPath, int size) {
  // Listing every entry of the system and resolving its program takes long;
  // do it at the first question of the run.
  static std::once_flag once;
  static std::map<std::string, std::string> entries;
  std::call_once(once, [] { entries = ProgramEntries(); });
  std::string real = RealPath(programPath);
  if (real.empty()) return std::nullopt;
  auto entry = entries.find(real);
  if (entry == entries.end()) return std::nullopt;
  return DesktopEntryIcon(entry->second, size);
}

std::string ContentType(const std::string& path) {
  struct stat st {};
  const int fd = files::OpenRegularFile(path, &st);
  if (fd >= 0) {
    // As GIO does: an empty file is plain text and is not read (files of
    // /proc and /sys say they are empty and may not be what they seem), and
    // the name decides unless it leaves the type open, when the first bytes
    // do.
    char head[kSniffLength];
    ssize_t n = 0;
    if (st.st_size > 0) {
      do {
        n = read(fd, head, sizeof head);
      } while (n < 0 && errno == EINTR);
    }
    close(fd);
    if (st.st_size == 0) return "text/plain";
    const owned::Chars guess(g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(head),
                                                  static_cast<gsize>(std::max<ssize_t>(n, 0)), nullptr));
    return guess ? guess.get() : "";
  }
  if (stat(path.c_str(), &st) != 0) return "";
  if (S_ISDIR(st.st_mode)) return "inode/directory";
  if (S_ISFIFO(st.st_mode)) return "inode/fifo";
  if (S_ISSOCK(st.st_mode)) return "inode/socket";
  if (S_ISCHR(st.st_mode)) return "inode/chardevice";
  if (S_ISBLK(st.st_mode)) return "inode/blockdevice";
  // A regular file we may not read: its name alone.
  const owned::Chars guess(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
  return guess ? guess.get() : "";
}

std::string TypeDescription(const std::string& type) {
  const owned::Chars description(type.empty() ? nullptr : g_content_type_get_description(type.c_str()));
  return description && *description ? std::string(description.get()) : type;
}

std::vector<std::string> FileIconNames(const std::string& path) {
  // GIO tells the file's kind from its status first and reads only a regular
  // file to find its type, so a pipe here gives the pipe's icon unopened.
  std::vector<std::string> names;
  const owned::Object<GFile> file(g_file_new_for_path(path.c_str()));
  if (const owned::Object<GFileInfo> info{g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_ICON,
                                                            G_FILE_QUERY_INFO_NONE, nullptr, nullptr)}) {
    GIcon* icon = g_file_info_get_icon(info.get());
    if (icon && G_IS_THEMED_ICON(icon)) {
      for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name)
        names.emplace_back(*name);
    }
  }
  return names;
}

std::optional<QImage> ThemeIcon(const std::vector<std::string>& names, int size) {
  PrepareIconTheme();
  for (const std::string& name : names) {
    if (auto image = Render(QIcon::fromTheme(QString::fromStdString(name)), size)) return image;
  }
  return std::nullopt;
}

void PrepareIconTheme() {
  // QIcon remembers failed lookups, so the paths must be right before the
  // first one; later calls change nothing.
  static bool prepared = false;
  if (prepared) return;
  prepared = true;

  QStringList paths;
  auto add = [&paths](const QString& dir) {
    if (dir.isEmpty()) return;
    QString path = QDir::cleanPath(dir);
    if (!paths.contains(path)) paths << path;
  };
  // The user's own icons take precedence over the system's, as in every
  // desktop.
  add(QDir::homePath() + "/.icons");
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  add((dataHome.isEmpty() ? QDir::homePath() + "/.local/share" : dataHome) + "/icons");
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = "/usr/local/share:/usr/share";
  for (const QString& dir : dataDirs.split(':', Qt::SkipEmptyParts)) add(dir + "/icons");
  for (const QString& dir : QIcon::themeSearchPaths()) add(dir);
  QIcon::setThemeSearchPaths(paths);

  // Without a desktop environment Qt settles on "hicolor", which holds
  // almost nothing (not even a folder).
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");
}

}  // namespace assoc
