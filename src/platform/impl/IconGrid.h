// The grid that icons lie on, in a list view in icon mode and on the
// desktop. Plain geometry, with no widget: positions in, positions out.
// Platform-internal.
//
// Conventions: a position is the top-left corner of an item's box, in the
// view's content coordinates (0,0 is the top-left of the content, before
// any scrolling). Cells are CellWidth x CellHeight from (0,0); cell (row,
// column) spans [column * CellWidth, (column + 1) * CellWidth) and the same
// for rows. An item lies in the cell that holds its corner. Corners left of
// or above the grid lie in no cell.
#pragma once

#include "Internal.h"

#include <unordered_map>

#include "WinApi.h"

class IconGrid {
 public:
  static constexpr int CellWidth = 75;
  static constexpr int CellHeight = 75;

  // How many cells of a row fit the width, and of a column the height: as
  // many as fit, at least one.
  static int ColumnsFor(int width);
  static int RowsFor(int height);

  // Column-major cells, as an align-left arrangement and the desktop fill
  // them: index 0 at the top left, down each column of rows cells, then the
  // next column. CellAt is -1 for a point left of or above the grid or below
  // its last row.
  static TPoint ColumnMajorCell(int index, int rows);
  static int ColumnMajorIndexAt(TPoint point, int rows);

  // The width that new items are placed in, row by row.
  void SetColumns(int columns);
  int Columns() const { return columns_; }

  // An item's corner now lies at (left, top) (delta +1), or no longer does
  // (delta -1).
  void Occupy(int left, int top, int delta);
  void Clear();
  // The top-left corner of the first cell, row by row within Columns(), that
  // holds no item's corner. Amortised constant: cells before the last answer
  // are searched again only when one of them is freed.
  TPoint NextFreeCell();

 private:
  static long long Key(int row, int column);

  int columns_ = 1;
  std::unordered_map<long long, int> occupied_;  // cell -> items whose corner lies in it
  int freeHint_ = 0;                             // no cell before this one is free
};
