/*
 * Keeps the decoded pixels of picture files in one cache file, so that a later run can show them
 * without decoding them again. The first Find or Note opens the file and checks its whole index;
 * pixels are read and checked only when an entry is asked for. Note collects new pictures in
 * memory, and Save merges them with the old entries into a new file that takes the old one's
 * place. All of this shares the single Run, which Forget resets and the next call opens afresh.
 */
#include "PictureCache.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Images.h"
#include "Paths.h"
#include "World.h"

namespace picture_cache {

namespace {

constexpr char kMagic[8] = {'P', 'L', 'M', 'R', 'P', 'I', 'C', 'T'};
// Stored in the machine's own byte order: a machine of the other order reads 0x04030201 and
// refuses the file, so no number in it needs converting.
constexpr std::uint32_t kByteOrder = 0x01020304;
// A file changed less than this many seconds before it was read may change
// again without its times showing it (they move in clock ticks).
constexpr std::int64_t kSettledSeconds = 2;

// How an entry's pixels are stored: none (the file gives no picture), or
// 32-bit pixels of one of QImage's formats.
enum Kind : std::uint8_t { kNone = 1, kArgb32 = 2, kPremultiplied = 3, kRgb32 = 4 };

// Copies the bytes out because a field may lie at an address not aligned for T, where reading
// through a cast pointer would be undefined.
template <typename T>
T Get(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// T decides how many bytes are overwritten, so the value must have exactly the width of the field,
// and bytes must already reach that far.
template <typename T>
void Set(std::string& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Up to the next multiple of 16: 17 gives 32, while 16 stays 16.
std::size_t RoundUp16(std::size_t n) { return (n + 15) / 16 * 16; }

// Identifies one version of a file. All five values must agree, so an edit that keeps the size and
// sets the old modification time back still shows in the change time, and a file moved into place
// shows in its inode.
struct Stamp {
  std::int64_t size = 0, modified = 0, changed = 0;
  std::uint64_t inode = 0, device = 0;
  bool operator==(const Stamp&) const = default;

  static Stamp Of(const struct stat& st) {
    // Both times in nanoseconds: 2 s and 5 ns become 2000000005.
    return {st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec, st.st_ino, st.st_dev};
  }
};

// One picture file in the index. pathOffset counts from the start of the paths and dataOffset from
// the start of the pixels, not from the start of the file. logical is the width in
// device-independent pixels, so width / logical is the picture's device pixel ratio.
struct Entry {
  std::uint64_t hash = 0;
  Stamp stamp;
  std::uint32_t pathOffset = 0, pathLength = 0, dataOffset = 0;
  std::uint16_t width = 0, height = 0, logical = 0;
  std::uint8_t source = 0, kind = 0;
  std::uint32_t pixelSum = 0;

  // Widening width first keeps the product out of int, which two large 16-bit sides times 4 would
  // overflow.
  std::size_t PixelBytes() const { return kind == kNone ? 0 : std::size_t{width} * height * 4; }
};

// The offsets here and in EncodeEntry describe the same layout, whose last field ends at byte 72.
// Change them together, and raise kVersion so that older files are refused.
Entry DecodeEntry(const std::uint8_t* at) {
  Entry e;
  e.hash = Get<std::uint64_t>(at);
  // Follows the order in which Stamp declares its members.
  e.stamp = {Get<std::int64_t>(at + 8), Get<std::int64_t>(at + 16), Get<std::int64_t>(at + 24),
             Get<std::uint64_t>(at + 32), Get<std::uint64_t>(at + 40)};
  e.pathOffset = Get<std::uint32_t>(at + 48);
  e.pathLength = Get<std::uint32_t>(at + 52);
  e.dataOffset = Get<std::uint32_t>(at + 56);
  e.width = Get<std::uint16_t>(at + 60);
  e.height = Get<std::uint16_t>(at + 62);
  e.logical = Get<std::uint16_t>(at + 64);
  e.source = at[66];
  e.kind = at[67];
  e.pixelSum = Get<std::uint32_t>(at + 68);
  return e;
}

void EncodeEntry(std::string& out, std::size_t at, const Entry& e) {
  Set(out, at, e.hash);
  Set(out, at + 8, e.stamp.size);
  Set(out, at + 16, e.stamp.modified);
  Set(out, at + 24, e.stamp.changed);
  Set(out, at + 32, e.stamp.inode);
  Set(out, at + 40, e.stamp.device);
  Set(out, at + 48, e.pathOffset);
  Set(out, at + 52, e.pathLength);
  Set(out, at + 56, e.dataOffset);
  Set(out, at + 60, e.width);
  Set(out, at + 62, e.height);
  Set(out, at + 64, e.logical);
  out[at + 66] = static_cast<char>(e.source);
  out[at + 67] = static_cast<char>(e.kind);
  Set(out, at + 68, e.pixelSum);
}

// The counts that fix where everything lies: header, entries, paths, padding to a multiple of 16,
// then the pixels. IndexBytes leaves the padding out and DataStart includes it.
struct Header {
  std::uint32_t count = 0, pathBytes = 0;
  std::uint64_t dataBytes = 0, sum = 0;
  std::size_t IndexBytes() const { return kHeaderBytes + count * kEntryBytes + pathBytes; }
  std::size_t DataStart() const { return RoundUp16(IndexBytes()); }
};

// The header's promises, each within the cache's bounds.
std::optional<Header> ParseHeader(const std::uint8_t* at, int pixels) {
  // A cache made for another pixel size is refused as a whole, like one of another version or byte
  // order. The field at 28 must be zero.
  if (std::memcmp(at, kMagic, sizeof kMagic) != 0 || Get<std::uint32_t>(at + 8) != kVersion ||
      Get<std::uint32_t>(at + 12) != kByteOrder || Get<std::uint32_t>(at + 16) != static_cast<std::uint32_t>(pixels) ||
      Get<std::uint32_t>(at + 28) != 0)
    return std::nullopt;
  Header h{Get<std::uint32_t>(at + 20), Get<std::uint32_t>(at + 24), Get<std::uint64_t>(at + 32),
           Get<std::uint64_t>(at + 40)};
  // The count is tested first, so the product that bounds pathBytes is formed only from a count
  // within its limit.
  if (h.count > kMaxEntries || h.pathBytes > h.count * kMaxPathBytes || h.dataBytes > kMaxPixelBytes)
    return std::nullopt;
  return h;
}

// The index as read, every entry checked against the bounds of the file.
struct Index {
  Header header;
  std::vector<Entry> entries;  // by hash
  std::string paths;

  std::string_view PathOf(const Entry& e) const { return std::string_view(paths).substr(e.pathOffset, e.pathLength); }
};

// Whether an entry can be used without further checks of its offsets and sizes. One entry that
// fails makes ParseIndex refuse the whole file, so Note must not let such an entry in.
bool EntryFits(const Entry& e, const Header& h, int pixels) {
  if (e.pathLength == 0 || e.pathLength > kMaxPathBytes ||
      std::uint64_t{e.pathOffset} + e.pathLength > h.pathBytes)
    return false;
  if (e.source != static_cast<std::uint8_t>(Source::Bitmap) && e.source != static_cast<std::uint8_t>(Source::Icon))
    return false;
  // An entry without a picture has no pixels to point at, so its sizes and offset have to be zero.
  if (e.kind == kNone) return e.width == 0 && e.height == 0 && e.logical == 0 && e.dataOffset == 0;
  if (e.kind != kArgb32 && e.kind != kPremultiplied && e.kind != kRgb32) return false;
  if (e.width == 0 || e.height == 0 || e.logical == 0 || e.logical > e.width || e.width > kMaxSide ||
      e.height > kMaxSide || e.dataOffset % 4 != 0)
    return false;
  // An icon is made square at the scale the cache is for.
  if (e.source == static_cast<std::uint8_t>(Source::Icon) && (e.width != pixels || e.height != pixels)) return false;
  // Added up in 64 bits, as a sum in 32 bits could wrap round and seem to fit.
  return std::uint64_t{e.dataOffset} + e.PixelBytes() <= h.dataBytes;
}

// header: kHeaderBytes; rest: the index and the paths; fileBytes: the
// size of the whole file.
std::optional<Index> ParseIndex(const std::uint8_t* header, const std::uint8_t* rest, std::size_t restBytes,
                                std::uint64_t fileBytes, int pixels) {
  std::optional<Header> h = ParseHeader(header, pixels);
  // The file size has to match exactly, so a file cut short or with bytes added at the end is
  // refused before its entries are looked at.
  if (!h || restBytes != h->IndexBytes() - kHeaderBytes || fileBytes != h->DataStart() + h->dataBytes)
    return std::nullopt;
  std::string whole(reinterpret_cast<const char*>(header), kHeaderBytes);
  whole.append(reinterpret_cast<const char*>(rest), restBytes);
  // The checksum was taken while its own field, bytes 40 to 47, was still zero, so the field is
  // cleared in the copy before the sum is worked out again.
  Set<std::uint64_t>(whole, 40, 0);
  if (Checksum(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()) != h->sum) return std::nullopt;
  Index index;
  index.header = *h;
  index.entries.reserve(h->count);
  for (std::uint32_t i = 0; i < h->count; ++i) {
    Entry e = DecodeEntry(rest + i * kEntryBytes);
    // Lookup searches by halves and relies on ascending hashes. Equal neighbours are allowed,
    // since two paths may share a hash.
    if (!EntryFits(e, *h, pixels) || (!index.entries.empty() && e.hash < index.entries.back().hash))
      return std::nullopt;
    index.entries.push_back(e);
  }
  index.paths.assign(reinterpret_cast<const char*>(rest) + h->count * kEntryBytes, h->pathBytes);
  return index;
}

// The entry for this version of the file, or null.
const Entry* Lookup(const Index& index, Source source, std::string_view path, const Stamp& stamp) {
  const std::uint64_t hash = PathHash(source, path);
  auto it = std::lower_bound(index.entries.begin(), index.entries.end(), hash,
                             [](const Entry& e, std::uint64_t h) { return e.hash < h; });
  // Goes through every entry with this hash and compares source, stamp and path, so a shared hash
  // costs a few comparisons and cannot give another file's picture.
  for (; it != index.entries.end() && it->hash == hash; ++it) {
    if (it->source == static_cast<std::uint8_t>(source) && it->stamp == stamp && index.PathOf(*it) == path)
      return &*it;
  }
  return nullptr;
}

// Whatever is neither of the first two kinds becomes RGB32, so kNone has to be dealt with before
// the call.
QImage::Format FormatOf(std::uint8_t kind) {
  return kind == kArgb32 ? QImage::Format_ARGB32
                         : kind == kPremultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// The picture of an entry, its pixels read by read (into, bytes, offset
// within the pixels); nullopt when they cannot be read or do not match
// their checksum.
using PixelReader = std::function<bool(void*, std::size_t, std::uint64_t)>;
std::optional<Found> PictureOf(const Entry& e, const PixelReader& read) {
  // A known answer, not a miss: the file was tried before and gave no picture.
  if (e.kind == kNone) return Found{};
  QImage image(e.width, e.height, FormatOf(e.kind));
  // Pixels are stored with no padding between rows and read in one go, which works only when the
  // image's rows have none either.
  if (image.isNull() || image.bytesPerLine() != e.width * 4) return std::nullopt;
  if (!read(image.bits(), e.PixelBytes(), e.dataOffset) || PixelSum(image.constBits(), e.PixelBytes()) != e.pixelSum)
    return std::nullopt;
  // A width of 64 with a logical width of 32 gives a ratio of 2.
  if (e.logical != e.width) image.setDevicePixelRatio(static_cast<qreal>(e.width) / e.logical);
  return Found{true, std::move(image)};
}

std::int64_t NowSeconds() { return platform::TheWorld().Now(); }

// pread may give less than asked for, so it is repeated until all is read; the end of the file
// before that is a failure. The descriptor's own position does not move.
bool ReadAt(int fd, void* into, std::size_t bytes, std::uint64_t offset) {
  auto* at = static_cast<char*>(into);
  while (bytes > 0) {
    const ssize_t n = pread(fd, at, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Goes on after a short write from where it stopped. On false, part of the bytes may already be in
// the file.
bool WriteAll(int fd, const void* from, std::size_t bytes) {
  const auto* at = static_cast<const char*>(from);
  while (bytes > 0) {
    const ssize_t n = write(fd, at, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies bytes of in from offset to the end of out, in the kernel where it
// can (no page of them comes into our memory).
bool CopyRange(int in, std::uint64_t offset, int out, std::size_t bytes) {
  auto from = static_cast<loff_t>(offset);
  while (bytes > 0) {
    // The kernel moves from on by what it copied, so only the fallback below has to add to it. The
    // null offset makes it write at out's own position and advance that.
    const ssize_t n = copy_file_range(in, &from, out, nullptr, bytes, 0);
    if (n > 0) {
      bytes -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return false;  // the old file is shorter than it said
    if (errno == EINTR) continue;
    // These errors mean that the kernel cannot copy between these two files in this way, so the
    // bytes go through memory instead. Any other error is a real failure.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // At most 64 KiB at a time; the loop then tries the kernel again for the rest.
    std::string chunk(std::min<std::size_t>(bytes, 1u << 16), '\0');
    if (!ReadAt(in, chunk.data(), chunk.size(), static_cast<std::uint64_t>(from)) ||
        !WriteAll(out, chunk.data(), chunk.size()))
      return false;
    from += static_cast<loff_t>(chunk.size());
    bytes -= chunk.size();
  }
  return true;
}

// A picture noted in this run, with its pixels.
struct Noted {
  Entry entry;  // offsets still to be given
  std::string path;
  std::string pixels;
};

// What this run has learned of an entry of the old file. A damaged one is not read again, and
// MakePlan leaves it out of the new file.
enum Use : std::uint8_t { kUnused = 0, kUsed = 1, kDamaged = 2 };

// The state the functions share. fd is open exactly while index is set, and use has one element
// for each entry of index.
struct Run {
  bool opened = false;
  int pixels = 0;
  int fd = -1;
  std::optional<Index> index;
  std::vector<std::uint8_t> use;  // by entry of index
  std::vector<Noted> noted;
  std::unordered_map<std::string, std::size_t> notedAt;  // by Key
  std::size_t notedBytes = 0;
};

Run& TheRun() {
  static Run run;
  return run;
}

// The source comes first, so the same path noted as a bitmap and as an icon makes two keys.
std::string Key(std::uint8_t source, std::string_view path) {
  std::string key(1, static_cast<char>(source));
  key.append(path);
  return key;
}

void Open(Run& run) {
  if (run.opened) return;
  // Set before anything can fail, so a missing or refused file is tried once and not at every
  // question.
  run.opened = true;
  run.pixels = DevicePixels(32);
  const std::string path = CachePath();
  if (path.empty()) return;
  // A pipe put in its place is opened without waiting, and refused.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  std::uint8_t header[kHeaderBytes];
  std::optional<Header> h;
  // Only a regular file that belongs to this user is read at all.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
      ReadAt(fd, header, kHeaderBytes, 0))
    h = ParseHeader(header, run.pixels);
  // The sizes the header states must add up to the file's before anything
  // is allocated for them.
  if (h && h->DataStart() + h->dataBytes == static_cast<std::uint64_t>(st.st_size)) {
    std::string rest(h->IndexBytes() - kHeaderBytes, '\0');
    if (ReadAt(fd, rest.data(), rest.size(), kHeaderBytes))
      run.index = ParseIndex(header, reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(),
                             static_cast<std::uint64_t>(st.st_size), run.pixels);
  }
  if (!run.index) {
    close(fd);
    return;
  }
  // Stays open for reading pixels later. If another file is renamed over the path, this descriptor
  // still leads to the one the index describes.
  run.fd = fd;
  run.use.assign(run.index->entries.size(), kUnused);
}

// The entries to write, in the order they are kept when the cache is
// full: those noted now, then those found in this run, then the others.
struct Plan {
  std::vector<Entry> entries;
  std::string paths;
  std::vector<std::size_t> oldAt;    // entries taken from the old file, as indexes into entries
  std::vector<std::size_t> notedAt;  // entries noted in this run, likewise, with their Noted
  std::vector<const Noted*> noted;
};

// Chooses what the new file holds and lays out its paths. The entries still carry their old data
// offsets afterwards, which WritePlan needs before it gives them new ones.
Plan MakePlan(const Run& run) {
  Plan plan;
  std::size_t bytes = 0;
  auto take = [&](Entry e, std::string_view path) {
    // An entry that does not fit is passed over, but a smaller one after it may still be taken.
    if (plan.entries.size() >= kMaxEntries || bytes + e.PixelBytes() > kMaxPixelBytes) return false;
    bytes += e.PixelBytes();
    e.pathOffset = static_cast<std::uint32_t>(plan.paths.size());
    e.pathLength = static_cast<std::uint32_t>(path.size());
    plan.paths.append(path);
    plan.entries.push_back(e);
    return true;
  };
  for (const Noted& n : run.noted) {
    if (!take(n.entry, n.path)) continue;
    plan.notedAt.push_back(plan.entries.size() - 1);
    plan.noted.push_back(&n);
  }
  if (run.index) {
    // Damaged entries equal neither value and so drop out here.
    for (std::uint8_t wanted : {kUsed, kUnused}) {
      for (std::size_t i = 0; i < run.index->entries.size(); ++i) {
        const Entry& e = run.index->entries[i];
        // A file noted in this run replaces its old entry, whatever version that one was for.
        if (run.use[i] != wanted || run.notedAt.count(Key(e.source, run.index->PathOf(e)))) continue;
        if (take(e, run.index->PathOf(e))) plan.oldAt.push_back(plan.entries.size() - 1);
      }
    }
  }
  return plan;
}

// Gives the pixels their new offsets, then writes header, index, paths and pixels in one pass. The
// pixels must be written in the order the offsets were given: old pieces first, then the noted
// pictures.
bool WritePlan(Plan& plan, const Run& run, int out) {
  // The old pixels go first, in their old order, so that neighbours are
  // copied in one piece; then the new ones.
  std::sort(plan.oldAt.begin(), plan.oldAt.end(),
            [&](std::size_t a, std::size_t b) { return plan.entries[a].dataOffset < plan.entries[b].dataOffset; });
  struct Piece {
    std::uint64_t from;  // in the old file's pixels
    std::size_t bytes;
  };
  std::vector<Piece> pieces;
  std::uint32_t at = 0;
  for (std::size_t k : plan.oldAt) {
    Entry& e = plan.entries[k];
    const std::size_t n = e.PixelBytes();
    if (n == 0) {
      e.dataOffset = 0;
      continue;
    }
    // Compared with the old offset, so this comes before dataOffset is overwritten. Old entries of
    // 4096 bytes at 0, 4096 and 12288 make two pieces, 8192 bytes from 0 and 4096 from 12288, and
    // get the new offsets 0, 4096 and 8192.
    if (!pieces.empty() && pieces.back().from + pieces.back().bytes == e.dataOffset)
      pieces.back().bytes += n;
    else
      pieces.push_back({e.dataOffset, n});
    e.dataOffset = at;
    at += static_cast<std::uint32_t>(n);
  }
  for (std::size_t k : plan.notedAt) {
    Entry& e = plan.entries[k];
    e.dataOffset = e.PixelBytes() ? at : 0;
    at += static_cast<std::uint32_t>(e.PixelBytes());
  }

  // Sorts positions and not the entries themselves: the index goes by hash, while the pixels keep
  // the order chosen above.
  std::vector<std::size_t> order(plan.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return plan.entries[a].hash < plan.entries[b].hash; });
  Header h{static_cast<std::uint32_t>(plan.entries.size()), static_cast<std::uint32_t>(plan.paths.size()), at, 0};
  // Reaches to DataStart, so the padding before the pixels is there as zeros.
  std::string head(h.DataStart(), '\0');
  std::memcpy(head.data(), kMagic, sizeof kMagic);
  Set(head, 8, kVersion);
  Set(head, 12, kByteOrder);
  Set(head, 16, static_cast<std::uint32_t>(run.pixels));
  Set(head, 20, h.count);
  Set(head, 24, h.pathBytes);
  Set(head, 32, h.dataBytes);
  for (std::size_t i = 0; i < order.size(); ++i)
    EncodeEntry(head, kHeaderBytes + i * kEntryBytes, plan.entries[order[i]]);
  std::memcpy(head.data() + kHeaderBytes + h.count * kEntryBytes, plan.paths.data(), plan.paths.size());
  // Has to be the last change to the index, and is taken while bytes 40 to 47 are still zero, as
  // ParseIndex expects. The padding is not part of the sum.
  Set(head, 40, Checksum(reinterpret_cast<const std::uint8_t*>(head.data()), h.IndexBytes()));

  if (!WriteAll(out, head.data(), head.size())) return false;
  // The pieces count from the start of the old pixels, whose place depends on the old index and
  // not on the new one.
  const std::uint64_t oldData = run.index ? run.index->header.DataStart() : 0;
  for (const Piece& p : pieces)
    if (!CopyRange(run.fd, oldData + p.from, out, p.bytes)) return false;
  for (const Noted* n : plan.noted)
    if (!WriteAll(out, n->pixels.data(), n->pixels.size())) return false;
  return true;
}

}  // namespace

// Works through eight bytes at a time in the machine's byte order. The results are stored in the
// file, so a change here calls for a new kVersion.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
  // The size is mixed in because the last word is filled up with zeros: "a" and "a" followed by a
  // zero byte would otherwise give the same sum.
  std::uint64_t h = 0x243F6A8885A308D3ULL ^ size;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    h = (h ^ Get<std::uint64_t>(data + i)) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 32;
  }
  std::uint64_t tail = 0;
  // Copies the 0 to 7 bytes left over; a whole multiple of eight leaves tail at zero.
  std::memcpy(&tail, data + i, size - i);
  h = (h ^ tail) * 0x9E3779B97F4A7C15ULL;
  return h ^ (h >> 29);
}

std::uint32_t PixelSum(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t h = Checksum(data, size);
  // Folds the upper half into the lower, so that all 64 bits count in the shorter sum.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The source is mixed in before the path, so a bitmap and an icon of the same path get different
// hashes. The index is sorted by this value, so changing it makes old entries impossible to find.
std::uint64_t PathHash(Source source, std::string_view path) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  auto step = [&h](unsigned char c) { h = (h ^ c) * 0x100000001B3ULL; };
  step(static_cast<unsigned char>(source));
  for (char c : path) step(static_cast<unsigned char>(c));
  return h;
}

std::string CachePath() {
  const std::string folder = paths::PrivateCacheFolder();
  return folder.empty() ? "" : folder + "/pictures";
}

// No value means that the cache cannot tell and the caller has to read the file itself. A value
// may also say that the file gives no picture. st must describe the file as it is now, since the
// stamp made from it decides the match.
std::optional<Found> Find(Source source, const std::string& path, const struct stat& st) {
  Run& run = TheRun();
  Open(run);
  if (!run.index) return std::nullopt;
  const Entry* e = Lookup(*run.index, source, path, Stamp::Of(st));
  if (!e) return std::nullopt;
  // The entry's position in the index is also its position in use.
  std::uint8_t& use = run.use[static_cast<std::size_t>(e - run.index->entries.data())];
  if (use == kDamaged) return std::nullopt;
  const std::uint64_t dataStart = run.index->header.DataStart();
  std::optional<Found> found = PictureOf(*e, [&](void* into, std::size_t bytes, std::uint64_t offset) {
    // The entry's offset counts within the pixels, so their start in the file is added.
    return ReadAt(run.fd, into, bytes, dataStart + offset);
  });
  use = found ? kUsed : kDamaged;
  return found;
}

// Remembers a result for Save to write; Find does not see it until then. A null picture records
// that the file gives none. What the cache cannot hold is quietly left out.
void Note(Source source, const std::string& path, const struct stat& st, const QImage* picture) {
  Run& run = TheRun();
  Open(run);
  if (path.empty() || path.size() > kMaxPathBytes) return;
  // A file changed at second 100 and looked at in second 102 is not noted, as 100 + 2 >= 102; from
  // second 103 on it is. Times in the future are left out too.
  if (std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) + kSettledSeconds >= NowSeconds()) return;
  Noted n;
  n.entry.hash = PathHash(source, path);
  n.entry.stamp = Stamp::Of(st);
  n.entry.source = static_cast<std::uint8_t>(source);
  n.entry.kind = kNone;
  n.path = path;
  if (picture && !picture->isNull()) {
    QImage image = *picture;
    if (image.format() == QImage::Format_ARGB32) {
      n.entry.kind = kArgb32;
    } else if (image.format() == QImage::Format_ARGB32_Premultiplied) {
      n.entry.kind = kPremultiplied;
    } else if (image.format() == QImage::Format_RGB32) {
      n.entry.kind = kRgb32;
    } else {
      // Other formats are brought to ARGB32, in a copy that leaves the caller's picture as it is.
      image = image.convertToFormat(QImage::Format_ARGB32);
      n.entry.kind = kArgb32;
    }
    const int width = image.width(), height = image.height();
    const qreal ratio = image.devicePixelRatio();
    const long logical = std::lround(width / ratio);
    // Only a ratio that the two whole widths give back exactly can be stored. 64 pixels at 2 give
    // 32, which fits; 32 pixels at 1.5 give 21, and 32 / 21 is not 1.5, so that picture is left
    // out.
    if (width > kMaxSide || height > kMaxSide || logical < 1 || logical > width ||
        std::abs(static_cast<qreal>(width) / static_cast<qreal>(logical) - ratio) > 1e-9)
      return;
    // EntryFits would refuse such an icon at the next reading, and with it the whole file.
    if (source == Source::Icon && (width != run.pixels || height != run.pixels)) return;
    n.entry.width = static_cast<std::uint16_t>(width);
    n.entry.height = static_cast<std::uint16_t>(height);
    n.entry.logical = static_cast<std::uint16_t>(logical);
    n.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
    // Row by row, so that any padding at the end of the image's rows stays out.
    for (int y = 0; y < height; ++y)
      n.pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<std::size_t>(width) * 4);
    n.entry.pixelSum = PixelSum(reinterpret_cast<const std::uint8_t*>(n.pixels.data()), n.pixels.size());
  }
  const std::string key = Key(n.entry.source, path);
  // Noting a file again replaces the earlier result in its place, so the positions in notedAt stay
  // right.
  if (auto it = run.notedAt.find(key); it != run.notedAt.end()) {
    Noted& old = run.noted[it->second];
    run.notedBytes -= old.pixels.size();
    run.notedBytes += n.pixels.size();
    old = std::move(n);
    return;
  }
  // When the room is used up, the new picture is dropped and the earlier ones stay.
  if (run.noted.size() >= kMaxEntries || run.notedBytes + n.pixels.size() > kMaxPixelBytes) return;
  run.notedBytes += n.pixels.size();
  run.notedAt.emplace(key, run.noted.size());
  run.noted.push_back(std::move(n));
}

void Save() {
  Run& run = TheRun();
  // With nothing new the old file is left untouched and stays open.
  if (run.noted.empty()) return;
  const std::string path = CachePath();
  if (path.empty()) return;
  // Made in the same folder, so that rename can put it in place in one step: a reader finds either
  // the old file or the whole new one. mkostemp fills in the X's in temp itself.
  std::string temp = path + ".XXXXXX";
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) return;
  Plan plan = MakePlan(run);
  const bool written = WritePlan(plan, run, out);
  // close comes first and is checked, as a write error may show only there. The rename happens
  // only when everything before it succeeded; otherwise the temporary file is removed.
  if (close(out) != 0 || !written || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
  // What was noted is in the file now, or lost with it; a later question
  // reads the new file.
  Forget();
}

void Forget() {
  Run& run = TheRun();
  // Closed before the assignment below, which would lose the descriptor.
  if (run.fd >= 0) close(run.fd);
  run = Run{};
}

// Puts a whole cache file held in memory through the checks used for one on disk, then also reads
// the pixels of every entry and looks each one up.
std::optional<Parsed> ParseWhole(const std::string& bytes, int pixels) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  std::optional<Header> h = ParseHeader(data, pixels);
  // ParseIndex reads as far as the header says, so the bytes must be known to reach that far.
  if (!h || bytes.size() < h->IndexBytes()) return std::nullopt;
  std::optional<Index> index =
      ParseIndex(data, data + kHeaderBytes, h->IndexBytes() - kHeaderBytes, bytes.size(), pixels);
  if (!index) return std::nullopt;
  Parsed parsed;
  const std::size_t dataStart = index->header.DataStart();
  for (const Entry& e : index->entries) {
    ++parsed.entries;
    const std::optional<Found> found = PictureOf(e, [&](void* into, std::size_t n, std::uint64_t offset) {
      // Written with subtractions, as adding offset and n to dataStart could overflow and seem to
      // fit.
      if (offset > bytes.size() - dataStart || n > bytes.size() - dataStart - offset) return false;
      std::memcpy(into, data + dataStart + offset, n);
      return true;
    });
    if (found && found->picture) ++parsed.pictures;
    // An entry filed under a hash that is not its path's is never found,
    // which is all the harm it can do.
    const auto source = static_cast<Source>(e.source);
    if (e.hash == PathHash(source, index->PathOf(e)) && !Lookup(*index, source, index->PathOf(e), e.stamp))
      parsed.allFound = false;
  }
  return parsed;
}

}  // namespace picture_cache
