/*
 * Checks how pages of icons move between their stored text lines and the list view on the main
 * form. A page is a flat list of lines that loading turns into rows and storing turns back, and
 * picking a tab stores the page being left before it shows the new one. With Shift held, the same
 * pick moves the current page to the picked tab's slot instead. Tab captions, stored lines and
 * image lists share one index per page, so the tests compare all three after a change.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <climits>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/TabControlEvents.h"

namespace {

using PageStoreTest = MainWindowTest;

TEST_F(PageStoreTest, PagesRoundTripThroughTheView) {
  const std::vector<std::vector<Item>> pages = {
      {},
      {{"ホーム", "/home/user", "0", 5, 7, 0}},
      {{"a", "/a", "1", -3, 0, 2}, {"", "", "", 0, 0, 0}, {"日本語の名前", "/データ/文書.txt", "/i.ico", 300, 150, 1}},
      // Positions at the ends of int's range are kept, and the view draws them.
      {{"遠く", "/far", "0", 5, 2147483600, 0}, {"端", "/edge", "1", INT_MIN, INT_MAX, 1}},
  };
  for (const auto& items : pages) {
    SetLines(0, Records(items));
    form->LoadPageToView(0);
    // Grabbing the widget forces a real paint, so the positions compared below are those left
    // after drawing, even at INT_MIN and INT_MAX.
    WidgetOf(form)->grab();
    ASSERT_EQ(form->ListView1->Items().Count(), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      TListItem* row = form->ListView1->Items()[static_cast<int>(i)];
      EXPECT_EQ(row->Caption(), items[i].name);
      EXPECT_EQ(row->SubItems().Count(), 5);
      EXPECT_EQ(row->SubItems()[0], items[i].path);
      EXPECT_EQ(row->SubItems()[1], items[i].icon);
      EXPECT_EQ(row->Left(), items[i].x);
      EXPECT_EQ(row->Top(), items[i].y);
      EXPECT_EQ(row->ImageIndex(), items[i].image);
    }
    // Storing also empties the view, which the row count of 0 below confirms.
    form->SavePageFromView(0);
    EXPECT_EQ(Lines(0), Records(items));
    EXPECT_EQ(form->ListView1->Items().Count(), 0);
  }
}

TEST_F(PageStoreTest, LoadingToleratesAShortLastRecordAndStopsAtABadNumber) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> captions;
  };
  std::vector<std::string> shortLast = Records({{"a", "/a", "0", 1, 2, 0}, {"b", "/b", "0", 3, 4, 1}});
  shortLast.pop_back();
  std::vector<std::string> badY = Records({{"a", "/a", "0", 1, 2, 0}, {"b", "/b", "0", 33, 4, 1}, {"c", "/c", "0", 5, 6, 2}});
  // A record takes seven lines: name, path, icon, x, y, image and an empty line. Index 7 + 4 = 11
  // is therefore the y of the second record, "b"; loading keeps "b" but never reaches "c".
  badY[7 + 4] = "abc";
  const Case cases[] = {
      {"last record without its empty line", shortLast, {"a", "b"}},
      {"malformed y", badY, {"a", "b"}},
      {"a single line", {"lonely"}, {}},
      {"no lines", {}, {}},
  };
  // Nothing is stored between cases, so each load must itself clear the rows of the case before:
  // "a single line" expects no rows although "a" and "b" were just shown.
  for (const auto& c : cases) {
    SetLines(0, c.lines);
    form->LoadPageToView(0);
    EXPECT_EQ(ViewCaptions(), c.captions) << c.what;
  }
  // The malformed item keeps what was set before the bad line: sub items and x.
  SetLines(0, badY);
  form->LoadPageToView(0);
  TListItem* b = form->ListView1->Items()[1];
  // Sub items run path, icon, x, y, image, so index 3 holds the raw text of the y line.
  EXPECT_EQ(b->SubItems()[3], "abc");
  EXPECT_EQ(b->Left(), 33);
}

TEST_F(PageStoreTest, PickingATabStoresTheLeftPageAndShowsTheNewOne) {
  AddPages(1);
  SetLines(1, Records({{"x", "/x", "0", 0, 0, 0}, {"y", "/y", "0", 80, 0, 0}}));
  form->ListView1->Items().Add()->SetCaption("new on page 0");
  // The five lines become the sub items. The test sets no Left or Top, yet 5 and 6 are expected as
  // the position in the stored record.
  form->ListView1->Items()[0]->SubItems().SetText("/n\r\n0\r\n5\r\n6\r\n0");

  TabControlEvents::UserSelect(form->TabControl1, 1);

  EXPECT_EQ(Lines(0), Records({{"new on page 0", "/n", "0", 5, 6, 0}}));
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "2");
  EXPECT_EQ(form->StatusBar1->Panel(5)->Text(), "0");
  TListItem* first = form->ListView1->Items()[0];
  EXPECT_TRUE(first->Selected());
  EXPECT_TRUE(first->Focused());
  EXPECT_EQ(form->ListView1->LargeImages(), form->PageImages[1].get());
}

TEST_F(PageStoreTest, TheDesktopIconPageShowsTheMirror) {
  form->CreatePageSlot(1);
  form->TabControl1->Tabs().Add(DesktopPageCaption);
  // An ordinary page resets this panel to "0"; the marker "7" shows that the desktop icon page
  // leaves it alone.
  form->StatusBar1->Panel(5)->SetText("7");
  form->ListView2->Items().Add()->SetCaption("ごみ箱");

  TabControlEvents::UserSelect(form->TabControl1, 1);

  EXPECT_TRUE(form->ListView2->Visible());
  EXPECT_FALSE(form->ListView1->Visible());
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "1");
  EXPECT_EQ(form->StatusBar1->Panel(5)->Text(), "7");

  TabControlEvents::UserSelect(form->TabControl1, 0);
  EXPECT_TRUE(form->ListView1->Visible());
  EXPECT_FALSE(form->ListView2->Visible());
}

TEST_F(PageStoreTest, ShiftMovesThePageBothWays) {
  struct Case {
    int from, to;
    std::vector<std::string> tabs;
  };
  const Case cases[] = {
      {1, 4, {"よく使うフォルダ", "P2", "P3", "P4", "P1", "P5"}},
      {4, 1, {"よく使うフォルダ", "P4", "P1", "P2", "P3", "P5"}},
  };
  bool fresh = true;
  for (const auto& c : cases) {
    // The fixture has already set up the first case; later ones need a fresh form, because a move
    // reorders tabs, lines and images.
    if (!fresh) {
      TearDown();
      SetUp();
    }
    fresh = false;
    AddPages(5);
    // Page k holds k images, so the image lists can be told apart.
    TBitmap picture;
    picture.SetSize(32, 32, clBlue);
    for (int k = 1; k <= 5; ++k)
      for (int i = 0; i < k; ++i) form->PageImages[k]->Add(&picture, nullptr);
    // A plain pick first makes the page to be moved the current one. The caption is then edited
    // only in the view, so the move must not lose unsaved rows.
    TabControlEvents::UserSelect(form->TabControl1, c.from);
    form->ListView1->Items()[0]->SetCaption("edited before the move");

    seams::SetShiftDown(true);
    TabControlEvents::UserSelect(form->TabControl1, c.to);
    // Shift is released before tab 0 is picked below, so that pick changes the page rather than
    // moving it.
    seams::SetShiftDown(std::nullopt);

    EXPECT_EQ(TabCaptions(), c.tabs);
    EXPECT_EQ(form->TabControl1->TabIndex(), c.to);
    EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"edited before the move"});
    EXPECT_EQ(form->ListView1->LargeImages(), form->PageImages[c.to].get());
    EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
    for (int t = 1; t <= 5; ++t) {
      if (t == c.to) continue;
      // The digit in the caption gives the page's original number. After the move from 1 to 4,
      // slot 1 has "P2", so it must hold "I2" at 20, 40 and two images.
      int page = StrToInt(c.tabs[static_cast<size_t>(t)].substr(1));
      EXPECT_EQ(Lines(t), Records({{"I" + IntToStr(page), "/p" + IntToStr(page), "0", 10 * page, 20 * page, 0}}))
          << "slot " << t;
      EXPECT_EQ(form->PageImages[t]->Count(), page) << "slot " << t;
    }
    // The image list moves at once, unlike the lines: after 1 to 4, slot 4 already has the single
    // image of page 1.
    EXPECT_EQ(form->PageImages[c.to]->Count(), c.from);
    // The moved page reaches its new slot at the next store.
    TabControlEvents::UserSelect(form->TabControl1, 0);
    EXPECT_EQ(Lines(c.to)[0], "edited before the move");
  }
}

}  // namespace
