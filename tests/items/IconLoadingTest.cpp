#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <functional>

#include "HangGuard.h"
#include "IconFixtures.h"
#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "impl/PictureCache.h"

namespace {

class IconLoadingTest : public MainWindowTest {
 protected:
  // What the last image of the current page is: "folder", "question", or
  // the colour of its centre pixel as 0xRRGGBB.
  std::string LastImage() {
    TImageList* images = form->PageImages[form->TabControl1->TabIndex()].get();
    return ImageName(images->Image(images->Count() - 1));
  }
  std::string ImageName(const TImage& last) {
    if (last == form->ImageList1->Image(0)) return "folder";
    if (last == form->ImageList1->Image(1)) return "question";
    TBitmap b;
    b.SetImage(last);
    TColor c = b.Pixel(16, 16);
    char text[16];
    std::snprintf(text, sizeof text, "%06X", ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    return text;
  }
};

TEST_F(IconLoadingTest, EachIconPathGivesItsImageAndTheIconPathUsed) {
  WriteFile(dir + "red.bmp", BmpBytes(32, 32, 0xFF0000));
  WriteFile(dir + "RED.BMP.old", BmpBytes(32, 32, 0xFF0000));
  WriteFile(dir + "red.dib", BmpBytes(32, 32, 0xFF0000));
  WriteFile(dir + "teal.ico", IcoBytes(0x008080));
  WriteFile(dir + "big.bmp", BmpBytes(48, 48, 0xFF0000));
  WriteFile(dir + "small.bmp", BmpBytes(16, 16, 0xFF0000));
  WriteFile(dir + "fake.bmp", "BM this is no bitmap");
  WriteFile(dir + "note.txt", "plain words\n");
  WriteFile(dir + "blob.xyz", std::string("\x01\x02\x03\x04\xff\xfe", 6));
  mkdir((dir + "フォルダ").c_str(), 0755);
  const std::string viewer = TestViewerPath(), viewerEntry = TestViewerEntry();

  struct Case {
    std::string iconPath, result, image;
  };
  const Case cases[] = {
      {"0", "0", "folder"},
      {"0abc", "0abc", "folder"},
      {"1", "1", "question"},
      {"1x", "1x", "question"},
      {"", "1", "question"},
      {dir + "red.bmp", dir + "red.bmp", "FF0000"},
      {dir + "RED.BMP.old", dir + "RED.BMP.old", "FF0000"},
      {dir + "red.bmp\rtrailing text", "1", "question"},  // the bitmap step reads the whole name
      {dir + "teal.ico\rtrailing text", dir + "teal.ico", "008080"},
      {dir + "red.dib", "1", "question"},           // no bitmap step, no icon, no opener here
      {dir + "big.bmp", "1", "question"},
      {dir + "small.bmp", "1", "question"},
      {dir + "fake.bmp", "1", "question"},
      {dir + "フォルダ", "0", "folder"},
      {"/", "0", "folder"},
      {dir + "missing.txt", "1", "question"},
      {dir + "note.txt", viewerEntry, "20A040"},   // the opening application's entry and icon
      {viewer, viewer, "20A040"},                  // a program path kept from such an item before
      {dir + "blob.xyz", "1", "question"},
  };
  int expectedCount = 0;
  for (const auto& c : cases) {
    std::string result = form->LoadItemIcon(c.iconPath);
    EXPECT_EQ(result, c.result) << c.iconPath;
    EXPECT_EQ(form->PageImages[0]->Count(), ++expectedCount) << c.iconPath;
    EXPECT_EQ(LastImage(), c.image) << c.iconPath;
  }
}

TEST_F(IconLoadingTest, AHiddenPageGetsItsOwnImages) {
  form->CreatePageSlot(HiddenSlotBase + 2);
  WriteFile(dir + "blue.bmp", BmpBytes(32, 32, 0x0000FF));
  EXPECT_EQ(form->LoadItemIconToPage(dir + "blue.bmp", 2), dir + "blue.bmp");
  EXPECT_EQ(form->LoadItemIconToPage("0", 2), "0");
  EXPECT_EQ(form->AddBitmapImageToPage(dir + "nothing.bmp", 2), "Not_BMP_File");
  EXPECT_EQ(form->PageImages[HiddenSlotBase + 2]->Count(), 2);
  EXPECT_EQ(form->PageImages[0]->Count(), 0);
}

// At start-up an icon path that names a pipe or a socket is never opened
// (a pipe would hold the window, and with it the session end, forever): on a
// visible page and on a hidden one, it shows what a missing file shows.
TEST_F(IconLoadingTest, PipesAndSocketsAsIconPathsAtStartUpShowWhatMissingFilesShow) {
  const std::string names[] = {"pipe.bmp", "pipe.ico", "pipe.lnk", "pipe.png", "socket.png", "missing.png"};
  std::string records;
  for (const std::string& name : names) {
    const std::string path = dir + name;
    const bool pipe = name.rfind("pipe", 0) == 0, socket = name.rfind("socket", 0) == 0;
    ASSERT_TRUE(!pipe || MakeFifo(path)) << name;
    ASSERT_TRUE(!socket || MakeSocket(path)) << name;
    records += name + "\r\n" + path + "\r\n" + path + "\r\n5\r\n6\r\n0\r\n\r\n";
  }
  WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
  WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n500\r\n300\r\nページ\r\n//HIDE PAGES//\r\n隠し\r\n");
  WriteFile(dir + "F_Page0.inf", records);
  WriteFile(dir + "H_Page0.inf", records);
  const int count = static_cast<int>(std::size(names));
  {
    HangGuard guard("the start-up load of pipes and sockets as icon paths, and the hidden page's pictures");
    Reopen();
    // The hidden page's pictures are made when they are first asked for.
    ASSERT_EQ(form->PageImages[HiddenSlotBase]->Count(), count);
  }
  EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];

  ASSERT_EQ(form->ListView1->Items().Count(), count);
  const std::vector<std::string> hidden = Lines(HiddenSlotBase);
  ASSERT_EQ(hidden.size(), static_cast<size_t>(count * TItemRecord::LineCount));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(names[i]);
    TListItem* row = form->ListView1->Items()[i];
    // A missing file keeps its icon path, a pipe or a socket does not.
    const std::string kept = names[i] == "missing.png" ? dir + names[i] : "1";
    EXPECT_EQ(row->SubItems()[1], kept);
    EXPECT_EQ(form->PageImages[0]->Image(row->ImageIndex()), form->ImageList1->Image(1));
    EXPECT_EQ(hidden[static_cast<size_t>(i * 7 + 2)], kept);
    EXPECT_EQ(form->PageImages[HiddenSlotBase]->Image(i), form->ImageList1->Image(1));
  }
}

// Picture sources on a stick that is out for one start and in for the next.
// The first start shows the question mark but keeps each icon path, and the
// close writes it back; the next start shows the pictures again. A file that
// is there but is no picture becomes "1", as it always did.
class MissingSourcesTest : public IconLoadingTest {
 protected:
  void SetUp() override {
    IconLoadingTest::SetUp();
    stick = dir + "stick/";
    mkdir(stick.c_str(), 0755);
    WriteFile(stick + "red.bmp", BmpBytes(32, 32, 0xFF0000));
    WriteFile(stick + "teal.ico", IcoBytes(0x008080));
    // An opener's desktop entry, as the load stores it for a document.
    WriteFile(stick + "viewer.desktop", ReadFile(TestViewerEntry()));
    WriteFile(dir + "no-picture.xyz", std::string("\x01\x02\x03\x04\xff\xfe", 6));
    cases = {
        {stick + "red.bmp", stick + "red.bmp", "FF0000"},
        {stick + "teal.ico", stick + "teal.ico", "008080"},
        {stick + "viewer.desktop", stick + "viewer.desktop", "20A040"},
        {dir + "gone.desktop", dir + "gone.desktop", "question"},  // an entry that was removed
        {dir + "no-picture.xyz", "1", "question"},
    };
    for (const Case& c : cases) records += "i\r\n/i\r\n" + c.iconPath + "\r\n5\r\n6\r\n9\r\n\r\n";
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
    WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n500\r\n300\r\nページ\r\n//HIDE PAGES//\r\n隠し\r\n");
    WriteFile(dir + "F_Page0.inf", records);
    WriteFile(dir + "H_Page0.inf", records);
  }
  void PullStick() { ASSERT_EQ(rename(stick.c_str(), (dir + "away").c_str()), 0); }
  void PlugStick() { ASSERT_EQ(rename((dir + "away").c_str(), stick.c_str()), 0); }
  // The image and icon path of each row of the page in view.
  void ExpectRows(bool stickIn) {
    ASSERT_EQ(form->ListView1->Items().Count(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
      TListItem* row = form->ListView1->Items()[static_cast<int>(i)];
      SCOPED_TRACE(cases[i].iconPath);
      EXPECT_EQ(row->SubItems()[TItemRecord::IconPath], cases[i].kept);
      EXPECT_EQ(row->SubItems()[TItemRecord::ImageIndex], IntToStr(row->ImageIndex()));
      EXPECT_EQ(ImageName(form->PageImages[0]->Image(row->ImageIndex())), stickIn ? cases[i].picture : "question");
    }
  }
  std::vector<std::string> IconPathLines(const std::string& file) {
    TStringList lines;
    lines.LoadFromFile(dir + file);
    std::vector<std::string> out;
    for (int i = 2; i < lines.Count(); i += TItemRecord::LineCount) out.push_back(lines[i]);
    return out;
  }
  std::vector<std::string> KeptPaths() const {
    std::vector<std::string> out;
    for (const Case& c : cases) out.push_back(c.kept);
    return out;
  }

  struct Case {
    std::string iconPath, kept, picture;  // the picture while the stick is in
  };
  std::string stick;
  std::vector<Case> cases;
  std::string records;
};

TEST_F(MissingSourcesTest, AStickOutForOneStartKeepsTheIconPathsAndThePicturesComeBackAtTheNext) {
  PullStick();
  Reopen();
  EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  ExpectRows(false);
  form->Close();
  EXPECT_EQ(IconPathLines("F_Page0.inf"), KeptPaths());
  // The hidden page was never shown: its icon paths are written as read.
  std::vector<std::string> asRead;
  for (const Case& c : cases) asRead.push_back(c.iconPath);
  EXPECT_EQ(IconPathLines("H_Page0.inf"), asRead);

  PlugStick();
  Reopen();
  ExpectRows(true);
  EXPECT_EQ(form->PageImages[0]->Count(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(ImageName(form->PageImages[HiddenSlotBase]->Image(static_cast<int>(i))), cases[i].picture);
}

// The page shown again after the stick is back takes the pictures at once:
// each row that came back gets one image appended, and showing the page once
// more appends none.
TEST_F(MissingSourcesTest, APageShownAgainTakesThePicturesOfFilesThatCameBack) {
  PullStick();
  Reopen();
  ExpectRows(false);
  const int count = static_cast<int>(cases.size());
  ASSERT_EQ(form->PageImages[0]->Count(), count);

  PlugStick();
  form->SavePageFromView(0);
  form->TabControl1Change(form->TabControl1);
  ExpectRows(true);
  EXPECT_EQ(form->PageImages[0]->Count(), count + 3);  // red, teal, the viewer's entry

  form->SavePageFromView(0);
  form->TabControl1Change(form->TabControl1);
  ExpectRows(true);
  EXPECT_EQ(form->PageImages[0]->Count(), count + 3);
  form->Close();
  EXPECT_EQ(IconPathLines("F_Page0.inf"), KeptPaths());
}

// Pages whose pictures are made when they are first shown: three visible
// pages and a hidden one, each of three pictures of its own, a built-in code
// with a carriage return, a folder and a file that is no picture.
class FirstShownPagesTest : public IconLoadingTest {
 protected:
  void SetUp() override {
    IconLoadingTest::SetUp();
    mkdir((dir + "f").c_str(), 0755);
    WriteFile(dir + "no-picture.xyz", std::string("\x01\x02\x03\x04\xff\xfe", 6));
    for (std::string page : {"F_Page0", "F_Page1", "F_Page2", "H_Page0"}) {
      std::string records;
      for (int j = 0; j < 3; ++j) {
        const std::string picture = dir + page + "-" + IntToStr(j) + ".bmp";
        WriteFile(picture, BmpBytes(32, 32, Colour(page, j)));
        records += "i\r\n/i\r\n" + picture + "\r\n5\r\n6\r\n9\r\n\r\n";
      }
      for (const std::string& icon : {std::string("0abc"), dir + "f", dir + "no-picture.xyz"})
        records += "i\r\n/i\r\n" + icon + "\r\n5\r\n6\r\n9\r\n\r\n";
      WriteFile(dir + page + ".inf", records);
    }
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
    WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n500\r\n300\r\nA\r\nB\r\nC\r\n//HIDE PAGES//\r\nH\r\n");
    Reopen();
    ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  }
  static unsigned Colour(const std::string& page, int j) {
    return 0x102030u * static_cast<unsigned>(page[0] == 'H' ? 4 : page.back() - '0' + 1) + 0x40u * j;
  }
  static std::string Name(unsigned rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
  }
  // The pictures and image indexes of the page in view, as those of page's records.
  void ExpectViewShows(const std::string& page) {
    const int slot = form->TabControl1->TabIndex();
    const std::string expected[] = {Name(Colour(page, 0)), Name(Colour(page, 1)), Name(Colour(page, 2)),
                                    "folder", "folder", "question"};
    ASSERT_EQ(form->ListView1->Items().Count(), 6);
    EXPECT_EQ(form->PageImages[slot]->Count(), 6);
    for (int k = 0; k < 6; ++k) {
      TListItem* row = form->ListView1->Items()[k];
      EXPECT_EQ(row->ImageIndex(), k);
      EXPECT_EQ(row->SubItems()[TItemRecord::ImageIndex], IntToStr(k));
      EXPECT_EQ(ImageName(form->PageImages[slot]->Image(k)), expected[k]) << page << " record " << k;
    }
  }
  void PickTab(int tab, bool shift = false) {
    bool allow = false;
    seams::SetShiftDown(shift);
    form->TabControl1Changing(form->TabControl1, allow);
    seams::SetShiftDown(std::nullopt);
    form->TabControl1->SetTabIndex(tab);
    form->TabControl1Change(form->TabControl1);
  }
  std::vector<std::string> IconPathLines(const std::string& file) {
    TStringList lines;
    lines.LoadFromFile(dir + file);
    std::vector<std::string> out;
    for (int i = 2; i < lines.Count(); i += TItemRecord::LineCount) out.push_back(lines[i] + "|" + lines[i + 3]);
    return out;
  }
  // A page's icon path and image index lines as its pictures replace them
  // (made) or as a page never shown keeps them.
  std::vector<std::string> Written(const std::string& page, bool made) {
    std::vector<std::string> out;
    for (int j = 0; j < 3; ++j) out.push_back(dir + page + "-" + IntToStr(j) + ".bmp|" + IntToStr(j));
    out.push_back("0abc|3");
    out.push_back((made ? "0" : dir + "f") + "|4");
    out.push_back((made ? "1" : dir + "no-picture.xyz") + "|5");
    return out;
  }
};

// However the page comes into view, it shows the pictures of its own
// records, in record order, and the pages not shown have made none.
TEST_F(FirstShownPagesTest, APageShownForTheFirstTimeGetsThePicturesOfItsOwnRecordsInRecordOrder) {
  ExpectViewShows("F_Page0");
  for (int s : {1, 2, HiddenSlotBase}) EXPECT_TRUE(form->PageImages[s]->ImagesDeferred()) << "slot " << s;

  PickTab(2);
  ExpectViewShows("F_Page2");
  EXPECT_TRUE(form->PageImages[1]->ImagesDeferred());

  // Page C moves to the front with Shift held: A and B move one place
  // right with their pictures still to be made.
  PickTab(0, true);
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"C", "A", "B"}));
  PickTab(2);
  ExpectViewShows("F_Page1");
  PickTab(1);
  ExpectViewShows("F_Page0");

  form->N17->Items(1)->Click();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"C", "A", "B", "H"}));
  ExpectViewShows("H_Page0");
}

// The close writes a page shown in the run with the icon paths its pictures
// replaced, and a page never shown as read but for the built-in code cut at
// its carriage return; every page's image index lines are renumbered.
TEST_F(FirstShownPagesTest, TheCloseWritesTheIconPathsOfShownAndNeverShownPages) {
  PickTab(1);
  form->Close();
  EXPECT_EQ(IconPathLines("F_Page0.inf"), Written("F_Page0", true));
  EXPECT_EQ(IconPathLines("F_Page1.inf"), Written("F_Page1", true));
  EXPECT_EQ(IconPathLines("F_Page2.inf"), Written("F_Page2", false));
  EXPECT_EQ(IconPathLines("H_Page0.inf"), Written("H_Page0", false));
}

// A picture file that changed between two starts shows its new picture,
// on the page shown at the start and on a page shown later.
TEST_F(FirstShownPagesTest, APictureChangedBetweenTwoStartsShowsTheNewPicture) {
  PickTab(1);
  form->Close();
  for (std::string page : {"F_Page0", "F_Page1"}) WriteFile(dir + page + "-1.bmp", BmpBytes(32, 32, 0xFFFFFF));
  Reopen();
  EXPECT_EQ(ImageName(form->PageImages[0]->Image(1)), "FFFFFF");
  PickTab(1);
  EXPECT_EQ(ImageName(form->PageImages[1]->Image(1)), "FFFFFF");
  EXPECT_EQ(ImageName(form->PageImages[1]->Image(2)), Name(Colour("F_Page1", 2)));
}


// Pictures kept from one run to the next in the user's cache folder: a
// bitmap (TBitmap) and a PNG and an icon file (ExtractIconA) on the first
// page, the same files in reverse order on the second.
class KeptPicturesTest : public IconLoadingTest {
 protected:
  static constexpr std::int64_t kEarlier = 1700000000;  // when the pictures were last changed
  void SetUp() override {
    IconLoadingTest::SetUp();
    // The files of a test are seconds old at most; this run's clock makes
    // them settled, so that their pictures are kept.
    seams::SetFileRecordClock(time(nullptr) + 600);
    std::string first, second;
    for (const std::string& name : kNames) {
      first += "i\r\n/i\r\n" + dir + name + "\r\n5\r\n6\r\n9\r\n\r\n";
      second = "i\r\n/i\r\n" + dir + name + "\r\n5\r\n6\r\n9\r\n\r\n" + second;
    }
    WriteFile(dir + "F_Page0.inf", first);
    WriteFile(dir + "F_Page1.inf", second + "i\r\n/i\r\n0\r\n5\r\n6\r\n9\r\n\r\n");
    WriteFile(dir + "F_State.inf", "上側\r\n0\r\n");
    WriteFile(dir + "F_Page.inf", "0\r\n10\r\n20\r\n500\r\n300\r\nA\r\nB\r\n//HIDE PAGES//\r\n");
    Paint(0x204060);
    cache = std::string(getenv("XDG_CACHE_HOME")) + "/pelomira/pictures";
    Restart(Close::No);
    ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  }
  void TearDown() override {
    seams::SetFileRecordClock(std::nullopt);
    seams::EndPictureCachesRun();
    unlink(cache.c_str());
    IconLoadingTest::TearDown();
  }

  static std::string Bytes(const std::string& name, unsigned rgb) {
    if (name.ends_with(".bmp")) return BmpBytes(32, 32, rgb);
    if (name.ends_with(".ico")) return IcoBytes(rgb);
    // Of one size whatever the colour: zeros after its end.
    std::string png = Png(32, 32, qRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    png.resize(512, '\0');
    return png;
  }
  static void SetTime(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  // Every picture file in one colour, last changed at kEarlier.
  void Paint(unsigned rgb) {
    for (const std::string& name : kNames) {
      WriteFile(dir + name, Bytes(name, rgb));
      SetTime(dir + name, kEarlier);
    }
  }

  // Ends this run as the program ends (closed or killed), and starts the
  // next over the same folders.
  enum class Close { Yes, No };
  void Restart(Close close = Close::Yes) {
    if (close == Close::Yes) form->Close();
    seams::EndPictureCachesRun();
    Reopen();
  }

  // The pictures of both pages, the first as shown at the start, the second
  // at its first showing.
  std::vector<std::string> BothPages() {
    std::vector<std::string> shown;
    for (int slot : {0, 1}) {
      form->TabControl1->SetTabIndex(slot);
      form->TabControl1Change(form->TabControl1);
      TImageList* images = form->PageImages[slot].get();
      for (int k = 0; k < images->Count(); ++k) shown.push_back(ImageName(images->Image(k)));
    }
    form->TabControl1->SetTabIndex(0);
    form->TabControl1Change(form->TabControl1);
    return shown;
  }
  static std::vector<std::string> InColour(unsigned rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return {text, text, text, text, text, text, "folder"};
  }
  ino_t CacheInode() {
    struct stat st {};
    return stat(cache.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  inline static const std::string kNames[] = {"p.bmp", "p.png", "p.ico"};
  std::string cache;
};

// A picture file that changed between two starts shows its new picture, on
// the page shown at the start and on a page shown later, however little
// of its status changed; an unchanged one shows what the cache kept, and
// the cache file is not written again for it.
TEST_F(KeptPicturesTest, APictureChangedBetweenTwoStartsShowsTheNewPicture) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path, const std::string& bytes)> change;
  };
  const Case cases[] = {
      {"same size, a later modification time",
       [](const std::string& path, const std::string& bytes) {
         WriteFile(path, bytes);
         SetTime(path, kEarlier + 10);
       }},
      {"same size and modification time, written in place",
       [](const std::string& path, const std::string& bytes) {
         WriteFile(path, bytes);
         SetTime(path, kEarlier);
       }},
      {"same size and modification time, another file renamed over it",
       [](const std::string& path, const std::string& bytes) {
         WriteFile(path + ".new", bytes);
         SetTime(path + ".new", kEarlier);
         rename((path + ".new").c_str(), path.c_str());
       }},
      {"another size", [](const std::string& path, const std::string& bytes) { WriteFile(path, bytes + "\0\0\0\0"); }},
  };
  unsigned colour = 0x204060;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paint(colour);
    Restart();
    EXPECT_EQ(BothPages(), InColour(colour));
    Restart();
    const ino_t written = CacheInode();
    ASSERT_NE(written, 0u);
    EXPECT_EQ(BothPages(), InColour(colour));
    Restart();
    EXPECT_EQ(CacheInode(), written);

    colour += 0x102030;
    for (const std::string& name : kNames) {
      const std::string bytes = Bytes(name, colour);
      ASSERT_EQ(bytes.size(), Bytes(name, 0x204060).size()) << name;
      c.change(dir + name, bytes);
    }
    Restart();
    EXPECT_EQ(BothPages(), InColour(colour));
    Restart();
    EXPECT_EQ(BothPages(), InColour(colour));
  }
}

// A cache file that is not one this run may trust is ignored as a whole,
// and the pictures come from their files. The cache kept at the start is
// given pixels of another colour, with its checksums made right again, so
// that each case would show that colour if the cache were taken.
TEST_F(KeptPicturesTest, ACacheOfAnotherVersionCutShortOrDamagedIsIgnored) {
  Restart();
  const std::string kept = ReadFile(cache);
  ASSERT_GT(kept.size(), picture_cache::kHeaderBytes);
  auto u32 = [](const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto seal = [](std::string& b) {
    std::uint32_t count, paths;
    std::memcpy(&count, b.data() + 20, 4);
    std::memcpy(&paths, b.data() + 24, 4);
    const std::size_t indexEnd = picture_cache::kHeaderBytes + count * picture_cache::kEntryBytes + paths;
    std::memset(b.data() + 40, 0, 8);
    const std::uint64_t sum =
        picture_cache::Checksum(reinterpret_cast<const std::uint8_t*>(b.data()), std::min(indexEnd, b.size()));
    std::memcpy(b.data() + 40, &sum, 8);
  };
  const std::uint32_t count = u32(kept, 20);
  const std::size_t indexEnd = picture_cache::kHeaderBytes + count * picture_cache::kEntryBytes + u32(kept, 24);
  const std::size_t dataStart = (indexEnd + 15) / 16 * 16;
  ASSERT_EQ(count, 3u);
  std::string forged = kept;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = picture_cache::kHeaderBytes + i * picture_cache::kEntryBytes;
    std::uint16_t width, height;
    std::memcpy(&width, forged.data() + entry + 60, 2);
    std::memcpy(&height, forged.data() + entry + 62, 2);
    const std::size_t at = dataStart + u32(forged, entry + 56);
    for (std::size_t p = 0; p < std::size_t{width} * height; ++p) put32(forged, at + 4 * p, 0xFFF0E0D0u);
    put32(forged, entry + 68,
          picture_cache::PixelSum(reinterpret_cast<const std::uint8_t*>(forged.data() + at),
                                  std::size_t{width} * height * 4));
  }
  seal(forged);

  struct Case {
    std::string what;
    std::string bytes;
    std::vector<std::string> shown;
  };
  std::vector<Case> cases = {{"the forged cache itself, taken", forged, InColour(0xF0E0D0)}};
  auto variant = [&](std::string what, const std::function<void(std::string&)>& change, bool sealed) {
    std::string bytes = forged;
    change(bytes);
    if (sealed) seal(bytes);
    cases.push_back({std::move(what), bytes, InColour(0x204060)});
  };
  variant("another version", [&](std::string& b) { put32(b, 8, picture_cache::kVersion + 1); }, true);
  variant("the other byte order", [&](std::string& b) { put32(b, 12, 0x04030201); }, true);
  variant("another display scale", [&](std::string& b) { put32(b, 16, 64); }, true);
  variant("another magic", [&](std::string& b) { b[0] = 'X'; }, true);
  variant("a damaged index", [&](std::string& b) { b[picture_cache::kHeaderBytes + 10] ^= 1; }, false);
  variant("a path past the paths", [&](std::string& b) { put32(b, picture_cache::kHeaderBytes + 48, 1u << 20); },
          true);
  variant("more entries than there are", [&](std::string& b) { put32(b, 20, count + 1); }, true);
  variant("one byte more", [&](std::string& b) { b += '\0'; }, true);
  variant("garbage after the magic", [&](std::string& b) {
    for (std::size_t i = 8; i < b.size(); ++i) b[i] = static_cast<char>(i * 131 + 7);
  }, false);
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, picture_cache::kHeaderBytes - 1,
                          picture_cache::kHeaderBytes + picture_cache::kEntryBytes, indexEnd, dataStart + 100,
                          forged.size() - 1})
    variant("cut short at " + std::to_string(cut), [cut](std::string& b) { b.resize(cut); }, false);
  // Pixels of another colour whose checksum was not made again: only the
  // pictures whose pixels changed are taken from their files.
  cases.push_back({"pixels that do not match their checksum", [&] {
                     std::string b = forged;
                     for (std::size_t i = dataStart; i < b.size(); ++i) b[i] = '\x7f';
                     return b;
                   }(), InColour(0x204060)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seams::EndPictureCachesRun();
    WriteFile(cache, c.bytes);
    Reopen();
    EXPECT_TRUE(creationDialogs.empty());
    EXPECT_EQ(BothPages(), c.shown);
  }
}

// Without a cache folder that can be had, every picture comes from its
// file, and nothing says so.
TEST_F(KeptPicturesTest, WithoutACacheFolderThePicturesComeFromTheirFiles) {
  const std::string saved = getenv("XDG_CACHE_HOME");
  const std::string notAFolder = dir + "cache-is-a-file";
  WriteFile(notAFolder, "");
  setenv("XDG_CACHE_HOME", notAFolder.c_str(), 1);
  for (unsigned colour : {0x204060u, 0x306090u}) {
    Paint(colour);
    Restart();
    EXPECT_TRUE(creationDialogs.empty());
    EXPECT_EQ(BothPages(), InColour(colour));
    EXPECT_TRUE(Dialogs().empty());
  }
  EXPECT_EQ(ReadFile(notAFolder), "");
  setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

}  // namespace
