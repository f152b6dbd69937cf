// Reads the pictures of Windows icon files (.ico, .cur) and of the icon
// resources of Windows programs and libraries (PE32 and PE32+), as the
// shell's icon extraction does for the first icon of a file.
//
// Copied from the Windows behaviour: the first icon group of a program is
// the first entry of the RT_GROUP_ICON directory (named entries come before
// numbered ones in the file's own order) in its first language; the picture
// chosen is the one of the wanted size with the deepest colours, else the
// nearest size; an AND mask makes pixels transparent; PNG-compressed
// pictures are read as well. Windows decodes only the best entry; here the
// best four are tried in turn, so that a damaged best entry gives way.
// Left out: 16-bit (NE) programs, icon libraries (.icl), colour bitmaps
// compressed with RLE or bit fields inside icons, the inversion of screen
// pixels that the AND mask asks for where the colour is not black (those
// pixels become transparent), and languages other than the first.
#include "IconDecoders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace icons {

namespace {

// Larger pictures than this are no icons; refusing them by their header,
// before decoding, keeps hostile sizes from asking for huge allocations.
constexpr int kMaxSide = 1024;

// How many entries of a directory are tried, best first. A damaged best
// entry gives way to the next few, but a directory of 65,535 damaged
// entries must not cost 65,535 decodes.
constexpr std::size_t kMostTried = 4;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Little-endian reads that never leave the buffer: a read that would gives
// zero. Callers check with Has() first wherever the value matters, so the
// zero only guards against a forgotten check.
class Reader {
 public:
  explicit Reader(Bytes data) : data_(data) {}
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::uint8_t U8(std::uint64_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  std::uint16_t U16(std::uint64_t offset) const {
    return Has(offset, 2) ? static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8) : 0;
  }
  std::uint32_t U32(std::uint64_t offset) const {
    if (!Has(offset, 4)) return 0;
    return static_cast<std::uint32_t>(data_[offset]) | static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data_[offset + 2]) << 16 | static_cast<std::uint32_t>(data_[offset + 3]) << 24;
  }
  std::int32_t S32(std::uint64_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  // The bytes at offset, or nothing when they do not all lie in the buffer.
  std::optional<Bytes> Slice(std::uint64_t offset, std::uint64_t count) const {
    if (!Has(offset, count)) return std::nullopt;
    return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

 private:
  Bytes data_;
};

bool IsPng(Bytes data) {
  return data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// The colour depth a picture's own header states; the directory's word is
// often 0, and in cursor files it holds the hot spot instead.
int StatedBitCount(Bytes data) {
  if (IsPng(data)) return 32;
  Reader r(data);
  return r.Has(0, 16) && r.U32(0) >= 40 ? r.U16(14) : 0;
}

std::uint32_t BigEndian32(Bytes data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

bool WithinMaxSide(QSize size) {
  return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxSide && size.height() <= kMaxSide;
}

QImage DecodePng(Bytes data) {
  if (data.size() > static_cast<std::size_t>(INT32_MAX) || !WithinMaxSide(StatedSize(data))) return {};
  QImage image = QImage::fromData(data.data(), static_cast<int>(data.size()), "PNG");
  if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return {};
  return image;
}

// A BITMAPINFOHEADER (or a later, longer version of it), its colour table,
// the colour rows bottom-up, then the AND mask rows bottom-up. Rows are
// padded to whole 32-bit words.
QImage DecodeDib(Bytes data) {
  Reader r(data);
  if (!r.Has(0, 40)) return {};
  const std::uint32_t headerSize = r.U32(0);
  const std::int32_t width = r.S32(4);
  const std::int32_t doubleHeight = r.S32(8);
  const int bitCount = r.U16(14);
  const std::uint32_t compression = r.U32(16);
  const std::uint32_t coloursUsed = r.U32(32);
  constexpr std::uint32_t BI_RGB = 0;

  if (headerSize < 40 || !r.Has(0, headerSize)) return {};
  if (width <= 0 || width > kMaxSide || doubleHeight < 2 || doubleHeight > 2 * kMaxSide) return {};
  if (compression != BI_RGB) return {};
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return {};
  const int height = doubleHeight / 2;

  // Pictures of up to 8 bits index a colour table; deeper ones may still
  // carry a table (a hint for palette displays) that the rows follow.
  std::uint32_t tableSize = coloursUsed;
  if (bitCount <= 8) {
    const std::uint32_t full = 1u << bitCount;
    if (tableSize == 0) tableSize = full;
    if (tableSize > full) return {};
  }
  const std::uint64_t tableOffset = headerSize;
  const std::uint64_t colourOffset = tableOffset + 4ull * tableSize;
  const std::uint64_t colourStride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
  const std::uint64_t maskOffset = colourOffset + colourStride * static_cast<std::uint64_t>(height);
  const std::uint64_t maskStride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  if (!r.Has(tableOffset, 4ull * tableSize) || !r.Has(maskOffset, maskStride * static_cast<std::uint64_t>(height)))
    return {};

  // Indexes beyond a short table show black, as they do on Windows.
  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  if (bitCount <= 8)
    for (std::uint32_t i = 0; i < tableSize; ++i) {
      const std::uint64_t at = tableOffset + 4ull * i;
      palette[i] = qRgb(r.U8(at + 2), r.U8(at + 1), r.U8(at));
    }

  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::uint64_t row = colourOffset + colourStride * static_cast<std::uint64_t>(height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb pixel = 0;
      switch (bitCount) {
        case 1:
          pixel = palette[(r.U8(row + x / 8) >> (7 - x % 8)) & 1];
          break;
        case 4:
          pixel = palette[(r.U8(row + x / 2) >> (x % 2 ? 0 : 4)) & 0xF];
          break;
        case 8:
          pixel = palette[r.U8(row + x)];
          break;
        case 16: {
          const int v = r.U16(row + 2ull * x);
          pixel = qRgb((v >> 10 & 0x1F) * 255 / 31, (v >> 5 & 0x1F) * 255 / 31, (v & 0x1F) * 255 / 31);
          break;
        }
        case 24: {
          const std::uint64_t at = row + 3ull * x;
          pixel = qRgb(r.U8(at + 2), r.U8(at + 1), r.U8(at));
          break;
        }
        case 32: {
          const std::uint64_t at = row + 4ull * x;
          const int alpha = r.U8(at + 3);
          anyAlpha = anyAlpha || alpha != 0;
          pixel = qRgba(r.U8(at + 2), r.U8(at + 1), r.U8(at), alpha);
          break;
        }
      }
      out[x] = pixel;
    }
  }

  // Old 32-bit pictures leave the fourth byte zero: then, as for every
  // shallower depth, the mask alone says which pixels show.
  const bool maskDecides = bitCount != 32 || !anyAlpha;
  if (maskDecides)
    for (int y = 0; y < height; ++y) {
      const std::uint64_t row = maskOffset + maskStride * static_cast<std::uint64_t>(height - 1 - y);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const bool transparent = (r.U8(row + x / 8) >> (7 - x % 8)) & 1;
        out[x] = transparent ? 0 : (out[x] | 0xFF000000u);
      }
    }
  return image;
}

// Tries the best few entries in order of preference and gives the first
// picture that decodes; data(entry) gives an entry's bytes or nothing.
template <typename DataOf>
QImage FirstDecodable(const std::vector<IconEntry>& entries, int size, DataOf data) {
  const std::vector<std::size_t> order = PreferenceOrder(entries, size);
  for (std::size_t n = 0; n < order.size() && n < kMostTried; ++n) {
    if (std::optional<Bytes> bytes = data(entries[order[n]])) {
      QImage image = DecodeIconImage(*bytes);
      if (!image.isNull()) return image;
    }
  }
  return {};
}

// The parts of a PE file's headers the resource walk needs, and the mapping
// from addresses in the loaded image (RVAs) to bytes of the file.
//
// The file may be in memory in two pieces: the head, from its start, which
// holds the headers, and one more piece read from its own offset (the
// section holding the resources), so that a large program is never read
// whole.
class PortableExecutable {
 public:
  explicit PortableExecutable(Bytes head, std::uint64_t moreAt = 0, Bytes more = {})
      : r_(head), moreAt_(moreAt), more_(more) {
    valid_ = Parse();
  }
  bool Valid() const { return valid_; }
  std::uint32_t ResourceRva() const { return resourceRva_; }

  // The file range of the raw data of the section that holds rva.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> SectionOf(std::uint64_t rva) const {
    for (const Section& s : sections_)
      if (Holds(s, rva)) return std::make_pair(std::uint64_t{s.rawOffset}, std::uint64_t{s.rawSize});
    return std::nullopt;
  }

  // The bytes of the loaded image at rva, when they all lie in the file
  // data of one section.
  std::optional<Bytes> Map(std::uint64_t rva, std::uint64_t count) const {
    for (const Section& s : sections_) {
      if (!Holds(s, rva)) continue;
      const std::uint64_t into = rva - s.address;
      if (into > s.rawSize || count > s.rawSize - into) return std::nullopt;
      return FileSlice(s.rawOffset + into, count);
    }
    return std::nullopt;
  }

 private:
  struct Section {
    std::uint32_t address, virtualSize, rawOffset, rawSize;
  };

  static bool Holds(const Section& s, std::uint64_t rva) {
    const std::uint64_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
    return rva >= s.address && rva - s.address < extent;
  }

  // The file's bytes at offset, from whichever piece holds them all.
  std::optional<Bytes> FileSlice(std::uint64_t offset, std::uint64_t count) const {
    if (std::optional<Bytes> inHead = r_.Slice(offset, count)) return inHead;
    if (offset < moreAt_ || offset - moreAt_ > more_.size() || count > more_.size() - (offset - moreAt_))
      return std::nullopt;
    return more_.subspan(static_cast<std::size_t>(offset - moreAt_), static_cast<std::size_t>(count));
  }

  bool Parse() {
    if (!r_.Has(0, 0x40) || r_.U8(0) != 'M' || r_.U8(1) != 'Z') return false;
    const std::uint64_t pe = r_.U32(0x3C);
    if (!r_.Has(pe, 24) || r_.U32(pe) != 0x00004550) return false;  // "PE\0\0"
    const int sectionCount = r_.U16(pe + 6);
    const std::uint64_t optional = pe + 24;
    const std::uint64_t optionalSize = r_.U16(pe + 20);
    if (optionalSize < 2 || !r_.Has(optional, optionalSize)) return false;
    const int magic = r_.U16(optional);
    if (magic != 0x10B && magic != 0x20B) return false;
    const bool plus = magic == 0x20B;
    const std::uint64_t countAt = optional + (plus ? 108 : 92);
    const std::uint64_t directories = optional + (plus ? 112 : 96);
    constexpr int kResourceDirectory = 2;
    const std::uint64_t resourceAt = directories + 8 * kResourceDirectory;
    if (countAt + 4 <= optional + optionalSize && resourceAt + 8 <= optional + optionalSize &&
        r_.U32(countAt) > kResourceDirectory)
      resourceRva_ = r_.U32(resourceAt);

    const std::uint64_t table = optional + optionalSize;
    if (!r_.Has(table, 40ull * sectionCount)) return false;
    for (int i = 0; i < sectionCount; ++i) {
      const std::uint64_t at = table + 40ull * i;
      sections_.push_back({r_.U32(at + 12), r_.U32(at + 8), r_.U32(at + 20), r_.U32(at + 16)});
    }
    return true;
  }

  Reader r_;
  std::uint64_t moreAt_;
  Bytes more_;
  bool valid_ = false;
  std::uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

// The resource tree: a directory of types, each a directory of names or
// IDs, each a directory of languages whose entries point at data. The walk
// goes exactly these three levels deep and never follows a directory where
// data must be, so a tree that points back at itself cannot make it loop.
class ResourceTree {
 public:
  explicit ResourceTree(const PortableExecutable& pe) : pe_(pe) {}

  struct Target {
    bool isDirectory;
    std::uint32_t offset;  // from the start of the resource section
  };

  // The entry with the numeric ID in the directory at offset; with no ID,
  // the directory's first entry.
  std::optional<Target> Find(std::uint32_t directory, std::optional<std::uint16_t> id) const {
    const std::optional<Bytes> list = Entries(directory);
    if (!list) return std::nullopt;
    const Reader l(*list);
    for (std::uint64_t at = 0; at + 8 <= list->size(); at += 8) {
      const std::uint32_t name = l.U32(at);
      const std::uint32_t target = l.U32(at + 4);
      const bool isName = name & 0x80000000u;
      if (!id || (!isName && (name & 0xFFFF) == *id)) return Target{(target & 0x80000000u) != 0, target & 0x7FFFFFFFu};
    }
    return std::nullopt;
  }

  // The 8-byte entries of the directory at offset, named and numbered.
  std::optional<Bytes> Entries(std::uint32_t directory) const {
    const std::uint64_t at = static_cast<std::uint64_t>(pe_.ResourceRva()) + directory;
    const std::optional<Bytes> head = pe_.Map(at, 16);
    if (!head) return std::nullopt;
    const Reader h(*head);
    const std::uint32_t count = static_cast<std::uint32_t>(h.U16(12)) + h.U16(14);
    return pe_.Map(at + 16, 8ull * count);
  }

  // The data of the type's first resource, in its first language.
  std::optional<Bytes> FirstData(std::uint16_t type) const {
    const std::optional<Target> names = Find(0, type);
    if (!names || !names->isDirectory) return std::nullopt;
    const std::optional<Target> languages = Find(names->offset, std::nullopt);
    return languages ? FirstLanguageData(*languages) : std::nullopt;
  }

  // The resources of a type by numeric ID (the first entry of each ID),
  // from one pass over the type's directory, so that looking up the
  // pictures of an icon group never searches the directory again.
  std::unordered_map<std::uint16_t, Target> Index(std::uint16_t type) const {
    std::unordered_map<std::uint16_t, Target> byId;
    const std::optional<Target> names = Find(0, type);
    if (!names || !names->isDirectory) return byId;
    const std::optional<Bytes> list = Entries(names->offset);
    if (!list) return byId;
    const Reader l(*list);
    for (std::uint64_t at = 0; at + 8 <= list->size(); at += 8) {
      const std::uint32_t name = l.U32(at), target = l.U32(at + 4);
      if (!(name & 0x80000000u))
        byId.try_emplace(static_cast<std::uint16_t>(name & 0xFFFF),
                         Target{(target & 0x80000000u) != 0, target & 0x7FFFFFFFu});
    }
    return byId;
  }

  // The data of the first language of a resource, given its entry in the
  // directory of its type.
  std::optional<Bytes> FirstLanguageData(const Target& languages) const {
    if (!languages.isDirectory) return std::nullopt;
    const std::optional<Target> entry = Find(languages.offset, std::nullopt);
    if (!entry || entry->isDirectory) return std::nullopt;
    const std::optional<Bytes> dataEntry = pe_.Map(static_cast<std::uint64_t>(pe_.ResourceRva()) + entry->offset, 16);
    if (!dataEntry) return std::nullopt;
    const Reader d(*dataEntry);
    return pe_.Map(d.U32(0), d.U32(4));
  }

 private:
  const PortableExecutable& pe_;
};

constexpr std::uint16_t RT_ICON = 3;
constexpr std::uint16_t RT_GROUP_ICON = 14;

// The entries of a GRPICONDIR: the directory of an .ico file, with each
// entry's file offset replaced by the ID of its RT_ICON resource.
std::vector<IconEntry> ParseGroupDirectory(Bytes data) {
  const Reader r(data);
  if (!r.Has(0, 6) || r.U16(0) != 0 || r.U16(2) != 1) return {};
  const int count = r.U16(4);
  if (!r.Has(6, 14ull * count)) return {};
  std::vector<IconEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t at = 6 + 14ull * i;
    entries.push_back(
        {r.U8(at) ? r.U8(at) : 256, r.U8(at + 1) ? r.U8(at + 1) : 256, r.U16(at + 6), r.U32(at + 8), r.U16(at + 12)});
  }
  return entries;
}

}  // namespace

bool LooksLikeIconFile(Bytes data) {
  const Reader r(data);
  return StartsLikeIconFile(data) && r.Has(6, 16ull * r.U16(4));
}

bool StartsLikeIconFile(Bytes head) {
  const Reader r(head);
  const int type = r.U16(2);
  return r.Has(0, 6) && r.U16(0) == 0 && (type == 1 || type == 2) && r.U16(4) > 0;
}

std::vector<IconEntry> ParseIconDirectory(Bytes data) {
  if (!LooksLikeIconFile(data)) return {};
  const Reader r(data);
  const bool cursor = r.U16(2) == 2;
  const int count = r.U16(4);
  std::vector<IconEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t at = 6 + 16ull * i;
    IconEntry e;
    e.width = r.U8(at) ? r.U8(at) : 256;
    e.height = r.U8(at + 1) ? r.U8(at + 1) : 256;
    e.bytes = r.U32(at + 8);
    e.location = r.U32(at + 12);
    const std::optional<Bytes> picture = r.Slice(e.location, e.bytes);
    if (!picture) continue;
    e.bitCount = StatedBitCount(*picture);
    if (e.bitCount == 0 && !cursor) e.bitCount = r.U16(at + 6);
    entries.push_back(e);
  }
  return entries;
}

std::vector<std::size_t> PreferenceOrder(const std::vector<IconEntry>& entries, int size) {
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) {
    const IconEntry& e = entries[i];
    const int distance = std::abs(e.width - size) + std::abs(e.height - size);
    const bool smaller = e.width < size || e.height < size;
    return std::make_tuple(distance, smaller, -e.bitCount);
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order;
}

QSize StatedSize(Bytes data) {
  if (IsPng(data)) {
    // The IHDR chunk comes first: its length, its type, then width and
    // height as big-endian words.
    if (data.size() < 24 || std::memcmp(data.data() + 12, "IHDR", 4) != 0) return {};
    const std::uint32_t width = BigEndian32(data, 16), height = BigEndian32(data, 20);
    if (width > INT32_MAX || height > INT32_MAX) return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
  }
  const Reader r(data);
  if (!r.Has(0, 40) || r.U32(0) < 40 || !r.Has(0, r.U32(0))) return {};
  const std::int32_t width = r.S32(4), doubleHeight = r.S32(8);
  if (width <= 0 || doubleHeight < 2) return {};
  return QSize(width, doubleHeight / 2);
}

QImage DecodeIconImage(Bytes data) { return IsPng(data) ? DecodePng(data) : DecodeDib(data); }

QImage IconFromIconFile(Bytes data, int size) {
  const Reader r(data);
  return FirstDecodable(ParseIconDirectory(data), size,
                        [&](const IconEntry& e) { return r.Slice(e.location, e.bytes); });
}

bool LooksLikePortableExecutable(Bytes data) { return PortableExecutable(data).Valid(); }

QImage IconFromPortableExecutable(Bytes data, int size) { return IconFromPortableExecutable(data, 0, {}, size); }

std::optional<FileRange> ResourceSection(Bytes head) {
  const PortableExecutable pe(head);
  if (!pe.Valid() || pe.ResourceRva() == 0) return std::nullopt;
  const auto range = pe.SectionOf(pe.ResourceRva());
  if (!range) return std::nullopt;
  return FileRange{range->first, range->second};
}

QImage IconFromPortableExecutable(Bytes head, std::uint64_t sectionAt, Bytes section, int size) {
  const PortableExecutable pe(head, sectionAt, section);
  if (!pe.Valid() || pe.ResourceRva() == 0) return {};
  const ResourceTree tree(pe);
  const std::optional<Bytes> group = tree.FirstData(RT_GROUP_ICON);
  if (!group) return {};
  const std::unordered_map<std::uint16_t, ResourceTree::Target> pictures = tree.Index(RT_ICON);
  return FirstDecodable(ParseGroupDirectory(*group), size, [&](const IconEntry& e) -> std::optional<Bytes> {
    auto it = pictures.find(static_cast<std::uint16_t>(e.location));
    return it == pictures.end() ? std::nullopt : tree.FirstLanguageData(it->second);
  });
}

bool BitmapPixelsPresent(Bytes data) {
  const Reader r(data);
  if (!r.Has(0, 18) || r.U8(0) != 'B' || r.U8(1) != 'M') return false;
  const std::uint64_t pixels = r.U32(10);
  const std::uint32_t headerSize = r.U32(14);
  std::int64_t width, height;
  int bitCount;
  std::uint32_t compression = 0;
  if (headerSize == 12) {  // the old OS/2 header with 16-bit sizes
    if (!r.Has(14, 12)) return false;
    width = r.U16(18), height = r.U16(20), bitCount = r.U16(24);
  } else {
    if (headerSize < 40 || !r.Has(14, 40)) return false;
    width = r.S32(18), height = r.S32(22), bitCount = r.U16(28), compression = r.U32(30);
  }
  constexpr std::uint32_t BI_RGB = 0, BI_BITFIELDS = 3;
  if (compression != BI_RGB && compression != BI_BITFIELDS) return true;
  if (width <= 0 || height == 0 || bitCount == 0 || bitCount > 64) return false;
  // Height is negative for rows stored top-down. The last row needs its
  // pixels, not its padding.
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
  const std::uint64_t lastRow = (static_cast<std::uint64_t>(width) * bitCount + 7) / 8;
  if (!r.Has(pixels, 0)) return false;
  const std::uint64_t available = data.size() - pixels;
  return rows - 1 <= available / stride && stride * (rows - 1) + lastRow <= available;
}

QImage FitToSquare(const QImage& image, int size) {
  if (image.isNull() || size <= 0) return {};
  QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (argb.width() == size && argb.height() == size) return argb;
  const QSize fitted = argb.size().scaled(size, size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  const QImage scaled =
      argb.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(argb.format());
  QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  const int left = (size - scaled.width()) / 2, top = (size - scaled.height()) / 2;
  for (int y = 0; y < scaled.height(); ++y)
    std::memcpy(square.scanLine(top + y) + 4 * left, scaled.constScanLine(y),
                4 * static_cast<std::size_t>(scaled.width()));
  return square;
}

}  // namespace icons
