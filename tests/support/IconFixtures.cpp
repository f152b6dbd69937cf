/*
 * Builds picture files, icon files and small Windows programs as byte strings, and turns icon
 * extraction into short text a test can compare. Helpers for rows, palettes, chunks and
 * little-endian words make the pieces, and the larger functions join them, so sizes and offsets in
 * a header come from pieces built beforehand. A Res tree is flattened by EmitDirectory into
 * section bytes, which ProgramLaidOut then wraps in headers. The data addresses in that section
 * count from kResourceRva, so flattening and wrapping must agree on that value.
 */
#include "IconFixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <algorithm>
#include <stdexcept>

#include "Graphics.h"
#include "ShellApi.h"
#include "impl/Images.h"

namespace {

int PaletteIndex(const std::vector<QRgb>& palette, QRgb c) {
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (palette[i] == c) return static_cast<int>(i);
  // A colour the palette lacks takes entry 0, so with BitmapFile's blue and red palette anything
  // but red turns blue. Above 8 bits the palette is empty and the index goes unused.
  return 0;
}

std::string PaletteBytes(const std::vector<QRgb>& palette) {
  std::string s;
  // A colour table entry is blue, green, red and a zero byte, so two colours take 8 bytes.
  for (QRgb c : palette)
    s += {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)), static_cast<char>(qRed(c)), 0};
  return s;
}

// Uncompressed rows, bottom-up, each padded to 32 bits. 32-bit pixels carry
// the colour's alpha in their fourth byte.
std::string Rows(int bpp, int w, int h, const ColourAt& colour, const std::vector<QRgb>& palette) {
  std::string out;
  for (int y = h - 1; y >= 0; --y) {
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which gives 12
    // bytes, the last 3 of them padding. The zero fill matters, because set only ORs bits in.
    std::string row((w * bpp + 31) / 32 * 4, '\0');
    for (int x = 0; x < w; ++x) {
      const QRgb c = colour(x, y);
      const int i = PaletteIndex(palette, c);
      // ORs instead of assigning, because below 8 bits several pixels share one byte.
      auto set = [&](int byte, int value) { row[byte] = static_cast<char>(row[byte] | value); };
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 lands in byte 1, bit 5.
        case 1:
          set(x / 8, i << (7 - x % 8));
          break;
        // Two pixels to a byte, the even x in the high half.
        case 4:
          set(x / 2, x % 2 ? i : i << 4);
          break;
        case 8:
          set(x, i);
          break;
        case 16: {
          // Five bits a channel with red on top, low byte first: pure red is 0x7C00, stored as 00
          // 7C.
          const int v = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
          set(2 * x, v & 0xFF), set(2 * x + 1, v >> 8);
          break;
        }
        // Serves 24 and 32 bits: the step of bpp / 8 is 3 or 4 bytes, with blue first.
        default:
          set(bpp / 8 * x, qBlue(c)), set(bpp / 8 * x + 1, qGreen(c)), set(bpp / 8 * x + 2, qRed(c));
          if (bpp == 32) set(4 * x + 3, qAlpha(c));
      }
    }
    out += row;
  }
  return out;
}

// RLE8 or RLE4 rows, bottom-up: one run per stretch of equal pixels.
std::string RleRows(int bpp, int w, int h, const ColourAt& colour, const std::vector<QRgb>& palette) {
  std::string out;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w;) {
      const int i = PaletteIndex(palette, colour(x, y));
      // The count is a single byte and 0 introduces an escape code, so a run is 1 to 255 pixels:
      // 300 equal pixels become runs of 255 and 45. Runs also stop at the end of a row.
      int run = 1;
      while (x + run < w && run < 255 && PaletteIndex(palette, colour(x + run, y)) == i) ++run;
      // An RLE4 run alternates between the two halves of its byte, so the index is written twice:
      // index 1 gives 0x11.
      out += {static_cast<char>(run), static_cast<char>(bpp == 8 ? i : i << 4 | i)};
      x += run;
    }
    // Zero, zero ends a row. The explicit length keeps the null bytes, at which a plain literal
    // would stop.
    out += std::string("\0\0", 2);
  }
  // Zero, one ends the bitmap.
  return out + std::string("\0\1", 2);
}

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v & 0xFF)};
}

// The CRC-32 that PNG chunks and gzip trailers share, worked bit by bit from the low end. It
// starts from all ones and is inverted at the end, so empty input gives 0.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

std::string PngChunk(const std::string& type, const std::string& data) {
  // The checksum covers the type and the data but not the length. A chunk without data, such as
  // IEND, is still 12 bytes.
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// Pads with zeros to the next multiple of 4: 13 becomes 16, while 16 stays.
void Align4(std::string& s) { s.resize((s.size() + 3) / 4 * 4, '\0'); }

// Lays out a directory and everything under it at the end of out; offsets
// are from the start of the section, which is loaded at sectionRva.
std::uint32_t EmitDirectory(std::string& out, const Res& dir, std::uint32_t sectionRva) {
  Align4(out);
  const auto at = static_cast<std::uint32_t>(out.size());
  // The header counts named and numbered entries separately, so the named ones are counted before
  // anything is written.
  unsigned named = 0;
  for (const Res& c : dir.children) named += c.name.has_value();
  out += U32(0) + U32(0) + U16(0) + U16(0) + U16(named) + U16(static_cast<unsigned>(dir.children.size()) - named);
  // Reserves 8 bytes an entry before any child is laid out, because the entries must directly
  // follow the header while their targets are known only later. PutU32 fills them in by position
  // at the end of each pass.
  out += std::string(8 * dir.children.size(), '\0');
  for (std::size_t i = 0; i < dir.children.size(); ++i) {
    const Res& c = dir.children[i];
    std::uint32_t nameField = c.id;
    if (c.name) {
      Align4(out);
      // The high bit says that the field is the offset of a name and not a number.
      nameField = 0x80000000u | static_cast<std::uint32_t>(out.size());
      // The length counts UTF-16 units, not bytes, and no terminator follows.
      out += U16(static_cast<unsigned>(c.name->size()));
      for (char16_t ch : *c.name) out += U16(ch);
    }
    std::uint32_t target;
    if (c.data) {
      Align4(out);
      target = static_cast<std::uint32_t>(out.size());
      // The data entry is 16 bytes with its data right behind it. It holds a load address, unlike
      // the section offsets used elsewhere in the tree: an entry at 0x60 in a section loaded at
      // 0x1000 points to 0x1070.
      out += U32(sectionRva + target + 16) + U32(static_cast<std::uint32_t>(c.data->size())) + U32(0) + U32(0);
      out += *c.data;
    } else {
      // The high bit marks a subdirectory. The recursion appends to out, so the whole subtree lies
      // between this child and the next.
      target = 0x80000000u | EmitDirectory(out, c, sectionRva);
    }
    PutU32(out, at + 16 + 8 * i, nameField);
    PutU32(out, at + 16 + 8 * i + 4, target);
  }
  return at;
}

// A resource directory header with no named and count numbered entries.
std::string DirectoryHead(unsigned count) { return U32(0) + U32(0) + U16(0) + U16(0) + U16(0) + U16(count); }

}  // namespace

// Keeps the low 16 bits and drops anything above them.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// Overwrites four bytes that must already be there, so the string keeps its length and offsets
// taken earlier stay valid.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) { s.replace(at, 4, U32(v)); }

std::string ShellLinkBytes(const std::string& tail) {
  // {00021401-0000-0000-C000-000000000046}, as a GUID is stored.
  return U32(0x4C) + U32(0x00021401) + U16(0) + U16(0) + std::string("\xC0\0\0\0\0\0\0\x46", 8) + tail;
}

icons::Bytes AsBytes(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

ColourAt Quarter(QRgb corner, QRgb rest) {
  // Captures the colours by value, so the function can outlive this call. The corner is 2 by 2
  // pixels, a true quarter only in a 4 by 4 picture.
  return [=](int x, int y) { return x < 2 && y < 2 ? corner : rest; };
}

bool Near(QRgb a, QRgb b) {
  // Dropping the low three bits of a channel loses at most 7, as when 255 becomes 248, hence the
  // limit of 8. Alpha has to match exactly.
  return qAlpha(a) == qAlpha(b) && std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
         std::abs(qBlue(a) - qBlue(b)) < 8;
}

std::string BitmapFile(const BmpCase& c, const ColourAt& colour) {
  const std::vector<QRgb> palette = c.bpp <= 8 ? std::vector<QRgb>{kBlue, kRed} : std::vector<QRgb>{};
  const std::string pixels =
      c.compression ? RleRows(c.bpp, c.w, c.h, colour, palette) : Rows(c.bpp, c.w, c.h, colour, palette);
  const std::string table = PaletteBytes(palette);
  // File header, info header, then the colour table: pixels start at 62 with the two-colour
  // palette and at 54 without one.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) + U32(40) + U32(c.w) +
         U32(c.h) + U16(1) + U16(c.bpp) + U32(c.compression) + U32(static_cast<std::uint32_t>(pixels.size())) +
         U32(2835) + U32(2835) + U32(static_cast<std::uint32_t>(palette.size())) + U32(0) + table + pixels;
}

std::string RleBitmapStating(std::int32_t width, std::int32_t height) {
  const std::string table = PaletteBytes({kBlue, kRed});
  const std::string pixels("\0\1", 2);
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
  // The sizes are written as given, a negative one in two's complement, with no check against the
  // pixel data.
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) + U32(40) +
         U32(static_cast<std::uint32_t>(width)) + U32(static_cast<std::uint32_t>(height)) + U16(1) + U16(8) + U32(1) +
         U32(static_cast<std::uint32_t>(pixels.size())) + U32(2835) + U32(2835) + U32(2) + U32(0) + table + pixels;
}

std::string IconDib(int bpp, int size, const ColourAt& colour, const std::function<bool(int, int)>& masked) {
  std::vector<QRgb> palette;
  if (bpp <= 8) {
    // Collects the colours in the order they are first met, row by row from the top.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (std::find(palette.begin(), palette.end(), colour(x, y)) == palette.end()) palette.push_back(colour(x, y));
    // The header below states 0 colours used, which means a full table, so it is filled up with
    // black: 16 entries at 4 bits. Colours beyond that number are cut off and would be drawn as
    // entry 0.
    palette.resize(std::size_t{1} << bpp, qRgb(0, 0, 0));
  }
  // The stated height covers the colour rows and the mask rows together: a 16-pixel icon states
  // 32.
  std::string dib = U32(40) + U32(size) + U32(2 * size) + U16(1) + U16(bpp) + U32(0) + U32(0) + U32(0) + U32(0) +
                    U32(0) + U32(0) + PaletteBytes(palette) + Rows(bpp, size, size, colour, palette);
  // Red is entry 1 of the mask's palette, so a masked pixel becomes a set bit, which means
  // transparent.
  const ColourAt mask = [&](int x, int y) { return masked(x, y) ? kRed : kBlue; };
  return dib + Rows(1, size, size, mask, {kBlue, kRed});
}

std::string IconDib(int bpp, int size, QRgb colour) {
  return IconDib(
      bpp, size, [=](int, int) { return colour; }, [](int, int) { return false; });
}

std::string Png(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string PngStatingRows(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
  // Each row is a filter byte and four bytes a pixel, so width 2 and 3 rows make 27 bytes. The ull
  // keeps the product in 64 bits for large widths.
  const QByteArray raw(static_cast<qsizetype>((1 + 4ull * width) * rows), '\0');
  const std::string zlib = qCompress(raw).mid(4).toStdString();  // without Qt's length prefix
  // Bit depth 8 and colour type 6, which is RGBA.
  const std::string header = BigEndian(width) + BigEndian(height) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
         PngChunk("IEND", "");
}

std::string BlackPng(std::uint32_t width, std::uint32_t height) {
  // Eight pixels to a byte, rounded up, after the filter byte: a width of 10 takes 3 bytes a row.
  // In greyscale a zero bit is black.
  const QByteArray raw(static_cast<qsizetype>((1 + (width + 7ull) / 8) * height), '\0');
  const std::string zlib = qCompress(raw).mid(4).toStdString();
  const std::string header = BigEndian(width) + BigEndian(height) + std::string{1, 0, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
         PngChunk("IEND", "");
}

std::string Gzip(const std::string& bytes) {
  // qCompress gives Qt's length, then zlib's header, the deflate data and
  // zlib's checksum; gzip wants the deflate data alone.
  const QByteArray zlib = qCompress(QByteArray::fromStdString(bytes)).mid(4);
  // Two header bytes at the front and four checksum bytes at the back make the 6 taken off.
  const std::string deflate = zlib.mid(2, zlib.size() - 6).toStdString();
  // Both values describe the uncompressed bytes and, unlike those of a PNG, are little-endian.
  std::string trailer = U32(Crc32(bytes)) + U32(static_cast<std::uint32_t>(bytes.size()));
  return std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + deflate + trailer;
}

std::string IconFile(const std::vector<Picture>& pictures, unsigned type) {
  std::string head = U16(0) + U16(type) + U16(static_cast<unsigned>(pictures.size()));
  std::string body;
  // Pictures start after the 6-byte head and 16 bytes an entry: with two pictures, at 38. The
  // body's length so far then gives each picture its place.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (const Picture& p : pictures) {
    // The size has one byte, and 256 is stored as 0, which the mask produces.
    head += {static_cast<char>(p.size & 0xFF), static_cast<char>(p.size & 0xFF), 0, 0};
    head += U16(1) + U16(32) + U32(static_cast<std::uint32_t>(p.data.size())) +
            U32(offset + static_cast<std::uint32_t>(body.size()));
    body += p.data;
  }
  return head + body;
}

std::string SharedIconFile(unsigned count, int size, const std::string& picture) {
  std::string head = U16(0) + U16(1) + U16(count);
  // Every entry gets this same offset, so each further entry costs only 16 bytes.
  const std::uint32_t offset = 6 + 16 * count;
  for (unsigned i = 0; i < count; ++i)
    head += std::string{static_cast<char>(size & 0xFF), static_cast<char>(size & 0xFF), 0, 0} + U16(1) + U16(32) +
            U32(static_cast<std::uint32_t>(picture.size())) + U32(offset);
  return head + picture;
}

Res Leaf(std::uint32_t id, std::string data) { return {id, std::nullopt, {}, std::move(data)}; }

// Supplies the ID and language levels of the tree. The caller puts the result under a type node,
// as IconResources does.
Res Resource(std::uint32_t id, std::string data) { return {id, std::nullopt, {Leaf(0x409, std::move(data))}, {}}; }

ProgramParts ProgramLaidOut(bool plus, const std::optional<std::string>& resources, std::uint32_t sectionAt) {
  constexpr std::uint32_t kPeAt = 0x40, kHeadersEnd = 0x200;
  std::string section = resources.value_or("");
  // Rounds up to whole 0x200-byte blocks, with at least one, so there is a section even without
  // resources: 0x201 bytes become 0x400.
  section.resize(std::max<std::size_t>((section.size() + 0x1FF) / 0x200 * 0x200, 0x200), '\0');

  // The PE header's offset belongs at 0x3C, which is 2 + 0x3A. Its four bytes end at 0x40, just
  // where kPeAt says the PE header begins.
  std::string pe = "MZ" + std::string(0x3A, '\0') + U32(kPeAt);
  // The fixed fields, 112 or 96 bytes, plus 16 data directories of 8 bytes each.
  const std::uint32_t optionalSize = plus ? 240 : 224;
  pe += std::string("PE\0\0", 4) + U16(plus ? 0x8664 : 0x14C) + U16(1) + U32(0) + U32(0) + U32(0) + U16(optionalSize) +
        U16(0x0102);
  std::string optional(optionalSize, '\0');
  optional.replace(0, 2, U16(plus ? 0x20B : 0x10B));
  const std::size_t dirs = plus ? 112 : 96;
  // The number of data directories sits just before the first of them.
  PutU32(optional, dirs - 4, 16);
  if (resources) {
    // The resource directory is the third entry, 16 bytes in: address, then size. Without
    // resources it stays zero.
    PutU32(optional, dirs + 16, kResourceRva);
    PutU32(optional, dirs + 20, static_cast<std::uint32_t>(section.size()));
  }
  pe += optional;
  pe += std::string(".rsrc\0\0\0", 8) + U32(static_cast<std::uint32_t>(section.size())) + U32(kResourceRva) +
        U32(static_cast<std::uint32_t>(section.size())) + U32(sectionAt) + U32(0) + U32(0) + U16(0) + U16(0) +
        U32(0x40000040);
  pe.resize(kHeadersEnd, '\0');
  return {pe, sectionAt, section};
}

std::string ProgramWith(bool plus, const std::optional<std::string>& resources) {
  // 0x200 is the length the headers are padded to, so joining the two parts puts the section where
  // its header says.
  const ProgramParts parts = ProgramLaidOut(plus, resources, 0x200);
  return parts.headers + parts.section;
}

std::string ResourceSectionOf(const Res& root) {
  std::string section;
  // Starting from an empty string puts the root at offset 0, from which the tree's offsets count.
  EmitDirectory(section, root, kResourceRva);
  return section;
}

std::string Program(bool plus, const std::optional<Res>& root) {
  return ProgramWith(plus, root ? std::optional<std::string>(ResourceSectionOf(*root)) : std::nullopt);
}

std::string Group(const std::vector<std::pair<int, std::uint16_t>>& sizeAndId) {
  std::string g = U16(0) + U16(1) + U16(static_cast<unsigned>(sizeAndId.size()));
  // Like an icon file's entry, but ending in a 2-byte ID instead of a 4-byte offset, so 14 bytes
  // long.
  for (auto [size, id] : sizeAndId)
    g += std::string{static_cast<char>(size & 0xFF), static_cast<char>(size & 0xFF), 0, 0} + U16(1) + U16(32) + U32(0) +
         U16(id);
  return g;
}

std::string SharedPictureProgram(unsigned count, const std::string& picture) {
  const std::string group = Group([&] {
    std::vector<std::pair<int, std::uint16_t>> entries;
    // The IDs and the entry count are stored in 16 bits, so count must not exceed 65535.
    for (unsigned id = 1; id <= count; ++id) entries.push_back({32, static_cast<std::uint16_t>(id)});
    return entries;
  }());
  // The layout, in order: root, group type, group languages, group data
  // entry, icon languages, icon data entry, icon type, the group, the picture.
  const std::uint32_t groupType = 32, groupLanguages = 56, groupEntry = 80, iconLanguages = 96,
                      iconEntry = 120, iconType = 136;
  // Only what follows the icon type's header depends on count. With count 2 the group starts at
  // 168 and is 34 bytes long, so the picture starts at 204, the next multiple of 4 after 202.
  const std::uint32_t groupAt = iconType + 16 + 8 * count;
  const std::uint32_t pictureAt = (groupAt + static_cast<std::uint32_t>(group.size()) + 3) / 4 * 4;
  constexpr std::uint32_t kDirectory = 0x80000000u;
  std::string s = DirectoryHead(2) + U32(3) + U32(kDirectory | iconType) + U32(14) + U32(kDirectory | groupType);
  s += DirectoryHead(1) + U32(1) + U32(kDirectory | groupLanguages);
  s += DirectoryHead(1) + U32(0x409) + U32(groupEntry);
  s += U32(kResourceRva + groupAt) + U32(static_cast<std::uint32_t>(group.size())) + U32(0) + U32(0);
  s += DirectoryHead(1) + U32(0x409) + U32(iconEntry);
  s += U32(kResourceRva + pictureAt) + U32(static_cast<std::uint32_t>(picture.size())) + U32(0) + U32(0);
  // The offsets above are constants already written into the entries, so a change to the
  // directories must change them too.
  if (s.size() != iconType) throw std::logic_error("SharedPictureProgram: the directories are not where the layout says");
  s += DirectoryHead(count);
  // Every ID leads to the same language directory, so the picture is stored once however many
  // icons are listed.
  for (unsigned id = 1; id <= count; ++id) s += U32(id) + U32(kDirectory | iconLanguages);
  s += group;
  s.resize(pictureAt, '\0');
  return ProgramWith(false, s + picture);
}

Res IconResources() {
  Res icons{3,
            std::nullopt,
            {Resource(1, IconDib(8, 16, kGreen)), Resource(2, IconDib(24, 32, kRed)), Resource(3, Png(48, 48, kBlue)),
             Resource(4, IconDib(32, 32, kGreen))},
            {}};
  Res groups{14, std::nullopt, {Resource(7, Group({{16, 1}, {48, 3}, {32, 2}})), Resource(8, Group({{32, 4}}))}, {}};
  return {0, std::nullopt, {icons, groups}, {}};
}

void WriteSparseFile(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  // Sets the length first, which leaves the whole file a hole. The pieces then fill only their own
  // ranges.
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  // The first failure stops further writes, and a short write counts as one.
  for (const auto& [offset, bytes] : pieces)
    ok = ok && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
  // Closed before the throw, so a failed write does not leak the descriptor.
  close(fd);
  if (!ok) throw std::runtime_error("cannot write " + path);
}

QColor Centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

QImage PictureOf(HICON handle) {
  TIcon icon;
  icon.SetHandle(handle);
  return icon.Image() ? icon.Image()->image : QImage();
}

std::string Extract(const std::string& path) {
  HICON h = ExtractIconA(nullptr, path.c_str(), 0);
  // Tested before PictureOf, because this value is a marker and not an icon to take over.
  if (h == NoIconKind()) return "kind";
  if (!h) return "none";
  const QImage image = PictureOf(h);
  return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
         Centre(image).name().toStdString();
}
