// The arrow keys' step between freely placed icons.
//
// What it copies of the icon-mode list view: an arrow key goes to the
// nearest icon whose centre lies that way, keeping to the row or column where
// one is near; at the view's edge it stays. Icons on one spot are stepped
// through in item order, where the list view would skip all but one of
// them. Left out: wrapping to the next row at a row's end, and the rectangle
// of an extended selection (the view extends by item order, as its
// Shift+click does).
#include "IconNavigation.h"

#include <cstdlib>
#include <limits>

int NearestIconInDirection(const std::vector<TPoint>& centres, int from, IconDirection direction) {
  if (from < 0 || from >= static_cast<int>(centres.size())) return -1;
  const TPoint origin = centres[static_cast<size_t>(from)];
  int best = -1;
  long long bestScore = std::numeric_limits<long long>::max();
  for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
    if (i == from) continue;
    // Widened first: positions come from data files and may lie anywhere.
    const long long dx = static_cast<long long>(centres[static_cast<size_t>(i)].x) - origin.x;
    const long long dy = static_cast<long long>(centres[static_cast<size_t>(i)].y) - origin.y;
    long long along = 0, across = 0;
    switch (direction) {
      case IconDirection::Left: along = -dx, across = dy; break;
      case IconDirection::Right: along = dx, across = dy; break;
      case IconDirection::Up: along = -dy, across = dx; break;
      case IconDirection::Down: along = dy, across = dx; break;
    }
    const bool forward = direction == IconDirection::Right || direction == IconDirection::Down;
    if (along == 0 && across == 0) {
      // Stacked: the next one in item order that way, before anything else.
      // Going forward the first found after `from` is the nearest; going
      // back the last found before it.
      if (forward ? i < from : i > from) continue;
      if (forward && bestScore == 0) continue;
      bestScore = 0;
      best = i;
      continue;
    }
    if (along <= 0) continue;
    const long long score = along + 2 * std::llabs(across);
    if (score < bestScore || (score == bestScore && !forward)) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}
