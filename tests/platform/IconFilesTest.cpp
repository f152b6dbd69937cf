#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Graphics.h"
#include "HangGuard.h"
#include "ImgList.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "impl/IconDecoders.h"
#include "impl/Images.h"

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

void PutU32(std::string& s, std::size_t at, std::uint32_t v) { s.replace(at, 4, U32(v)); }

icons::Bytes AsBytes(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

using ColourAt = std::function<QRgb(int x, int y)>;

// The top-left quarter in one colour and the rest in another: enough to see
// a picture upside down, mirrored, or with red and blue swapped.
ColourAt Quarter(QRgb corner, QRgb rest) {
  return [=](int x, int y) { return x < 2 && y < 2 ? corner : rest; };
}

int PaletteIndex(const std::vector<QRgb>& palette, QRgb c) {
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (palette[i] == c) return static_cast<int>(i);
  return 0;
}

std::string PaletteBytes(const std::vector<QRgb>& palette) {
  std::string s;
  for (QRgb c : palette)
    s += {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)), static_cast<char>(qRed(c)), 0};
  return s;
}

// Uncompressed rows, bottom-up, each padded to 32 bits. 32-bit pixels carry
// the colour's alpha in their fourth byte.
std::string Rows(int bpp, int w, int h, const ColourAt& colour, const std::vector<QRgb>& palette) {
  std::string out;
  for (int y = h - 1; y >= 0; --y) {
    std::string row((w * bpp + 31) / 32 * 4, '\0');
    for (int x = 0; x < w; ++x) {
      const QRgb c = colour(x, y);
      const int i = PaletteIndex(palette, c);
      auto set = [&](int byte, int value) { row[byte] = static_cast<char>(row[byte] | value); };
      switch (bpp) {
        case 1:
          set(x / 8, i << (7 - x % 8));
          break;
        case 4:
          set(x / 2, x % 2 ? i : i << 4);
          break;
        case 8:
          set(x, i);
          break;
        case 16: {
          const int v = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
          set(2 * x, v & 0xFF), set(2 * x + 1, v >> 8);
          break;
        }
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
      int run = 1;
      while (x + run < w && run < 255 && PaletteIndex(palette, colour(x + run, y)) == i) ++run;
      out += {static_cast<char>(run), static_cast<char>(bpp == 8 ? i : i << 4 | i)};
      x += run;
    }
    out += std::string("\0\0", 2);
  }
  return out + std::string("\0\1", 2);
}

// Equal colours, allowing for 5-bit channels widened without filling the
// low bits.
bool Near(QRgb a, QRgb b) {
  return qAlpha(a) == qAlpha(b) && std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
         std::abs(qBlue(a) - qBlue(b)) < 8;
}

struct BmpCase {
  int bpp;
  int compression;  // 0 none, 1 RLE8, 2 RLE4
  int w, h;
};

std::string BitmapFile(const BmpCase& c, const ColourAt& colour) {
  const std::vector<QRgb> palette = c.bpp <= 8 ? std::vector<QRgb>{kBlue, kRed} : std::vector<QRgb>{};
  const std::string pixels =
      c.compression ? RleRows(c.bpp, c.w, c.h, colour, palette) : Rows(c.bpp, c.w, c.h, colour, palette);
  const std::string table = PaletteBytes(palette);
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) + U32(40) + U32(c.w) +
         U32(c.h) + U16(1) + U16(c.bpp) + U32(c.compression) + U32(static_cast<std::uint32_t>(pixels.size())) +
         U32(2835) + U32(2835) + U32(static_cast<std::uint32_t>(palette.size())) + U32(0) + table + pixels;
}

// An icon picture as a DIB: colour rows then the AND mask rows.
std::string IconDib(int bpp, int size, const ColourAt& colour, const std::function<bool(int, int)>& masked) {
  std::vector<QRgb> palette;
  if (bpp <= 8) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (std::find(palette.begin(), palette.end(), colour(x, y)) == palette.end()) palette.push_back(colour(x, y));
    palette.resize(std::size_t{1} << bpp, qRgb(0, 0, 0));
  }
  std::string dib = U32(40) + U32(size) + U32(2 * size) + U16(1) + U16(bpp) + U32(0) + U32(0) + U32(0) + U32(0) +
                    U32(0) + U32(0) + PaletteBytes(palette) + Rows(bpp, size, size, colour, palette);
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

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v & 0xFF)};
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

std::string PngChunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG whose header states width x height, 8-bit RGBA, that holds only
// its first rows (all transparent black): libpng decodes those and then
// fails for want of data. Every chunk is well formed.
std::string PngStatingRows(std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
  const QByteArray raw(static_cast<qsizetype>((1 + 4ull * width) * rows), '\0');
  const std::string zlib = qCompress(raw).mid(4).toStdString();  // without Qt's length prefix
  const std::string header = BigEndian(width) + BigEndian(height) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) +
         PngChunk("IEND", "");
}

struct Picture {
  int size;  // as the directory states it
  std::string data;
};

std::string IconFile(const std::vector<Picture>& pictures) {
  std::string head = U16(0) + U16(1) + U16(static_cast<unsigned>(pictures.size()));
  std::string body;
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (const Picture& p : pictures) {
    head += {static_cast<char>(p.size & 0xFF), static_cast<char>(p.size & 0xFF), 0, 0};
    head += U16(1) + U16(32) + U32(static_cast<std::uint32_t>(p.data.size())) +
            U32(offset + static_cast<std::uint32_t>(body.size()));
    body += p.data;
  }
  return head + body;
}

// An icon file of count entries of the stated size that all share one
// picture's bytes.
std::string SharedIconFile(unsigned count, int size, const std::string& picture) {
  std::string head = U16(0) + U16(1) + U16(count);
  const std::uint32_t offset = 6 + 16 * count;
  for (unsigned i = 0; i < count; ++i)
    head += std::string{static_cast<char>(size & 0xFF), static_cast<char>(size & 0xFF), 0, 0} + U16(1) + U16(32) +
            U32(static_cast<std::uint32_t>(picture.size())) + U32(offset);
  return head + picture;
}

// One node of a program's resource tree: a directory of children, or data.
struct Res {
  std::uint32_t id = 0;
  std::optional<std::u16string> name;  // named entries must come first among siblings
  std::vector<Res> children;
  std::optional<std::string> data;
};

Res Leaf(std::uint32_t id, std::string data) { return {id, std::nullopt, {}, std::move(data)}; }
// A resource with one language.
Res Resource(std::uint32_t id, std::string data) { return {id, std::nullopt, {Leaf(0x409, std::move(data))}, {}}; }

void Align4(std::string& s) { s.resize((s.size() + 3) / 4 * 4, '\0'); }

// Lays out a directory and everything under it at the end of out; offsets
// are from the start of the section, which is loaded at sectionRva.
std::uint32_t EmitDirectory(std::string& out, const Res& dir, std::uint32_t sectionRva) {
  Align4(out);
  const auto at = static_cast<std::uint32_t>(out.size());
  unsigned named = 0;
  for (const Res& c : dir.children) named += c.name.has_value();
  out += U32(0) + U32(0) + U16(0) + U16(0) + U16(named) + U16(static_cast<unsigned>(dir.children.size()) - named);
  out += std::string(8 * dir.children.size(), '\0');
  for (std::size_t i = 0; i < dir.children.size(); ++i) {
    const Res& c = dir.children[i];
    std::uint32_t nameField = c.id;
    if (c.name) {
      Align4(out);
      nameField = 0x80000000u | static_cast<std::uint32_t>(out.size());
      out += U16(static_cast<unsigned>(c.name->size()));
      for (char16_t ch : *c.name) out += U16(ch);
    }
    std::uint32_t target;
    if (c.data) {
      Align4(out);
      target = static_cast<std::uint32_t>(out.size());
      out += U32(sectionRva + target + 16) + U32(static_cast<std::uint32_t>(c.data->size())) + U32(0) + U32(0);
      out += *c.data;
    } else {
      target = 0x80000000u | EmitDirectory(out, c, sectionRva);
    }
    PutU32(out, at + 16 + 8 * i, nameField);
    PutU32(out, at + 16 + 8 * i + 4, target);
  }
  return at;
}

constexpr std::uint32_t kResourceRva = 0x1000;

// A program with one section holding the resource bytes (none when
// resources is null), loaded at kResourceRva, in the PE32 or PE32+ layout.
std::string ProgramWith(bool plus, const std::optional<std::string>& resources) {
  constexpr std::uint32_t kPeAt = 0x40, kRawAt = 0x200;
  std::string section = resources.value_or("");
  section.resize(std::max<std::size_t>((section.size() + 0x1FF) / 0x200 * 0x200, 0x200), '\0');

  std::string pe = "MZ" + std::string(0x3A, '\0') + U32(kPeAt);
  const std::uint32_t optionalSize = plus ? 240 : 224;
  pe += std::string("PE\0\0", 4) + U16(plus ? 0x8664 : 0x14C) + U16(1) + U32(0) + U32(0) + U32(0) + U16(optionalSize) +
        U16(0x0102);
  std::string optional(optionalSize, '\0');
  optional.replace(0, 2, U16(plus ? 0x20B : 0x10B));
  const std::size_t dirs = plus ? 112 : 96;
  PutU32(optional, dirs - 4, 16);
  if (resources) {
    PutU32(optional, dirs + 16, kResourceRva);
    PutU32(optional, dirs + 20, static_cast<std::uint32_t>(section.size()));
  }
  pe += optional;
  pe += std::string(".rsrc\0\0\0", 8) + U32(static_cast<std::uint32_t>(section.size())) + U32(kResourceRva) +
        U32(static_cast<std::uint32_t>(section.size())) + U32(kRawAt) + U32(0) + U32(0) + U16(0) + U16(0) +
        U32(0x40000040);
  pe.resize(kRawAt, '\0');
  return pe + section;
}

// A program with the resource tree under root (none when root is null).
std::string Program(bool plus, const std::optional<Res>& root) {
  if (!root) return ProgramWith(plus, std::nullopt);
  std::string section;
  EmitDirectory(section, *root, kResourceRva);
  return ProgramWith(plus, section);
}

// A GRPICONDIR listing pictures by their RT_ICON IDs.
std::string Group(const std::vector<std::pair<int, std::uint16_t>>& sizeAndId) {
  std::string g = U16(0) + U16(1) + U16(static_cast<unsigned>(sizeAndId.size()));
  for (auto [size, id] : sizeAndId)
    g += std::string{static_cast<char>(size & 0xFF), static_cast<char>(size & 0xFF), 0, 0} + U16(1) + U16(32) + U32(0) +
         U16(id);
  return g;
}

// A resource directory header with no named and count numbered entries.
std::string DirectoryHead(unsigned count) { return U32(0) + U32(0) + U16(0) + U16(0) + U16(0) + U16(count); }

// A program whose one icon group lists count 32-pixel entries, RT_ICON IDs
// 1 to count, which all share one language directory and so one picture.
std::string SharedPictureProgram(unsigned count, const std::string& picture) {
  const std::string group = Group([&] {
    std::vector<std::pair<int, std::uint16_t>> entries;
    for (unsigned id = 1; id <= count; ++id) entries.push_back({32, static_cast<std::uint16_t>(id)});
    return entries;
  }());
  // The layout, in order: root, group type, group languages, group data
  // entry, icon languages, icon data entry, icon type, the group, the picture.
  const std::uint32_t groupType = 32, groupLanguages = 56, groupEntry = 80, iconLanguages = 96,
                      iconEntry = 120, iconType = 136;
  const std::uint32_t groupAt = iconType + 16 + 8 * count;
  const std::uint32_t pictureAt = (groupAt + static_cast<std::uint32_t>(group.size()) + 3) / 4 * 4;
  constexpr std::uint32_t kDirectory = 0x80000000u;
  std::string s = DirectoryHead(2) + U32(3) + U32(kDirectory | iconType) + U32(14) + U32(kDirectory | groupType);
  s += DirectoryHead(1) + U32(1) + U32(kDirectory | groupLanguages);
  s += DirectoryHead(1) + U32(0x409) + U32(groupEntry);
  s += U32(kResourceRva + groupAt) + U32(static_cast<std::uint32_t>(group.size())) + U32(0) + U32(0);
  s += DirectoryHead(1) + U32(0x409) + U32(iconEntry);
  s += U32(kResourceRva + pictureAt) + U32(static_cast<std::uint32_t>(picture.size())) + U32(0) + U32(0);
  EXPECT_EQ(s.size(), iconType);
  s += DirectoryHead(count);
  for (unsigned id = 1; id <= count; ++id) s += U32(id) + U32(kDirectory | iconLanguages);
  s += group;
  s.resize(pictureAt, '\0');
  return ProgramWith(false, s + picture);
}

// A program whose first group shows red at 32 pixels among a green 16 and a
// blue PNG 48; a second group holds a better-looking but wrong green 32.
Res IconResources() {
  Res icons{3,
            std::nullopt,
            {Resource(1, IconDib(8, 16, kGreen)), Resource(2, IconDib(24, 32, kRed)), Resource(3, Png(48, 48, kBlue)),
             Resource(4, IconDib(32, 32, kGreen))},
            {}};
  Res groups{14, std::nullopt, {Resource(7, Group({{16, 1}, {48, 3}, {32, 2}})), Resource(8, Group({{32, 4}}))}, {}};
  return {0, std::nullopt, {icons, groups}, {}};
}

QColor Centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// The picture of an icon handle; the handle is released.
QImage PictureOf(HICON handle) {
  TIcon icon;
  icon.SetHandle(handle);
  return icon.Image() ? icon.Image()->image : QImage();
}

// ExtractIconA's answer for one file, as text for readable failures:
// "kind" for 1, "none" for null, else the picture's size and centre colour.
std::string Extract(const std::string& path) {
  HICON h = ExtractIconA(nullptr, path.c_str(), 0);
  if (h == NoIconKind()) return "kind";
  if (!h) return "none";
  const QImage image = PictureOf(h);
  return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
         Centre(image).name().toStdString();
}

TEST(Bitmaps, EveryCommonDepthLoadsTheRightWayUp) {
  const BmpCase cases[] = {
      {1, 0, 32, 32},  {1, 0, 17, 5},  {4, 0, 32, 32},  {8, 0, 48, 48}, {16, 0, 16, 16},
      {24, 0, 32, 32}, {24, 0, 17, 5}, {32, 0, 32, 32}, {8, 1, 32, 32}, {4, 2, 19, 7},
  };
  const std::string dir = MakeTempDir();
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp, compression " << c.compression << ", " << c.w << "x" << c.h);
    // 32-bit rows leave the fourth byte 0, as Windows writes them: it is no alpha.
    const ColourAt colour = Quarter(qRgba(255, 0, 0, 0), qRgba(0, 0, 255, 0));
    const ColourAt opaque = [&](int x, int y) { return colour(x, y) | 0xFF000000u; };
    const std::string path =
        dir + std::to_string(c.bpp) + "-" + std::to_string(c.compression) + "-" + std::to_string(c.w) + ".bmp";
    WriteFile(path, BitmapFile(c, c.bpp == 32 ? colour : opaque));
    TBitmap bitmap;
    ASSERT_NO_THROW(bitmap.LoadFromFile(path));
    ASSERT_EQ(bitmap.Width(), c.w);
    ASSERT_EQ(bitmap.Height(), c.h);
    const QImage& image = bitmap.Image()->image;
    EXPECT_PRED2(Near, image.pixel(0, 0), kRed);
    EXPECT_PRED2(Near, image.pixel(1, 1), kRed);
    EXPECT_PRED2(Near, image.pixel(2, 0), kBlue);
    EXPECT_PRED2(Near, image.pixel(c.w - 1, c.h - 1), kBlue);
  }
}

TEST(Bitmaps, FailuresRaiseAndKeepThePicture) {
  const std::string dir = MakeTempDir();
  const std::string good = BitmapFile({24, 0, 4, 4}, Quarter(kRed, kBlue));
  WriteFile(dir + "good.bmp", good);
  WriteFile(dir + "fake.bmp", "BM this is no bitmap at all, only text that starts like one");
  WriteFile(dir + "cut.bmp", good.substr(0, 20));
  WriteFile(dir + "short.bmp", good.substr(0, good.size() - 3));
  WriteFile(dir + "png.bmp", Png(4, 4, kRed));
  TBitmap bitmap;
  bitmap.LoadFromFile(dir + "good.bmp");
  const TImage before = bitmap.Image();

  EXPECT_THROW(bitmap.LoadFromFile(dir + "missing.bmp"), EFOpenError);
  EXPECT_THROW(bitmap.LoadFromFile(dir), EFOpenError);
  for (const char* name : {"fake.bmp", "cut.bmp", "short.bmp", "png.bmp"})
    EXPECT_THROW(bitmap.LoadFromFile(dir + name), EInvalidGraphic) << name;
  EXPECT_EQ(bitmap.Image(), before);
}

TEST(Bitmaps, AFileIsDecodedOnceUntilItChanges) {
  const std::string path = MakeTempDir() + "b.bmp";
  WriteFile(path, BitmapFile({24, 0, 4, 4}, Quarter(kRed, kBlue)));
  TBitmap first, second;
  first.LoadFromFile(path);
  second.LoadFromFile(path);
  EXPECT_EQ(first.Image(), second.Image()) << "the second load shares the first one's pixels";

  WriteFile(path, BitmapFile({24, 0, 8, 8}, Quarter(kBlue, kRed)));
  second.LoadFromFile(path);
  EXPECT_EQ(second.Width(), 8);
  EXPECT_EQ(second.Image()->image.pixelColor(0, 0), QColor(kBlue));
}

TEST(IconDecoders, DibsOfEveryDepthHonourTheMask) {
  // The top-left pixel is masked out; the one beside it is not.
  const auto cornerMasked = [](int x, int y) { return x == 0 && y == 0; };
  const ColourAt colour = Quarter(kRed, kBlue);
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bpp);
    // Without alpha of its own, 32-bit colour leaves the mask to decide.
    const QImage image = icons::DecodeIconImage(AsBytes(IconDib(
        bpp, 32, [&](int x, int y) { return colour(x, y) & 0xFFFFFF; }, cornerMasked)));
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 0), QColor(kRed));
    EXPECT_EQ(image.pixelColor(31, 31), QColor(kBlue));
  }
  // With alpha, the mask is ignored.
  const QImage alpha = icons::DecodeIconImage(AsBytes(IconDib(
      32, 32, [](int x, int) { return x < 16 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 0); }, cornerMasked)));
  EXPECT_EQ(alpha.pixelColor(0, 0), QColor(kRed));
  EXPECT_EQ(alpha.pixelColor(31, 0).alpha(), 0);
}

TEST(IconFiles, TheThirtyTwoPixelEntryIsChosenElseTheNearest) {
  struct Case {
    const char* name;
    std::vector<Picture> pictures;
    std::string expected;
  };
  const Case cases[] = {
      {"three sizes, 32 last",
       {{16, IconDib(8, 16, kGreen)}, {48, Png(48, 48, kBlue)}, {32, IconDib(4, 32, kRed)}},
       "32x32 #ff0000"},
      {"no 32: the larger of two equally near",
       {{16, IconDib(8, 16, kGreen)}, {48, Png(48, 48, kBlue)}},
       "32x32 #0000ff"},
      {"only 16, scaled up", {{16, IconDib(1, 16, kGreen)}}, "32x32 #00ff00"},
      {"a damaged 32 gives way to the next", {{32, "\x89PNG damaged"}, {16, IconDib(8, 16, kGreen)}}, "32x32 #00ff00"},
      {"nothing decodes", {{32, std::string(40, '\x7f')}}, "none"},
  };
  const std::string dir = MakeTempDir();
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir + std::to_string(++n) + ".ico";
    WriteFile(path, IconFile(c.pictures));
    EXPECT_EQ(Extract(path), c.expected) << c.name;
  }
}

TEST(IconFiles, TheAndMaskSurvivesExtraction) {
  const std::string path = MakeTempDir() + "masked.ico";
  WriteFile(path,
            IconFile({{32, IconDib(
                               8, 32, [](int, int) { return kRed; }, [](int x, int y) { return x < 4 && y < 4; })}}));
  const QImage image = PictureOf(ExtractIconA(nullptr, path.c_str(), 0));
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(4, 4), QColor(kRed));
}

TEST(IconFiles, ProgramsGiveTheirFirstIconGroup) {
  Res namedFirst = IconResources();
  namedFirst.children[1].children.insert(namedFirst.children[1].children.begin(),
                                         Res{0, u"MAINICON", {Leaf(0x409, Group({{32, 4}}))}, {}});
  Res noGroups = IconResources();
  noGroups.children.pop_back();
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"PE32", Program(false, IconResources()), "32x32 #ff0000"},
      {"PE32+", Program(true, IconResources()), "32x32 #ff0000"},
      {"a named group comes first", Program(false, namedFirst), "32x32 #00ff00"},
      {"icons but no group", Program(false, noGroups), "none"},
      {"no resources", Program(false, std::nullopt), "none"},
      {"MZ alone", "MZ" + std::string(200, '\0'), "kind"},
  };
  const std::string dir = MakeTempDir();
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir + std::to_string(++n) + ".bin";
    WriteFile(path, c.bytes);
    EXPECT_EQ(Extract(path), c.expected) << c.name;
  }
}

// Each file here lists 65,535 pictures that do not decode. Decoding every
// one in turn would take from minutes (a full picture that fails at its
// last row, about 10 ms each) to hours (a header stating 5,600 x 5,600
// pixels); looking up each program picture by a search of the directory
// would add the square of the count. Only the best few are tried, and a
// stated size beyond any icon's is refused before decoding.
TEST(IconFiles, ThousandsOfEntriesThatDoNotDecodeCostAFewDecodes) {
  const std::string huge = PngStatingRows(5600, 5600, 45);
  const std::string slow = PngStatingRows(1024, 1024, 1023);
  ASSERT_TRUE(icons::DecodeIconImage(AsBytes(slow)).isNull()) << "the fixture must fail only at its end";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"an icon file of entries stating 5,600 pixels", SharedIconFile(65535, 0, huge)},
      {"an icon file of entries failing at their last row", SharedIconFile(65535, 0, slow)},
      {"a program whose group lists pictures failing at their last row", SharedPictureProgram(65535, slow)},
  };
  const std::string dir = MakeTempDir();
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir + std::to_string(++n) + ".bin";
    WriteFile(path, c.bytes);
    HangGuard guard(std::string("extracting the icon of ") + c.name);
    EXPECT_EQ(Extract(path), "none") << c.name;
  }
}

TEST(IconDecoders, StatedSizesComeFromThePicturesOwnHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    QSize expected;
  };
  const Case cases[] = {
      {"PNG", Png(48, 16, kRed), QSize(48, 16)},
      {"PNG header alone", PngStatingRows(5600, 3000, 0).substr(0, 24), QSize(5600, 3000)},
      {"PNG cut in its header", PngStatingRows(5600, 3000, 0).substr(0, 23), QSize()},
      {"PNG beyond int", PngStatingRows(0x80000000u, 1, 0), QSize()},
      {"DIB of double height", IconDib(8, 16, kGreen), QSize(16, 16)},
      {"DIB with a short header", IconDib(8, 16, kGreen).substr(0, 15), QSize()},
      {"neither", std::string(64, '\x7f'), QSize()},
  };
  for (const Case& c : cases) EXPECT_EQ(icons::StatedSize(AsBytes(c.bytes)), c.expected) << c.name;
}

TEST(IconDecoders, AResourceTreeThatPointsAtItselfEnds) {
  std::string program = Program(false, IconResources());
  // Both entries of the root (the icon and group types) point at the root.
  const std::size_t root = 0x200;
  PutU32(program, root + 16 + 4, 0x80000000u);
  PutU32(program, root + 16 + 8 + 4, 0x80000000u);
  EXPECT_TRUE(icons::IconFromPortableExecutable(AsBytes(program), 32).isNull());
}

// Every cut and every damaged byte must give a picture or nothing, and never
// read outside the buffer: each case gets a heap block of exactly its size
// so that the address sanitizer sees an over-read.
TEST(IconDecoders, CutOrDamagedInputNeverReadsOutside) {
  const std::string files[] = {
      Program(false, IconResources()),
      Program(true, IconResources()),
      IconFile({{16, IconDib(4, 16, kGreen)}, {32, IconDib(32, 32, kRed)}, {48, Png(48, 48, kBlue)}}),
  };
  auto decode = [](const std::vector<std::uint8_t>& block) {
    const icons::Bytes bytes(block.data(), block.size());
    return icons::LooksLikeIconFile(bytes) ? icons::IconFromIconFile(bytes, 32)
                                           : icons::IconFromPortableExecutable(bytes, 32);
  };
  for (const std::string& file : files) {
    const std::vector<std::uint8_t> whole(file.begin(), file.end());
    ASSERT_FALSE(decode(whole).isNull());
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
      decode({whole.begin(), whole.begin() + static_cast<long>(cut)});
    // Damage only the headers and directories: the pixels are read as they
    // come anyway, and decoding every damaged PNG would take long.
    for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 0x400); ++at)
      for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
        std::vector<std::uint8_t> damaged = whole;
        damaged[at] = value;
        decode(damaged);
      }
  }
}

TEST(IconFiles, FreedesktopIconFilesFitTheSquare) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "wide.xpm",
            "/* XPM */\nstatic char *x[] = {\n\"4 2 1 1\",\n\"a c #00FF00\",\n\"aaaa\",\n\"aaaa\"};\n");
  WriteFile(dir + "big.png", Png(64, 64, kRed));
  WriteFile(dir + "blue.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
            "fill='#0000ff'/></svg>");
  WriteFile(dir + "broken.png", "not a picture");

  EXPECT_EQ(Extract(dir + "big.png"), "32x32 #ff0000");
  EXPECT_EQ(Extract(dir + "blue.svg"), "32x32 #0000ff");
  EXPECT_EQ(Extract(dir + "broken.png"), "none");
  const QImage wide = PictureOf(ExtractIconA(nullptr, (dir + "wide.xpm").c_str(), 0));
  ASSERT_EQ(wide.size(), QSize(32, 32));
  EXPECT_EQ(wide.pixelColor(16, 3).alpha(), 0) << "a wide picture keeps its proportions";
  EXPECT_EQ(Centre(wide), QColor(kGreen));
}

TEST(IconFiles, KindsWithoutIconsAndProgramsWithout) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "note.txt", "text");
  WriteFile(dir + "picture.bmp", BitmapFile({24, 0, 32, 32}, Quarter(kRed, kBlue)));
  WriteFile(dir + "empty", "");
  WriteFile(dir + "script", "#!/bin/sh\nexit 0\n");
  chmod((dir + "script").c_str(), 0755);
  // File systems without permissions mark every document executable.
  WriteFile(dir + "marked.txt", "text");
  chmod((dir + "marked.txt").c_str(), 0755);
  WriteFile(dir + "icon.png", Png(32, 32, kRed));
  WriteFile(dir + "entry.desktop",
            "[Desktop Entry]\nType=Application\nName=Entry\nExec=true\nIcon=" + dir + "icon.png\n");

  struct Case {
    std::string file;
    std::string expected;
  };
  const Case cases[] = {
      {"missing", "kind"},
      {"", "kind"},  // the folder itself
      {"note.txt", "kind"},
      {"picture.bmp", "kind"},
      {"empty", "kind"},
      {"marked.txt", "kind"},
      {"script", "none"},  // no desktop entry of the system starts it
      {"entry.desktop", "32x32 #ff0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(dir + c.file), c.expected) << c.file;
  EXPECT_EQ(ExtractIconA(nullptr, (dir + "icon.png").c_str(), 1), nullptr) << "only the first icon exists";
}

// A desktop entry's icon may be a path, and the path may name a pipe that
// nobody writes to.
TEST(IconFiles, ADesktopEntryWhoseIconIsAPipeHasNoIcon) {
  const std::string dir = MakeTempDir();
  ASSERT_TRUE(MakeFifo(dir + "pipe.png"));
  WriteFile(dir + "entry.desktop",
            "[Desktop Entry]\nType=Application\nName=Entry\nExec=true\nIcon=" + dir + "pipe.png\n");
  HangGuard guard("extracting the icon of a desktop entry whose icon is a pipe");
  EXPECT_EQ(Extract(dir + "entry.desktop"), "none");
}

TEST(IconFiles, HandlesAreOwnedAndPicturesShared) {
  const std::string path = MakeTempDir() + "a.ico";
  WriteFile(path, IconFile({{32, IconDib(24, 32, kRed)}}));
  HICON first = ExtractIconA(nullptr, path.c_str(), 0);
  HICON second = ExtractIconA(nullptr, path.c_str(), 0);
  ASSERT_TRUE(first && second && first != second);
  {
    TIcon a, b;
    a.SetHandle(first);
    b.SetHandle(second);
    EXPECT_EQ(a.Image(), b.Image()) << "the file is decoded once";
    a.SetHandle(NoIconKind());
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Handle(), nullptr);
    EXPECT_FALSE(DestroyIcon(first)) << "the icon released its old handle";
  }
  EXPECT_FALSE(DestroyIcon(second)) << "the icon released its handle when it died";
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_FALSE(DestroyIcon(NoIconKind()));

  // A changed file is read again.
  WriteFile(path, IconFile({{32, IconDib(24, 32, kBlue)}, {16, IconDib(24, 16, kRed)}}));
  EXPECT_EQ(Extract(path), "32x32 #0000ff");
}

TEST(ImageList, RefusesPicturesSmallerThanItsSize) {
  auto picture = [](int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kRed);
    return MakeImage(image);
  };
  TImageList list(nullptr, 32, 32);
  EXPECT_EQ(list.AddImage(picture(16, 16)), -1);
  EXPECT_EQ(list.AddImage(picture(48, 31)), -1);
  EXPECT_EQ(list.AddImage(picture(32, 32)), 0);
  EXPECT_EQ(list.AddImage(picture(64, 64)), 1);
  EXPECT_EQ(list.Image(1)->image.size(), QSize(32, 32));
}

}  // namespace
