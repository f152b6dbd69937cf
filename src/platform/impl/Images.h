// The pixels behind TImage. Platform-internal.
#pragma once

#include <QImage>

#include "Graphics.h"

class TImageData {
 public:
  explicit TImageData(QImage img) : image(std::move(img)) {}
  QImage image;
};

inline TImage MakeImage(QImage image) {
  if (image.isNull()) return nullptr;
  return std::make_shared<const TImageData>(std::move(image));
}
