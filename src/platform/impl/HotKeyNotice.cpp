// Where the desktop gives no global hot key (no portal with global
// shortcuts: GNOME before 48, weston, Cinnamon's Wayland), Shift+F10 does
// nothing, and a user who never reads standard error or the help would not
// know why. The window says it once, with the way that works everywhere: a
// shortcut of the desktop's own that starts Pelomira brings the running
// window back, as a second start does. "次回から表示しない" keeps it from
// coming again; that choice lives in a file of our own, not in the data
// files.
//
// On GNOME the box offers to make that shortcut, Shift+F10 starting
// Pelomira, in GNOME's own keyboard settings; once there is one, the box has
// nothing left to say and stays away.
//
// The box comes from the event loop, after the creation sequence, so the
// start is not held up. The key that closes it is pressed in the box; its
// release reaches the window, which takes a key that went down elsewhere as
// no key, so Escape does not minimise it nor Return open an icon.
#include "HotKeyNotice.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <cstdlib>

#include "DialogHost.h"
#include "Dialogs.h"
#include "Forms.h"
#include "GnomeShortcut.h"
#include "Paths.h"
#include "QtDialogs.h"
#include "QtText.h"

namespace {

constexpr char kOffLine[] = "hotkey-unavailable=off";
const char* const kText =
    "このセッションではグローバルホットキー (Shift+F10) が使えません。\n"
    "ウインドウを前面に出すには、デスクトップの設定で Pelomira を起動するショートカットキーを"
    "登録して下さい。起動中の Pelomira は、もう一度起動するとウインドウを前面に出します。";
const char* const kDontShow = "次回から表示しない";
const char* const kOffer = "\n\nGNOME の設定に、Shift+F10 で Pelomira を起動するショートカットを登録できます。";
const char* const kRegister = "ショートカットを登録";
const char* const kRegistered = "GNOME の設定に、Shift+F10 で Pelomira を起動するショートカットを登録しました。";
const char* const kNotRegistered =
    "ショートカットを登録できませんでした。\nGNOME の設定の「キーボード」で登録して下さい。";

std::string OwnCommand() {
  return gnome_shortcut::CommandFor(QCoreApplication::applicationFilePath().toStdString());
}

// The user asked for the shortcut: makes it, and says how that went.
void Register() {
  ShowMessage(gnome_shortcut::Add(OwnCommand()) ? kRegistered : kNotRegistered);
}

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
  return paths::ConfigHome() + "/pelomira/notices";
}

void Show() {
  static bool shown = false;
  if (shown || !QCoreApplication::instance()) return;
  shown = true;
  QTimer::singleShot(0, [] { ShowNow(); });
}

bool ShowNow() {
  if (TurnedOff()) return false;
  const bool offer = gnome_shortcut::Offerable();
  if (offer && gnome_shortcut::Present(OwnCommand())) return false;
  const std::string text = offer ? std::string(kText) + kOffer : kText;
  // The answer is OK when "次回から表示しない" was ticked, and its result
  // IDYES when the shortcut was asked for.
  const dialogs::DialogAnswer answer = dialogs::Host().Run(
      {"notice", "", "", text, MB_ICONINFORMATION | (offer ? MB_YESNO : MB_OK)}, dialogs::Answer::Needed, [&] {
        QMessageBox box(QMessageBox::Information, qs(Application->Title), qs(text), QMessageBox::Ok,
                        dialogs::DialogParent());
        QPushButton* registering =
            offer ? box.addButton(QString::fromUtf8(kRegister), QMessageBox::YesRole) : nullptr;
        auto* dontShow = new QCheckBox(QString::fromUtf8(kDontShow), &box);
        box.setCheckBox(dontShow);
        box.exec();
        const bool asked = registering && box.clickedButton() == registering;
        return dialogs::DialogAnswer{.ok = dontShow->isChecked(), .result = asked ? IDYES : IDOK};
      });
  if (answer.ok) TurnOff();
  if (offer && answer.result == IDYES) Register();
  return true;
}

}  // namespace hotkey_notice
