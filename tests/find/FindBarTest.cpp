// The find bar in the real window on the offscreen platform: opened by its
// keys, typed into as the window system delivers keys, its rows opened and
// gone to through the window's own launch path, with programs that log
// their start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>

#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "Widgets.h"

namespace {

class FindBarTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::remove(LaunchLogPath().c_str());
    form->TabControl1->Tabs().Put(0, "よく使う");
    SetLines(0, Records({{"新聞", Tool("news"), "1", 0, 0, 0},
                         {"電卓", Tool("calc"), "1", 80, 0, 0},
                         {"メモ帳", Tool("memo"), "1", 160, 0, 0}}));
    form->CreatePageSlot(1);
    form->TabControl1->Tabs().Add("仕事");
    SetLines(1, Records({{"議事録", Tool("minutes"), "1", 0, 0, 0}, {"My Memo", Tool("mymemo"), "1", 80, 0, 0}}));
    form->CreatePageSlot(2);
    form->TabControl1->Tabs().Add("秘密");
    SetLines(2, Records({{"ひみつメモ", Tool("secret"), "1", 0, 0, 0}}));
    // The third page is hidden the user's way.
    form->TabControl1->SetTabIndex(2);
    form->TabControl1Change(form);
    form->N18->Click();
    form->SavePageFromView(1);
    form->TabControl1->SetTabIndex(0);
    form->TabControl1Change(form);
    form->Show();
    Pump();
    QApplication::setActiveWindow(WidgetOf(form));
    WidgetOf(form->ListView1)->setFocus();
    KeyGuard = TKeyGuard::KeyUpActs;
  }

  // A program that logs its name when it starts, in one write.
  std::string Tool(const std::string& name) {
    const std::string path = dir + name;
    WriteFile(path, "#!/bin/sh\nprintf '%s\\n' '" + name + "' >> \"" + LaunchLogPath() + "\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  // The programs started, once count of them have written their line.
  std::vector<std::string> Started(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100 && (lines = LaunchLogLines()).size() < count; ++i) QThread::msleep(100);
    return lines;
  }

  QLineEdit* Field() { return WidgetOf(form->FindBar1)->findChild<QLineEdit*>(); }
  QListWidget* List() { return WidgetOf(form->FindBar1)->findChild<QListWidget*>(); }

  // Types text letter by letter, as a keyboard in romaji does.
  static void Type(const std::string& text) {
    std::vector<TypedKey> keys;
    for (char c : text) {
      if (c >= 'a' && c <= 'z') keys.push_back({Qt::Key(Qt::Key_A + (c - 'a'))});
      else if (c == '-') keys.push_back({Qt::Key_Minus});
      else if (c == '\'') keys.push_back({Qt::Key_Apostrophe});
    }
    TypeKeys(keys);
  }
  void OpenBar() {
    TypeKeys({{Qt::Key_F, Qt::ControlModifier}});
    ASSERT_TRUE(form->FindBar1->Visible());
    ASSERT_EQ(QApplication::focusWidget(), Field());
  }
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (const TFindRow& row : form->FindBar1->Rows()) names.push_back(row.Name);
    return names;
  }
  std::string SelectedCaption() const {
    TListItem* item = form->ListView1->Selected();
    return item ? item->Caption() : "";
  }
};

using Names = std::vector<std::string>;

TEST_F(FindBarTest, CtrlFOpensTheBarAndEachLetterListsTheMatchesOfEveryPage) {
  OpenBar();
  Type("memo");
  EXPECT_EQ(RowNames(), (Names{"メモ帳", "My Memo", "ひみつメモ"}));
  EXPECT_EQ(form->FindBar1->Total(), 3);
  ASSERT_EQ(List()->count(), 3);
  EXPECT_EQ(form->FindBar1->Rows()[1].Page, "仕事");
  EXPECT_EQ(form->FindBar1->Rows()[2].Page, "秘密（非表示）");
  EXPECT_EQ(form->FindBar1->ItemIndex(), 0);
  // Keys of the field are no commands of the window: "n" did not turn the page.
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  // Down and Up choose among the rows without leaving the field.
  TypeKeys({{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Up}});
  EXPECT_EQ(form->FindBar1->ItemIndex(), 1);
  EXPECT_EQ(List()->currentRow(), 1);
  EXPECT_EQ(QApplication::focusWidget(), Field());
  // Text from an input method counts as typed.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("でんたく"));
  Field()->selectAll();
  QApplication::sendEvent(Field(), &commit);
  EXPECT_EQ(RowNames(), Names{"電卓"});
  EXPECT_EQ(List()->item(0)->data(Qt::AccessibleTextRole).toString(),
            QString::fromStdString("電卓、よく使う、" + dir + "calc"));
}

TEST_F(FindBarTest, ReturnOpensTheIconOnItsPageAsSpaceWould) {
  OpenBar();
  Type("gijiroku");
  ASSERT_EQ(RowNames(), Names{"議事録"});
  TypeKeys({{Qt::Key_Return}});
  EXPECT_FALSE(form->FindBar1->Visible());
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  EXPECT_EQ(SelectedCaption(), "議事録");
  EXPECT_EQ(form->ListView1->SelCount(), 1);
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->ListView1));
  // The release of that Return opened nothing more; a later one does.
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
  TypeKeys({{Qt::Key_Return}});
  EXPECT_EQ(Started(2), (Names{"minutes", "minutes"}));
}

TEST_F(FindBarTest, AClickOnARowOpensIt) {
  OpenBar();
  Type("sinbun");
  ASSERT_EQ(RowNames(), Names{"新聞"});
  QListWidget* list = List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_FALSE(form->FindBar1->Visible());
  EXPECT_EQ(SelectedCaption(), "新聞");
  EXPECT_EQ(Started(1), Names{"news"});
}

TEST_F(FindBarTest, AltReturnGoesToTheIconWithoutOpeningIt) {
  OpenBar();
  Type("my");
  ASSERT_EQ(RowNames(), Names{"My Memo"});
  TypeKeys({{Qt::Key_Return, Qt::AltModifier}});
  EXPECT_FALSE(form->FindBar1->Visible());
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  EXPECT_EQ(SelectedCaption(), "My Memo");
  ASSERT_NE(form->ListView1->ItemFocused(), nullptr);
  EXPECT_EQ(form->ListView1->ItemFocused()->Caption(), "My Memo");
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->ListView1));
  // Space opens it now: it is the only program started.
  TypeKeys({{Qt::Key_Space}});
  EXPECT_EQ(Started(1), Names{"mymemo"});
}

TEST_F(FindBarTest, AHiddenPagesIconOpensWithoutItsPageAndIsNotGoneTo) {
  OpenBar();
  Type("himitsu");
  ASSERT_EQ(RowNames(), Names{"ひみつメモ"});
  TypeKeys({{Qt::Key_Return, Qt::AltModifier}});
  EXPECT_EQ(Dialogs(), Names{"message|このアイコンは隠れページ「秘密」にあります。\nページを表示してから選んで下さい。"});
  EXPECT_TRUE(form->FindBar1->Visible());
  EXPECT_EQ(TabCaptions(), (Names{"よく使う", "仕事"}));
  EXPECT_EQ(QApplication::focusWidget(), Field());
  TypeKeys({{Qt::Key_Return}});
  EXPECT_FALSE(form->FindBar1->Visible());
  EXPECT_EQ(TabCaptions(), (Names{"よく使う", "仕事"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_EQ(Started(1), Names{"secret"});
}

TEST_F(FindBarTest, EscapeOrCtrlFClosesTheBarWithoutMinimisingTheWindow) {
  const std::vector<TypedKey> closers[] = {{{Qt::Key_Escape}}, {{Qt::Key_F, Qt::ControlModifier}}};
  for (const auto& closer : closers) {
    OpenBar();
    Type("memo");
    TypeKeys(closer);
    EXPECT_FALSE(form->FindBar1->Visible());
    EXPECT_FALSE(WidgetOf(form)->isMinimized());
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->ListView1));
    EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
  }
  // Ctrl released before F still opens it.
  QWidget* view = WidgetOf(form->ListView1);
  QTest::keyPress(view, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(view, Qt::Key_F, Qt::ControlModifier);
  QTest::keyRelease(view, Qt::Key_Control, Qt::NoModifier);
  QTest::keyRelease(view, Qt::Key_F, Qt::NoModifier);
  EXPECT_TRUE(form->FindBar1->Visible());
  TypeKeys({{Qt::Key_Escape}});
  // F3 opens it too, with what was typed marked for typing over.
  TypeKeys({{Qt::Key_F3}});
  EXPECT_TRUE(form->FindBar1->Visible());
  EXPECT_EQ(Field()->selectedText(), QStringLiteral("memo"));
  TypeKeys({{Qt::Key_Escape}});
  // The view's Escape still minimises.
  TypeKeys({{Qt::Key_Escape}});
  EXPECT_TRUE(WidgetOf(form)->isMinimized());
}

TEST_F(FindBarTest, TheLockedWindowDoesNotOpenItAndTheLockClosesIt) {
  form->Locked = true;
  form->ApplyLockState();
  TypeKeys({{Qt::Key_F, Qt::ControlModifier}});
  TypeKeys({{Qt::Key_F3}});
  EXPECT_FALSE(form->FindBar1->Visible());
  form->Locked = false;
  form->ApplyLockState();
  WidgetOf(form->ListView1)->setFocus();
  OpenBar();
  form->Locked = true;
  form->ApplyLockState();
  EXPECT_FALSE(form->FindBar1->Visible());
  form->Locked = false;
  form->ApplyLockState();
}

// What a command changes while the bar is open is listed at once: a rename,
// a new icon, a delete.
TEST_F(FindBarTest, TheListFollowsTheCommandsThatChangeIcons) {
  OpenBar();
  Type("memo");
  ASSERT_EQ(RowNames(), (Names{"メモ帳", "My Memo", "ひみつメモ"}));
  struct Step {
    const char* what;
    std::function<void()> command;
    Names expected;
  };
  const Step steps[] = {
      // Still found, by its program's file name, after the names.
      {"rename", [&] { form->ListView1->Items()[2]->SetCaption("雑記"); }, {"My Memo", "ひみつメモ", "雑記"}},
      {"register",
       [&] {
         TListItem* row = form->ListView1->Items().Add();
         row->SetCaption("メモ２");
         row->SetSubItemsText("/m\r\n1\r\n0\r\n0\r\n0");
       },
       {"メモ２", "My Memo", "ひみつメモ", "雑記"}},
      {"delete", [&] { form->ListView1->Items().Delete(3); }, {"My Memo", "ひみつメモ", "雑記"}},
  };
  for (const Step& step : steps) {
    // As a handler of the program runs it.
    Application->Guard(step.command);
    Pump();
    EXPECT_EQ(RowNames(), step.expected) << step.what;
  }
  // An icon moved from another page to this one, then this page renamed.
  Application->Guard([&] {
    for (int i = 0; i < 7; ++i) form->PageLines[1]->Delete(7);  // the second record
    TListItem* row = form->ListView1->Items().Add();
    row->SetCaption("My Memo");
    row->SetSubItemsText("/n\r\n1\r\n0\r\n0\r\n0");
  });
  Pump();
  ASSERT_EQ(RowNames(), (Names{"My Memo", "ひみつメモ", "雑記"}));
  EXPECT_EQ(form->FindBar1->Rows()[0].Page, "よく使う");
  Application->Guard([&] { form->TabControl1->Tabs().Put(0, "ホーム"); });
  Pump();
  EXPECT_EQ(form->FindBar1->Rows()[0].Page, "ホーム");
}

// A page not shown in this run has not made its pictures: its rows in view
// get the pictures its first showing will give, and that showing makes the
// page's own pictures and records as it would without the bar.
TEST_F(FindBarTest, TheRowsOfAPageNotShownYetShowTheIconsPictures) {
  WriteFile(dir + "blue.bmp", BmpBytes(32, 32, 0x0000FF));
  WriteFile(dir + "note.txt", "plain words\n");
  mkdir((dir + "folder").c_str(), 0755);
  std::vector<Item> items;
  for (int k = 0; k < 8; ++k) {
    const std::string icon = k == 6 ? dir + "folder" : k == 7 ? dir + "note.txt" : dir + "blue.bmp";
    items.push_back({"Photo " + std::to_string(k), dir + "news", icon, 80 * k, 0, 0});
  }
  form->CreatePageSlot(2);
  form->TabControl1->Tabs().Add("写真");
  SetLines(2, Records(items));
  form->ReloadPageIcons(2);
  const std::vector<std::string> loaded = Lines(2);

  auto colour = [&](int row) {
    const QIcon icon = List()->item(row)->icon();
    return icon.isNull() ? QColor() : icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
  };
  OpenBar();
  Type("photo");
  ASSERT_EQ(List()->count(), 8);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(colour(row), QColor(0, 0, 255)) << row;
  // The rows out of view wait for theirs until the list scrolls to them,
  // in rows as tall as those with pictures.
  EXPECT_FALSE(form->FindBar1->Rows()[7].Picture);
  EXPECT_GE(List()->visualItemRect(List()->item(7)).height(), 16);
  for (int k = 0; k < 7; ++k) TypeKeys({{Qt::Key_Down}});
  EXPECT_EQ(form->FindBar1->Rows()[6].Picture, form->ImageList1->Image(FolderImage));
  EXPECT_EQ(colour(7), QColor(TestViewerColor));
  // Nothing of the page was made or changed for its rows.
  EXPECT_TRUE(form->PageImages[2]->ImagesDeferred());
  EXPECT_EQ(Lines(2), loaded);

  TypeKeys({{Qt::Key_Escape}});
  form->TabControl1->SetTabIndex(2);
  form->TabControl1Change(form);
  EXPECT_EQ(form->PageImages[2]->Count(), 8);
  form->SavePageFromView(2);
  std::vector<std::string> shown = loaded;
  shown[6 * TItemRecord::LineCount + TItemRecord::LineOf(TItemRecord::IconPath)] = FolderIconPath;
  shown[7 * TItemRecord::LineCount + TItemRecord::LineOf(TItemRecord::IconPath)] = TestViewerEntry();
  EXPECT_EQ(Lines(2), shown);
}

// The dictionary's words are loaded for the names there are: a name that
// brings new kanji while the bar is open is found by its reading.
TEST_F(FindBarTest, ANewNamesKanjiAreFoundByTheirReadingWhileTheBarIsOpen) {
  OpenBar();
  Type("kaigi");
  ASSERT_EQ(RowNames(), Names{});
  Application->Guard([&] {
    TListItem* row = form->ListView1->Items().Add();
    row->SetCaption("会議室");
    row->SetSubItemsText("/k\r\n1\r\n0\r\n0\r\n0");
  });
  Pump();
  EXPECT_EQ(RowNames(), Names{"会議室"});
}

}  // namespace
