// Renders the application's scalable icon as a PNG picture of one size, at
// build time, for the desktops and docks that look for pictures of fixed
// sizes in the icon theme. Qt's own SVG reader draws it, so the pictures
// match what the program itself shows.
//   render-icon ICON.svg SIZE OUT.png
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render-icon ICON.svg SIZE OUT.png\n");
    return 2;
  }
  // The reader finds its SVG plugin through the application's plugin paths.
  QCoreApplication app(argc, argv);
  const int size = std::atoi(argv[2]);
  QImageReader reader(QString::fromLocal8Bit(argv[1]), "svg");
  reader.setScaledSize(QSize(size, size));
  QImage image = reader.read();
  if (image.isNull() || size <= 0) {
    std::fprintf(stderr, "render-icon: cannot draw %s at %d pixels: %s (Qt's SVG plugin comes with libqt6svg6)\n",
                 argv[1], size, qPrintable(reader.errorString()));
    return 1;
  }
  image.convertTo(QImage::Format_ARGB32);
  QImageWriter writer(QString::fromLocal8Bit(argv[3]), "png");
  if (!writer.write(image)) {
    std::fprintf(stderr, "render-icon: cannot write %s: %s\n", argv[3], qPrintable(writer.errorString()));
    return 1;
  }
  return 0;
}
