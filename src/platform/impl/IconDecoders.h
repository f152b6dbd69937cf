// Pictures inside Windows icon files and Windows programs, read from bytes in
// memory. Platform-internal.
//
// Every function here takes untrusted bytes: each offset, size and count is
// checked against the buffer before it is read, and anything that does not
// fit gives "nothing" (an empty result or a null QImage). None of them needs
// a running application.
#pragma once

#include "Internal.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace icons {

using Bytes = std::span<const std::uint8_t>;

// One picture listed in an icon directory (of an .ico or .cur file, or of an
// icon group of a program's resources).
struct IconEntry {
  int width = 0;            // 1 to 256 (the directory's 0 means 256)
  int height = 0;           // 1 to 256
  int bitCount = 0;         // 0 when the directory does not say
  std::uint32_t bytes = 0;  // the size of the picture's data
  // Where the data lies: a file offset in an .ico file, the RT_ICON
  // resource ID in a program's icon group.
  std::uint32_t location = 0;
};

// True when the bytes start like an icon (type 1) or cursor (type 2) file:
// reserved word 0, the type, and at least one entry whose directory fits.
bool LooksLikeIconFile(Bytes data);

// True when the first bytes are those LooksLikeIconFile wants, whether or
// not the directory follows: enough of a file to tell whether reading the
// rest is worth it.
bool StartsLikeIconFile(Bytes head);

// The entries of an .ico or .cur file's directory, all of whose data lies
// inside the buffer; empty when the directory is damaged.
std::vector<IconEntry> ParseIconDirectory(Bytes data);

// The indexes of entries from the best one for a square picture of size
// pixels to the worst: the exact size first (deepest colours first), then
// the nearest sizes, a larger picture before an equally near smaller one.
std::vector<std::size_t> PreferenceOrder(const std::vector<IconEntry>& entries, int size);

// The size a picture of an icon states in its own header: a PNG's IHDR, or
// a DIB's width and half its height. Empty when the header cannot be read.
// DecodeIconImage refuses a picture stating more than 1024 pixels a side by
// this, before decoding it.
QSize StatedSize(Bytes data);

// Decodes one icon picture: PNG data (it starts with the PNG signature), or
// a device-independent bitmap of double height (the colour bitmap at 1, 4,
// 8, 16, 24 or 32 bits per pixel, then the 1-bit AND mask). The mask makes
// pixels transparent unless 32-bit colour carries alpha of its own. Null
// when the data is no such picture or is cut short.
QImage DecodeIconImage(Bytes data);

// The picture of an .ico or .cur file nearest to size x size (not scaled):
// the first that decodes of the four entries PreferenceOrder ranks best;
// null when none of them does.
QImage IconFromIconFile(Bytes data, int size);

// True when the bytes are a Windows program or library: "MZ", and at the
// offset the DOS header gives, the PE signature and a PE32 or PE32+
// optional header.
bool LooksLikePortableExecutable(Bytes data);

// The picture of the first icon group of a program's resources nearest to
// size x size (not scaled), chosen as IconFromIconFile chooses; null when
// the program has no icon that decodes.
QImage IconFromPortableExecutable(Bytes data, int size);

// Where a part of a file lies: its offset and length in bytes.
struct FileRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The raw data of the section that holds a program's resource directory,
// so that the program need not be read whole; nothing when the headers are
// damaged (or do not all lie in head) or the program has no resources.
std::optional<FileRange> ResourceSection(Bytes head);

// IconFromPortableExecutable for a program read in two pieces: head, from
// the start of the file (it holds the headers), and section, read from the
// file offset sectionAt (the section ResourceSection gave, or its start).
// Data that lies in neither piece counts as missing.
QImage IconFromPortableExecutable(Bytes head, std::uint64_t sectionAt, Bytes section, int size);

// False when the bytes are a Windows bitmap file (.bmp) whose uncompressed
// rows end before the last pixel, which Qt's reader would accept and fill
// with black. Compressed bitmaps are not checked: their decoder stops where
// the codes do.
bool BitmapPixelsPresent(Bytes data);

// The picture scaled smoothly to fit size x size with its proportions kept,
// centred on a transparent square, as premultiplied 32-bit ARGB; a picture
// of that size keeps its pixels unscaled.
QImage FitToSquare(const QImage& image, int size);

}  // namespace icons
