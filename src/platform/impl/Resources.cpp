// The pictures that come with the program, drawn here rather than taken from
// image files so that nothing outside the program is needed. They are drawn
// in logical coordinates onto a canvas of the display's pixels, so they are
// as sharp at 200 % as at 100 %.
#include <QPainter>
#include <QPainterPath>

#include "Images.h"

namespace {

QImage Canvas() {
  QImage image(DevicePixels(32), DevicePixels(32), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return ShownAt(std::move(image), 32);
}

QImage Folder() {
  QImage image = Canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor outline(150, 110, 10);
  QPainterPath back;
  back.moveTo(2.5, 7.5);
  back.lineTo(11.5, 7.5);
  back.lineTo(14.5, 10.5);
  back.lineTo(28.5, 10.5);
  back.lineTo(28.5, 26.5);
  back.lineTo(2.5, 26.5);
  back.closeSubpath();
  p.setPen(QPen(outline, 1));
  p.setBrush(QColor(230, 180, 40));
  p.drawPath(back);
  QPainterPath front;
  front.moveTo(2.5, 26.5);
  front.lineTo(6.5, 14.5);
  front.lineTo(31.0, 14.5);
  front.lineTo(28.5, 26.5);
  front.closeSubpath();
  QLinearGradient light(0, 14, 0, 27);
  light.setColorAt(0, QColor(255, 236, 120));
  light.setColorAt(1, QColor(250, 205, 60));
  p.setBrush(light);
  p.drawPath(front);
  return image;
}

QImage Question() {
  QImage image = Canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath balloon;
  balloon.addRoundedRect(QRectF(1.5, 2.5, 29, 21), 9, 9);
  QPainterPath tail;
  tail.moveTo(8, 21);
  tail.lineTo(6, 30);
  tail.lineTo(15, 22);
  tail.closeSubpath();
  balloon = balloon.united(tail);
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawPath(balloon);
  // The question mark as strokes, so it looks the same with every font.
  QPen blue(QColor(20, 60, 220), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(blue);
  p.setBrush(Qt::NoBrush);
  QPainterPath mark;
  mark.moveTo(12, 9.5);
  mark.cubicTo(12, 4.5, 20.5, 4.5, 20.5, 9.5);
  mark.cubicTo(20.5, 12.5, 16, 12.5, 16, 16);
  p.drawPath(mark);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 60, 220));
  p.drawEllipse(QPointF(16, 20), 1.8, 1.8);
  return image;
}

}  // namespace

void TBitmap::LoadFromResourceName(HINSTANCE, const std::string& name) {
  if (name == "FOLDER") {
    image_ = MakeImage(Folder());
  } else if (name == "QUESTION") {
    image_ = MakeImage(Question());
  } else {
    throw EInvalidGraphic("Resource " + name + " not found");
  }
}
