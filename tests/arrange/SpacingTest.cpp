// The arithmetic of even spacing, without a view.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "arrange/Spacing.h"

namespace {

TEST(EvenSpacing, SortsByExchangeAndSpreadsBetweenTheOutermost) {
  using Moves = std::vector<std::pair<size_t, int>>;  // entry, new coordinate, in order
  const std::pair<std::vector<int>, Moves> cases[] = {
      {{10, 100, 31}, {{0, 10}, {2, 55}, {1, 100}}},
      {{0, 10, 20, 100}, {{0, 0}, {1, 33}, {2, 66}, {3, 99}}},
      // Equal coordinates keep the order of the sort's own swaps.
      {{5, 5, 1}, {{2, 1}, {1, 3}, {0, 5}}},
      {{7, 7}, {{0, 7}, {1, 7}}},
      {{-30, 30}, {{0, -30}, {1, 30}}},
      {{3}, {}},
      {{}, {}},
  };
  for (const auto& [coordinates, expected] : cases) {
    Moves moves;
    for (const TSpacedEntry& e : EvenSpacing(coordinates)) moves.push_back({e.Entry, e.Value});
    EXPECT_EQ(moves, expected) << ::testing::PrintToString(coordinates);
  }
}

}  // namespace
