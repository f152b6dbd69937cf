#include "Pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cctype>

#include "RegularFiles.h"

namespace pictures {

namespace {

bool IsScalable(const QByteArray& format) { return format == "svg" || format == "svgz"; }

bool WithinPixels(QSize size) {
  return static_cast<std::int64_t>(size.width()) * size.height() <= kMaxPixels;
}

}  // namespace

AllocationLimit::AllocationLimit() : saved_(QImageReader::allocationLimit()) {
  constexpr int kMegabytes = static_cast<int>(kMaxPixels * 8 / (1 << 20));
  QImageReader::setAllocationLimit(kMegabytes);
}

AllocationLimit::~AllocationLimit() { QImageReader::setAllocationLimit(saved_); }

QImage Read(const QByteArray& bytes, const QByteArray& format, int size) {
  const AllocationLimit limit;
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The content decides, so that the limits of the format it really has
  // apply (an SVG named .png is still drawn as an SVG); the name is a hint
  // for formats that carry no signature.
  QByteArray found = QImageReader::imageFormat(&buffer);
  if (found.isEmpty()) found = format;
  buffer.seek(0);
  QImageReader reader(&buffer, found);
  reader.setAutoDetectImageFormat(false);
  const QSize stated = reader.size();
  if (IsScalable(found)) {
    if (found != "svg" || static_cast<std::size_t>(bytes.size()) > kMaxScalableBytes || size <= 0) return {};
    // Rendered at the size it is shown at: a view box of 100,000 units
    // costs what one of 10 does.
    reader.setScaledSize(stated.isValid() && !stated.isEmpty()
                             ? stated.scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                             : QSize(size, size));
  } else if (stated.isValid() && !WithinPixels(stated)) {
    return {};
  }
  QImage image = reader.read();
  // A reader that states no size is held by the allocation limit alone,
  // which lets a picture of one byte a pixel through at eight times the
  // pixels.
  if (image.isNull() || !WithinPixels(image.size())) return {};
  return image;
}

QImage ReadFile(const files::RegularFile& file, const QByteArray& format, int size) {
  const std::size_t most = IsScalable(format) ? kMaxScalableBytes : kMaxFileBytes;
  if (!file.IsOpen() || static_cast<std::uint64_t>(file.Status().st_size) > most) return {};
  // One byte more than allowed tells a file that grew since it was opened.
  std::string bytes;
  if (!file.Read(0, most + 1, bytes) || bytes.size() > most) return {};
  return Read(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), format, size);
}

QImage ReadFile(const std::string& path, int size) {
  const files::RegularFile file(path);
  return ReadFile(file, FormatOf(path), size);
}

QByteArray FormatOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return QByteArray::fromStdString(ext);
}

}  // namespace pictures
