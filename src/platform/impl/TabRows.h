// Where the tabs of a tab strip lie: plain geometry, with no widget.
// Platform-internal.
//
// Coordinates: a tab's x is in row coordinates, 0 at the row's left edge
// (before any margin or horizontal scrolling); its row is its logical row, 0
// being the row that holds the first tab. A strip shows its rows in slots
// counted from the client area outwards: the current tab's row is always in
// slot 0 and the other rows follow in their cyclic order, as a Windows tab
// control rotates its rows.
#pragma once

#include "Internal.h"

#include <vector>

struct TabBox {
  int x = 0;
  int width = 0;
  int row = 0;
  bool operator==(const TabBox&) const = default;
};

struct TabRows {
  std::vector<TabBox> boxes;
  int rowCount = 0;
  int rowWidth = 0;  // the last row's tabs and gaps (without multiLine: all of them)

  // Lays out tabs of the given widths with gap pixels between neighbours.
  // With multiLine a tab that does not fit the rest of a row of avail pixels
  // starts the next (a tab wider than avail is cut to it), and when there
  // are several rows each is stretched to avail, the extra pixels shared out
  // from left to right. Without multiLine every tab is in row 0.
  static TabRows Lay(const std::vector<int>& widths, int avail, int gap, bool multiLine);

  // The slot that shows row when currentRow is the current tab's row and
  // rowOffset rows are scrolled away (negative: scrolled out of sight).
  int SlotOf(int row, int currentRow, int rowOffset) const;
  // The row that slot shows, the other way round.
  int RowInSlot(int slot, int currentRow, int rowOffset) const;
};
