#include "ScreenFit.h"

#include <algorithm>

// Saved bounds come from a file and may be anything: sums are taken in
// 64 bits, so that no edge of an int rectangle overflows.
namespace {

using Long = long long;

Long Right(const ScreenRect& r) { return Long{r.left} + r.width; }
Long Bottom(const ScreenRect& r) { return Long{r.top} + r.height; }

// How many columns of the window's title band lie inside the area; 0 when
// any of the band's rows lies outside it.
Long TitleBandColumns(const ScreenRect& window, const ScreenRect& area) {
  if (window.top < area.top || Long{window.top} + std::min(kTitleBandHeight, window.height) > Bottom(area)) return 0;
  return std::max(0LL, std::min(Right(window), Right(area)) - std::max(window.left, area.left));
}

// The squared distance from the point to the nearest point of the area.
Long DistanceSquared(Long x, Long y, const ScreenRect& area) {
  const Long dx = x < area.left ? area.left - x : std::max(0LL, x - (Right(area) - 1));
  const Long dy = y < area.top ? area.top - y : std::max(0LL, y - (Bottom(area) - 1));
  return dx * dx + dy * dy;
}

bool TitleBarReachable(const ScreenRect& window, const ScreenRect& area) {
  return window.width > 0 && window.height > 0 &&
         TitleBandColumns(window, area) >= std::min(kTitleBandWidth, window.width);
}

}  // namespace

ScreenRect FitOntoScreens(const ScreenRect& saved, const std::vector<ScreenRect>& areas, FitRule rule) {
  std::vector<ScreenRect> usable;
  for (const ScreenRect& area : areas)
    if (area.width > 0 && area.height > 0) usable.push_back(area);
  if (usable.empty()) return saved;

  const ScreenRect* target = nullptr;
  for (const ScreenRect& area : usable)
    if (TitleBarReachable(saved, area) &&
        (!target || TitleBandColumns(saved, area) > TitleBandColumns(saved, *target)))
      target = &area;
  if (target && saved.width <= target->width && saved.height <= target->height &&
      (rule == FitRule::KeepReachable || (saved.left >= target->left && Right(saved) <= Right(*target) &&
                                          Bottom(saved) <= Bottom(*target))))
    return saved;
  if (!target) {
    const Long x = saved.left + Long{saved.width} / 2, y = saved.top + Long{saved.height} / 2;
    target = &usable.front();
    for (const ScreenRect& area : usable)
      if (DistanceSquared(x, y, area) < DistanceSquared(x, y, *target)) target = &area;
  }

  ScreenRect fitted;
  fitted.width = std::clamp(saved.width, 1, target->width);
  fitted.height = std::clamp(saved.height, 1, target->height);
  fitted.left = std::clamp(saved.left, target->left, static_cast<int>(Right(*target) - fitted.width));
  fitted.top = std::clamp(saved.top, target->top, static_cast<int>(Bottom(*target) - fitted.height));
  return fitted;
}
