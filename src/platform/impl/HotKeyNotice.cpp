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
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <cstdlib>

#include "DialogHost.h"
#include "QtDialogs.h"
#include "Forms.h"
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

// Eats the release of the key that closed the box, wherever it arrives.
class ClosingKeyEater : public QObject {
 public:
  explicit ClosingKeyEater(int key) : key_(key) { QCoreApplication::instance()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      // A key pressed anew: the release of the closing one has been missed.
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
      return false;
    }
    if (event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != key_ || key->isAutoRepeat()) return false;
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
    return true;
  }

 private:
  int key_;
};

// Notes the last key pressed in the box.
class PressWatcher : public QObject {
 public:
  int key = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::MouseButtonPress) key = 0;
    return false;
  }
};

}  // namespace

namespace hotkey_notice {

void EatReleaseOf(int key) { new ClosingKeyEater(key); }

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
        PressWatcher presses;
        QCoreApplication::instance()->installEventFilter(&presses);
        box.exec();
        QCoreApplication::instance()->removeEventFilter(&presses);
        if (presses.key) EatReleaseOf(presses.key);
        return dontShow->isChecked() ? dialogs::DialogAnswer::Ok() : dialogs::DialogAnswer::Cancel();
      });
  if (answer.ok) TurnOff();
  return true;
}

}  // namespace hotkey_notice
