// The pixels behind TImage. Platform-internal.
#pragma once

#include "Internal.h"

#include <QImage>
#include <QSize>
#include <memory>

#include "Graphics.h"

class TImageData {
 public:
  explicit TImageData(QImage img) : image(std::move(img)) {}
  QImage image;
  // The picture as the last image list that had to scale it took it, so
  // that a bitmap shown by many items is scaled once. It never refers back.
  mutable std::shared_ptr<const TImageData> listCopy;
};

// The picture of an icon handle that ExtractIconA gave and DestroyIcon has
// not released; null for null, 1, and any other value.
TImage IconImage(HICON icon);

inline TImage MakeImage(QImage image) {
  if (image.isNull()) return nullptr;
  return std::make_shared<const TImageData>(std::move(image));
}

// Pictures are kept at the display's pixel ratio: a 32 x 32 slot is
// 64 x 64 device pixels at 200 %. Sizes the system sees stay logical.
//
// The ratio is the highest of all screens (1 without an application), so
// that a picture is crisp wherever the window is; a screen of a lower ratio
// draws it smoothly reduced.
qreal DisplayRatio();

// The device pixels of a logical length at DisplayRatio, rounded.
int DevicePixels(int logical);

// A square picture (of DevicePixels(logical) pixels a side, or any other
// size) marked to show at logical pixels a side.
QImage ShownAt(QImage image, int logical);

// A picture's size in logical pixels, rounded.
QSize LogicalSize(const QImage& image);
