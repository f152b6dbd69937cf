// Writes the starting corpus of every fuzz target: small valid inputs of
// each kind, made here rather than taken from anywhere, so that the fuzzer
// starts from the shapes the parsers accept.
//
//   pelomira_fuzz_seeds <folder>    writes <folder>/<target>/<seed>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Crypto.h"
#include "Graphics.h"
#include "IconFixtures.h"
#include "ShellApi.h"
#include "TestSeams.h"
#include "impl/PictureCache.h"

namespace {

std::string gOut;

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  mkdir(gOut.c_str(), 0755);
  const std::string folder = gOut + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

// The cache of decoded pictures as a run writes it, in a cache folder of
// its own: the pictures of a bitmap and of an icon file, and a PNG that
// gives none.
std::string PictureCacheSeed(const std::string& bmp, const std::string& ico) {
  char folder[] = "/tmp/pelomira-seeds-XXXXXX";
  if (!mkdtemp(folder)) return "";
  const std::string dir = folder;
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  // A clock far ahead, so that the pictures count as settled.
  seams::TestScope world;
  seams::SetFileRecordClock(4102444800);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  const std::string pictures[] = {write("a.bmp", bmp), write("b.ico", ico), write("c.png", "\x89PNG broken")};
  try {
    TBitmap bitmap;
    bitmap.LoadFromFile(pictures[0]);
  } catch (const std::exception&) {
  }
  for (const std::string& path : {pictures[1], pictures[2]}) DestroyIcon(ExtractIconA(nullptr, path.c_str(), 0));
  picture_cache::Save();
  std::ifstream in(picture_cache::CachePath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& path : pictures) std::remove(path.c_str());
  std::remove(picture_cache::CachePath().c_str());
  rmdir((dir + "/pelomira").c_str());
  rmdir(dir.c_str());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  gOut = argv[1];
  QCoreApplication app(argc, argv);

  const ColourAt quarter = Quarter(kRed, kBlue);
  const auto masked = [](int x, int y) { return x < 4 && y < 4; };
  const std::string ico = IconFile({{16, IconDib(4, 16, quarter, masked)},
                                    {32, IconDib(32, 32, quarter, masked)},
                                    {48, Png(48, 48, 0xFF2080C0)}});
  const std::string cursor = IconFile({{32, IconDib(1, 32, quarter, masked)}}, 2);
  const std::string pe32 = Program(false, IconResources()), pe64 = Program(true, IconResources());
  const std::string bmp = BitmapFile({24, 0, 8, 8}, quarter);

  Seed("instance_request_fuzzer", "show", "show");
  Seed("instance_request_fuzzer", "startup-id", "show startup-id=launcher-4711-host-Pelomira-0_TIME123");
  Seed("instance_request_fuzzer", "token", "show activation-token=kwin-1 startup-id=kwin-1");
  Seed("commit_record_fuzzer", "one", "Pelomira commit 1\na1B2c3 11 F_Page0.inf\nend 1\n");
  Seed("commit_record_fuzzer", "two",
       "Pelomira commit 1\na1B2c3 11 F_Page0.inf\nZz09Yy 19 /elsewhere/kept.inf\nend 2\n");
  const std::string pictureCache = PictureCacheSeed(bmp, ico);
  Seed("picture_cache_fuzzer", "three", std::string(1, 0) + pictureCache);
  Seed("picture_cache_fuzzer", "three-sealed", std::string(1, 1) + pictureCache);
  Seed("command_line_fuzzer", "plain", "C:\\Tools\\edit.exe notes.txt");
  Seed("command_line_fuzzer", "quoted", "\"C:\\Program Files\\a.exe\" \"x \\\"y\\\" z\" \"\" w\\\\\"");
  Seed("icon_file_fuzzer", "three-sizes.ico", ico);
  Seed("icon_file_fuzzer", "cursor.cur", cursor);
  Seed("icon_file_fuzzer", "png-only.ico", IconFile({{0, Png(20, 10, 0xFF00FF00)}}));

  for (int bpp : {1, 4, 8, 16, 24, 32}) Seed("icon_image_fuzzer", "dib" + std::to_string(bpp), IconDib(bpp, 16, quarter, masked));
  Seed("icon_image_fuzzer", "png", Png(16, 16, 0x80FF0000));

  Seed("pe_resources_fuzzer", "pe32.exe", pe32);
  Seed("pe_resources_fuzzer", "pe32plus.dll", pe64);

  Seed("bitmap_fuzzer", "24bit.bmp", bmp);
  Seed("bitmap_fuzzer", "8bit.bmp", BitmapFile({8, 0, 5, 3}, quarter));
  Seed("bitmap_fuzzer", "1bit.bmp", BitmapFile({1, 0, 9, 4}, quarter));
  Seed("bitmap_fuzzer", "rle8.bmp", BitmapFile({8, 1, 6, 4}, quarter));
  Seed("bitmap_fuzzer", "rle4.bmp", BitmapFile({4, 2, 7, 3}, quarter));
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

  // Shell links of our own making: the header, some fields, the target as
  // text between runs of zeros near the end.
  Seed("shortcut_fuzzer", "link.lnk",
       ShellLinkBytes(std::string(56, '\x01') + std::string("\0\0", 2) + "C:\\Programs\\Editor\\edit.exe" +
                      std::string("\0\0\0", 3) + "/usr/bin/editor" + std::string("\0\0", 2) + "Q" +
                      std::string("\0\0\0", 3)));
  Seed("shortcut_fuzzer", "short.lnk", ShellLinkBytes(std::string("\0AB\0\0Q\0\0\0", 9)));

  Seed("search_pattern_fuzzer", "romaji", "sinbun\n新聞の切り抜き");
  Seed("search_pattern_fuzzer", "one-sound", "kan\n漢字 かんじ 関東");
  Seed("search_pattern_fuzzer", "kana", "しんぶん\nｼﾝﾌﾞﾝ");
  Seed("search_pattern_fuzzer", "signs", "c++\nC++ (a|b) [x]");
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
  // Damage the load reads past: a style line that is no number, a list cut
  // before its marker, a bound that is none.
  Seed("start_load_fuzzer", "settings-full-width", std::string(1, '\0') + "上側\r\n１\r\nフリー\r\n\r\nMethod2\r\n");
  Seed("start_load_fuzzer", "page-list-cut", '\1' + pageList.substr(0, pageList.find("//HIDE")));
  Seed("start_load_fuzzer", "page-list-bad-bound", '\1' + std::string("1\r\n40\r\n3O\r\n640\r\n480\r\nFirst\r\n"));
  Seed("line_list_fuzzer", "long-line", "a\r\n" + std::string(65537, 'x') + "\r\nb");

  Seed("desktop_icon_file_fuzzer", "rows",
       "notes.txt\r\n1179664\r\nDefaultImage\r\n300\r\n200\r\n0\r\n\r\n"
       "Viewer\r\n4915216\r\n/home/user/viewer.ico\r\n10\r\n-20\r\n3\r\n\r\n"
       "Projects\r\n8650768\r\nDefaultImage\r\n75\r\n0\r\n1\r\n\r\n");
  Seed("desktop_icon_file_fuzzer", "stray", "Viewer\r\n16\r\nx.ico\r\n1\r\nabc\r\n");
  // Two desktop icons of one caption, told apart by the file names in the
  // records' last lines.
  Seed("desktop_icon_file_fuzzer", "file-names",
       "two lines.txt\r\n16\r\n/home/user/a.ico\r\n300\r\n200\r\n0\r\ntwo lines.txt\r\n"
       "two lines.txt\r\n91\r\nDefaultImage\r\n10\r\n20\r\n0\r\ntwo\\nlines.txt\r\n"
       "\xEF\xBF\xBD.txt\r\n16\r\nDefault\r\n1\r\n2\r\n0\r\n\\xFF.txt\\x4\\\r\n");

  Seed("click_point_fuzzer", "point", "1179664");
  Seed("click_point_fuzzer", "signed", "  -4915216xyz");

  Seed("user_dirs_fuzzer", "user-dirs.dirs",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  Seed("user_dirs_fuzzer", "escaped", "XDG_DESKTOP_DIR = \"/srv/\\\"desk\\\\top\\\"//\"\nXDG_DESKTOP_DIR=\"rel\"\n");
  Seed("user_dirs_fuzzer", "pictures", "XDG_PICTURES_DIR=\"$HOME/\u753b\u50cf\"\nXDG_PICTURES_DIR=\"/media/photos/\"\n");

  // The password, a line break, the stored string.
  Seed("password_digest_fuzzer", "match", "secret\n" + Digest("secret", 3));
  Seed("password_digest_fuzzer", "no-match", "other\n" + Digest("secret", 1));
  Seed("password_digest_fuzzer", "empty", "\n");
  return 0;
}
