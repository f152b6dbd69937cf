// Owners of what GLib hands out: objects, strings, key files and errors. Each
// is freed once, by its owner, on every way out of the code that holds it.
// Platform-internal.
#pragma once

#include "Internal.h"

// GLib defines TRUE and FALSE as macros, so it comes after the platform's own
// constants of those names; Qt's "signals" macro would break its headers.
#include "WinApi.h"
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace owned {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
// A GObject (GFile, GFileInfo, GAppInfo, GDesktopAppInfo...).
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
// A string GLib allocated.
using Chars = std::unique_ptr<gchar, GFree>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct KeyFileUnref {
  void operator()(GKeyFile* keys) const { g_key_file_unref(keys); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileUnref>;

}  // namespace owned
