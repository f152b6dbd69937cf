// Where a window comes back on the screens there are now, when the screen it
// was saved on may be gone, smaller or scaled: plain geometry, with no
// widget. Platform-internal.
//
// Conventions: a rectangle is left, top, width and height in the units of a
// form's bounds, the display's device-independent pixels (at a scale of
// 200 % one unit is two pixels of the screen); it spans [left, left + width)
// and [top, top + height). A window's rectangle is its outer one, frame
// included, so its top rows are the title bar. A screen's rectangle is its
// available area: the screen without the panels and docks the desktop keeps.
#pragma once

#include "Internal.h"

#include <vector>

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The title bar of a window can be grabbed on an area when the window's top
// kTitleBandHeight rows (all of them, for a lower window) lie inside the area
// along at least kTitleBandWidth columns (the whole width, for a narrower
// window). The frame is not known before a window is first shown: the band
// is no higher than the title bars of common themes, so all of it is title
// bar, and wide enough to hit with the mouse.
constexpr int kTitleBandHeight = 20;
constexpr int kTitleBandWidth = 100;

// How a saved rectangle is taken. One saved at the display scale of now is
// where the user left it: it is kept while its title bar can be grabbed
// (KeepReachable). One saved at another scale, or at a scale not known, is
// in units of another size, so that a window that fitted then may hang
// off the screen now: it is kept only where it lies wholly on one area
// (WhollyInside).
enum class FitRule { KeepReachable, WhollyInside };

// The rectangle a window saved at saved is restored to, on screens with these
// available areas (areas without size count as none). A window whose title
// bar can be grabbed on some area and that is no larger than that area comes
// back exactly as saved, even when part of it is off the screen (with
// WhollyInside: only when all of it lies on that area). Any other
// window goes to the area that holds most of its title bar, or, when none
// can, to the area nearest to the window's centre (the first of equally near
// ones); it is shrunk to that area where it is larger, and moved the least
// distance that puts it wholly inside. A fitted rectangle fits: fitting it
// again leaves it. With no areas the saved rectangle is kept.
ScreenRect FitOntoScreens(const ScreenRect& saved, const std::vector<ScreenRect>& areas,
                          FitRule rule = FitRule::KeepReachable);
