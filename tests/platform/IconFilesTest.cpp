/*
 * Checks how pictures get from file bytes to pixels, on three levels. The bitmap tests load .bmp
 * files through TBitmap, the decoder tests hand byte buffers straight to the icons functions, and
 * the icon file tests write files into a fresh temporary folder and ask for an icon by path.
 * Expected results are mostly a size and a plain colour; where several pictures compete, the
 * colour tells which one was used. Loads of an unchanged file share one decoded picture, so
 * table-driven cases write to paths of their own. The last test covers which pictures an image
 * list accepts.
 */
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
#include "IconFixtures.h"
#include "ImgList.h"
#include "ShellApi.h"
#include "SysUtils.h"
#include "TestEnv.h"
#include "impl/IconDecoders.h"
#include "impl/Images.h"

namespace {

TEST(Bitmaps, EveryCommonDepthLoadsTheRightWayUp) {
  // Each case is depth, compression, width and height. Compression 1 and 2 are the run-length
  // forms for 8 and 4 bits. The odd widths exercise row padding to four bytes: 17 pixels take 3
  // bytes at 1 bit, stored as 4, and 51 bytes at 24 bits, stored as 52.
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
    // The name holds depth, compression and width but not height, so two cases that differ only in
    // height would write to the same file.
    const std::string path =
        dir + std::to_string(c.bpp) + "-" + std::to_string(c.compression) + "-" + std::to_string(c.w) + ".bmp";
    WriteFile(path, BitmapFile(c, c.bpp == 32 ? colour : opaque));
    TBitmap bitmap;
    ASSERT_NO_THROW(bitmap.LoadFromFile(path));
    ASSERT_EQ(bitmap.Width(), c.w);
    ASSERT_EQ(bitmap.Height(), c.h);
    const QImage& image = bitmap.Image()->image;
    // Near instead of equality, because 16-bit colour has fewer than eight bits for a channel. Red
    // at (1, 1) and blue at (2, 0) pin the change of colour between columns 1 and 2, so a shifted
    // picture shows as well as a flipped one.
    EXPECT_PRED2(Near, image.pixel(0, 0), kRed);
    EXPECT_PRED2(Near, image.pixel(1, 1), kRed);
    EXPECT_PRED2(Near, image.pixel(2, 0), kBlue);
    EXPECT_PRED2(Near, image.pixel(c.w - 1, c.h - 1), kBlue);
  }
}

// The kind of exception depends on how far the load gets: a path that cannot be opened as a file
// raises EFOpenError, while a file that opens but does not decode as a bitmap raises
// EInvalidGraphic.
TEST(Bitmaps, FailuresRaiseAndKeepThePicture) {
  const std::string dir = MakeTempDir();
  const std::string good = BitmapFile({24, 0, 4, 4}, Quarter(kRed, kBlue));
  WriteFile(dir + "good.bmp", good);
  WriteFile(dir + "fake.bmp", "BM this is no bitmap at all, only text that starts like one");
  // Twenty bytes hold the 14-byte file header and only six bytes of the info header after it.
  WriteFile(dir + "cut.bmp", good.substr(0, 20));
  // All headers are intact here and only the last three bytes of pixel data are missing; an
  // incomplete picture is refused, not filled up.
  WriteFile(dir + "short.bmp", good.substr(0, good.size() - 3));
  // A valid PNG under a .bmp name: the content decides, not the extension.
  WriteFile(dir + "png.bmp", Png(4, 4, kRed));
  TBitmap bitmap;
  bitmap.LoadFromFile(dir + "good.bmp");
  const TImage before = bitmap.Image();

  EXPECT_THROW(bitmap.LoadFromFile(dir + "missing.bmp"), EFOpenError);
  EXPECT_THROW(bitmap.LoadFromFile(dir), EFOpenError);
  for (const char* name : {"fake.bmp", "cut.bmp", "short.bmp", "png.bmp"})
    EXPECT_THROW(bitmap.LoadFromFile(dir + name), EInvalidGraphic) << name;
  // Checked after all the failed loads, so any one of them that cleared or replaced the picture
  // shows here.
  EXPECT_EQ(bitmap.Image(), before);
}

TEST(Bitmaps, AFileIsDecodedOnceUntilItChanges) {
  const std::string path = MakeTempDir() + "b.bmp";
  WriteFile(path, BitmapFile({24, 0, 4, 4}, Quarter(kRed, kBlue)));
  TBitmap first, second;
  first.LoadFromFile(path);
  second.LoadFromFile(path);
  EXPECT_EQ(first.Image(), second.Image()) << "the second load shares the first one's pixels";

  // The new picture is 8 x 8 instead of 4 x 4, so the file's length changes too, and the change
  // can be seen even if both writes get the same file time.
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
    // Pixels 0 and 1 of a row share one byte of the one-bit mask, so this pair also catches a mask
    // applied by whole bytes or with its bits in reverse order.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 0), QColor(kRed));
    EXPECT_EQ(image.pixelColor(31, 31), QColor(kBlue));
  }
  // With alpha, the mask is ignored.
  const QImage alpha = icons::DecodeIconImage(AsBytes(IconDib(
      32, 32, [](int x, int) { return x < 16 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 0); }, cornerMasked)));
  // The two pixels disagree with the mask in opposite ways: (0, 0) is masked out but has alpha 255
  // and stays red, while (31, 0) is unmasked but has alpha 0 and is transparent.
  EXPECT_EQ(alpha.pixelColor(0, 0), QColor(kRed));
  EXPECT_EQ(alpha.pixelColor(31, 0).alpha(), 0);
}

TEST(IconFiles, TheThirtyTwoPixelEntryIsChosenElseTheNearest) {
  struct Case {
    const char* name;
    std::vector<Picture> pictures;
    std::string expected;
  };
  // Entries in a file differ in colour, so the expected colour names the chosen one. In the second
  // case 16 and 48 are both 16 away from 32, and the blue 48 wins and is scaled down. A chosen
  // entry that fails to decode is passed over, and "none" results only when no entry is left.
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
  // The mask covers x and y from 0 to 3, so (4, 4) is the first pixel past its corner and must
  // keep its colour.
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(4, 4), QColor(kRed));
}

TEST(IconFiles, ProgramsGiveTheirFirstIconGroup) {
  // The second child of the root is the icon group type. A resource directory lists named entries
  // before numbered ones, so the named group goes to the front, and it refers to icon 4 to give a
  // colour other than the numbered group's.
  Res namedFirst = IconResources();
  namedFirst.children[1].children.insert(namedFirst.children[1].children.begin(),
                                         Res{0, u"MAINICON", {Leaf(0x409, Group({{32, 4}}))}, {}});
  Res noGroups = IconResources();
  // Removes the group type and leaves the icons, which no group then lists.
  noGroups.children.pop_back();
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // "none" stands for a program that yields no icon, "kind" for a file not of a kind that has
  // icons. The MZ signature followed by zeros does not count as a program.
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

TEST(IconDecoders, StatedSizesComeFromThePicturesOwnHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    QSize expected;
  };
  // A PNG's width and height end at byte 24: 8 of signature, 8 of chunk length and type, then 4
  // each. So 24 bytes suffice and 23 do not. The height in an icon's DIB counts colour and mask
  // rows together, so 32 is reported as 16. Fifteen bytes of DIB header include both dimensions
  // but still give no size. A width of 0x80000000 is one more than an int can hold.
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

// Without a limit on the descent, a reader would go from the root to the root for ever, so a
// failure here may be a hang or a stack overflow.
TEST(IconDecoders, AResourceTreeThatPointsAtItselfEnds) {
  std::string program = Program(false, IconResources());
  // Both entries of the root (the icon and group types) point at the root.
  const std::size_t root = 0x200;
  // A directory has a 16-byte header, then 8-byte entries whose second half is the offset, so the
  // two writes land at 0x214 and 0x21C. The top bit marks a subdirectory, and the remaining 0 is
  // the offset of the root itself.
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
  // The choice of decoder is made anew for each block, so an icon file with a damaged signature
  // goes to the program decoder, which must cope with that as well.
  auto decode = [](const std::vector<std::uint8_t>& block) {
    const icons::Bytes bytes(block.data(), block.size());
    return icons::LooksLikeIconFile(bytes) ? icons::IconFromIconFile(bytes, 32)
                                           : icons::IconFromPortableExecutable(bytes, 32);
  };
  for (const std::string& file : files) {
    const std::vector<std::uint8_t> whole(file.begin(), file.end());
    // Shows that the undamaged file decodes, so that the cuts and damage below start from input
    // that reaches the pixels.
    ASSERT_FALSE(decode(whole).isNull());
    // Starts at 0, the empty buffer, whose data pointer may be null, and stops one byte short of
    // the whole file.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
      decode({whole.begin(), whole.begin() + static_cast<long>(cut)});
    // Damage only the headers and directories: the pixels are read as they
    // come anyway, and decoding every damaged PNG would take long.
    for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 0x400); ++at)
      for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
        // A fresh copy for each value, so that exactly one position is altered at a time.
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
  // The extension is one that can give an icon, so unreadable content gives "none" below, not
  // "kind".
  WriteFile(dir + "broken.png", "not a picture");

  EXPECT_EQ(Extract(dir + "big.png"), "32x32 #ff0000");
  EXPECT_EQ(Extract(dir + "blue.svg"), "32x32 #0000ff");
  EXPECT_EQ(Extract(dir + "broken.png"), "none");
  const QImage wide = PictureOf(ExtractIconA(nullptr, (dir + "wide.xpm").c_str(), 0));
  ASSERT_EQ(wide.size(), QSize(32, 32));
  // The 4 x 2 picture becomes 32 x 16 in the middle of the square, in rows 8 to 23, so row 3 lies
  // in the transparent band above it.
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
  // The icon is named by its full path, so the result does not depend on the icon themes installed
  // on the machine.
  WriteFile(dir + "entry.desktop",
            "[Desktop Entry]\nType=Application\nName=Entry\nExec=true\nIcon=" + dir + "icon.png\n");

  struct Case {
    std::string file;
    std::string expected;
  };
  // The script and marked.txt have the same permissions but different results: the execute bit
  // does not turn a text document into a program.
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
  // Opening a pipe for reading normally blocks until a writer opens it, so a mistake here would
  // show as a wait without end. The guard has to exist before the extraction starts.
  HangGuard guard("extracting the icon of a desktop entry whose icon is a pipe");
  EXPECT_EQ(Extract(dir + "entry.desktop"), "none");
}

TEST(IconFiles, HandlesAreOwnedAndPicturesShared) {
  const std::string path = MakeTempDir() + "a.ico";
  WriteFile(path, IconFile({{32, IconDib(24, 32, kRed)}}));
  HICON first = ExtractIconA(nullptr, path.c_str(), 0);
  HICON second = ExtractIconA(nullptr, path.c_str(), 0);
  // Each extraction gives a handle of its own even though the picture behind both is the same, so
  // each has to be released separately.
  ASSERT_TRUE(first && second && first != second);
  {
    TIcon a, b;
    // From here on the TIcon owns the handle and releases it when it gets another one or dies; the
    // caller must not destroy it as well.
    a.SetHandle(first);
    b.SetHandle(second);
    EXPECT_EQ(a.Image(), b.Image()) << "the file is decoded once";
    // The value that means "not a kind with icons" is not kept as a handle: the icon becomes empty
    // and reports a null handle.
    a.SetHandle(NoIconKind());
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Handle(), nullptr);
    // DestroyIcon returns false for a handle already released, which is how the test observes the
    // release.
    EXPECT_FALSE(DestroyIcon(first)) << "the icon released its old handle";
  }
  EXPECT_FALSE(DestroyIcon(second)) << "the icon released its handle when it died";
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_FALSE(DestroyIcon(NoIconKind()));

  // A changed file is read again.
  WriteFile(path, IconFile({{32, IconDib(24, 32, kBlue)}, {16, IconDib(24, 16, kRed)}}));
  // The 32-pixel entry is still the one chosen, now blue; red would mean either the old picture or
  // the new 16-pixel entry.
  EXPECT_EQ(Extract(path), "32x32 #0000ff");
}

// Both sides must reach the list's size: 48 x 31 is refused for one missing row. A refused picture
// returns -1 and uses up no index, so the first accepted one gets 0. A larger picture is accepted
// and held at 32 x 32.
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
