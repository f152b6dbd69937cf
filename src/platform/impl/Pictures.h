// Pictures from files that the user names, and the limits that keep a huge
// or deliberately expensive one from freezing the window or filling the
// memory. Platform-internal.
//
// An icon path may name any file, and whatever it names is shown in a
// 32 x 32 slot, so no picture is worth much work: one over a limit reads
// as a picture that does not decode.
#pragma once

#include "Internal.h"

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace files {
class RegularFile;
}

namespace pictures {

// The most pixels a raster picture may have (2048 x 2048, 16 MiB at 32
// bits): eight times the largest icon size of Windows and of the icon
// themes, enough for a screenshot someone picks as a picture, and decoded
// in tens of milliseconds. Checked against the picture's header before
// anything is decoded.
constexpr std::int64_t kMaxPixels = 2048 * 2048;

// The most bytes read of a file that names a picture or an icon source. A
// raster picture at kMaxPixels stored without compression fits with room
// to spare; real icon files stay below 2 MiB.
constexpr std::size_t kMaxFileBytes = 32u << 20;

// The most bytes of a scalable (SVG) picture. Its cost grows with its
// elements, not its pixels: 1 MiB of stroked paths takes about a quarter
// of a second to draw, and the largest icon of the system's themes is
// 45 KB.
constexpr std::size_t kMaxScalableBytes = 1u << 20;

// What each cache of decoded pictures keeps at most: 4,096 files, and
// 16 MiB of pixels (1,024 icons at 64 x 64, 4,096 at 32 x 32). The start-up
// load keeps a memo of its own, so the caches serve only pictures used
// again soon after.
constexpr std::size_t kCachedFiles = 4096;
constexpr std::size_t kCachedBytes = 16u << 20;

// A picture from bytes, read as format (a Qt format name such as "png",
// "svg", "xpm" or "bmp"; empty: as its content says). A scalable picture is
// rendered to fit size x size pixels, its proportions kept, whatever size it
// states; a compressed one (svgz) is refused, since its size says nothing of
// what it unpacks to. A raster picture is decoded at its own size. Null when
// the picture is damaged, over a limit or of no format Qt reads.
QImage Read(const QByteArray& bytes, const QByteArray& format, int size);

// The picture in an open file, read as Read reads bytes; null too when the
// file holds more bytes than the format's limit.
QImage ReadFile(const files::RegularFile& file, const QByteArray& format, int size);

// The picture in the regular file at path, read as its extension names
// (else as its content says); see ReadFile. A pipe, socket or device is
// never opened.
QImage ReadFile(const std::string& path, int size);

// The format that a path's extension names, in lower case ("png"); empty
// when the name has no extension.
QByteArray FormatOf(const std::string& path);

// While one lives, Qt's image readers refuse to allocate a picture of more
// than kMaxPixels at 8 bytes a pixel, the deepest format Qt decodes into.
// Read keeps its limits itself; this serves readers it does not reach, such
// as QIcon's. Only the GUI thread reads pictures.
class AllocationLimit {
 public:
  AllocationLimit();
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

 private:
  int saved_;
};

}  // namespace pictures
