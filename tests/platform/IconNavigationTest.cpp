// The arrow keys' step between icons as plain geometry: centres in, index out.
#include <gtest/gtest.h>

#include <vector>

#include "impl/IconNavigation.h"

namespace {

TEST(IconNavigation, AnArrowGoesToTheNearestIconThatWayKeepingToItsRowOrColumn) {
  using D = IconDirection;
  // A grid of rows of three, 75 apart, with a short last row:
  //   0 1 2
  //   3 4 5
  //   6
  const std::vector<TPoint> grid = {{35, 18}, {110, 18}, {185, 18}, {35, 93}, {110, 93}, {185, 93}, {35, 168}};
  // Icons off the grid: 1 lies a little lower and nearer than 2 on the
  // right of 0; 3 shares 0's centre.
  const std::vector<TPoint> loose = {{100, 100}, {140, 180}, {250, 100}, {100, 100}, {100, -5000}};
  struct Case {
    const char* what;
    const std::vector<TPoint>& centres;
    int from;
    D direction;
    int expected;
  };
  const Case cases[] = {
      {"right along a row", grid, 0, D::Right, 1},
      {"left along a row", grid, 2, D::Left, 1},
      {"down a column", grid, 1, D::Down, 4},
      {"up a column", grid, 6, D::Up, 3},
      {"right at a row's end stays", grid, 2, D::Right, -1},
      {"left at a row's start stays", grid, 3, D::Left, -1},
      {"up in the first row stays", grid, 1, D::Up, -1},
      {"down over a short last row goes to its nearest icon", grid, 2, D::Down, 5},
      {"down from the row above a short last row", grid, 5, D::Down, 6},
      {"the same row wins over a nearer icon beside it", loose, 3, D::Right, 2},
      {"an icon at the same centre lies back by item order", loose, 3, D::Left, 0},
      {"a far icon is still found", loose, 0, D::Up, 4},
      {"from out of range", grid, 7, D::Right, -1},
      {"from none", grid, -1, D::Right, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearestIconInDirection(c.centres, c.from, c.direction), c.expected) << c.what;
}

// After an alignment several icons may share one spot: Right and Down step
// through them in item order and then on, Left and Up back from the last, so
// every icon is reached. Icons 1, 2 and 4 are stacked between 0 on the left and 3 on the
// right; 5 lies below them.
TEST(IconNavigation, StackedIconsAreReachedInItemOrder) {
  using D = IconDirection;
  const std::vector<TPoint> stack = {{0, 0}, {75, 0}, {75, 0}, {150, 0}, {75, 0}, {75, 75}};
  struct Case {
    int from;
    D direction;
    int expected;
  };
  const Case cases[] = {
      {0, D::Right, 1}, {1, D::Right, 2}, {2, D::Right, 4}, {4, D::Right, 3},
      {3, D::Left, 4},  {4, D::Left, 2},  {2, D::Left, 1},  {1, D::Left, 0},
      {1, D::Down, 2},  {4, D::Down, 5},  {4, D::Up, 2},    {1, D::Up, -1},
      {5, D::Up, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearestIconInDirection(stack, c.from, c.direction), c.expected)
        << "from " << c.from << " direction " << static_cast<int>(c.direction);
}

TEST(IconNavigation, TiesGoToTheFirstInItemOrderThatWayAndFarPositionsDoNotOverflow) {
  const std::vector<TPoint> tie = {{0, 0}, {50, 10}, {50, -10}, {100, 0}};
  EXPECT_EQ(NearestIconInDirection(tie, 0, IconDirection::Right), 1);
  EXPECT_EQ(NearestIconInDirection(tie, 3, IconDirection::Left), 2);
  const std::vector<TPoint> far = {{-2147483000, 0}, {2147483000, 2147483000}, {2147483000, 0}};
  EXPECT_EQ(NearestIconInDirection(far, 0, IconDirection::Right), 2);
  EXPECT_EQ(NearestIconInDirection(far, 2, IconDirection::Left), 0);
}

}  // namespace
