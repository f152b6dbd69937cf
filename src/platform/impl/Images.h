// The pixels behind TImage. Platform-internal.
#pragma once

#include <QImage>

#include "Graphics.h"

class TImageData {
 public:
  explicit TImageData(QImage img) : image(std::move(img)) {}
  QImage image;
};

// The picture of an icon handle that ExtractIconA gave and DestroyIcon has
// not released; null for null, 1, and any other value.
TImage IconImage(HICON icon);

inline TImage MakeImage(QImage image) {
  if (image.isNull()) return nullptr;
  return std::make_shared<const TImageData>(std::move(image));
}
