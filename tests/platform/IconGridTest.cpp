// The icon grid as plain geometry: no application, no widget.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "impl/IconGrid.h"

namespace {

// Cells are compared and printed through this type: the vectors in EXPECT_EQ need its ==, and
// gtest finds the << below by argument lookup, so both stay in this namespace.
struct Pos {
  int x, y;
  bool operator==(const Pos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pos& p) { return os << "(" << p.x << "," << p.y << ")"; }

// Each case plays a script on a fresh grid and lists the cells handed out.
TEST(IconGrid, NextFreeCellFillsRowByRowAndTakesFreedCellsFirst) {
  struct Case {
    const char* what;
    int columns;
    std::function<std::vector<Pos>(IconGrid&)> script;
    std::vector<Pos> expected;
  };
  // Asking for a free cell does not reserve it; the +1 does, so each round moves on to another
  // cell.
  auto take = [](IconGrid& grid, int n) {
    std::vector<Pos> out;
    for (int i = 0; i < n; ++i) {
      const TPoint p = grid.NextFreeCell();
      grid.Occupy(p.x, p.y, +1);
      out.push_back({p.x, p.y});
    }
    return out;
  };
  const std::vector<Case> cases = {
      {"rows of three", 3, [&](IconGrid& g) { return take(g, 5); }, {{0, 0}, {75, 0}, {150, 0}, {0, 75}, {75, 75}}},
      {"a corner anywhere in a cell fills it", 3,
       [&](IconGrid& g) {
         // 80 / 75 is column 1 and 10 / 75 is row 0, so (75, 0) is skipped.
         g.Occupy(80, 10, +1);
         return take(g, 2);
       },
       {{0, 0}, {150, 0}}},
      {"a freed cell is taken again before later ones", 2,
       [&](IconGrid& g) {
         take(g, 3);
         g.Occupy(75, 0, -1);
         return take(g, 2);
       },
       {{75, 0}, {75, 75}}},
      {"two items in a cell: it is free only when both left", 2,
       [&](IconGrid& g) {
         g.Occupy(0, 0, +1);
         g.Occupy(10, 10, +1);
         // Occupancy is a count per cell: 2 falls to 1 here, so (0, 0) stays taken until the
         // second -1.
         g.Occupy(0, 0, -1);
         std::vector<Pos> out = take(g, 1);
         g.Occupy(10, 10, -1);
         std::vector<Pos> more = take(g, 1);
         out.insert(out.end(), more.begin(), more.end());
         return out;
       },
       {{75, 0}, {0, 0}}},
      {"corners left of or above the grid fill nothing", 2,
       [&](IconGrid& g) {
         // Plain integer division would round -5 / 75 to column 0 and wrongly fill the first cell.
         g.Occupy(-5, 0, +1);
         g.Occupy(0, -75, +1);
         return take(g, 1);
       },
       {{0, 0}}},
      {"an item right of the columns does not fill a cell of them", 2,
       [&](IconGrid& g) {
         g.Occupy(300, 0, +1);
         return take(g, 3);
       },
       {{0, 0}, {75, 0}, {0, 75}}},
      {"fewer columns number the cells anew", 4,
       [&](IconGrid& g) {
         take(g, 3);
         // Row 0 still holds both remaining columns, so filling goes on at (0, 75).
         g.SetColumns(2);
         return take(g, 2);
       },
       {{0, 75}, {75, 75}}},
  };
  for (const Case& c : cases) {
    IconGrid grid;
    grid.SetColumns(c.columns);
    EXPECT_EQ(c.script(grid), c.expected) << c.what;
  }
}

TEST(IconGrid, ColumnMajorCellsAndTheirIndexes) {
  struct Case {
    int index, rows;
    Pos cell;
  };
  // Index 9 with 4 rows is column 9 / 4 = 2, row 9 % 4 = 1, hence (150, 75). Zero rows count as
  // one.
  const Case cases[] = {
      {0, 4, {0, 0}}, {3, 4, {0, 225}}, {4, 4, {75, 0}}, {9, 4, {150, 75}}, {2, 1, {150, 0}}, {2, 0, {150, 0}},
  };
  for (const Case& c : cases) {
    const TPoint p = IconGrid::ColumnMajorCell(c.index, c.rows);
    EXPECT_EQ((Pos{p.x, p.y}), c.cell) << c.index << " in columns of " << c.rows;
    if (c.rows > 0) {
      EXPECT_EQ(IconGrid::ColumnMajorIndexAt(p, c.rows), c.index);
      // An offset of 74 is the last pixel of a 75-pixel cell, so it still gives the same index.
      EXPECT_EQ(IconGrid::ColumnMajorIndexAt({p.x + 74, p.y + 74}, c.rows), c.index);
    }
  }
  EXPECT_EQ(IconGrid::ColumnMajorIndexAt({-1, 0}, 4), -1);
  // y = 300 is row 4, one past the last of four rows.
  EXPECT_EQ(IconGrid::ColumnMajorIndexAt({0, 300}, 4), -1);
  // Only whole cells count, 560 / 75 giving 7, but never fewer than one column.
  EXPECT_EQ(IconGrid::ColumnsFor(560), 7);
  EXPECT_EQ(IconGrid::ColumnsFor(10), 1);
  EXPECT_EQ(IconGrid::RowsFor(600), 8);
}

}  // namespace
