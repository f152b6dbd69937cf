/*
 * Exercises the Win32-style calls the program makes for dropped files, desktop windows, messages,
 * hot key, keyboard and cursor. Small form subclasses override Dispatch to record what reaches a
 * window, while the functions in seams set the state of the outside world and script the answers
 * to dialogs. Some tests also change environment variables, which belong to the whole process, so
 * their order and restoring them matter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBrowser>
#include <cstdlib>
#include <cstring>

#include "Forms.h"
#include "TestSeams.h"
#include "WinApi.h"
#include "TestEnv.h"
#include "impl/Drops.h"
#include "impl/FormEvents.h"
#include "impl/HelpViewer.h"
#include "impl/HotKey.h"
#include "impl/HotKeyNotice.h"

namespace {

TEST(WinApi, DroppedFilesArriveAsADropHandle) {
  // What a handler of WM_DROPFILES gets back from the drop handle.
  struct Probe : TForm {
    using TForm::TForm;
    std::vector<std::string> answers;
    // Puts the questions to the drop handle and keeps the answers as text, because the handle is
    // finished with at DragFinish and the test compares them only afterwards.
    void Dispatch(TMessage& m) override {
      if (m.Msg != WM_DROPFILES) return;
      HDROP drop = reinterpret_cast<HDROP>(m.WParam);
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      answers.push_back(std::to_string(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0)));
      // Without a buffer the call returns the length the name needs, not counting the terminating
      // zero.
      answers.push_back(std::to_string(DragQueryFileA(drop, 1, nullptr, 0)));
      char big[MAX_PATH];
      answers.push_back(std::to_string(DragQueryFileA(drop, 1, big, sizeof big)) + " " + big);
      // Five bytes hold four characters and the terminating zero, so "/tmp/a" is cut to "/tmp" and
      // the call returns 4.
      char small[5];
      answers.push_back(std::to_string(DragQueryFileA(drop, 0, small, sizeof small)) + " " + small);
      // Two files were dropped, so index 2 is one past the last and gives 0.
      answers.push_back(std::to_string(DragQueryFileA(drop, 2, big, sizeof big)));
      DragFinish(drop);
    }
  };
  Probe form(nullptr);
  // The characters of this name take several bytes each in UTF-8, so the expected length, size(),
  // shows that lengths are counted in bytes.
  const std::string japanese = "/tmp/日本語のフォルダ";
  FormEvents::DoDropFiles(&form, {"/tmp/a", japanese});
  const std::vector<std::string> expected = {
      "2", std::to_string(japanese.size()), std::to_string(japanese.size()) + " " + japanese, "4 /tmp", "0"};
  EXPECT_EQ(form.answers, expected);
}

TEST(WinApi, AcceptingDropsEndsWithTheWindow) {
  auto* form = new TForm(nullptr);
  // Kept in a variable because the form can no longer be asked for its handle once it is deleted.
  const HWND hwnd = form->Handle();
  DragAcceptFiles(hwnd, TRUE);
  EXPECT_TRUE(drops::IsAccepting(hwnd));
  delete form;
  EXPECT_FALSE(drops::IsAccepting(hwnd)) << "a destroyed window keeps no trace of its acceptance";
}

TEST(WinApi, TheDesktopWindowsAreFoundUnlessMadeToFail) {
  seams::TestScope world;
  using seams::DesktopFailure;
  struct Case {
    DesktopFailure failure;
    bool progman, defView, listView, images;
  };
  const Case cases[] = {
      {DesktopFailure::None, true, true, true, true},
      {DesktopFailure::NoProgman, false, false, false, false},
      {DesktopFailure::NoDefView, true, false, false, false},
      {DesktopFailure::NoListView, true, true, false, false},
      {DesktopFailure::NoImageList, true, true, true, false},
  };
  for (const auto& c : cases) {
    seams::SetDesktopFailure(c.failure);
    // Each search starts from the window found before it, and a null result is passed on as it is.
    // One failure must therefore make the later answers empty too: without the DefView there is no
    // list view and no image list.
    HWND progman = FindWindowA("Progman", "Program Manager");
    HWND defView = FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr);
    HWND listView = FindWindowExA(defView, nullptr, "SysListView32", nullptr);
    EXPECT_EQ(progman != nullptr, c.progman);
    EXPECT_EQ(defView != nullptr, c.defView);
    EXPECT_EQ(listView != nullptr, c.listView);
    EXPECT_EQ(SendMessageA(listView, LVM_GETIMAGELIST, LVSIL_NORMAL, 0) != 0, c.images);
  }
  // The last case, NoImageList, is still in force and lets Progman be found, so it is the title
  // alone that makes this search fail.
  EXPECT_EQ(FindWindowA("Progman", "Another title"), nullptr);
}

TEST(WinApi, PostedMessagesArriveLaterOnTheEventLoop) {
  struct Probe : TForm {
    using TForm::TForm;
    std::vector<UINT> seen;
    void Dispatch(TMessage& m) override { seen.push_back(m.Msg); }
  };
  Probe form(nullptr);
  EXPECT_TRUE(PostMessageA(form.Handle(), WM_HOTKEY, 0, 0));
  // Nothing has arrived yet: posting only queues the message, and ProcessMessages below delivers
  // it.
  EXPECT_TRUE(form.seen.empty());
  Application->ProcessMessages();
  EXPECT_EQ(form.seen, std::vector<UINT>{WM_HOTKEY});
  // Sending, unlike posting, runs Dispatch before it returns, so the second message is recorded
  // without another ProcessMessages.
  EXPECT_EQ(SendMessageA(form.Handle(), WM_ENDSESSION, 1, 0), 0);
  EXPECT_EQ(form.seen.size(), 2u);
}

// Without X11 and without a session bus (the desktop portal's shortcuts are
// then out of reach too) registering fails, and the help window, which
// tells of the hot key, says that it is not available.
TEST(WinApi, WithoutX11OrThePortalTheHotKeyIsRefusedAndTheHelpSaysSo) {
  // What the program sets outside a desktop session; the first use of the
  // bus in this process reads it.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  TForm form(nullptr);
  EXPECT_FALSE(RegisterHotKey(form.Handle(), 0, MOD_SHIFT, VK_F10));
  EXPECT_FALSE(UnregisterHotKey(form.Handle(), 0));
  // The help window's notice depends on this state, so the rest of the test makes sense only when
  // it holds.
  ASSERT_TRUE(hotkey::UnavailableInThisSession());

  const std::string file = MakeTempDir() + "help.txt";
  WriteFile(file, "Shift+F10 brings the window to the front.");
  ASSERT_TRUE(help::ShowContents(file));
  QTextBrowser* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->isVisible()) viewer = b;
  ASSERT_NE(viewer, nullptr);
  const QStringList lines = viewer->toPlainText().split('\n');
  // The notice is put in front of the file's own text as one line, so a help file of one line
  // gives two.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_NE(lines[0].indexOf(QString::fromUtf8("グローバルホットキー (Shift+F10) を使えません")), -1);
  EXPECT_EQ(lines[1], "Shift+F10 brings the window to the front.");
  help::Close();
}

// The window says once that there is no hot key, with the way out, until
// the user ticks "次回から表示しない", which a file of the program's own
// settings folder keeps.
TEST(WinApi, TheNoHotKeyNoticeComesUntilTheUserTurnsItOff) {
  const std::string before = std::getenv("XDG_CONFIG_HOME");
  const std::string config = MakeTempDir();
  // An empty settings folder makes sure that no earlier tick decides the first step.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(hotkey_notice::SettingsFile(), config + "/pelomira/notices");
  seams::TestScope script;
  struct Step {
    bool tick;  // the box's answer: "次回から表示しない" ticked
    bool shown;
  };
  // The steps share the settings file. Cancelling without the tick leaves the notice on, so it
  // comes a second time; the tick then turns it off, and the third call shows nothing.
  for (const Step& step : {Step{false, true}, Step{true, true}, Step{false, false}}) {
    // The answer is queued before ShowNow, which needs it while the dialog is up. The last step
    // queues none, as no dialog is expected.
    if (step.shown) seams::ScriptAnswer(step.tick ? seams::DialogAnswer::Ok() : seams::DialogAnswer::Cancel());
    EXPECT_EQ(hotkey_notice::ShowNow(), step.shown);
    // Taking the list also empties it, so each step counts only its own dialog.
    const auto shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), step.shown ? 1u : 0u);
    if (!step.shown) continue;
    EXPECT_EQ(shown[0].kind, "notice");
    EXPECT_NE(shown[0].text.find("グローバルホットキー (Shift+F10) が使えません"), std::string::npos);
    EXPECT_NE(shown[0].text.find("Pelomira を起動するショートカットキー"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(config + "/pelomira/notices"), "hotkey-unavailable=off\n");
  EXPECT_TRUE(seams::ScriptProblems().empty());
  // Puts the variable back for the tests that run later in this process.
  setenv("XDG_CONFIG_HOME", before.c_str(), 1);
}

TEST(WinApi, ShiftAndCursorFollowTheSeams) {
  seams::TestScope world;
  seams::SetShiftDown(true);
  // GetKeyState reports a pressed key in the top bit of a signed value, so down reads as a
  // negative number.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  seams::SetShiftDown(false);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  seams::SetShiftDown(std::nullopt);
  // A negative coordinate is used as well, so that a lost sign would show.
  seams::SetCursorPos(POINT{12, -4});
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, -4);
}

}  // namespace
