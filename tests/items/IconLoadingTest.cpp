#include <gtest/gtest.h>
#include <sys/stat.h>

#include "HangGuard.h"
#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"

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

}  // namespace
