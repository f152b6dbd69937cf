// Where the desktop gives no global hot key (no portal with global
// shortcuts: GNOME before 48, weston, Cinnamon's Wayland), Shift+F10 does
// nothing, and a user who never reads standard error or the help would not
// know why. The window says it once, with the way that works everywhere: a
// shortcut of the desktop's own that starts Pelomira brings the running
// window back, as a second start does. "次回から表示しない" keeps it from
// coming again; that choice lives in a file of our own, not in the data
// files.
//
// The box comes from the event loop, after the creation sequence, so the
// start is not held up. The key that closes it is pressed in the box; its
// release would reach the window as a shortcut (Escape minimises, Return
// opens), so that one release is eaten.
#include "HotKeyNotice.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QSaveFile>
#include <QTimer>
#include <cstdlib>

#include "DialogHost.h"
#include "Forms.h"
#include "QtDialogs.h"
#include "QtText.h"

namespace {

constexpr char kOffLine[] = "hotkey-unavailable=off";
const char* const kText =
    "このセッションではグローバルホットキー (Shift+F10) が使えません。\n"
    "ウインドウを前面に出すには、デスクトップの設定で Pelomira を起動するショートカットキーを"
    "登録して下さい。起動中の Pelomira は、もう一度起動するとウインドウを前面に出します。";
const char* const kDontShow = "次回から表示しない";

bool TurnedOff() {
  QFile file(qs(hotkey_notice::SettingsFile()));
  if (!file.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.trimmed() == kOffLine) return true;
  return false;
}

void TurnOff() {
  const QString path = qs(hotkey_notice::SettingsFile());
  QDir().mkpath(path.section('/', 0, -2));
  QFile::setPermissions(path.section('/', 0, -2), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QByteArray(kOffLine) + "\n");
  file.commit();
}

}  // namespace

namespace hotkey_notice {

std::string SettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = config && *config == '/' ? config : std::string(home ? home : "") + "/.config";
  return base + "/pelomira/notices";
}

void Show() {
  static bool shown = false;
  if (shown || !QCoreApplication::instance()) return;
  shown = true;
  QTimer::singleShot(0, [] { ShowNow(); });
}

bool ShowNow() {
  if (TurnedOff()) return false;
  // The answer is OK when "do not show again" was ticked.
  const dialogs::DialogAnswer answer =
      dialogs::Host().Run({"notice", "", "", kText, MB_ICONINFORMATION}, dialogs::Answer::Needed, [] {
        QMessageBox box(QMessageBox::Information, qs(Application->Title), QString::fromUtf8(kText),
                        QMessageBox::Ok, dialogs::DialogParent());
        auto* dontShow = new QCheckBox(QString::fromUtf8(kDontShow), &box);
        box.setCheckBox(dontShow);
        // The key that closes the box comes up over the window, which takes
        // it as no key: it went down in the box.
        box.exec();
        return dontShow->isChecked() ? dialogs::DialogAnswer::Ok() : dialogs::DialogAnswer::Cancel();
      });
  if (answer.ok) TurnOff();
  return true;
}

}  // namespace hotkey_notice
