// The arithmetic of even spacing, apart from any view: coordinates in,
// order and coordinates out.
#pragma once

#include <cstddef>
#include <vector>

// One step of an even spacing: the entry (an index into the coordinates as
// given) and the coordinate it gets.
struct TSpacedEntry {
  std::size_t Entry;
  int Value;
};

// The selected items' coordinates in index order, spread at equal distances
// between the outermost two. The entries come in the order of the exchange
// sort: an entry swaps with a later one only when its coordinate is strictly
// greater, so equal coordinates keep the order the sort's own swaps give.
// The first keeps its coordinate; the j-th gets first + step * j, where step
// is the span divided by the gaps, the remainder dropped. Fewer than two
// coordinates give nothing.
std::vector<TSpacedEntry> EvenSpacing(const std::vector<int>& coordinates);
