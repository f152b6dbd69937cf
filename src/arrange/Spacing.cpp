/*
 * Ranks indexes rather than the coordinates themselves, so each result still names its entry in
 * the caller's list.
 */
#include "arrange/Spacing.h"

#include <utility>

std::vector<TSpacedEntry> EvenSpacing(const std::vector<int>& coordinates) {
  const std::size_t m = coordinates.size();
  // Also keeps the division below from a zero gap count.
  if (m < 2) return {};
  std::vector<std::size_t> order(m);
  for (std::size_t i = 0; i < m; ++i) order[i] = i;
  for (std::size_t i = 0; i + 1 < m; ++i)
    for (std::size_t j = i + 1; j < m; ++j)
      if (coordinates[order[i]] > coordinates[order[j]]) std::swap(order[i], order[j]);
  const int first = coordinates[order.front()];
  // Coordinates 10, 0, 25 give order 1, 0, 2 and step 25 / 2 = 12, so values 0, 12, 24: the last
  // entry may move too.
  const int step = (coordinates[order.back()] - first) / static_cast<int>(m - 1);
  std::vector<TSpacedEntry> spaced;
  spaced.reserve(m);
  for (std::size_t j = 0; j < m; ++j) spaced.push_back({order[j], first + step * static_cast<int>(j)});
  return spaced;
}
