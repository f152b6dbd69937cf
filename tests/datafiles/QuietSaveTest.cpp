// A quiet moment writes every change: each row makes one change, lets the
// quiet moment come (through the seam, not the clock), and starts again
// without a close, as after a kill: the change is there, and only the files
// that changed were replaced. A file changed behind the program's back is
// kept in a backup folder before any save replaces it.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "MainWindowFixture.h"
#include "SavedLayout.h"
#include "SysUtils.h"
#include "impl/TabControlEvents.h"

namespace {

const std::string KeptPrefix = "message|データファイルがこのソフトの外で書き換えられていました。\n書き換えられたファイルを backup-";
const std::string DisplayFailed = "message|表示情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！";

class QuietSaveTest : public MainWindowTest {
 protected:
  // Three pages and a hidden one, as the program itself wrote them.
  void Start() {
    QDir(QString::fromStdString(dir)).removeRecursively();
    QDir().mkpath(QString::fromStdString(dir));
    saved_layout::Put(dir, 3, 1);
    Reopen();
    form->Close();
    Reopen();
    ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  }
  // The names of the files the quiet moment replaced, or "<no moment>".
  std::string QuietMoment() {
    const auto written = seams::RunQuietMoment();
    if (!written) return "<no moment>";
    std::string names;
    for (const std::string& path : *written) names += (names.empty() ? "" : " ") + ExtractFileName(path);
    return names;
  }
  // The folders named backup-... in the data folder.
  std::vector<std::string> Backups() const {
    std::vector<std::string> found;
    for (const QString& name : QDir(QString::fromStdString(dir)).entryList({"backup-*"}, QDir::Dirs))
      found.push_back(name.toStdString());
    return found;
  }
  // The first item of the page in view is put elsewhere, as a drag does.
  void MoveFirstItem(int x) {
    TListItem* item = form->ListView1->Items()[0];
    item->SetLeft(x);
    TfrmMain::WritePosition(item);
  }
};

TEST_F(QuietSaveTest, EachChangeIsOnDiskAfterTheQuietMomentAndNothingElseIsWritten) {
  struct Case {
    std::string change;
    std::function<void(TfrmMain*)> make;
    std::string written;
    std::function<std::string(TfrmMain*)> seen;  // after the start again
    std::string expected;
  };
  auto tabs = [this](TfrmMain*) {
    std::string s;
    for (const std::string& c : TabCaptions()) s += c + " ";
    return s;
  };
  auto hidden = [](TfrmMain* f) {
    std::string s;
    for (int i = 1; i < f->N17->Count(); ++i) s += f->N17->Items(i)->Caption() + " ";
    return s;
  };
  auto firstItem = [this](TfrmMain*) {
    return Lines(0).empty() ? "" : Lines(0)[0] + " at " + Lines(0)[3] + "," + Lines(0)[4];
  };
  const Case cases[] = {
      {"nothing", [](TfrmMain*) {}, "", tabs, "P0 P1 P2 "},
      {"a page added",
       [](TfrmMain* f) {
         seams::ScriptAnswer(seams::DialogAnswer::Typed("新頁"));
         f->AddPage->Click();
       },
       "F_Page.inf F_Page3.inf", tabs, "P0 P1 P2 新頁 "},
      {"a page renamed",
       [](TfrmMain* f) {
         seams::ScriptAnswer(seams::DialogAnswer::Typed("改名"));
         f->RenamePage->Click();
       },
       "F_Page.inf", tabs, "改名 P1 P2 "},
      {"the first page deleted",
       [](TfrmMain* f) {
         seams::ScriptAnswer(seams::DialogAnswer::Ok());
         f->deletePage->Click();
       },
       "F_Page.inf F_Page0.inf F_Page1.inf", tabs, "P1 P2 "},
      {"the first page hidden", [](TfrmMain* f) { f->N18->Click(); },
       "F_Page.inf F_Page0.inf F_Page1.inf H_Page1.inf", hidden, "H0 P0 "},
      {"an item moved, still in view", [this](TfrmMain*) { MoveFirstItem(300); }, "F_Page0.inf",
       firstItem, "P0/1 at 300,6"},
      {"the lock on, with the empty password",
       [](TfrmMain* f) {
         seams::ScriptAnswer(seams::DialogAnswer::Ok());
         f->ONS1->Click();
       },
       "F_State.inf", [](TfrmMain* f) { return std::string(f->Locked ? "locked" : "free"); },
       "locked"},
      {"the tabs below", [](TfrmMain* f) { f->N21->Click(); }, "F_State.inf",
       [](TfrmMain* f) { return std::string(f->TabsOnTop ? "above" : "below"); }, "below"},
      {"method 2", [](TfrmMain* f) { f->Method21->Click(); }, "F_State.inf",
       [](TfrmMain* f) { return std::string(f->UseMethod1 ? "method 1" : "method 2"); },
       "method 2"},
      // The desktop icon page is never listed, and a page after it is saved
      // one position lower, as the close removes it first.
      {"the desktop icon page shown and a page added after it",
       [](TfrmMain* f) {
         f->Show1->Click();
         seams::ScriptAnswer(seams::DialogAnswer::Typed("新頁"));
         f->AddPage->Click();
       },
       "F_Page.inf F_Page3.inf",
       [this](TfrmMain* f) {
         std::string s;
         for (const std::string& c : TabCaptions()) s += c + " ";
         return s + "current " + IntToStr(f->TabControl1->TabIndex());
       },
       "P0 P1 P2 新頁 current 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Start();
    c.make(form);
    Dialogs();
    EXPECT_EQ(QuietMoment(), c.written);
    EXPECT_EQ(QuietMoment(), "") << "a second quiet moment finds nothing new";
    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    EXPECT_EQ(c.seen(form), c.expected);
  }
}

TEST_F(QuietSaveTest, NoQuietMomentComesWhileACaptionIsEditedInPlace) {
  Start();
  form->Show();
  form->ListView1->EditCaption(form->ListView1->Items()[0]);
  ASSERT_TRUE(form->ListView1->IsEditing());
  EXPECT_EQ(QuietMoment(), "<no moment>");
}

TEST_F(QuietSaveTest, TheQuietMomentLeavesTheViewTheUndoAndTheClipboardAsTheyAre) {
  Start();
  MoveFirstItem(150);
  for (int i = 0; i < form->ListView1->Items().Count(); ++i) form->ListView1->Items()[i]->SetSelected(true);
  form->LeftFit->Click();
  ASSERT_TRUE(form->Repeat1->Enabled());
  form->icopy->Click();
  const std::string clipboard = form->WM0->Lines().Text();
  EXPECT_EQ(QuietMoment(), "F_Page0.inf");
  EXPECT_TRUE(form->Repeat1->Enabled());
  EXPECT_EQ(form->WM0->Lines().Text(), clipboard);
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"P0/1", "P0/2"}));
  Dialogs();
}

// A hand edit of a page file while the program runs: the save that replaces
// the file keeps the edit in a backup folder first and says so once; a save
// that does not replace it leaves the edit where it is.
TEST_F(QuietSaveTest, AFileChangedBehindTheProgramsBackIsKeptBeforeASaveReplacesIt) {
  for (const bool atClose : {false, true}) {
    SCOPED_TRACE(atClose ? "the close" : "a quiet moment");
    Start();
    const std::string edit = "手で\r\n/edit\r\n0\r\n1\r\n2\r\n0\r\n\r\n";
    WriteFile(dir + "F_Page0.inf", edit);
    WriteFile(dir + "F_Page1.inf", edit);
    MoveFirstItem(200);
    if (atClose) {
      form->Close();
    } else {
      EXPECT_EQ(QuietMoment(), "F_Page0.inf");
      EXPECT_EQ(ReadFile(dir + "F_Page1.inf"), edit) << "a page that did not change is not written";
    }
    const std::vector<std::string> shown = Dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, KeptPrefix.size()), KeptPrefix);
    ASSERT_EQ(Backups().size(), 1u);
    const std::string backup = dir + Backups()[0] + "/";
    EXPECT_NE(shown[0].find(Backups()[0] + " に残してから保存しました。"), std::string::npos) << shown[0];
    EXPECT_EQ(ReadFile(backup + "F_Page0.inf"), edit);
    EXPECT_EQ(ReadFile(dir + "F_Page0.inf").substr(0, 6), "P0/1\r\n");
    if (atClose) {
      EXPECT_EQ(ReadFile(backup + "F_Page1.inf"), edit);
      continue;
    }
    // Once kept, the file is this run's own again: no second copy, no
    // second message, neither at the next quiet moment nor at the close,
    // but for the other page's edit, which the close replaces.
    MoveFirstItem(250);
    EXPECT_EQ(QuietMoment(), "F_Page0.inf");
    EXPECT_TRUE(Dialogs().empty());
    form->Close();
    const std::vector<std::string> atEnd = Dialogs();
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(Backups().size(), 2u);
  }
}

// A disk that fails the save: the user hears of it once, the next quiet
// moments try again without a word, and the first that succeeds writes it.
TEST_F(QuietSaveTest, AFailingSaveSaysSoOnceAndIsTriedAgainAtTheNextMoment) {
  Start();
  MoveFirstItem(120);
  seams::FailSaveWriteAt(1);
  EXPECT_EQ(QuietMoment(), "");
  EXPECT_EQ(Dialogs(), std::vector<std::string>{DisplayFailed});
  seams::FailSaveWriteAt(1);
  EXPECT_EQ(QuietMoment(), "");
  EXPECT_TRUE(Dialogs().empty());
  seams::FailSaveWriteAt(0);
  EXPECT_EQ(QuietMoment(), "F_Page0.inf");
  EXPECT_TRUE(Dialogs().empty());
  Reopen();
  EXPECT_EQ(Lines(0)[3], "120");
}

// After a load that found damage, every data file is kept in the backup
// folder that the load named, before the first save replaces one.
TEST_F(QuietSaveTest, AfterADamagedLoadTheFirstSaveKeepsEveryFileFirst) {
  saved_layout::Put(dir, 2, 0);
  const std::string cut = "0\r\n10\r\n20\r\n500\r\n300\r\nP0\r\nP1\r\n";
  WriteFile(dir + "F_Page.inf", cut);
  Reopen();
  ASSERT_EQ(creationDialogs.size(), 1u);
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(QuietMoment(), "F_DTI.inf F_Page.inf F_Page0.inf F_Page1.inf");
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(ReadFile(dir + Backups()[0] + "/F_Page.inf"), cut);
}

}  // namespace
