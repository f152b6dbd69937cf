/*
 * Drives the alignment, spacing, arrangement and undo commands through the main window's menu
 * items and compares where the rows end up. A test fills a view with rows at known positions,
 * clicks a command, then reads positions back, which also checks the coordinates kept as text in
 * each row. ListView1 and ListView2 are put through the same cases, but the undo, seen through
 * Repeat1, belongs to ListView1 alone. An undo check therefore needs an alignment of ListView1
 * first.
 */
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "SysUtils.h"

namespace {

struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};

// Lets a failed comparison print coordinates; it sits in Pos's own namespace so that googletest
// finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Pos& p) { return os << "(" << p.x << "," << p.y << ")"; }

class AlignmentTest : public MainWindowTest {
 protected:
  // Rows at the given positions whose x and y sub items are stale, so that a
  // command that forgets to rewrite them for unmoved rows shows up.
  void Rows(TListView* view, const std::vector<Pos>& at, const std::vector<int>& selected) {
    view->Items().Clear();
    for (size_t i = 0; i < at.size(); ++i) {
      TListItem* row = view->Items().Add();
      row->SetCaption("r" + IntToStr(static_cast<int>(i)));
      row->SetPosition(at[i].x, at[i].y);
      // Sub items 2 and 3 hold x and y. The -1 matches no position these tests expect, so a row
      // passes Positions only once a command has rewritten both.
      row->SetSubItemsText("/r\r\n0\r\n-1\r\n-1\r\n0");
    }
    view->ClearSelection();
    for (int i : selected) view->Items()[i]->SetSelected(true);
  }
  std::vector<Pos> Positions(TListView* view) {
    std::vector<Pos> out;
    for (int i = 0; i < view->Items().Count(); ++i) {
      TListItem* row = view->Items()[i];
      // The position comes from the row itself and the text is held against it, so a stale sub
      // item fails even where the row stands correctly.
      out.push_back({row->Left(), row->Top()});
      EXPECT_EQ(row->SubItems()[2], IntToStr(row->Left())) << "row " << i;
      EXPECT_EQ(row->SubItems()[3], IntToStr(row->Top())) << "row " << i;
    }
    return out;
  }
  // Opens the page view's context menu, as the user does before choosing.
  void Choose(TMenuItem* item) {
    if (form->PopupMenu1->OnPopup) form->PopupMenu1->OnPopup(form->PopupMenu1);
    item->Click();
  }
};

TEST_F(AlignmentTest, AlignsAndSpacesAsTheMenuSays) {
  struct Case {
    const char* what;
    int tag;
    std::vector<Pos> at;
    std::vector<int> selected;
    std::vector<Pos> expected;
  };
  // In the step 45 case x sorts to 10, 31, 100; (100 - 10) / 2 = 45 puts the middle row at 55.
  // With four rows over 0 to 100 the step is 100 / 3 = 33, so the last row moves to 99. For 5, 5,
  // 1 the sort swaps rows 0 and 2, giving the order 2, 1, 0 and x of 1, 3, 5.
  const std::vector<Case> cases = {
      {"left takes the lowest index's x, not the smallest", 0,
       {{200, 7}, {120, 1}, {0, 2}, {40, 3}, {300, 4}}, {1, 3, 4},
       {{200, 7}, {120, 1}, {0, 2}, {120, 3}, {120, 4}}},
      {"top takes the lowest index's y", 1, {{1, 50}, {2, 10}, {3, 90}}, {0, 2}, {{1, 50}, {2, 10}, {3, 50}}},
      {"even spacing, step 45", 2, {{10, 0}, {100, 5}, {31, 9}}, {0, 1, 2}, {{10, 0}, {100, 5}, {55, 9}}},
      {"even spacing drops the remainder", 2, {{0, 0}, {10, 0}, {20, 0}, {100, 0}}, {0, 1, 2, 3},
       {{0, 0}, {33, 0}, {66, 0}, {99, 0}}},
      {"equal x keep the exchange sort's order", 2, {{5, 0}, {5, 1}, {1, 2}}, {0, 1, 2},
       {{5, 0}, {3, 1}, {1, 2}}},
      {"vertical spacing moves only y", 3, {{7, 10}, {8, 100}, {9, 31}}, {0, 1, 2}, {{7, 10}, {8, 100}, {9, 55}}},
      {"unselected rows stay", 2, {{10, 0}, {500, 500}, {100, 0}, {40, 0}}, {0, 2, 3},
       {{10, 0}, {500, 500}, {100, 0}, {55, 0}}},
  };
  // A case's tag indexes both arrays, so their order must agree.
  TMenuItem* items[] = {form->LeftFit, form->UpFit, form->LR_Even, form->UD_Even};
  TMenuItem* mirror[] = {form->N7, form->N8, form->N9, form->N10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rows(form->ListView1, c.at, c.selected);
    Choose(items[c.tag]);
    EXPECT_EQ(Positions(form->ListView1), c.expected);
    EXPECT_TRUE(form->Repeat1->Enabled());

    // The mirror's entries do the same to the desktop icon rows.
    Rows(form->ListView2, c.at, c.selected);
    mirror[c.tag]->Click();
    EXPECT_EQ(Positions(form->ListView2), c.expected);
  }
}

TEST_F(AlignmentTest, UndoPutsBackTheLastAlignmentOnce) {
  const std::vector<Pos> at = {{10, 40}, {90, 5}, {170, 300}};
  Rows(form->ListView1, at, {0, 1, 2});
  Choose(form->UpFit);
  EXPECT_EQ(Positions(form->ListView1), (std::vector<Pos>{{10, 40}, {90, 40}, {170, 40}}));

  // The automatic arrangement neither records nor touches the undo.
  form->N23->Click();
  const std::vector<Pos> arranged = Positions(form->ListView1);
  EXPECT_EQ(arranged[0], (Pos{0, 0}));
  // Shows that the arrangement really moved the rows; otherwise the undo below would prove less.
  EXPECT_NE(arranged[1], (Pos{90, 40}));
  EXPECT_TRUE(form->Repeat1->Enabled());

  Choose(form->Repeat1);
  // The undo goes back to before the alignment, not to the arranged positions.
  EXPECT_EQ(Positions(form->ListView1), at);
  EXPECT_FALSE(form->Repeat1->Enabled());
}

// The tab placement and style commands show the same page again: the last
// alignment of that page can still be undone.
TEST_F(AlignmentTest, TheUndoOutlivesANewPlaceOfTheTabs) {
  for (TMenuItem* command : {form->N21, form->Type21, form->N20}) {
    SCOPED_TRACE(command->Caption());
    const std::vector<Pos> at = {{10, 40}, {90, 5}, {170, 300}};
    Rows(form->ListView1, at, {0, 1, 2});
    Choose(form->UpFit);
    command->Click();
    EXPECT_TRUE(form->Repeat1->Enabled());
    // Rows are fetched from the view anew, since the command may have rebuilt them.
    for (int i : {0, 1, 2}) form->ListView1->Items()[i]->SetSelected(true);
    Choose(form->Repeat1);
    EXPECT_EQ(Positions(form->ListView1), at);
    EXPECT_FALSE(form->Repeat1->Enabled());
  }
}

TEST_F(AlignmentTest, NothingSelectedChangesNothing) {
  Rows(form->ListView1, {{10, 10}, {50, 50}}, {0, 1});
  Choose(form->LeftFit);
  ASSERT_TRUE(form->Repeat1->Enabled());
  form->ListView1->ClearSelection();
  form->LeftFit->Click();
  // An alignment without a selection must not use up or replace the undo already held.
  EXPECT_TRUE(form->Repeat1->Enabled());

  // Even spacing of a single desktop row moves nothing.
  Rows(form->ListView2, {{10, 10}, {90, 90}}, {1});
  form->N9->Click();
  form->N10->Click();
  // Positions also demands rewritten sub items here, though neither row moved.
  EXPECT_EQ(Positions(form->ListView2), (std::vector<Pos>{{10, 10}, {90, 90}}));
}

TEST_F(AlignmentTest, TheUndoNeverReachesAnotherPageOrTheMirror) {
  AddPages(1);
  Rows(form->ListView1, {{10, 10}, {50, 90}}, {0, 1});
  Choose(form->LeftFit);
  ASSERT_TRUE(form->Repeat1->Enabled());
  KeyUp('N');
  KeyUp('B');
  // Storing a page and loading one both discard the undo, so coming back to the same page does not
  // revive it.
  EXPECT_FALSE(form->Repeat1->Enabled());

  Rows(form->ListView1, {{10, 10}, {50, 90}}, {0, 1});
  Choose(form->LeftFit);
  Rows(form->ListView2, {{300, 10}, {400, 90}}, {0, 1});
  form->N7->Click();
  EXPECT_FALSE(form->Repeat1->Enabled());
  // Aligning the other view dropped the undo without applying it: row 1 stays at x 10 instead of
  // returning to 50.
  EXPECT_EQ(Positions(form->ListView1), (std::vector<Pos>{{10, 10}, {10, 90}}));
}

}  // namespace
