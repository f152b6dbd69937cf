// The tab strip's rows as plain geometry: widths in, boxes out.
#include <gtest/gtest.h>

#include <vector>

#include "impl/TabRows.h"

// Found by argument-dependent lookup, so beside TabBox.
void PrintTo(const TabBox& b, std::ostream* os) { *os << "{" << b.x << "," << b.width << ",row " << b.row << "}"; }

namespace {

TEST(TabRows, TabsWrapIntoRowsThatAreStretchedToTheWidth) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    int avail, gap;
    bool multiLine;
    std::vector<TabBox> boxes;
    int rowCount, rowWidth;
  };
  // In these cases rowWidth is the last row's width before stretching: 50 where the tab of 50
  // wraps alone, although its box becomes 100. With widths 10, 10, 10 in 95 pixels, 65 are spare
  // and go out as 21, 22 and 22, so the boxes are 31, 32 and 32 wide and end exactly at 95.
  const std::vector<Case> cases = {
      {"no tabs", {}, 100, 2, true, {}, 0, 0},
      {"one row that fits is not stretched", {30, 40}, 100, 2, true, {{0, 30, 0}, {32, 40, 0}}, 1, 72},
      // 30+2+40 = 72, then 50 does not fit: a second row. The first row's
      // 28 spare pixels go 14 and 14; the second row's 50 go to its tab.
      {"a tab that does not fit starts a row", {30, 40, 50}, 100, 2, true,
       {{0, 44, 0}, {46, 54, 0}, {0, 100, 1}}, 2, 50},
      {"a tab wider than the strip is cut to it", {30, 150}, 100, 0, true, {{0, 100, 0}, {0, 100, 1}}, 2, 100},
      {"the extra pixels are shared out from the left", {10, 10, 10, 95}, 95, 0, true,
       {{0, 31, 0}, {31, 32, 0}, {63, 32, 0}, {0, 95, 1}}, 2, 95},
      {"one line keeps every tab in row 0", {30, 40, 50}, 100, 2, false, {{0, 30, 0}, {32, 40, 0}, {74, 50, 0}}, 1, 124},
  };
  for (const Case& c : cases) {
    const TabRows rows = TabRows::Lay(c.widths, c.avail, c.gap, c.multiLine);
    EXPECT_EQ(rows.boxes, c.boxes) << c.what;
    EXPECT_EQ(rows.rowCount, c.rowCount) << c.what;
    EXPECT_EQ(rows.rowWidth, c.rowWidth) << c.what;
  }
}

TEST(TabRows, TheCurrentRowIsNextToTheClientAndTheOthersFollowInTurn) {
  TabRows rows;
  // The slots follow from the row count alone, so the boxes can stay empty.
  rows.rowCount = 3;
  struct Case {
    int currentRow, rowOffset;
    std::vector<int> slotOfRow;  // rows 0, 1, 2
  };
  // The expected slot is the row's distance after the current row, counted round the three rows,
  // less the offset. For current row 1 and offset 1, row 0 gives 2 - 1 = 1, row 2 gives 1 - 1 = 0,
  // and row 1 gives -1: scrolled out of sight.
  const Case cases[] = {{0, 0, {0, 1, 2}}, {1, 0, {2, 0, 1}}, {2, 0, {1, 2, 0}}, {1, 1, {1, -1, 0}}};
  for (const Case& c : cases) {
    for (int row = 0; row < 3; ++row) {
      const int slot = rows.SlotOf(row, c.currentRow, c.rowOffset);
      EXPECT_EQ(slot, c.slotOfRow[static_cast<size_t>(row)]) << "current " << c.currentRow << ", row " << row;
      if (slot >= 0) {
        // RowInSlot undoes SlotOf, but only for slots from 0 up, as a row out of sight has none.
        EXPECT_EQ(rows.RowInSlot(slot, c.currentRow, c.rowOffset), row);
      }
    }
  }
}

}  // namespace
