// The GNOME shortcut that the no-hot-key box offers, written to and read
// from GSettings' key file store in the test's own settings folder (the
// tests' world chooses that store), with the schemas of GNOME's settings
// daemon as installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "Forms.h"
#include "TestSeams.h"
#include "impl/GLibOwners.h"
#include "impl/GnomeShortcut.h"
#include "impl/HotKeyNotice.h"

namespace {

constexpr char kList[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char kBinding[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char kFolder[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

bool SchemasInstalled() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kBinding, TRUE) : nullptr;
  if (schema) g_settings_schema_unref(schema);
  return schema != nullptr;
}

using Settings = owned::Object<GSettings>;

std::vector<std::string> Listed() {
  const Settings list(g_settings_new(kList));
  std::vector<std::string> paths;
  gchar** values = g_settings_get_strv(list.get(), "custom-keybindings");
  for (gchar** v = values; v && *v; ++v) paths.emplace_back(*v);
  g_strfreev(values);
  return paths;
}

// "name|command|binding" of the binding at path.
std::string BindingAt(const std::string& path) {
  const Settings binding(g_settings_new_with_path(kBinding, path.c_str()));
  std::string fields;
  for (const char* key : {"name", "command", "binding"}) {
    const owned::Chars value(g_settings_get_string(binding.get(), key));
    fields += std::string(fields.empty() ? "" : "|") + value.get();
  }
  return fields;
}

void SetBinding(const std::string& path, const std::string& name, const std::string& command) {
  const Settings binding(g_settings_new_with_path(kBinding, path.c_str()));
  g_settings_set_string(binding.get(), "name", name.c_str());
  g_settings_set_string(binding.get(), "command", command.c_str());
  g_settings_set_string(binding.get(), "binding", "<Super>e");
}

class GnomeShortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SchemasInstalled()) GTEST_SKIP() << "GNOME's settings daemon schemas (gnome-settings-daemon-common) are not installed";
    ASSERT_STREQ(std::getenv("GSETTINGS_BACKEND"), "keyfile");
    // Every case starts from a store with no custom keybinding.
    for (const std::string& path : Listed()) {
      const Settings binding(g_settings_new_with_path(kBinding, path.c_str()));
      for (const char* key : {"name", "command", "binding"}) g_settings_reset(binding.get(), key);
    }
    for (const char* name : {"pelomira/", "pelomira1/", "custom0/"}) {
      const Settings binding(g_settings_new_with_path(kBinding, (std::string(kFolder) + name).c_str()));
      for (const char* key : {"name", "command", "binding"}) g_settings_reset(binding.get(), key);
    }
    const Settings list(g_settings_new(kList));
    g_settings_reset(list.get(), "custom-keybindings");
    desktop_ = std::getenv("XDG_CURRENT_DESKTOP") ? std::getenv("XDG_CURRENT_DESKTOP") : "";
    config_ = std::getenv("XDG_CONFIG_HOME");
    // The notice's own switch lives in a folder of this case, on.
    setenv("XDG_CONFIG_HOME", MakeTempDir().c_str(), 1);
  }
  void TearDown() override {
    if (config_.empty()) return;
    setenv("XDG_CURRENT_DESKTOP", desktop_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  static std::string Own() {
    return gnome_shortcut::CommandFor(QCoreApplication::applicationFilePath().toStdString());
  }

 private:
  std::string desktop_, config_;
  seams::TestScope seams_;
};

// The command survives GNOME's splitting into words whatever the path holds.
TEST_F(GnomeShortcut, TheCommandIsThePathAsOneWord) {
  for (const std::string path : {"/usr/bin/pelomira", "/opt/My Apps/it's \"here\"/$HOME/Pelomira", "/a/b\\c;d&e"}) {
    gint argc = 0;
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(gnome_shortcut::CommandFor(path).c_str(), &argc, &argv, nullptr)) << path;
    EXPECT_EQ(argc, 1) << path;
    EXPECT_EQ(std::string(argv[0]), path);
    g_strfreev(argv);
  }
}

// The box offers the shortcut on GNOME only; taking the offer adds one
// binding that the settings daemon runs on Shift+F10, after the bindings
// already there and on a path of its own, says so, and keeps the box away
// from then on; declining writes nothing.
TEST_F(GnomeShortcut, TheNoticeOffersTheShortcutOnGnomeAndAddsItOnce) {
  const std::string other = std::string(kFolder) + "custom0/";
  SetBinding(other, "Files", "nautilus");
  // A path of the name we would take, holding a binding that is not listed.
  SetBinding(std::string(kFolder) + "pelomira/", "Old", "old-launcher");
  {
    const Settings list(g_settings_new(kList));
    const gchar* const paths[] = {other.c_str(), nullptr};
    g_settings_set_strv(list.get(), "custom-keybindings", paths);
  }
  struct Step {
    const char* what;
    const char* desktop;
    int answer;  // 0: no box expected
    bool offered;
    std::vector<std::string> messages;
    size_t listed;
  };
  const Step steps[] = {
      {"not GNOME", "KDE", IDOK, false, {}, 1},
      {"declined", "ubuntu:GNOME", IDOK, true, {}, 1},
      {"taken", "ubuntu:GNOME", IDYES, true,
       {"GNOME の設定に、Shift+F10 で Pelomira を起動するショートカットを登録しました。"}, 2},
      {"there already", "GNOME", 0, false, {}, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    setenv("XDG_CURRENT_DESKTOP", s.desktop, 1);
    if (s.answer) seams::ScriptAnswer({.ok = false, .result = s.answer});
    EXPECT_EQ(hotkey_notice::ShowNow(), s.answer != 0);
    const auto shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), (s.answer ? 1u : 0u) + s.messages.size());
    if (s.answer) {
      EXPECT_EQ(shown[0].kind, "notice");
      EXPECT_EQ(shown[0].text.find("Shift+F10 で Pelomira を起動するショートカットを登録できます") != std::string::npos,
                s.offered);
      EXPECT_EQ((shown[0].flags & MB_YESNO) == MB_YESNO, s.offered);
    }
    for (size_t i = 0; i < s.messages.size(); ++i) {
      EXPECT_EQ(shown[1 + i].kind, "message");
      EXPECT_EQ(shown[1 + i].text, s.messages[i]);
    }
    EXPECT_EQ(Listed().size(), s.listed);
  }
  const std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], other);
  EXPECT_EQ(listed[1], std::string(kFolder) + "pelomira1/");
  EXPECT_EQ(BindingAt(listed[1]), "Pelomira|" + Own() + "|<Shift>F10");
  EXPECT_EQ(BindingAt(other), "Files|nautilus|<Super>e");
  // Where it went: the world's own store.
  const std::string store = ReadFile(std::string(g_get_user_config_dir()) + "/glib-2.0/settings/keyfile");
  EXPECT_NE(store.find("custom-keybindings/pelomira1]"), std::string::npos) << store;
  // Asked again, it adds nothing.
  EXPECT_TRUE(gnome_shortcut::Add(Own()));
  EXPECT_EQ(Listed(), listed);
  EXPECT_TRUE(seams::ScriptProblems().empty());
}

}  // namespace
