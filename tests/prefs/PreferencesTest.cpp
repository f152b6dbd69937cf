#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "impl/FormEvents.h"

namespace {

using seams::DialogAnswer;

DialogAnswer Answer(bool ok, const std::string& text) {
  DialogAnswer answer;
  answer.ok = ok;
  answer.text = text;
  return answer;
}

class PreferencesTest : public MainWindowTest {
 protected:
  // The controls and commands the lock freezes; the lock's own menu stays.
  std::vector<bool> Frozen() {
    std::vector<bool> enabled;
    for (TControl* c : std::initializer_list<TControl*>{form->ListView1, form->ListView2, form->TabControl1})
      enabled.push_back(c->Enabled());
    for (TMenuItem* m : {form->Exit1, form->AddPage, form->deletePage, form->RenamePage, form->AddForlders,
                         form->AddFiles, form->N19, form->Help1, form->N24})
      enabled.push_back(m->Enabled());
    return enabled;
  }
  void Lock(const std::string& password) {
    seams::ScriptAnswer(Answer(true, password));
    form->ONS1->Click();
  }
  void Unlock(bool ok, const std::string& password) {
    seams::ScriptAnswer(Answer(ok, password));
    form->OFFF1->Click();
  }
  void Restart() {
    form->Close();
    Reopen();
  }
};

const std::vector<bool> AllOn(12, true);
const std::vector<bool> AllOff(12, false);

TEST_F(PreferencesTest, AnEmptyPasswordLocksAndACancelledUnlockReleases) {
  // Outside the 95/98/Me family the desktop menu is off from the start.
  seams::SetNtFamily(true);
  Reopen();
  seams::SetNtFamily(false);
  Dialogs();
  Lock("");
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "inputquery");
  EXPECT_EQ(shown[0].caption, "パスワードの設定");
  EXPECT_EQ(shown[0].prompt, "パスワードを入力して下さい。空白でもOKです！");
  EXPECT_EQ(shown[0].text, "");
  EXPECT_TRUE(shown[0].masked);
  EXPECT_TRUE(form->Locked);
  EXPECT_EQ(form->Password, "");
  EXPECT_TRUE(form->ONS1->Checked());
  EXPECT_FALSE(form->OFFF1->Checked());
  EXPECT_EQ(Frozen(), AllOff);
  EXPECT_TRUE(form->L1->Enabled() && form->ONS1->Enabled() && form->OFFF1->Enabled());

  // Locked, the keys do nothing, and a pending swallow waits for the unlock.
  KeyGuard = TKeyGuard::SwallowNextKeyUp;
  KeyUp(VK_DELETE);
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
  // Dropped files are still registered.
  seams::ScriptAnswer(Answer(true, "root"));
  FormEvents::DoDropFiles(form, {"/"});
  Dialogs();
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"root"});

  // "ON" while locked asks nothing.
  form->ONS1->Click();
  EXPECT_TRUE(Dialogs().empty());

  Unlock(false, "");
  shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "inputbox");
  EXPECT_EQ(shown[0].caption, "パスワード");
  EXPECT_EQ(shown[0].prompt, "パスワードを入力して下さい");
  EXPECT_TRUE(shown[0].masked);
  EXPECT_FALSE(form->Locked);
  EXPECT_FALSE(form->ONS1->Checked());
  EXPECT_TRUE(form->OFFF1->Checked());
  EXPECT_EQ(Frozen(), AllOn);
  // Outside the 95/98/Me family the desktop menu stays disabled.
  EXPECT_FALSE(form->N2->Enabled());

  // "OFF" while unlocked asks nothing.
  form->OFFF1->Click();
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(PreferencesTest, APasswordMustBeGivenBackAndSurvivesARestart) {
  // A cancelled lock dialog changes nothing.
  seams::ScriptAnswer(Answer(false, "x"));
  form->ONS1->Click();
  Dialogs();
  EXPECT_FALSE(form->Locked);
  EXPECT_EQ(Frozen(), AllOn);

  Lock("ひみつ");
  Dialogs();
  EXPECT_NE(form->Password.find("$pbkdf2-sha256$"), std::string::npos);
  EXPECT_EQ(form->Password.find("ひみつ"), std::string::npos);

  Restart();
  EXPECT_TRUE(creationDialogs.empty());
  EXPECT_EQ(ReadFile(dir + "F_State.inf").find("ひみつ"), std::string::npos);
  EXPECT_TRUE(form->Locked);
  EXPECT_TRUE(form->ONS1->Checked());
  EXPECT_FALSE(form->OFFF1->Checked());
  EXPECT_EQ(Frozen(), AllOff);

  for (auto [ok, text] : {std::pair{false, ""}, std::pair{true, "ひみつ "}}) {
    Unlock(ok, text);
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"inputbox|", "message|パスワードが違います"}));
    EXPECT_TRUE(form->Locked);
    EXPECT_EQ(Frozen(), AllOff);
  }
  EXPECT_FALSE(form->N2->Enabled());
  Unlock(true, "ひみつ");
  Dialogs();
  EXPECT_FALSE(form->Locked);
  EXPECT_EQ(Frozen(), AllOn);
  EXPECT_TRUE(form->N2->Enabled());
}

// A settings file stating a count beyond the bound holds a damaged digest:
// the password line keeps its default, the empty password, and the load
// says the file is damaged (the backup keeps the line). No unlock derives a
// key for seconds: an empty entry opens the lock, the line itself does not.
TEST_F(PreferencesTest, AStatedCountBeyondTheBoundIsADamagedPasswordLine) {
  const std::string line = "$pbkdf2-sha256$i=10000000$MDEyMzQ1Njc4OWFiY2RlZg$" + std::string(43, 'A');
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\nロック\r\n" + line + "\r\nMethod1\r\n");
  WriteFile(dir + "F_Page.inf", "0\r\n0\r\n0\r\n614\r\n351\r\nホーム\r\n//HIDE PAGES//\r\n");
  Reopen();
  ASSERT_EQ(creationDialogs.size(), 1u);
  EXPECT_EQ(creationDialogs[0].rfind("message|初期化ファイルが開けませんでした。", 0), 0u) << creationDialogs[0];
  ASSERT_TRUE(form->Locked);
  EXPECT_EQ(form->Password, "");

  std::vector<TCursor> atDialogs;
  seams::OnDialogShown([&](const seams::DialogRecord&) { atDialogs.push_back(Screen->Cursor()); });
  Unlock(true, line);
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"inputbox|", "message|パスワードが違います"}));
  EXPECT_TRUE(form->Locked);
  Unlock(true, "");
  Dialogs();
  seams::OnDialogShown(nullptr);
  EXPECT_FALSE(form->Locked);
  EXPECT_EQ(atDialogs, std::vector<TCursor>(3, crDefault)) << "the busy cursor ends before a box shows";
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(PreferencesTest, PlacementAndStyleKeepTheirRuleAndReloadThePage) {
  TListItem* icon = form->ListView1->Items().Add();
  icon->SetCaption("a");
  icon->SetSubItemsText("/a\r\n0\r\n40\r\n80\r\n0");
  struct Step {
    TMenuItem* item;
    TTabPosition position;
    TTabStyle style;
    bool onTop;
    int styleNumber;
  };
  const std::vector<Step> steps = {
      {form->Type21, tpTop, tsButtons, true, 1},       // buttons
      {form->N21, tpBottom, tsTabs, false, 0},         // below while buttons: tabs first
      {form->Type31, tpTop, tsFlatButtons, true, 2},   // flat buttons while below: top first
      {form->N20, tpTop, tsFlatButtons, true, 2},      // top keeps the style
      {form->Type11, tpTop, tsTabs, true, 0},          // tabs keep the placement
      {form->N21, tpBottom, tsTabs, false, 0},
      {form->Type11, tpBottom, tsTabs, false, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.item->Caption());
    // A moved icon whose record was not updated goes back to its stored place.
    if (form->ListView1->Items().Count() > 0) form->ListView1->Items()[0]->SetPosition(300, 5);
    KeyGuard = TKeyGuard::KeyUpActs;
    s.item->Click();
    EXPECT_EQ(form->TabControl1->TabPosition(), s.position);
    EXPECT_EQ(form->TabControl1->Style(), s.style);
    EXPECT_EQ(form->TabsOnTop, s.onTop);
    EXPECT_EQ(form->TabStyle, s.styleNumber);
    ASSERT_EQ(ViewCaptions(), std::vector<std::string>{"a"});
    EXPECT_EQ(form->ListView1->Items()[0]->Left(), 40);
    EXPECT_EQ(form->ListView1->Items()[0]->Top(), 80);
    EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
  }
}

TEST_F(PreferencesTest, ATabStyleStoredWithTabsBelowIsKeptButNotShown) {
  WriteFile(dir + "F_State.inf", "下側\r\n2\r\nフリー\r\n\r\nMethod1\r\n");
  Reopen();
  Dialogs();
  EXPECT_EQ(form->TabControl1->TabPosition(), tpBottom);
  EXPECT_EQ(form->TabControl1->Style(), tsTabs);
  EXPECT_EQ(form->TabStyle, 2);
  form->Close();
  EXPECT_EQ(ReadFile(dir + "F_State.inf"), "下側\r\n2\r\nフリー\r\n\r\nMethod1\r\n");
}

TEST_F(PreferencesTest, TheLaunchMethodSurvivesARestart) {
  form->Method21->Click();
  EXPECT_FALSE(form->UseMethod1);
  EXPECT_TRUE(form->Method21->Checked());
  EXPECT_FALSE(form->Method11->Checked());
  Restart();
  EXPECT_TRUE(creationDialogs.empty());
  EXPECT_FALSE(form->UseMethod1);
  EXPECT_TRUE(form->Method21->Checked());
  EXPECT_FALSE(form->Method11->Checked());
  form->Method11->Click();
  EXPECT_TRUE(form->UseMethod1);
  EXPECT_TRUE(form->Method11->Checked());
  EXPECT_FALSE(form->Method21->Checked());
}

}  // namespace
