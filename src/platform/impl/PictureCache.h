// Decoded pictures kept from one run to the next, so that a page shown
// again after a restart takes its pictures without decoding a picture file
// that has not changed. Platform-internal.
//
// One file, "pictures" in the user's private cache folder
// (paths::PrivateCacheFolder), holds the pictures of files as TBitmap and
// ExtractIconA decode them, for one display scale. A picture is found by its
// file's path and by what tells one version of the file from another (as
// the freedesktop thumbnail cache does, and stricter): its size, its
// modification and change times to the nanosecond, its inode and its
// device. A picture file changed less than two seconds before it was read
// may change again without its times showing it, so its picture is not
// kept.
//
// The cache is a help, never a source: a file that is missing, unreadable,
// cut short, damaged, of another version, scale or byte order is ignored as
// a whole, and a picture whose pixels do not match their checksum is
// decoded again. Everything the file states is checked before it is used.
// At the first question of the run the header is read, then the index with
// the paths in one piece; each picture's pixels are read when it is asked
// for, from the file held open, never mapped (a file that someone cuts
// short reads short instead of faulting).
//
// At the end of the run, and only when pictures were added, the file is
// written again (a temporary file renamed over it): the pictures added in
// this run, then those found in it, then the rest of the old file, up to
// kMaxEntries pictures and kMaxPixelBytes of pixels.
//
// The file's layout, in the byte order of the machine:
//   header (kHeaderBytes): magic "PLMRPICT", version u32, the number
//     0x01020304 as u32 (tells the byte order), the side in device pixels
//     of a 32-point picture u32, entry count u32, path bytes u32, zero u32,
//     pixel bytes u64, checksum u64 (Checksum of the header with this field
//     zero, the index and the paths);
//   index: count entries of kEntryBytes, ordered by path hash: hash u64
//     (PathHash of source and path), size i64, modified ns i64, changed
//     ns i64, inode u64, device u64, path offset u32 and length u32 (into
//     the paths), pixel offset u32 (into the pixels), width u16, height
//     u16, width in logical pixels u16, source u8, kind u8, pixel checksum
//     u32 (PixelSum);
//   the paths, one after the other, then zeros up to a multiple of 16;
//   the pixels: width x height 32-bit pixels for each picture.
#pragma once

#include "Internal.h"

#include <sys/stat.h>

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace picture_cache {

// Who decoded a picture: a path may be both a bitmap and an icon source.
enum class Source : std::uint8_t { Bitmap = 1, Icon = 2 };

constexpr std::size_t kHeaderBytes = 48;
constexpr std::size_t kEntryBytes = 72;
constexpr std::uint32_t kVersion = 1;
// 16,384 pictures and 32 MiB of pixels: 8,192 pictures of 32 x 32 at
// 100 %, 2,048 at 200 %; a write of the whole cache takes a few
// milliseconds.
constexpr std::size_t kMaxEntries = 16384;
constexpr std::size_t kMaxPixelBytes = 32u << 20;
// Larger pictures are decoded every time: they are no icons.
constexpr int kMaxSide = 512;
constexpr std::size_t kMaxPathBytes = 4096;

// What a picture file gave: its picture, or none (a damaged file).
struct Found {
  bool picture = false;
  QImage image;
};

// The decoded picture of this version of the file, as kept by an earlier
// run; nullopt when the cache has none (or none it trusts).
std::optional<Found> Find(Source source, const std::string& path, const struct stat& st);

// Keeps what the file at path gave (picture null: none) for the next runs,
// when the file's version (st, taken before it was read) has settled.
void Note(Source source, const std::string& path, const struct stat& st, const QImage* picture);

// Writes the cache when pictures were noted in this run. Called when the
// run ends; quiet when the cache folder cannot be had or written.
void Save();

// Forgets the cache of this run, noted pictures included, as the end of a
// process does; the next Find reads the file again.
void Forget();

// Empties the caches of decoded pictures that this run keeps in memory
// (IconFiles.cpp).
void ForgetRecentPictures();

// The checksums of the layout.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size);
std::uint32_t PixelSum(const std::uint8_t* data, std::size_t size);
std::uint64_t PathHash(Source source, std::string_view path);

// The cache file of this user, empty when there is no private cache folder.
std::string CachePath();

// The pure part, for the reader's fuzz target: whether bytes are a whole
// cache file that this program would trust for pictures of pixels device
// pixels a side, and if so every picture in it, each as Find would give it
// (a picture whose pixels do not match their checksum: nullopt).
struct Parsed {
  std::size_t entries = 0;
  std::size_t pictures = 0;  // entries whose pixels were taken
  bool allFound = true;      // every entry filed under its path's hash is found by its key
};
std::optional<Parsed> ParseWhole(const std::string& bytes, int pixels);

}  // namespace picture_cache
