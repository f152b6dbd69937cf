// A program host for process tests: it runs the program's own entry with the
// test seams set from its command line, prints every dialog instead of
// showing it, and answers simple commands on standard input.
//
//   --program-dir DIR        the program file's folder (data files, help)
//   --desktop-failure STEP   none | progman | defview | listview | imagelist
//   --dialogs HOW            printed (the default) | shown: real dialogs on
//                            the display, as a user sees them
//   --report-raises yes      prints "raise <proof>" at every raise of the
//                            window to the front (the activation token or
//                            startup id it used, nothing after "raise" when
//                            none)
//   --report-popups yes      prints "popup icon menu" (or "popup other menu")
//                            when a popup menu opens, "popup closed" when
//                            it closes
//   --crash-save-at K        ends the process, as a kill would, at step K of
//                            the close's commit of the data files (see
//                            seams::CrashSaveCommitAt)
//
// Output lines: "dialog <kind>|<caption>|<text>" (printed dialogs), "created", "closed",
// and the answers to the commands "state" ("minimized 0|1"), "shown"
// ("visible 0|1 minimized 0|1"), "minimize", "open" (a double click on the
// view of the current page: "ok"), "delete first page" (the user picks the
// first tab and deletes its page, confirming: "ok" after the dialog's line)
// and "platform" (Qt's platform: "offscreen", "xcb", "wayland"), "add page
// NAME" (the user adds a page and names it: "ok"), "tabs below" (the tab
// placement command: "ok"), "lock" (the lock is set with an empty
// password: "ok"), "idle" (a handler that changes nothing: "ok"), "icon"
// (the colour of the window icon's 32-pixel picture at its left edge's
// middle, "#rrggbb"), "find" (the user opens the find bar with Ctrl+F:
// "ok"), "keyboard" ("icons 1" while an icon view has the keyboard, else
// "icons 0").
// Every command runs as a handler of the program does, so that a quiet
// moment comes after it: each prints "quiet" followed by the names of the
// data files its save replaced, in order, or "quiet nothing".
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MainUnit.h"
#include "ProgramOptions.h"
#include "TestSeams.h"
#include "impl/ControlWidgets.h"
#include "impl/MenuWidgets.h"
#include "impl/TabControlEvents.h"

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void Answer(TfrmMain* form, const std::string& command) {
  if (command == "state") {
    Say(std::string("minimized ") + (ControlWidgets::Of(form)->isMinimized() ? "1" : "0"));
  } else if (command == "platform") {
    Say(QGuiApplication::platformName().toStdString());
  } else if (command == "shown") {
    QWidget* w = ControlWidgets::Of(form);
    Say(std::string("visible ") + (w->isVisible() ? "1" : "0") + " minimized " + (w->isMinimized() ? "1" : "0"));
  } else if (command == "keyboard") {
    Say(std::string("icons ") + (form->ListView1->Focused() || form->ListView2->Focused() ? "1" : "0"));
  } else if (command == "minimize") {
    Application->Minimize();
    Say("ok");
  } else if (command == "open") {
    form->ListView1DblClick(form->ListView1);
    Say("ok");
  } else if (command.rfind("add page ", 0) == 0) {
    seams::ScriptAnswer(seams::DialogAnswer::Typed(command.substr(9)));
    form->AddPage->Click();
    Say("ok");
  } else if (command == "lock") {
    seams::ScriptAnswer(seams::DialogAnswer::Ok());
    form->ONS1->Click();
    Say("ok");
  } else if (command == "tabs below") {
    form->N21->Click();
    Say("ok");
  } else if (command == "icon") {
    const QImage icon = ControlWidgets::Of(form)->windowIcon().pixmap(32).toImage();
    Say(icon.isNull() ? "none" : icon.pixelColor(3, 15).name().toStdString());
  } else if (command == "idle") {
    Say("ok");
  } else if (command == "find") {
    WORD key = 'F';
    TShiftState ctrl;
    ctrl.Ctrl = true;
    form->FormKeyUp(form, key, ctrl);
    Say("ok");
  } else if (command == "delete first page") {
    TabControlEvents::UserSelect(form->TabControl1, 0);
    seams::ScriptAnswer(seams::DialogAnswer::Ok());
    form->deletePage->Click();
    Say("ok");
  }
}

// Tells of the popup menus that open and close, as a user sees them.
class PopupReporter : public QObject {
 public:
  explicit PopupReporter(TfrmMain* form) : QObject(ControlWidgets::Of(form)), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && menu->isWindow() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
      if (event->type() == QEvent::Hide) {
        Say("popup closed");
      } else {
        Say(menu == MenuWidgets::SubMenuOf(form_->PopupMenu1->Items()) ? "popup icon menu" : "popup other menu");
      }
    }
    return false;
  }

 private:
  TfrmMain* form_;
};

}  // namespace

int main(int argc, char** argv) {
  using seams::DesktopFailure;
  // The program's own reading of its arguments, as its main does.
  if (const int answered = AnswerProgramOptions(argc, argv); answered >= 0) return answered;
  bool printDialogs = true;
  bool reportPopups = false;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--dialogs") printDialogs = std::string(argv[i + 1]) != "shown";
  // The program's own quiet moments, as time passes.
  seams::TestScope world(printDialogs ? seams::TestScope::Dialogs::Scripted : seams::TestScope::Dialogs::Shown);
  seams::HoldQuietMoments(false);
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--program-dir") seams::SetProgramFileDir(value);
    if (option == "--desktop-failure") {
      DesktopFailure f = value == "progman"     ? DesktopFailure::NoProgman
                         : value == "defview"   ? DesktopFailure::NoDefView
                         : value == "listview"  ? DesktopFailure::NoListView
                         : value == "imagelist" ? DesktopFailure::NoImageList
                                                : DesktopFailure::None;
      seams::SetDesktopFailure(f);
    }
    if (option == "--report-popups") reportPopups = value == "yes";
    if (option == "--crash-save-at") seams::CrashSaveCommitAt(std::stoi(value));
    if (option == "--report-raises" && value == "yes")
      seams::OnRaise([](const std::string& proof) { Say(proof.empty() ? "raise" : "raise " + proof); });
  }
  seams::OnQuietMoment([](const std::vector<std::string>& committed) {
    std::string line = "quiet";
    for (const std::string& path : committed) line += " " + path.substr(path.rfind('/') + 1);
    Say(committed.empty() ? "quiet nothing" : line);
  });
  if (printDialogs) {
    seams::OnDialogShown(
        [](const seams::DialogRecord& d) { Say("dialog " + d.kind + "|" + d.caption + "|" + d.text); });
  }

  return PelomiraMain([reportPopups](TfrmMain* form) {
    if (reportPopups) qApp->installEventFilter(new PopupReporter(form));
    auto close = form->OnClose;
    form->OnClose = [close](TObject* sender, TCloseAction& action) {
      close(sender, action);
      Say("closed");
    };
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, ControlWidgets::Of(form));
    // A command is answered once its line is whole; the rest of a read waits
    // for the next.
    auto pending = std::make_shared<std::string>();
    QObject::connect(input, &QSocketNotifier::activated, [form, input, pending] {
      char buffer[256];
      ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        input->setEnabled(false);
        return;
      }
      pending->append(buffer, static_cast<size_t>(n));
      for (size_t nl; (nl = pending->find('\n')) != std::string::npos; pending->erase(0, nl + 1)) {
        const std::string line = pending->substr(0, nl);
        Application->Guard([&] { Answer(form, line); });
      }
    });
    Say("created");
  });
}
