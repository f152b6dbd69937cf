// Writes the starting corpus of every fuzz target: small valid inputs of
// each kind, made here rather than taken from anywhere, so that the fuzzer
// starts from the shapes the parsers accept.
//
//   pelomira_fuzz_seeds <folder>    writes <folder>/<target>/<seed>
#include <sys/stat.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Crypto.h"

namespace {

std::string gOut;

std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
void PutU32(std::string& s, std::size_t at, std::uint32_t v) { s.replace(at, 4, U32(v)); }

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  mkdir(gOut.c_str(), 0755);
  const std::string folder = gOut + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An icon picture as a device-independent bitmap of double height: size x
// size pixels of bpp bits, stripes of the palette's colours, the top-left
// quarter masked out.
std::string IconDib(int bpp, int size) {
  std::string dib = U32(40) + U32(size) + U32(2 * size) + U16(1) + U16(bpp) + U32(0) + U32(0) + U32(0) + U32(0) +
                    U32(bpp <= 8 ? 2 : 0) + U32(0);
  if (bpp <= 8) dib += U32(0x0000FF) + U32(0xFF0000);
  const int stride = (size * bpp + 31) / 32 * 4;
  for (int y = 0; y < size; ++y) {
    std::string row(stride, '\0');
    for (int byte = 0; byte < size * bpp / 8; ++byte) row[byte] = static_cast<char>(y % 2 ? 0x55 : 0xA0);
    dib += row;
  }
  const int maskStride = (size + 31) / 32 * 4;
  for (int y = 0; y < size; ++y) {
    std::string row(maskStride, '\0');
    if (y >= size / 2) row[0] = static_cast<char>(0xF0);
    dib += row;
  }
  return dib;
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

struct Picture {
  int size;  // as the directory states it
  std::string data;
};

std::string IconFile(const std::vector<Picture>& pictures, unsigned type = 1) {
  std::string head = U16(0) + U16(type) + U16(static_cast<unsigned>(pictures.size()));
  std::string body;
  const std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (const Picture& p : pictures) {
    head += {static_cast<char>(p.size & 0xFF), static_cast<char>(p.size & 0xFF), 0, 0};
    head += U16(1) + U16(32) + U32(static_cast<std::uint32_t>(p.data.size())) +
            U32(offset + static_cast<std::uint32_t>(body.size()));
    body += p.data;
  }
  return head + body;
}

// A program with one section holding a resource tree of one icon group
// (ID 1) that lists RT_ICON pictures 1 and 2: a 16 and a 32 pixel DIB.
std::string Program(bool plus) {
  constexpr std::uint32_t kPeAt = 0x40, kRawAt = 0x200, kRva = 0x1000;
  const std::string icon16 = IconDib(4, 16), icon32 = IconDib(8, 32);
  std::string group = U16(0) + U16(1) + U16(2);
  for (auto [size, id] : {std::pair{16, 1}, std::pair{32, 2}})
    group += std::string{static_cast<char>(size), static_cast<char>(size), 0, 0} + U16(1) + U16(32) + U32(0) + U16(id);

  // Directories first (root, two types, three names, three languages),
  // then the data entries and the data.
  std::string s;
  auto directory = [&](std::vector<std::pair<std::uint32_t, std::uint32_t>> entries) {
    const auto at = static_cast<std::uint32_t>(s.size());
    s += U32(0) + U32(0) + U16(0) + U16(0) + U16(0) + U16(static_cast<unsigned>(entries.size()));
    for (auto [id, target] : entries) s += U32(id) + U32(target);
    return at;
  };
  // The layout is fixed, so every offset is known up front.
  const std::uint32_t iconNames = 16 + 2 * 8, groupNames = iconNames + 16 + 2 * 8;
  const std::uint32_t languages = groupNames + 16 + 8;       // three of 24 bytes
  const std::uint32_t dataEntries = languages + 3 * 24;      // three of 16 bytes
  const std::uint32_t payload = dataEntries + 3 * 16;
  directory({{3, 0x80000000u | iconNames}, {14, 0x80000000u | groupNames}});
  directory({{1, 0x80000000u | languages}, {2, 0x80000000u | (languages + 24)}});
  directory({{1, 0x80000000u | (languages + 48)}});
  for (int i = 0; i < 3; ++i) directory({{0x409, dataEntries + 16u * i}});
  const std::string datas[] = {icon16, icon32, group};
  std::uint32_t at = payload;
  for (const std::string& d : datas) {
    s += U32(kRva + at) + U32(static_cast<std::uint32_t>(d.size())) + U32(0) + U32(0);
    at += static_cast<std::uint32_t>((d.size() + 3) / 4 * 4);
  }
  for (const std::string& d : datas) {
    s += d;
    s.resize((s.size() + 3) / 4 * 4, '\0');
  }
  s.resize((s.size() + 0x1FF) / 0x200 * 0x200, '\0');

  std::string pe = "MZ" + std::string(0x3A, '\0') + U32(kPeAt);
  const std::uint32_t optionalSize = plus ? 240 : 224;
  pe += std::string("PE\0\0", 4) + U16(plus ? 0x8664 : 0x14C) + U16(1) + U32(0) + U32(0) + U32(0) + U16(optionalSize) +
        U16(0x0102);
  std::string optional(optionalSize, '\0');
  optional.replace(0, 2, U16(plus ? 0x20B : 0x10B));
  const std::size_t dirs = plus ? 112 : 96;
  PutU32(optional, dirs - 4, 16);
  PutU32(optional, dirs + 16, kRva);
  PutU32(optional, dirs + 20, static_cast<std::uint32_t>(s.size()));
  pe += optional;
  pe += std::string(".rsrc\0\0\0", 8) + U32(static_cast<std::uint32_t>(s.size())) + U32(kRva) +
        U32(static_cast<std::uint32_t>(s.size())) + U32(kRawAt) + U32(0) + U32(0) + U16(0) + U16(0) + U32(0x40000040);
  pe.resize(kRawAt, '\0');
  return pe + s;
}

// A bitmap file of w x h pixels at bpp bits, uncompressed, or RLE8.
std::string Bitmap(int bpp, int w, int h, bool rle = false) {
  std::string table;
  if (bpp <= 8) table = U32(0x0000FF) + U32(0x00FF00);
  std::string pixels;
  if (rle) {
    for (int y = 0; y < h; ++y) pixels += std::string{static_cast<char>(w), static_cast<char>(y % 2), 0, 0};
    pixels += std::string("\0\1", 2);
  } else {
    const int stride = (w * bpp + 31) / 32 * 4;
    for (int y = 0; y < h; ++y) pixels += std::string(stride, static_cast<char>(y % 2 ? 0x11 : 0xEE));
  }
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(table.size());
  return "BM" + U32(offset + static_cast<std::uint32_t>(pixels.size())) + U32(0) + U32(offset) + U32(40) + U32(w) +
         U32(h) + U16(1) + U16(bpp) + U32(rle ? 1 : 0) + U32(static_cast<std::uint32_t>(pixels.size())) + U32(2835) +
         U32(2835) + U32(bpp <= 8 ? 2 : 0) + U32(0) + table + pixels;
}

// An OS/2 bitmap with the 12-byte header.
std::string Os2Bitmap() {
  std::string pixels;
  for (int y = 0; y < 4; ++y) pixels += std::string(12, static_cast<char>(0x40 * y));
  return "BM" + U32(26 + 12) + U32(0) + U32(26) + U32(12) + U16(4) + U16(4) + U16(1) + U16(24) + pixels;
}

const char* const kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"24\">"
    "<rect width=\"48\" height=\"24\" fill=\"#2080c0\"/></svg>\n";

std::string Record(const std::string& name, const std::string& path, const std::string& icon, int x, int y,
                   int image) {
  return name + "\r\n" + path + "\r\n" + icon + "\r\n" + std::to_string(x) + "\r\n" + std::to_string(y) + "\r\n" +
         std::to_string(image) + "\r\n\r\n";
}

// A digest string as the program stores one, with a fixed salt.
std::string Digest(const std::string& password, int iterations) {
  const std::string salt = "0123456789abcdef";
  std::string key;
  Pbkdf2HmacSha256(password, salt, iterations, 32, key);
  return "$pbkdf2-sha256$i=" + std::to_string(iterations) + "$" + Base64Encode(salt) + "$" + Base64Encode(key);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  gOut = argv[1];
  QCoreApplication app(argc, argv);

  const std::string ico = IconFile({{16, IconDib(4, 16)}, {32, IconDib(32, 32)}, {48, Png(48, 48, 0xFF2080C0)}});
  const std::string cursor = IconFile({{32, IconDib(1, 32)}}, 2);
  const std::string pe32 = Program(false), pe64 = Program(true);
  const std::string bmp = Bitmap(24, 8, 8);

  Seed("icon_file_fuzzer", "three-sizes.ico", ico);
  Seed("icon_file_fuzzer", "cursor.cur", cursor);
  Seed("icon_file_fuzzer", "png-only.ico", IconFile({{0, Png(20, 10, 0xFF00FF00)}}));

  for (int bpp : {1, 4, 8, 16, 24, 32}) Seed("icon_image_fuzzer", "dib" + std::to_string(bpp), IconDib(bpp, 16));
  Seed("icon_image_fuzzer", "png", Png(16, 16, 0x80FF0000));

  Seed("pe_resources_fuzzer", "pe32.exe", pe32);
  Seed("pe_resources_fuzzer", "pe32plus.dll", pe64);

  Seed("bitmap_fuzzer", "24bit.bmp", bmp);
  Seed("bitmap_fuzzer", "8bit.bmp", Bitmap(8, 5, 3));
  Seed("bitmap_fuzzer", "1bit.bmp", Bitmap(1, 9, 4));
  Seed("bitmap_fuzzer", "rle8.bmp", Bitmap(8, 6, 4, true));
  Seed("bitmap_fuzzer", "os2.bmp", Os2Bitmap());

  // The first byte picks the name: .ico .exe .dll .bmp .png .svg .desktop.
  Seed("extract_icon_fuzzer", "ico", '\0' + ico);
  Seed("extract_icon_fuzzer", "exe", '\1' + pe32);
  Seed("extract_icon_fuzzer", "dll", '\2' + pe64);
  Seed("extract_icon_fuzzer", "bmp", '\3' + bmp);
  Seed("extract_icon_fuzzer", "png", '\4' + Png(24, 40, 0xFFC02020));
  Seed("extract_icon_fuzzer", "svg", '\5' + std::string(kSvg));
  Seed("extract_icon_fuzzer", "desktop-themed",
       "\6[Desktop Entry]\nType=Application\nName=Themed\nExec=true\nIcon=folder\n");
  Seed("extract_icon_fuzzer", "desktop-no-icon", "\6[Desktop Entry]\nType=Application\nName=Plain\nExec=true\n");

  // A shell link of our own making: the header's "L", some fields, the
  // target as text between runs of zeros near the end.
  Seed("shortcut_fuzzer", "link.lnk",
       std::string("L\0\0\0\1\x14\2\0", 8) + std::string(68, '\x01') + std::string("\0\0", 2) +
           "C:\\Programs\\Editor\\edit.exe" + std::string("\0\0\0", 3) + "/usr/bin/editor" + std::string("\0\0", 2) +
           "Q" + std::string("\0\0\0", 3));
  Seed("shortcut_fuzzer", "short.lnk", std::string("Lx\0AB\0\0Q\0\0\0", 11));

  Seed("line_list_fuzzer", "crlf", "first\r\nsecond\r\n\r\nlast");
  Seed("line_list_fuzzer", "mixed", "a\rb\nc\r\n\n\rd");

  const std::string page = Record("Notes", "/home/user/notes.txt", "1", 10, 20, 1) +
                           Record("Folder", "/home/user", "0", 80, 20, 0) +
                           Record("Program", "/usr/bin/editor", "/usr/share/editor.ico", -5, 2147483600, 2);
  Seed("page_view_fuzzer", "page", page);
  Seed("page_view_fuzzer", "cut", page.substr(0, page.size() - 9));

  // The first byte picks the file: 0 settings, 1 page list, 2 both (NUL
  // between), 3 the first page.
  const std::string settings = "上側\r\n1\r\nロック\r\n" + Digest("pass", 2) + "\r\nMethod2\r\n";
  const std::string pageList = "1\r\n40\r\n30\r\n640\r\n480\r\nFirst\r\nSecond\r\n//HIDE PAGES//\r\nHidden\r\n";
  Seed("start_load_fuzzer", "settings", '\0' + settings);
  Seed("start_load_fuzzer", "settings-old", std::string(1, '\0') + "下側\r\n2\r\nフリー\r\n\r\n");
  Seed("start_load_fuzzer", "page-list", '\1' + pageList);
  Seed("start_load_fuzzer", "both", '\2' + settings + '\0' + pageList);
  // More pages than there are tabs: the load keeps what fits and says so.
  std::string manyPages = "0\r\n0\r\n0\r\n300\r\n200\r\n";
  for (int n = 0; n < 260; ++n) manyPages += "p" + std::to_string(n) + "\r\n";
  Seed("start_load_fuzzer", "many-pages", '\1' + manyPages + "//HIDE PAGES//\r\nh\r\n");
  Seed("start_load_fuzzer", "first-page", '\3' + page);

  Seed("desktop_icon_file_fuzzer", "rows",
       "notes.txt\r\n1179664\r\nDefaultImage\r\n300\r\n200\r\n0\r\n\r\n"
       "Viewer\r\n4915216\r\n/home/user/viewer.ico\r\n10\r\n-20\r\n3\r\n\r\n"
       "Projects\r\n8650768\r\nDefaultImage\r\n75\r\n0\r\n1\r\n\r\n");
  Seed("desktop_icon_file_fuzzer", "stray", "Viewer\r\n16\r\nx.ico\r\n1\r\nabc\r\n");

  Seed("click_point_fuzzer", "point", "1179664");
  Seed("click_point_fuzzer", "signed", "  -4915216xyz");

  Seed("user_dirs_fuzzer", "user-dirs.dirs",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  Seed("user_dirs_fuzzer", "escaped", "XDG_DESKTOP_DIR = \"/srv/\\\"desk\\\\top\\\"//\"\nXDG_DESKTOP_DIR=\"rel\"\n");

  // The password, a line break, the stored string.
  Seed("password_digest_fuzzer", "match", "secret\n" + Digest("secret", 3));
  Seed("password_digest_fuzzer", "no-match", "other\n" + Digest("secret", 1));
  Seed("password_digest_fuzzer", "empty", "\n");
  return 0;
}
