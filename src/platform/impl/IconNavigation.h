// Which icon an arrow key moves to in a view of freely placed icons. Plain
// geometry, with no widget: positions in, an index out. Platform-internal.
//
// Conventions: a point is an icon's centre in the view's content
// coordinates; y grows downwards. An icon lies in a direction from another
// when its centre is strictly farther that way (Right: a larger x), whatever
// its offset across; icons with the same centre lie in no direction.
#pragma once

#include "Internal.h"

#include <vector>

#include "WinApi.h"

enum class IconDirection { Left, Right, Up, Down };

// The icon an arrow key in that direction goes to from icon `from`: among the
// icons that lie in the direction, the one of the smallest distance along
// the direction plus twice the distance across it, so that an icon of the
// same row (or column) wins over a nearer one beside it. Ties go to the lower
// index. -1 when no icon lies that way or `from` is out of range.
int NearestIconInDirection(const std::vector<TPoint>& centres, int from, IconDirection direction);
