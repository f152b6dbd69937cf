#include "IconGrid.h"

#include <algorithm>

int IconGrid::ColumnsFor(int width) { return std::max(1, width / CellWidth); }

int IconGrid::RowsFor(int height) { return std::max(1, height / CellHeight); }

TPoint IconGrid::ColumnMajorCell(int index, int rows) {
  rows = std::max(1, rows);
  return TPoint{(index / rows) * CellWidth, (index % rows) * CellHeight};
}

int IconGrid::ColumnMajorIndexAt(TPoint point, int rows) {
  rows = std::max(1, rows);
  if (point.x < 0 || point.y < 0 || point.y >= rows * CellHeight) return -1;
  return (point.x / CellWidth) * rows + point.y / CellHeight;
}

long long IconGrid::Key(int row, int column) {
  return (static_cast<long long>(row) << 32) | static_cast<unsigned int>(column);
}

void IconGrid::SetColumns(int columns) {
  columns = std::max(1, columns);
  // The cell numbering depends on the columns per row; the hint is only
  // valid for the numbering it was found in.
  if (columns != columns_) freeHint_ = 0;
  columns_ = columns;
}

void IconGrid::Clear() {
  occupied_.clear();
  freeHint_ = 0;
}

void IconGrid::Occupy(int left, int top, int delta) {
  if (left < 0 || top < 0) return;
  const int row = top / CellHeight, column = left / CellWidth;
  const long long key = Key(row, column);
  if (delta > 0) {
    occupied_[key] += delta;
    return;
  }
  auto it = occupied_.find(key);
  if (it == occupied_.end()) return;
  it->second += delta;
  if (it->second > 0) return;
  occupied_.erase(it);
  // A cell right of the searched columns is never handed out, so freeing it
  // cannot move the hint.
  if (column < columns_) freeHint_ = std::min(freeHint_, row * columns_ + column);
}

TPoint IconGrid::NextFreeCell() {
  for (int n = freeHint_;; ++n) {
    const int row = n / columns_, column = n % columns_;
    if (occupied_.find(Key(row, column)) == occupied_.end()) {
      freeHint_ = n;
      return TPoint{column * CellWidth, row * CellHeight};
    }
  }
}
