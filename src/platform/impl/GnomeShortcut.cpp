// Left out: a binding of ours whose key the user changed is left as the user
// set it, and one that the user removed is not brought back unless asked
// again. GNOME's settings daemon takes a changed list at once; nothing here
// waits for it.
#include "GnomeShortcut.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "GLibOwners.h"

namespace {

constexpr char kListSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char kListKey[] = "custom-keybindings";
constexpr char kBindingSchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char kFolder[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
constexpr char kName[] = "Pelomira";
// The program's own hot key, in GTK's spelling.
constexpr char kBinding[] = "<Shift>F10";

bool HasSchema(const char* id, const char* key) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
  if (!schema) return false;
  const bool has = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  return has;
}

bool SchemasInstalled() { return HasSchema(kListSchema, kListKey) && HasSchema(kBindingSchema, "command"); }

std::vector<std::string> Paths(GSettings* list) {
  std::vector<std::string> paths;
  gchar** values = g_settings_get_strv(list, kListKey);
  for (gchar** v = values; v && *v; ++v) paths.emplace_back(*v);
  g_strfreev(values);
  return paths;
}

// A relocatable schema's path must be a folder path: "/" at both ends, no
// empty part.
bool ValidPath(const std::string& path) {
  return path.size() > 1 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string::npos;
}

using Settings = owned::Object<GSettings>;

std::string StringAt(const std::string& path, const char* key) {
  const Settings binding(g_settings_new_with_path(kBindingSchema, path.c_str()));
  const owned::Chars value(g_settings_get_string(binding.get(), key));
  return value ? value.get() : "";
}

bool PresentIn(GSettings* list, const std::string& command) {
  for (const std::string& path : Paths(list))
    if (ValidPath(path) && StringAt(path, "command") == command) return true;
  return false;
}

// A path of our own that no binding of the list uses, nor holds a binding
// left there without being listed.
std::string FreePath(const std::vector<std::string>& taken) {
  const std::set<std::string> used(taken.begin(), taken.end());
  for (int n = 0;; ++n) {
    const std::string path = std::string(kFolder) + "pelomira" + (n ? std::to_string(n) : "") + "/";
    if (!used.count(path) && StringAt(path, "command").empty()) return path;
  }
}

}  // namespace

namespace gnome_shortcut {

bool Offerable() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop) return false;
  bool gnome = false;
  for (const char* part = desktop; *part;) {
    const std::size_t length = std::strcspn(part, ":");
    if (length == 5 && std::strncmp(part, "GNOME", 5) == 0) gnome = true;
    part += length;
    if (*part == ':') ++part;
  }
  return gnome && SchemasInstalled();
}

std::string CommandFor(const std::string& path) {
  return owned::Chars(g_shell_quote(path.c_str())).get();
}

bool Present(const std::string& command) {
  if (!SchemasInstalled()) return false;
  const Settings list(g_settings_new(kListSchema));
  return PresentIn(list.get(), command);
}

bool Add(const std::string& command) {
  if (!SchemasInstalled()) return false;
  const Settings list(g_settings_new(kListSchema));
  if (PresentIn(list.get(), command)) return true;
  bool done = false;
  if (g_settings_is_writable(list.get(), kListKey)) {
    std::vector<std::string> paths = Paths(list.get());
    const std::string path = FreePath(paths);
    const Settings binding(g_settings_new_with_path(kBindingSchema, path.c_str()));
    // The binding is whole before the list names it, so the settings daemon
    // never sees half of it.
    done = g_settings_set_string(binding.get(), "name", kName) &&
           g_settings_set_string(binding.get(), "command", command.c_str()) &&
           g_settings_set_string(binding.get(), "binding", kBinding);
    if (done) {
      paths.push_back(path);
      std::vector<const gchar*> values;
      for (const std::string& p : paths) values.push_back(p.c_str());
      values.push_back(nullptr);
      done = g_settings_set_strv(list.get(), kListKey, values.data());
    }
    g_settings_sync();
  }
  return done;
}

}  // namespace gnome_shortcut
