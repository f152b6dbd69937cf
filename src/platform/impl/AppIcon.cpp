#include "AppIcon.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "AppIconSvg.h"
#include "Associations.h"

namespace app_icon {

namespace {

// The built-in picture drawn at the sizes desktops ask for, each from the
// vector drawing itself, so none is a blurred copy of another.
QIcon BuiltInIcon() {
  QIcon icon;
  const QByteArray svg = QByteArray::fromRawData(kAppIconSvg, sizeof kAppIconSvg - 1);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QBuffer buffer;
    buffer.setData(svg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace

void Install() {
  QGuiApplication::setDesktopFileName(kAppId);
  assoc::PrepareIconTheme();
  QIcon icon = QIcon::fromTheme(kAppId);
  if (icon.isNull()) icon = BuiltInIcon();
  QGuiApplication::setWindowIcon(icon);
}

}  // namespace app_icon
