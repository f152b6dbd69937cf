// Which icon an arrow key moves to in a view of freely placed icons. Plain
// geometry, with no widget: positions in, an index out. Platform-internal.
//
// Conventions: a point is an icon's centre in the view's content
// coordinates; y grows downwards. An icon lies in a direction from another
// when its centre is strictly farther that way (Right: a larger x), whatever
// its offset across. Icons stacked on the same centre (an alignment can
// leave them so) go by item order: the later ones lie Right and Down, the
// earlier ones Left and Up, so that the arrows reach every one of them.
#pragma once

#include "Internal.h"

#include <vector>

#include "WinApi.h"

enum class IconDirection { Left, Right, Up, Down };

// The icon an arrow key in that direction goes to from icon `from`: among the
// icons that lie in the direction, the one of the smallest distance along
// the direction plus twice the distance across it, so that an icon of the
// same row (or column) wins over a nearer one beside it. An icon stacked on
// `from` comes first, the nearest in item order. Other ties go to the icon
// that comes first that way in item order: the lower index going Right or
// Down, the higher going Left or Up, so that a stack is entered at the end
// the arrow steps through it from. -1 when no icon lies that way or `from`
// is out of range.
int NearestIconInDirection(const std::vector<TPoint>& centres, int from, IconDirection direction);
