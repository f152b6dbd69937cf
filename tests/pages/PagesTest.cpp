/*
 * Drives the main form through its menu items and tab strip and checks what becomes of the page
 * tabs, their stored lines, their images and the menu of hidden pages. Page k keeps its records in
 * the slot of that number, and the view shows one page at a time, so a page's lines are loaded
 * into the view and saved back from it. An answer to a dialog has to be scripted before the click
 * that opens it. Reading the shown dialogs also clears them, so some tests do that before the step
 * they check.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "impl/MenuWidgets.h"
#include "impl/TabControlEvents.h"

namespace {

using seams::DialogAnswer;

class PagesTest : public MainWindowTest {
 protected:
  // Pages A, B, C (tab 0 renamed to A); page k holds items "<name>1", "<name>2"
  // with k + 1 distinct images.
  void ThreePages() {
    form->TabControl1->Tabs().Put(0, "A");
    const char* names[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        form->CreatePageSlot(k);
        form->TabControl1->Tabs().Add(names[k]);
      }
      std::string n = names[k];
      // The last value is the image index: item 1 uses image 0 and item 2 image k, the last of its
      // page. An item fills seven lines, hence the 14 lines expected of page C later.
      SetLines(k, Records({{n + "1", "/" + n, "0", 10, 20, 0}, {n + "2", "/" + n, "0", 90, 20, k}}));
      // Each image has a colour of its own: 0x100000 times the page's number from 1, plus the
      // image's index. The third image of C is thus 0x300002.
      for (int i = 0; i <= k; ++i) form->PageImages[k]->Add(Picture(0x100000u * static_cast<unsigned>(k + 1) + i), nullptr);
    }
    form->LoadPageToView(0);
  }
  // The vector owns the bitmaps. The returned pointer stays good while the vector grows, as only
  // the unique_ptr moves.
  TBitmap* Picture(unsigned rgb) {
    pictures.emplace_back(std::make_unique<TBitmap>());
    pictures.back()->SetSize(32, 32, static_cast<TColor>(rgb));
    return pictures.back().get();
  }
  // The colour of the image a row of the view shows.
  TColor ImageOf(int row) {
    TBitmap b;
    b.SetImage(form->ListView1->LargeImages()->Image(form->ListView1->Items()[row]->ImageIndex()));
    return b.Pixel(0, 0);
  }
  // Item 0 is no hidden page, so the list starts at 1. The tag is the offset from HiddenSlotBase:
  // the entry C:1 has its lines in slot HiddenSlotBase + 1.
  std::vector<std::string> HiddenMenu() {
    std::vector<std::string> out;
    for (int i = 1; i < form->N17->Count(); ++i)
      out.push_back(form->N17->Items(i)->Caption() + ":" + IntToStr(form->N17->Items(i)->Tag));
    return out;
  }
  void Pick(int tab) { TabControlEvents::UserSelect(form->TabControl1, tab); }
  std::vector<std::unique_ptr<TBitmap>> pictures;
};

TEST_F(PagesTest, AddingAPageAsksItsNameAtOnce) {
  seams::ScriptAnswer(DialogAnswer::Cancel());
  form->AddPage->Click();
  seams::ScriptAnswer(DialogAnswer::Typed(DesktopPageCaption));
  form->AddPage->Click();
  seams::ScriptAnswer(DialogAnswer::Ok());
  form->RenamePage->Click();
  // The cancelled query leaves the default caption, and Ok without typed text gives the last page
  // an empty name.
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"よく使うフォルダ", "新しいページ", ""}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 2);
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  // Both adds and the rename ask once, and the reserved name brings a message as the third dialog.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].caption, "ページ名入力");
  EXPECT_EQ(shown[0].prompt, "ページ名を入力して下さい。");
  EXPECT_EQ(shown[0].text, "");
  EXPECT_EQ(shown[2].text, "この名称は使用出来ません");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

// The page list ends the visible pages at a line "//HIDE PAGES//": a page
// of that name would take every later page with it at the next start.
TEST_F(PagesTest, TheNamesThePageListReservesAreRefused) {
  ThreePages();
  for (const char* name : {DesktopPageCaption, "//HIDE PAGES//"}) {
    form->TabControl1->SetTabIndex(1);
    seams::ScriptAnswer(DialogAnswer::Typed(name));
    form->RenamePage->Click();
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"inputquery|", "message|この名称は使用出来ません"})) << name;
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"A", "B", "C"})) << name;
  }
  // Closing and opening again shows that no refused name reached the saved list and that page C
  // still has its items.
  form->Close();
  Reopen();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Lines(2).size(), 14u);
}

TEST_F(PagesTest, TheTabStripHoldsAt254Tabs) {
  // Adds 252 tabs to the one present, so the next add makes 254, the last one allowed.
  for (int k = 1; k < 253; ++k) {
    form->CreatePageSlot(k);
    form->TabControl1->Tabs().Add("p");
  }
  seams::ScriptAnswer(DialogAnswer::Cancel());
  form->AddPage->Click();
  EXPECT_EQ(form->TabControl1->Tabs().Count(), 254);
  EXPECT_EQ(form->TabControl1->TabIndex(), 253);
  Dialogs();
  form->AddPage->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("message|") + PageOverflow});
  EXPECT_EQ(form->TabControl1->Tabs().Count(), 254);
}

TEST_F(PagesTest, DeletingAPageMovesTheLaterOnesDown) {
  ThreePages();
  Pick(1);
  seams::ScriptAnswer(DialogAnswer::Cancel());
  form->deletePage->Click();
  EXPECT_EQ(TabCaptions().size(), 3u);
  seams::ScriptAnswer(DialogAnswer::Ok());
  form->MoveSourcePage = 2;  // a pending page move is dropped
  form->deletePage->Click();
  EXPECT_EQ(form->MoveSourcePage, -1);
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "現在表示されているページを削除します。\nよろしいですか？");
  EXPECT_EQ(shown[0].caption, "ページ削除");
  EXPECT_EQ(shown[0].flags, MB_OKCANCEL);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  // C moved from slot 2 to slot 1, which leaves slot 2 empty. The colour of its third image,
  // checked below, shows that the pictures moved along.
  EXPECT_FALSE(form->PageLines[2]);
  Pick(1);
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"C1", "C2"}));
  EXPECT_EQ(ImageOf(1), static_cast<TColor>(0x300002));

  seams::ScriptAnswer(DialogAnswer::Ok());
  Pick(0);
  form->deletePage->Click();
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"C"});
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"C1", "C2"}));
  Dialogs();
  form->deletePage->Click();
  // The last page is refused at once, without the question first.
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"message|これ以上の削除は出来ません。"});
}

TEST_F(PagesTest, TheLastOrdinaryPageBesideTheDesktopPageStays) {
  form->CreatePageSlot(1);
  form->TabControl1->Tabs().Add(DesktopPageCaption);
  Pick(1);
  // Two tabs are present, but the desktop page may not be the only one left, so deleting and
  // hiding are both refused.
  form->deletePage->Click();
  form->N18->Click();
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"message|これ以上の削除は出来ません。", "message|これ以上は隠せません。"}));
  EXPECT_EQ(TabCaptions().size(), 2u);
}

TEST_F(PagesTest, HiddenPagesComeBackAsTheLastTabExactlyAsTheyWere) {
  ThreePages();
  form->TabControl1->Tabs().Add("D");
  form->CreatePageSlot(3);
  const std::vector<std::string> linesOfB = Lines(1);
  for (int i = 0; i < 3; ++i) {
    // After each hide the next page moves up to tab 0, so three rounds hide A, B and C in turn.
    Pick(0);
    form->MoveSourcePage = 1;
    form->N18->Click();
    EXPECT_EQ(form->MoveSourcePage, -1);
  }
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"D"});
  EXPECT_EQ(HiddenMenu(), (std::vector<std::string>{"A:0", "B:1", "C:2"}));
  EXPECT_EQ(form->StatusBar1->Panel(5)->Text(), "3");

  form->MoveSourcePage = 0;
  // Item 2 is B, as item 0 is no page. Restoring it renumbers C from 2 to 1 and moves its lines
  // down a slot.
  form->N17->Items(2)->Click();
  EXPECT_EQ(form->MoveSourcePage, -1);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"D", "B"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  EXPECT_EQ(HiddenMenu(), (std::vector<std::string>{"A:0", "C:1"}));
  EXPECT_EQ(form->StatusBar1->Panel(5)->Text(), "2");
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(ImageOf(1), static_cast<TColor>(0x200001));
  // Writes the view back to slot 1, so that the lines can be compared with those kept before the
  // hiding.
  form->SavePageFromView(1);
  EXPECT_EQ(Lines(1), linesOfB);
  EXPECT_EQ(Lines(HiddenSlotBase + 1)[0], "C1");
  EXPECT_FALSE(form->PageLines[HiddenSlotBase + 2]);
  form->SubPage0->Click();
  EXPECT_EQ(HiddenMenu().size(), 2u);
}

// A page's name is the user's text: in the hidden-pages menu an "&" of it
// shows as it is, marking no mnemonic, and the name comes back whole.
TEST_F(PagesTest, AHiddenPageShowsItsNameInTheMenuAsItIs) {
  ThreePages();
  form->TabControl1->Tabs().Put(0, "Photos & Media");
  form->TabControl1->Tabs().Put(1, "R&D");
  for (int i = 0; i < 2; ++i) {
    Pick(0);
    form->N18->Click();
  }
  const QList<QAction*> shown = MenuWidgets::SubMenuOf(form->N17)->actions();
  ASSERT_EQ(shown.size(), 3);
  // iconText drops a single "&" as a mnemonic mark, so "R&D" comes out whole only if the menu text
  // doubled it.
  EXPECT_EQ(shown[1]->iconText().toStdString(), "Photos & Media");
  EXPECT_EQ(shown[2]->iconText().toStdString(), "R&D");
  EXPECT_EQ(HiddenMenu(), (std::vector<std::string>{"Photos & Media:0", "R&D:1"}));
  form->N17->Items(1)->Click();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"C", "Photos & Media"}));
  EXPECT_EQ(MenuWidgets::SubMenuOf(form->N17)->actions()[1]->iconText().toStdString(), "R&D")
      << "the caption that moved up keeps its text";
}

TEST_F(PagesTest, MovedIconsArePastedOnAnotherPageWithTheirPictures) {
  ThreePages();
  form->ListView1->Items()[0]->SetSelected(true);
  form->ListView1->Items()[1]->SetSelected(true);
  form->iMove->Click();
  EXPECT_TRUE(form->iPaste->Enabled());
  // Two items of seven lines, and one more line before them.
  EXPECT_EQ(form->WM0->Lines().Count(), 15);
  EXPECT_EQ(form->WM0->Lines()[1], "A2") << "last selected first";
  EXPECT_EQ(ViewCaptions().size(), 0u);
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "0");

  Pick(2);
  form->ListView1->ClearSelection();
  form->icopy->Click();  // nothing selected: the clipboard stays
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"message|コピー、移動するアイコンを選択して下さい"});
  EXPECT_TRUE(form->iPaste->Enabled());

  // The source page goes before the paste: the clipboard kept its pictures.
  Pick(0);
  seams::ScriptAnswer(DialogAnswer::Ok());
  form->deletePage->Click();
  EXPECT_EQ(Dialogs().size(), 1u);
  // With A deleted, C has moved from tab 2 to tab 1.
  Pick(1);
  form->iPaste->Click();
  EXPECT_FALSE(form->iPaste->Enabled());
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"C1", "C2", "A2", "A1"}));
  // Page A had a single image, which both of its items used.
  EXPECT_EQ(ImageOf(2), static_cast<TColor>(0x100000));
  EXPECT_EQ(ImageOf(3), static_cast<TColor>(0x100000));
  TListItem* pasted = form->ListView1->Items()[2];
  EXPECT_EQ(pasted->Left(), 90);
  EXPECT_EQ(pasted->SubItems()[4], IntToStr(pasted->ImageIndex()));
  // C had images 0 to 2, so the pasted one is added as 3 and the item's stored index follows it.
  EXPECT_EQ(pasted->ImageIndex(), 3);
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "4");
}

}  // namespace
