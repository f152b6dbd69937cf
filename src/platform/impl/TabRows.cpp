/*
 * Places tabs in rows by arithmetic alone, in two passes: the first fills rows from left to right,
 * the second widens the tabs when there are several rows. The slot functions then map between
 * logical rows and the places where they show.
 */
#include "TabRows.h"

#include <algorithm>

TabRows TabRows::Lay(const std::vector<int>& widths, int avail, int gap, bool multiLine) {
  TabRows rows;
  const int count = static_cast<int>(widths.size());
  rows.boxes.assign(widths.size(), TabBox{});
  rows.rowCount = count == 0 ? 0 : 1;
  std::vector<int> rowStarts;
  if (count > 0) rowStarts.push_back(0);
  int x = 0;
  for (int i = 0; i < count; ++i) {
    int w = widths[static_cast<size_t>(i)];
    if (multiLine) {
      w = std::min(w, avail);
      if (x > 0 && x + w > avail) {
        rowStarts.push_back(i);
        ++rows.rowCount;
        x = 0;
      }
    }
    rows.boxes[static_cast<size_t>(i)] = TabBox{x, w, rows.rowCount - 1};
    x += w + gap;
  }
  rows.rowWidth = std::max(0, x - gap);

  // Several rows are stretched to the full width, as Windows does, so that
  // the rows line up when they rotate.
  if (rows.rowCount > 1) {
    rowStarts.push_back(count);
    for (size_t r = 0; r + 1 < rowStarts.size(); ++r) {
      const int first = rowStarts[r], end = rowStarts[r + 1], n = end - first;
      const TabBox& last = rows.boxes[static_cast<size_t>(end - 1)];
      const int extra = avail - (last.x + last.width);
      if (extra <= 0) continue;
      // With 5 extra pixels and 3 tabs, the tabs move by 0, 1 and 3 and grow by 1, 2 and 2, so the
      // row ends exactly at avail.
      for (int k = 0; k < n; ++k) {
        TabBox& b = rows.boxes[static_cast<size_t>(first + k)];
        b.x += extra * k / n;
        b.width += extra * (k + 1) / n - extra * k / n;
      }
    }
  }
  return rows;
}

// Needs rowCount above 0. With 3 rows, row 2 current and no offset, rows 2, 0 and 1 take slots 0,
// 1 and 2.
int TabRows::SlotOf(int row, int currentRow, int rowOffset) const {
  return (row - currentRow + rowCount) % rowCount - rowOffset;
}

int TabRows::RowInSlot(int slot, int currentRow, int rowOffset) const {
  return (slot + rowOffset + currentRow) % rowCount;
}
