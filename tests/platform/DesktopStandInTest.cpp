#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "CommCtrl.h"
#include "Forms.h"
#include "ImgList.h"
#include "ShellApi.h"
#include "TestEnv.h"
#include "TestSeams.h"
#include "WinApi.h"
#include "impl/DesktopFolder.h"
#include "impl/Images.h"

namespace {

// Walks from the Progman window through its SHELLDLL_DefView child to the list. The walk is made
// anew for each message, so no handle is kept from one test to the next.
HWND DesktopListView() {
  HWND progman = FindWindowA("Progman", "Program Manager");
  HWND defView = FindWindowExA(progman, nullptr, "SHELLDLL_DefView", nullptr);
  return FindWindowExA(defView, nullptr, "SysListView32", nullptr);
}

// SendMessageA returns only after the message was handled, so the records passed may live on the
// caller's stack and can be read right afterwards.
LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessageA(DesktopListView(), msg, wParam, lParam); }
LPARAM Address(void* p) { return reinterpret_cast<LPARAM>(p); }

int Count() { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }

// LVM_GETITEMTEXTA takes the item from wParam and only the sub item from the record. The buffer
// starts as "untouched", so a call that writes nothing cannot pass for an empty text.
std::string Text(int index, int subItem = 0) {
  char buffer[256] = "untouched";
  LVITEMA item;
  item.mask = LVIF_TEXT;
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = 255;
  Send(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), Address(&item));
  return buffer;
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (int i = 0, n = Count(); i < n; ++i) texts.push_back(Text(i));
  return texts;
}

// Searches by the text shown, not by file name: the launcher untrusted.desktop is found as
// "Untrusted". Gives -1 if no icon has the text, and a new answer after the folder changed, since
// the texts are read again.
int IndexOf(const std::string& text) {
  std::vector<std::string> texts = Texts();
  auto it = std::find(texts.begin(), texts.end(), text);
  return it == texts.end() ? -1 : static_cast<int>(it - texts.begin());
}

// Gives -99 when the message fails and also when it succeeds without writing an image, a value
// that cannot be mistaken for a picture's index.
int ImageOf(int index) {
  LVITEMA item;
  item.mask = LVIF_IMAGE;
  // LVM_GETITEMA takes the item from the record, so wParam stays 0.
  item.iItem = index;
  item.iImage = -99;
  return Send(LVM_GETITEMA, 0, Address(&item)) ? item.iImage : -99;
}

HIMAGELIST Images(WPARAM which) { return reinterpret_cast<HIMAGELIST>(Send(LVM_GETIMAGELIST, which, 0)); }

// The point a click on the icon lands on, packed as a mouse message's lParam.
LPARAM ClickPoint(int index) {
  POINT p;
  // An ASSERT cannot stand here, because it returns without a value and this function gives one.
  EXPECT_TRUE(Send(LVM_GETITEMPOSITION, static_cast<WPARAM>(index), Address(&p)));
  // Half of the 32-pixel icon is added on both axes, y goes to the high word and x to the low one.
  // The icon at (0, 75) gives y 91 and x 16, so (91 << 16) | 16.
  return static_cast<LPARAM>((static_cast<std::uint32_t>(p.y + 16) << 16) | static_cast<std::uint32_t>(p.x + 16));
}

// Posts the messages as the desktop icon page does, letting the event loop
// run after each.
void Post(std::initializer_list<UINT> messages, LPARAM point) {
  for (UINT msg : messages) {
    const WPARAM keys = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP ? MK_RBUTTON : MK_LBUTTON;
    EXPECT_TRUE(PostMessageA(DesktopListView(), msg, keys, point));
    Application->ProcessMessages();
  }
}

// Two pairs of messages, since a single pair opens nothing, as the test of double clicks shows.
void DoubleClick(LPARAM point) {
  Post({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, point);
}

// The fixture programs' log once it holds count lines (sorted: the programs
// run side by side), or whatever it holds after a long wait.
std::vector<std::string> Log(std::size_t count) {
  std::vector<std::string> lines;
  // Up to 100 rounds of 100 ms, about ten seconds, and no wait once enough lines are there.
  // Surplus lines are returned too, so a program that should not have run spoils the comparison.
  for (int i = 0; i < 100 && (lines = LaunchLogLines()).size() < count; ++i) QThread::msleep(100);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A desktop folder of its own per test, named through user-dirs.dirs as
// xdg-user-dirs writes it:
//   Folder             a folder
//   notes.txt          a document (plain text: the test viewer opens it)
//   tool               a program that logs "tool|<its folder>"
//   untrusted.desktop  a launcher of the test file manager, not executable
//   viewer.desktop     an executable launcher of the test viewer, with a
//                      Japanese Name and the test viewer's icon
class DesktopStandInTest : public testing::Test {
 protected:
  void SetUp() override {
    // Lives as long as the process, so each test gets a folder name of its own and sees no files
    // of an earlier one.
    static int counter = 0;
    const std::string name = "デスクトップ" + std::to_string(++counter);
    // HOME has to be set, because a std::string cannot be built from a null pointer; the same
    // holds for XDG_CONFIG_HOME in UserDirs.
    desk = std::string(getenv("HOME")) + "/" + name;
    QDir().mkpath(QString::fromStdString(desk));
    WriteFile(UserDirs(), "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/" + name + "\"\n");
    // Lines left by an earlier test would count towards those that Log waits for.
    std::remove(LaunchLogPath().c_str());
    // Drops what was posted before, as the tests compare exact numbers of messages.
    seams::TakeDesktopMessages();
    // The user reads Japanese: a launcher shows its Japanese Name.
    const char* language = getenv("LANGUAGE");
    // nullopt stands for a variable that was not set, which TearDown has to tell from one set to
    // an empty text.
    savedLanguage = language ? std::optional<std::string>(language) : std::nullopt;
    setenv("LANGUAGE", "ja", 1);
  }
  void TearDown() override {
    savedLanguage ? setenv("LANGUAGE", savedLanguage->c_str(), 1) : unsetenv("LANGUAGE");
    std::remove(UserDirs().c_str());
    // A dialog that a test caused but did not take fails it here, so unexpected ones cannot go
    // unnoticed.
    for (const auto& d : seams::TakeShownDialogs()) ADD_FAILURE() << "dialog not looked at: " << d.kind << " " << d.text;
    std::vector<std::string> problems = seams::ScriptProblems();
    // The streamed message is evaluated only when the check fails, so problems[0] is not read from
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems[0];
  }
  static std::string UserDirs() { return std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs"; }

  // SetUp leaves the folder uncreated entries aside, so a test that needs the five icons calls
  // this first.
  void MakeEntries() {
    QDir().mkpath(QString::fromStdString(desk + "/Folder"));
    WriteFile(desk + "/notes.txt", "words\n");
    // The log's path is written into the script now, while $(pwd) runs when the tool starts and so
    // records the folder it was started in.
    WriteFile(desk + "/tool", "#!/bin/sh\nprintf 'tool|%s\\n' \"$(pwd)\" >> \"" + LaunchLogPath() + "\"\n");
    chmod((desk + "/tool").c_str(), 0755);
    const std::string launcher = "[Desktop Entry]\nType=Application\n";
    // The part of the viewer's path before its last /bin/, under which its icon file viewer.png
    // lies.
    const std::string root = TestViewerPath().substr(0, TestViewerPath().rfind("/bin/"));
    WriteFile(desk + "/untrusted.desktop", launcher + "Name=Untrusted\nExec=pelomira-test-files\n");
    WriteFile(desk + "/viewer.desktop", launcher + "Name=Viewer\nName[ja]=ビューア\nExec=pelomira-test-viewer\nIcon=" +
                                            root + "/viewer.png\n");
    chmod((desk + "/viewer.desktop").c_str(), 0755);
  }

  // The folder's absolute path without a slash at the end; the tests add "/" and a name.
  std::string desk;
  std::optional<std::string> savedLanguage;
  // A member, so it exists from before SetUp until after TearDown.
  seams::TestScope seams_;
};

// Cells are 75 pixels square and fill a column before the next begins. With 3 rows, index 7 is
// column 7 / 3 = 2 and row 7 % 3 = 1, so its corner is (150, 75).
TEST(DesktopGrid, CellsFillColumnsFromTheTopLeftAndPointsHitTheirCell) {
  struct Case {
    int index, rows;
    TPoint corner;
  };
  const Case cells[] = {{0, 3, {0, 0}}, {2, 3, {0, 150}}, {3, 3, {75, 0}}, {7, 3, {150, 75}}, {4, 1, {300, 0}}};
  for (const auto& c : cells) {
    const TPoint p = desktop::CellPosition(c.index, c.rows);
    EXPECT_EQ(p.x, c.corner.x) << c.index;
    EXPECT_EQ(p.y, c.corner.y) << c.index;
    // Every point of the cell hits it, the corner and the far corner alike.
    EXPECT_EQ(desktop::CellIndexAt(p, c.rows), c.index);
    // 74 is the last offset inside a cell; at 75 the next one begins.
    EXPECT_EQ(desktop::CellIndexAt({p.x + 74, p.y + 74}, c.rows), c.index);
  }
  struct Miss {
    TPoint point;
    int rows;
  };
  // With 3 rows, y = 225 is the first line below the grid. Without a check of the row, it would
  // count as row 3 and hit index 3, the top of the next column.
  for (const auto& m : {Miss{{-1, 10}, 3}, Miss{{10, -1}, 3}, Miss{{10, 225}, 3}}) {
    EXPECT_EQ(desktop::CellIndexAt(m.point, m.rows), -1) << m.point.x << "," << m.point.y;
  }
  EXPECT_EQ(desktop::RowsFor(600), 8);
  // 20 / 75 would be no row at all; the least is 1, which also keeps a division by the number of
  // rows valid.
  EXPECT_EQ(desktop::RowsFor(20), 1);
}

TEST(DesktopGrid, TheDesktopFolderIsWhatUserDirsNames) {
  const std::string home = "/home/u";
  const std::pair<std::string, std::string> cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n", "/home/u/デスクトップ"},
      {"# XDG_DESKTOP_DIR=\"$HOME/no\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n  XDG_DESKTOP_DIR = \"/data/desk/\"", "/data/desk"},
      {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_DESKTOP_DIR=\"$HOME/say \\\"hi\\\"\"\n", "/home/u/say \"hi\""},
      {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/u/b"},
      {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"relative\"\n", "/home/u/a"},
      {"XDG_DESKTOP_DIR=$HOME/unquoted\n", ""},
      {"XDG_DESKTOP_DIR_OLD=\"/x\"\n", ""},
      {"", ""},
  };
  // The last usable line wins: "$HOME/b" replaces "$HOME/a", but a relative path after it is
  // ignored and leaves "/home/u/a". Commented, unquoted and differently named lines count for
  // nothing, a slash at the end is dropped, and an empty result means that no folder was named.
  for (const auto& [text, folder] : cases) EXPECT_EQ(desktop::DesktopDirFromUserDirs(text, home), folder) << text;
}

TEST_F(DesktopStandInTest, TheIconsAreTheFolderEntriesInNameOrderOnTheGrid) {
  MakeEntries();
  const std::vector<std::string> texts = Texts();
  // The order is that of the file names, not of the texts shown: "Untrusted" follows "tool"
  // because its file is untrusted.desktop.
  EXPECT_EQ(texts, (std::vector<std::string>{"Folder", "notes.txt", "tool", "Untrusted", "ビューア"}));
  const std::string names[] = {"Folder", "notes.txt", "tool", "untrusted.desktop", "viewer.desktop"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(i, 1), names[i]) << "sub item 1 is the file name";
    EXPECT_EQ(Text(i, 2), "") << "the other sub items are empty";
  }

  TImageList* normal = TImageList::FromHandle(Images(LVSIL_NORMAL));
  TImageList* small = TImageList::FromHandle(Images(LVSIL_SMALL));
  // Both pointers are used next, so a handle that leads to no list has to end the test here.
  ASSERT_TRUE(normal && small);
  EXPECT_EQ(normal->Width(), 32);
  EXPECT_EQ(small->Width(), 16);
  for (int i = 0; i < 5; ++i) {
    POINT p{-1, -1};
    ASSERT_TRUE(Send(LVM_GETITEMPOSITION, static_cast<WPARAM>(i), Address(&p)));
    EXPECT_EQ(p.x, 0) << texts[i];
    // All five icons stand in the first column, which needs a desktop at least 5 * 75 = 375 pixels
    // high.
    EXPECT_EQ(p.y, 75 * i) << texts[i];
    const int image = ImageOf(i);
    EXPECT_TRUE(image >= 0 && image < normal->Count()) << texts[i] << " shows image " << image;
  }
  EXPECT_EQ(small->Count(), normal->Count()) << "both lists give a picture the same index";
  EXPECT_NE(ImageOf(0), ImageOf(1)) << "a folder and a document look different";
  const QImage viewer = normal->Image(ImageOf(4))->image;
  // (16, 16) is the middle of the 32-pixel picture, and index 4 is viewer.desktop.
  EXPECT_EQ(viewer.pixelColor(16, 16), QColor::fromRgb(TestViewerColor)) << "a launcher shows its own Icon";
}

TEST_F(DesktopStandInTest, ItemRecordsAreReadAndWrittenAtTheAddressesGiven) {
  MakeEntries();
  const int n = Count();
  ASSERT_EQ(n, 5);
  const int notes = 1;

  LVITEMA item;
  item.mask = LVIF_IMAGE;
  item.iItem = notes;
  // Adding 7 makes the value differ from the present one, so the check below cannot pass if
  // nothing was set.
  item.iImage = ImageOf(notes) + 7;
  EXPECT_TRUE(Send(LVM_SETITEMA, 0, Address(&item)));
  EXPECT_TRUE(Send(LVM_UPDATE, notes, 0));
  EXPECT_EQ(ImageOf(notes), item.iImage);
  EXPECT_EQ(Count(), n);
  EXPECT_EQ(ImageOf(notes), item.iImage) << "reading the folder again keeps an image that was set";

  // The text is cut to cchTextMax - 1 bytes and always terminated.
  const std::pair<int, std::string> cuts[] = {{255, "notes.txt"}, {10, "notes.txt"}, {6, "notes"}, {1, ""}};
  for (const auto& [size, expected] : cuts) {
    char buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    LVITEMA text;
    text.pszText = buffer;
    text.cchTextMax = size;
    // The answer is the number of bytes copied without the terminator: a size of 6 leaves room for
    // "notes" and gives 5, a size of 1 only for the terminator and gives 0.
    EXPECT_EQ(Send(LVM_GETITEMTEXTA, notes, Address(&text)), static_cast<LRESULT>(expected.size())) << size;
    EXPECT_EQ(std::string(buffer), expected) << size;
    EXPECT_EQ(buffer[size], 'x') << "nothing is written past cchTextMax";
  }

  // Indexes out of range fail and leave the records alone.
  for (int index : {-1, n, 1000}) {
    LVITEMA probe;
    char buffer[16] = "kept";
    probe.mask = LVIF_IMAGE | LVIF_TEXT;
    probe.iItem = index;
    probe.iImage = 42;
    probe.pszText = buffer;
    probe.cchTextMax = sizeof buffer;
    POINT p{-5, -5};
    // Some of these messages take the item from wParam and others from the record's iItem, so the
    // bad index goes into both. -1 becomes a WPARAM with all bits set.
    const WPARAM w = static_cast<WPARAM>(static_cast<std::intptr_t>(index));
    EXPECT_EQ(Send(LVM_GETITEMA, 0, Address(&probe)), 0) << index;
    EXPECT_EQ(Send(LVM_SETITEMA, 0, Address(&probe)), 0) << index;
    EXPECT_EQ(Send(LVM_GETITEMTEXTA, w, Address(&probe)), 0) << index;
    EXPECT_EQ(Send(LVM_GETITEMPOSITION, w, Address(&p)), 0) << index;
    EXPECT_EQ(Send(LVM_UPDATE, w, 0), 0) << index;
    EXPECT_EQ(probe.iImage, 42);
    EXPECT_EQ(std::string(buffer), "kept");
    EXPECT_EQ(p.x, -5);
  }
}

TEST_F(DesktopStandInTest, TheIconsFollowTheFolderAndItsImagesStayValid) {
  MakeEntries();
  ASSERT_EQ(Count(), 5);
  // Taken before the folder changes and used after it, so the handle itself has to stay valid.
  HIMAGELIST normal = Images(LVSIL_NORMAL);
  // Looked up by name, because the new a.txt moves the tool from index 2 to 3.
  const int toolImage = ImageOf(IndexOf("tool"));
  LVITEMA item;
  item.mask = LVIF_IMAGE;
  item.iItem = IndexOf("notes.txt");
  item.iImage = 0;
  Send(LVM_SETITEMA, 0, Address(&item));
  const int images = ImageList_GetImageCount(normal);

  WriteFile(desk + "/a.txt", "new\n");
  std::remove((desk + "/untrusted.desktop").c_str());
  // Nothing tells the list of the change; the next messages already answer from the folder as it
  // is now.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Folder", "a.txt", "notes.txt", "tool", "ビューア"}));
  EXPECT_EQ(ImageOf(IndexOf("notes.txt")), 0) << "an icon keeps its image while its file lasts";
  EXPECT_EQ(ImageOf(IndexOf("tool")), toolImage);
  EXPECT_GE(ImageList_GetImageCount(normal), images) << "images are never removed";
  EXPECT_LT(ImageOf(IndexOf("a.txt")), ImageList_GetImageCount(normal));
  POINT p;
  // One file came and one went, so the last of the five icons is again index 4, at 4 * 75 = 300.
  Send(LVM_GETITEMPOSITION, 4, Address(&p));
  EXPECT_EQ(p.y, 300) << "positions follow the new order";
}

TEST_F(DesktopStandInTest, WithoutTheFolderThereAreNoIcons) {
  MakeEntries();
  ASSERT_EQ(Count(), 5);
  // The folder named does not exist; with no user-dirs.dirs at all, the
  // folder is ~/Desktop, which does not exist either.
  WriteFile(UserDirs(), "XDG_DESKTOP_DIR=\"$HOME/no such folder\"\n");
  EXPECT_EQ(Count(), 0);
  std::remove(UserDirs().c_str());
  EXPECT_EQ(Count(), 0);
  // With no icons even index 0 is out of range, and ImageOf gives its mark for a failed message.
  EXPECT_EQ(ImageOf(0), -99);
  EXPECT_NE(Images(LVSIL_NORMAL), nullptr) << "the image lists stay";
}

TEST_F(DesktopStandInTest, ADoubleClickOpensTheIconAsTheDesktopWould) {
  MakeEntries();
  ASSERT_EQ(Count(), 5);
  // What must not open comes first: a launcher that is not executable, one
  // pair of clicks, and clicks beside the icons. A program started earlier
  // would have written its line by the time the later ones have.
  DoubleClick(ClickPoint(IndexOf("Untrusted")));
  Post({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, ClickPoint(IndexOf("notes.txt")));
  Post({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, ClickPoint(IndexOf("Folder")));
  // x = 600, y = 16 lies in column 8 of the grid, while the five icons fill only the first.
  DoubleClick(static_cast<LPARAM>((16 << 16) | 600));
  const std::vector<TMessage> posted = seams::TakeDesktopMessages();
  // Four messages for each of the two double clicks and two for each single pair: 4 + 2 + 2 + 4.
  ASSERT_EQ(posted.size(), 12u);
  EXPECT_EQ(posted[1].Msg, WM_LBUTTONDBLCLK);
  EXPECT_EQ(posted[1].WParam, MK_LBUTTON);
  EXPECT_EQ(posted[1].LParam, ClickPoint(IndexOf("Untrusted")));

  for (const char* icon : {"Folder", "notes.txt", "tool", "ビューア"}) DoubleClick(ClickPoint(IndexOf(icon)));
  // A line holds the program, its working folder and the path it was given, if there is one. The
  // viewer started by its launcher gets none; for notes.txt it gets the file.
  EXPECT_EQ(Log(4), (std::vector<std::string>{"files|" + desk + "|" + desk + "/Folder", "tool|" + desk,
                                              "viewer|" + desk, "viewer|" + desk + "|" + desk + "/notes.txt"}));
}

TEST_F(DesktopStandInTest, ARightClickShowsTheIconsShellMenu) {
  MakeEntries();
  ASSERT_EQ(Count(), 5);
  const LPARAM notes = ClickPoint(IndexOf("notes.txt"));
  // Each answer is scripted before the clicks it is meant for, as the menu comes up while Post
  // runs the event loop.
  seams::ScriptAnswer(seams::DialogAnswer::Cancel());
  Post({WM_RBUTTONDOWN, WM_RBUTTONUP}, notes);
  // y = 500 is row 6 of the first column, below the last icon. No menu appears there, so no answer
  // is scripted.
  Post({WM_RBUTTONDOWN, WM_RBUTTONUP}, static_cast<LPARAM>((500 << 16) | 16));
  seams::ScriptAnswer(seams::DialogAnswer::Pick("ファイルの場所を開く"));
  Post({WM_RBUTTONDOWN, WM_RBUTTONUP}, ClickPoint(IndexOf("tool")));
  seams::ScriptAnswer(seams::DialogAnswer::Ok());
  Post({WM_RBUTTONDOWN, WM_RBUTTONUP}, notes);

  std::vector<std::string> shown;
  for (const auto& d : seams::TakeShownDialogs()) shown.push_back(d.kind + "|" + d.caption + "|" + d.text);
  const std::string entries = "開く\nファイルの場所を開く";
  // Four right clicks give three menus, each with the icon's text as caption and the same two
  // entries.
  EXPECT_EQ(shown, (std::vector<std::string>{"menu|notes.txt|" + entries, "menu|tool|" + entries,
                                             "menu|notes.txt|" + entries}));
  EXPECT_EQ(seams::TakeDesktopMessages().size(), 8u);
  // Only two choices start something: the second entry opens the folder that holds the tool, and
  // Ok opens notes.txt in the viewer. The cancelled menu adds no line.
  EXPECT_EQ(Log(2), (std::vector<std::string>{"files|" + desk + "|" + desk,
                                              "viewer|" + desk + "|" + desk + "/notes.txt"}));
}

TEST_F(DesktopStandInTest, ThePlatformIsOfThe9xFamilyWhileTheStandInIsThere) {
  using seams::DesktopFailure;
  struct Case {
    DesktopFailure failure;
    bool nt;
    DWORD platform;
  };
  // The 9x answer needs both the list view and its image lists; the last two rows take one away
  // and get NT although nt is false.
  const Case cases[] = {
      {DesktopFailure::None, false, VER_PLATFORM_WIN32_WINDOWS},
      {DesktopFailure::None, true, VER_PLATFORM_WIN32_NT},
      {DesktopFailure::NoListView, false, VER_PLATFORM_WIN32_NT},
      {DesktopFailure::NoImageList, false, VER_PLATFORM_WIN32_NT},
  };
  for (const auto& c : cases) {
    seams::SetDesktopFailure(c.failure);
    // Both settings are made for each row, so none carries over from the row before.
    seams::SetNtFamily(c.nt);
    OSVERSIONINFOA version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwPlatformId, c.platform) << static_cast<int>(c.failure) << " " << c.nt;
  }
}

TEST_F(DesktopStandInTest, TheImageListsTakeCopiesOfIconsAndOutliveTheViewsThatShowThem) {
  HIMAGELIST normal = Images(LVSIL_NORMAL), small = Images(LVSIL_SMALL);
  const std::string ico = desk + "/blue.ico";
  WriteFile(ico, IcoBytes(0x0000FF));
  HICON icon = ExtractIconA(HInstance, ico.c_str(), 0);
  HICON released = ExtractIconA(HInstance, ico.c_str(), 0);
  // Leaves a handle that was valid once, to be refused below, while icon stays usable.
  DestroyIcon(released);
  const int before = ImageList_GetImageCount(normal);
  for (HICON refused : {static_cast<HICON>(nullptr), NoIconKind(), released})
    EXPECT_EQ(ImageList_ReplaceIcon(normal, -1, refused), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(normal, 0, icon), -1) << "pictures are only appended";
  EXPECT_EQ(ImageList_ReplaceIcon(nullptr, -1, icon), -1);
  // The refused calls must not have added a picture either.
  EXPECT_EQ(ImageList_GetImageCount(normal), before);

  // A view draws with the desktop's list; its end leaves the list alone.
  auto* view = new TListView(nullptr);
  SendMessageA(view->Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
  // Appending gives the new picture's index, which equals the count from before because indexes
  // start at 0.
  EXPECT_EQ(ImageList_ReplaceIcon(normal, -1, icon), before);
  const int added = ImageList_ReplaceIcon(small, -1, icon);
  EXPECT_EQ(added, ImageList_GetImageCount(small) - 1);
  // The icon goes before its picture is looked at, so the blue pixel below can come only from a
  // copy the list holds.
  DestroyIcon(icon);
  // The view was given the list by handle; had it taken ownership, the list would end here and the
  // checks below would fail.
  delete view;
  EXPECT_EQ(ImageList_GetImageCount(normal), before + 1);
  EXPECT_EQ(TImageList::FromHandle(normal)->Image(before)->image.pixelColor(16, 16), QColor(Qt::blue));
  EXPECT_EQ(TImageList::FromHandle(small)->Width(), 16);
}

}  // namespace
