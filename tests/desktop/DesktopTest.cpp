#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "CommCtrl.h"
#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "desktop/ClickPoint.h"
#include "desktop/DesktopRows.h"
#include "impl/MenuWidgets.h"
#include "impl/TabControlEvents.h"

namespace {

// Each test gets a desktop folder of its own, named in user-dirs.dirs as a
// desktop session names it, and starts with no desktop icons.
class DesktopTest : public MainWindowTest {
 protected:
  void SetUp() override {
    desktop = MakeTempDir();
    UseDesktopFolder(desktop);
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    UseDesktopFolder(dir + "no-desktop/");
  }
  static void UseDesktopFolder(const std::string& folder) {
    WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"" + folder.substr(0, folder.size() - 1) + "\"\n");
  }

  void Folder(const std::string& name) { mkdir((desktop + name).c_str(), 0755); }
  // A desktop entry whose picture is a 32 x 32 PNG of one colour.
  void Launcher(const std::string& file, const std::string& name, unsigned rgb) {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(rgb));
    const std::string png = dir + file + ".png";
    picture.save(QString::fromStdString(png));
    WriteFile(desktop + file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=" + png + "\n");
  }
  // A new main window that reads the desktop as it is now.
  void Restart() {
    Reopen();
    creationDialogs.clear();
  }
  void Put(const std::string& name, const std::string& text) { WriteFile(dir + name, text); }

  TListView* Mirror() const { return form->ListView2; }
  TListItem* Row(int i) const { return Mirror()->Items()[i]; }
  // "caption|click point|icon path|x|y|standard image".
  std::string RowText(int i) const {
    std::string text = Row(i)->Caption();
    for (int k = 0; k < 5; ++k) text += "|" + Row(i)->SubItems().Get(k);
    return text;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (int i = 0; i < Mirror()->Items().Count(); ++i) out.push_back(RowText(i));
    return out;
  }
  void SelectRow(int i) {
    Mirror()->ClearSelection();
    Row(i)->SetSelected(true);
  }
  // The image the desktop icon shows now, as the desktop itself reports it.
  int DesktopImage(int item) const {
    LVITEMA record;
    record.mask = LVIF_IMAGE;
    record.iItem = item;
    EXPECT_NE(SendMessageA(form->DesktopWnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&record)), 0);
    return record.iImage;
  }
  POINT DesktopPosition(int item) const {
    POINT point;
    SendMessageA(form->DesktopWnd, LVM_GETITEMPOSITION, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&point));
    return point;
  }
  // The desktop reads its folder when it is asked for its icons.
  int DesktopCount() const { return static_cast<int>(SendMessageA(form->DesktopWnd, LVM_GETITEMCOUNT, 0, 0)); }
  int DesktopImageCount() const { return ImageList_GetImageCount(form->DesktopLargeImages); }
  void Drag(TListView* view, POINT from, POINT to) {
    seams::SetCursorPos(from);
    TDragObject* none = nullptr;
    view->OnStartDrag(view, none);
    seams::SetCursorPos(to);
    view->OnDragDrop(view, view, 0, 0);
  }
  void Pick(int tab) { TabControlEvents::UserSelect(form->TabControl1, tab); }

  std::string desktop;
};

TEST(ClickPoint, PacksThePointPastTheIconsCornerIn32Bits) {
  struct Case {
    int x, y;
    int packed;
  };
  const Case cases[] = {
      {100, 40, (56 << 16) + 116},
      {0, 0, (16 << 16) + 16},
      {-16, -16, 0},
      {-17, 0, (16 << 16) - 1},
      {65519, 0, (16 << 16) + 65535},
      {0, 32752, INT_MIN + 16},
      {INT_MAX, INT_MAX, static_cast<int>(0x800F000Fu)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClickPoint(c.x, c.y), c.packed) << c.x << "," << c.y;
    EXPECT_EQ(ReadClickPoint(IntToStr(ClickPoint(c.x, c.y))), c.packed) << c.x << "," << c.y;
  }
}

TEST(ClickPoint, ReadsLeadingDigitsLikeAMessageParameter) {
  const std::pair<std::string, int> cases[] = {
      {"3670132", 3670132}, {"  -12abc", -12}, {"\t+7", 7}, {"12 34", 12}, {"abc", 0},
      {"", 0},              {"-", 0},          {"- 5", 0},  {"4294967297", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadClickPoint(text), value) << text;
}

// Rows as "caption/file name", a file name left out when it is not known.
std::vector<TDesktopRowKey> Keys(const std::vector<std::string>& rows) {
  std::vector<TDesktopRowKey> keys;
  for (const std::string& row : rows) {
    const std::size_t slash = row.find('/');
    keys.push_back({row.substr(0, slash), slash == std::string::npos ? "" : row.substr(slash + 1)});
  }
  return keys;
}

TEST(MatchDesktopRows, TakesTheRowOfTheFileNameThenOfTheCaptionAndNoRowTwice) {
  struct Case {
    std::vector<std::string> stored, fresh;
    std::vector<int> match;
  };
  const Case cases[] = {
      // An older file: rows of one caption pair off in order; a third finds none.
      {{"a", "b", "a"}, {"a/1", "a/2", "a/3", "b/4"}, {0, 2, -1, 1}},
      // The file name decides among equal captions, whatever the order.
      {{"a/2", "a/1"}, {"a/1", "a/2"}, {1, 0}},
      // A file that went leaves its row unused; a renamed launcher of the
      // same caption takes the row that no file name claims.
      {{"a/gone", "a/kept"}, {"a/kept"}, {1}},
      {{"x/old.desktop"}, {"x/new.desktop"}, {0}},
      // Equal file names in a damaged file: still one row each.
      {{"a/1", "a/1"}, {"a/1", "a/2"}, {0, 1}},
      {{"a/1"}, {"b/1"}, {0}},
      {{}, {"a/1"}, {-1}},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchDesktopRows(Keys(c.stored), Keys(c.fresh)), c.match) << c.fresh.size();
}

TEST(DesktopFileNameLine, KeepsEveryNameOnOneLineOfText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain 名前.txt", "plain 名前.txt"}, {"a\nb", "a\\nb"},       {"a\\nb", "a\\\\nb"},
      {"cr\r", "cr\\r"},                 {"\xFF\xC3(", "\\xFF\\xC3("}, {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
  };
  for (const auto& [name, line] : cases) {
    EXPECT_EQ(FileNameLine(name), line);
    EXPECT_EQ(FileNameFromLine(line), name);
  }
  // Read leniently: an escape that was never written stands for itself.
  EXPECT_EQ(FileNameFromLine("\\q\\x4\\"), "\\q\\x4\\");
}

TEST_F(DesktopTest, TheMirrorReadsEveryDesktopIconWithItsClickPoint) {
  Folder("Alpha");
  Folder("Beta");
  Restart();
  EXPECT_TRUE(form->IsWin9x);
  EXPECT_TRUE(form->N2->Enabled());
  ASSERT_EQ(Mirror()->Items().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const POINT p = DesktopPosition(i);
    EXPECT_EQ(RowText(i), std::string(i == 0 ? "Alpha" : "Beta") + "|" + IntToStr(ClickPoint(p.x, p.y)) + "|Default|" +
                              IntToStr(Row(i)->Left()) + "|" + IntToStr(Row(i)->Top()) + "|" +
                              IntToStr(DesktopImage(i)));
    EXPECT_EQ(Row(i)->ImageIndex(), DesktopImage(i));
  }
  EXPECT_EQ(Mirror()->LargeImages()->Handle(), form->DesktopLargeImages);
}

// A screen reader hears a row as its caption and the path of its desktop
// icon's file, not the click point the row keeps first; a row whose file is
// not known, as in an older desktop icon file, is not described.
TEST_F(DesktopTest, ARowIsDescribedByItsDesktopFilesPath) {
  Launcher("trash.desktop", "ごみ箱", 0x3366cc);
  Folder("Beta");
  Restart();
  ASSERT_EQ(Mirror()->Items().Count(), 2);
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(WidgetOf(Mirror()));
  ASSERT_NE(view, nullptr);
  const std::string folder = desktop.substr(0, desktop.size() - 1);
  struct Case {
    std::string name, description;
  };
  const Case cases[] = {{"Beta", folder + "/Beta"}, {"ごみ箱", folder + "/trash.desktop"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(view->child(i)->text(QAccessible::Name).toStdString(), cases[i].name);
    EXPECT_EQ(view->child(i)->text(QAccessible::Description).toStdString(), cases[i].description);
  }
  Row(0)->SubItems().Put(DesktopFileNameSubItem, "");
  EXPECT_EQ(view->child(0)->text(QAccessible::Description).toStdString(), "");
}

// A caption is one line of the desktop icon file: a name with a line break
// shows it as a space, and a name longer than the text buffer is cut before
// a whole character. Every row comes back whole after a restart.
TEST_F(DesktopTest, CaptionsFitOnOneLineOfTheDesktopIconFile) {
  Folder("a\nb");
  Launcher("c.desktop", "line\\nbreak", 0xFF0000);
  std::string wide;
  for (int i = 0; i < 84; ++i) wide += "字";  // 252 bytes
  Launcher("d.desktop", "zz" + wide + "字", 0x00FF00);  // 257 bytes: cut after 254
  Restart();
  const std::vector<std::string> captions = {"a b", "line break", "zz" + wide};
  ASSERT_EQ(Mirror()->Items().Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(i)->Caption(), captions[static_cast<size_t>(i)]) << i;
  form->Close();
  TStringList lines;
  lines.LoadFromFile(dir + "F_DTI.inf");
  ASSERT_EQ(lines.Count(), 21);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[TItemRecord::LineCount * i], captions[static_cast<size_t>(i)]) << i;
  Restart();
  ASSERT_EQ(Mirror()->Items().Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Row(i)->Caption(), captions[static_cast<size_t>(i)]) << i;
}

TEST_F(DesktopTest, OnTheNtFamilyNothingTouchesTheDesktop) {
  Folder("Alpha");
  Put("F_DTI.inf", "Alpha\r\n99\r\nDefaultImage\r\n300\r\n200\r\n5\r\n\r\n");
  seams::SetNtFamily(true);
  Restart();
  EXPECT_FALSE(form->IsWin9x);
  EXPECT_FALSE(form->N2->Enabled());
  ASSERT_EQ(DesktopCount(), 1);
  const int shown = DesktopImage(0);
  const std::vector<std::string> loaded{"Alpha|99|DefaultImage|300|200|0"};
  EXPECT_EQ(Rows(), loaded);
  form->N15->Click();
  form->N5->Click();
  EXPECT_EQ(Rows(), loaded);
  EXPECT_EQ(Row(0)->Left(), 300);
  EXPECT_EQ(DesktopImage(0), shown);
  form->Close();
  EXPECT_EQ(ReadFile(dir + "F_DTI.inf"), "Alpha\r\n99\r\nDefaultImage\r\n300\r\n200\r\n0\r\n\r\n");
}

TEST_F(DesktopTest, TheDesktopIconFileLoadsItsRowsAndStopsAtABadNumber) {
  seams::SetNtFamily(true);
  struct Case {
    std::string file;
    std::vector<std::string> rows;
    // Each row's "left,top,image index"; a row whose loading stopped at its
    // y line has only its left position.
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"a\r\n1\r\nx.ico\r\n10\r\n20\r\n7\r\n\r\nb\r\n2\r\nDefault\r\n-5\r\n40\r\n9\r\n\r\n",
       {"a|1|x.ico|10|20|0", "b|2|Default|-5|40|0"},
       {"10,20,0", "-5,40,0"}},
      {"a\r\n1\r\nx.ico\r\n10\r\n20\r\n7\r\n\r\nb\r\n2\r\nDefault\r\n30\r\n40\r\n9",
       {"a|1|x.ico|10|20|0", "b|2|Default|30|40|0"},
       {"10,20,0", "30,40,0"}},
      {"a\r\n1\r\nx.ico\r\n10\r\n20\r\n7\r\n\r\nstray\r\n", {"a|1|x.ico|10|20|0", "stray|||||0"}, {"10,20,0", "-"}},
      {"a\r\n1\r\nx.ico\r\n10\r\nabc\r\n7\r\n\r\nb\r\n2\r\nDefault\r\n30\r\n40\r\n9\r\n\r\n",
       {"a|1|x.ico|10|abc|0"},
       {"10"}},
  };
  for (const auto& c : cases) {
    Put("F_DTI.inf", c.file);
    Restart();
    EXPECT_EQ(Rows(), c.rows) << c.file;
    for (int i = 0; i < Mirror()->Items().Count() && i < static_cast<int>(c.places.size()); ++i) {
      const std::string& place = c.places[static_cast<size_t>(i)];
      if (place == "-") continue;
      const std::string left = IntToStr(Row(i)->Left());
      EXPECT_EQ(place.find(',') == std::string::npos
                    ? left
                    : left + "," + IntToStr(Row(i)->Top()) + "," + IntToStr(Row(i)->ImageIndex()),
                place)
          << c.file;
    }
    // The close writes the rows the view holds, nothing of the dropped records.
    form->Close();
    std::string written;
    for (const std::string& row : c.rows) {
      std::string record = row;
      for (char& ch : record)
        if (ch == '|') ch = '\n';
      TStringList lines;
      lines.SetText(record);
      lines.Add("");
      written += lines.Text();
    }
    EXPECT_EQ(ReadFile(dir + "F_DTI.inf"), written) << c.file;
  }
}

TEST_F(DesktopTest, ShowingThePageAddsItsTabUpTo254) {
  Mirror()->Items().Add()->SetCaption("ごみ箱");
  form->Show1->Click();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"よく使うフォルダ", DesktopPageCaption}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 1);
  EXPECT_TRUE(Mirror()->Visible());
  EXPECT_FALSE(form->ListView1->Visible());
  EXPECT_TRUE(form->Show1->Checked());
  EXPECT_FALSE(form->UnShow1->Checked());
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "1");
  EXPECT_TRUE(form->PageLines[1]);
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);

  // Shown already: nothing happens, not even a message.
  KeyGuard = TKeyGuard::KeyUpActs;
  form->Show1->Click();
  EXPECT_EQ(TabCaptions().size(), 2u);
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);

  form->UnShow1->Click();
  for (int k = 1; k < 253; ++k) {
    form->CreatePageSlot(k);
    form->TabControl1->Tabs().Add("p");
  }
  form->Show1->Click();
  EXPECT_EQ(form->TabControl1->Tabs().Count(), 254);
  EXPECT_EQ(form->TabControl1->Tabs().Get(253), DesktopPageCaption);
  form->UnShow1->Click();
  form->CreatePageSlot(253);
  form->TabControl1->Tabs().Add("p");
  form->Show1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("message|") + PageOverflow});
  EXPECT_EQ(form->TabControl1->Tabs().Count(), 254);
  EXPECT_FALSE(form->Show1->Checked());
}

// The desktop page's icons reach their own context menu from the keyboard.
TEST_F(DesktopTest, TheMenuKeyOpensTheDesktopPagesMenu) {
  Mirror()->Items().Add()->SetCaption("ごみ箱");
  Mirror()->Items().Add()->SetCaption("メモ");
  form->Show1->Click();
  form->Show();
  QWidget* view = WidgetOf(Mirror());
  QTest::keyClick(view, Qt::Key_End);
  EXPECT_EQ(Mirror()->ItemFocused(), Mirror()->Items()[1]);
  std::vector<std::string> opened;
  form->PopupMenu2->OnPopup = [&](TObject* sender) {
    opened.push_back(sender == form->PopupMenu2 ? "desktop menu" : "other menu");
    QTimer::singleShot(0, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
  };
  QTest::keyClick(view, Qt::Key_Menu);
  EXPECT_EQ(opened, std::vector<std::string>{"desktop menu"});
}

TEST_F(DesktopTest, HidingThePageMovesTheLaterPagesDownWithTheirItems) {
  form->TabControl1->Tabs().Put(0, "A");
  SetLines(0, Records({{"a", "/a", "0", 10, 10, 0}}));
  form->LoadPageToView(0);
  form->Show1->Click();
  form->CreatePageSlot(2);
  form->TabControl1->Tabs().Add("B");
  SetLines(2, Records({{"b", "/b", "0", 10, 10, 0}}));
  Pick(2);
  // Registered since B was entered: only in the view so far.
  TListItem* added = form->ListView1->Items().Add();
  added->SetCaption("new");
  added->SetSubItemsText("/new\r\n0\r\n90\r\n10\r\n0");

  form->UnShow1->Click();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_EQ(ViewCaptions(), std::vector<std::string>{"a"});
  EXPECT_FALSE(form->PageLines[2]);
  EXPECT_EQ(Lines(1), Records({{"b", "/b", "0", 10, 10, 0}, {"new", "/new", "0", 90, 10, 0}}));
  EXPECT_FALSE(form->Show1->Checked());
  EXPECT_TRUE(form->UnShow1->Checked());
  EXPECT_TRUE(form->ListView1->Visible());
  EXPECT_FALSE(Mirror()->Visible());
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);

  // Hiding a page that is not shown still makes page 0 current.
  Pick(1);
  form->MoveSourcePage = 1;
  form->UnShow1->Click();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_EQ(form->MoveSourcePage, -1);
  EXPECT_TRUE(form->UnShow1->Checked());
}

TEST_F(DesktopTest, ADesktopIconTakesAChosenImageOrItsStandardOne) {
  Folder("Alpha");
  Folder("Beta");
  Restart();
  const int standard = DesktopImage(1);
  WriteFile(dir + "red.ico", IcoBytes(0xFF0000));
  WriteFile(dir + "green.bmp", BmpBytes(32, 32, 0x00FF00));
  // A path of more than 255 bytes is extracted from whole; only its first
  // 255 bytes name a file of the same name with an icon.
  const std::string longName = dir + std::string(255 - dir.size() - 4, 'n') + ".ico";
  WriteFile(longName, IcoBytes(0x0000FF));
  const std::string longerFolder = dir + std::string(150, 'l');
  mkdir(longerFolder.c_str(), 0755);
  const std::string longerName = longerFolder + "/" + std::string(150, 'm') + ".ico";
  WriteFile(longerName, IcoBytes(0x00FFFF));
  struct Case {
    TMenuItem* item;
    std::string chosen;  // empty: the dialog is cancelled
    bool appended;
    std::string recorded;
    std::string message;  // what is shown after the file dialog
  };
  const std::string refused = "message|改行を含む名前は登録出来ません。\n";
  const Case cases[] = {
      {form->N11, dir + "red.ico", true, dir + "red.ico", ""},
      {form->N3, "", false, "DefaultImage", ""},
      // The desktop icon file could not keep the name: it is refused.
      {form->N11, dir + "red.ico\rtail", false, "unchanged", refused + dir + "red.ico\\rtail"},
      {form->N11, dir + "green.bmp", false, "DefaultImage", ""},
      {form->N11, longName + "-and-more", false, "DefaultImage", ""},
      {form->N11, longerName, true, longerName, ""},
      {form->N11, "", false, "unchanged", ""},
  };
  for (const auto& c : cases) {
    SelectRow(1);
    Row(1)->SubItems().Put(1, "unchanged");
    Row(1)->SetImageIndex(-7);
    const int count = DesktopImageCount();
    if (c.item == form->N11) seams::ScriptAnswer({.ok = !c.chosen.empty(), .files = {c.chosen}});
    KeyGuard = TKeyGuard::KeyUpActs;
    c.item->Click();
    EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp) << c.chosen;
    EXPECT_EQ(Row(1)->SubItems().Get(1), c.recorded) << c.chosen;
    EXPECT_EQ(DesktopImageCount(), count + (c.appended ? 1 : 0)) << c.chosen;
    if (c.recorded != "unchanged") {
      EXPECT_EQ(DesktopImage(1), c.appended ? count : standard) << c.chosen;
      EXPECT_EQ(Row(1)->ImageIndex(), DesktopImage(1)) << c.chosen;
    } else {
      EXPECT_EQ(Row(1)->ImageIndex(), -7);
    }
    std::vector<std::string> shown;
    if (c.item == form->N11) shown.push_back("opendialog|" + dir);
    if (!c.message.empty()) shown.push_back(c.message);
    EXPECT_EQ(Dialogs(), shown) << c.chosen;
  }

  // Without a selected row nothing happens.
  Mirror()->ClearSelection();
  KeyGuard = TKeyGuard::KeyUpActs;
  form->N3->Click();
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
}

TEST_F(DesktopTest, ADoubleClickPostsTwoPressAndDoubleClickPairsAtTheClickPoint) {
  Folder("Alpha");
  Folder("Beta");
  Restart();
  Pump();
  seams::TakeDesktopMessages();

  Mirror()->ClearSelection();
  form->ListView2DblClick(Mirror());
  Pump();
  EXPECT_TRUE(seams::TakeDesktopMessages().empty());

  SelectRow(1);
  form->ListView2DblClick(Mirror());
  Pump();
  const std::vector<TMessage> posted = seams::TakeDesktopMessages();
  ASSERT_EQ(posted.size(), 4u);
  const UINT kinds[] = {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(posted[k].Msg, kinds[k]);
    EXPECT_EQ(posted[k].WParam, MK_LBUTTON);
    EXPECT_EQ(posted[k].LParam, StrToInt(Row(1)->SubItems().Get(0)));
  }
}

TEST_F(DesktopTest, TheShellMenuOfADesktopIconNeedsASelectedRow) {
  Folder("Alpha");
  Restart();
  Pump();
  seams::TakeDesktopMessages();

  form->DTI_Action->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"message|アイコンを選択して下さい。"});
  Pump();
  EXPECT_TRUE(seams::TakeDesktopMessages().empty());

  SelectRow(0);
  seams::ScriptAnswer(seams::DialogAnswer::Cancel());
  form->DTI_Action->Click();
  Pump();
  const std::vector<TMessage> posted = seams::TakeDesktopMessages();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].Msg, WM_RBUTTONDOWN);
  EXPECT_EQ(posted[1].Msg, WM_RBUTTONUP);
  for (const TMessage& m : posted) {
    EXPECT_EQ(m.WParam, MK_RBUTTON);
    EXPECT_EQ(m.LParam, StrToInt(Row(0)->SubItems().Get(0)));
  }
  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "menu");
  EXPECT_EQ(shown[0].caption, "Alpha");
}

TEST_F(DesktopTest, ChosenImagesAndRowPlacesSurviveARestart) {
  Folder("Alpha");
  Folder("Beta");
  Restart();
  const int standardBeta = DesktopImage(1);
  form->Show1->Click();
  WriteFile(dir + "red.ico", IcoBytes(0xFF0000));
  SelectRow(1);
  seams::ScriptAnswer(seams::DialogAnswer::Chosen({dir + "red.ico"}));
  form->N11->Click();
  Dialogs();
  SelectRow(0);
  const int alphaLeft = Row(0)->Left(), alphaTop = Row(0)->Top();
  Drag(Mirror(), POINT{300, 300}, POINT{500, 420});
  ASSERT_EQ(Row(0)->Left(), alphaLeft + 200);
  const std::vector<std::string> before = Rows();

  // The file keeps the chosen image, the desktop gets its standard image
  // back, and the page never reaches the page list.
  form->Close();
  TStringList file;
  file.LoadFromFile(dir + "F_DTI.inf");
  ASSERT_EQ(file.Count(), 14);
  EXPECT_EQ(file[0] + "|" + file[1] + "|" + file[2] + "|" + file[3] + "|" + file[4] + "|" + file[5], before[0]);
  EXPECT_EQ(file[9], dir + "red.ico");
  EXPECT_EQ(DesktopImage(1), standardBeta);
  TStringList pages;
  pages.LoadFromFile(dir + "F_Page.inf");
  EXPECT_EQ(pages[0], "0");
  EXPECT_EQ(pages[5] + "|" + pages[6], "よく使うフォルダ|//HIDE PAGES//");

  const int count = DesktopImageCount();
  Restart();
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"よく使うフォルダ"});
  ASSERT_EQ(Mirror()->Items().Count(), 2);
  EXPECT_EQ(Row(0)->Left(), alphaLeft + 200);
  EXPECT_EQ(Row(0)->Top(), alphaTop + 120);
  EXPECT_EQ(Row(0)->SubItems().Get(2), IntToStr(alphaLeft + 200));
  EXPECT_EQ(Row(0)->SubItems().Get(1), "DefaultImage");
  EXPECT_EQ(Row(1)->SubItems().Get(1), dir + "red.ico");
  EXPECT_EQ(DesktopImageCount(), count + 1);
  EXPECT_EQ(DesktopImage(1), count);
  EXPECT_EQ(Row(1)->ImageIndex(), count);
  EXPECT_EQ(Row(1)->SubItems().Get(4), IntToStr(standardBeta));
}

TEST_F(DesktopTest, ADamagedDesktopIconFileEndsTheRefreshNotTheStart) {
  // A stray line makes a row without positions; the desktop icon of that
  // caption makes the start-up refresh read them as numbers.
  Folder("stray");
  Put("F_State.inf", "上側\r\n0\r\nロック\r\n\r\nMethod1\r\n");
  Put("F_DTI.inf", "stray\r\n");
  Reopen();
  // The conversion error is reported as every escaped error is.
  ASSERT_FALSE(creationDialogs.empty());
  EXPECT_EQ(creationDialogs.back(), "messagebox|'' is not a valid integer value.");
  // The creation went on to its end: the stored lock is applied.
  EXPECT_TRUE(form->Locked);
  EXPECT_FALSE(form->ListView1->Enabled());
  form->Close();
  EXPECT_EQ(ReadFile(dir + "F_State.inf"), "上側\r\n0\r\nロック\r\n\r\nMethod1\r\n");
  EXPECT_NE(ReadFile(dir + "F_Page.inf"), "<missing>");
}

// A file written before rows kept their file names: rows of the same caption
// pair off with the stored rows of that caption in their order, and an
// ordinary name still finds its row.
TEST_F(DesktopTest, AnOlderDesktopIconFileGivesEachStoredRowToOneDesktopIcon) {
  Folder("Alpha");
  Launcher("a.desktop", "同じ", 0xFF0000);
  Launcher("b.desktop", "同じ", 0x0000FF);
  Restart();
  const int standard1 = DesktopImage(1), standard2 = DesktopImage(2);
  ASSERT_NE(standard1, standard2);
  WriteFile(dir + "red.ico", IcoBytes(0xFF0000));
  Put("F_DTI.inf", "Alpha\r\n1\r\nDefaultImage\r\n300\r\n20\r\n0\r\n\r\n同じ\r\n1\r\nDefaultImage\r\n10\r\n10\r\n0\r\n\r\n"
                   "同じ\r\n2\r\n" + dir + "red.ico\r\n200\r\n100\r\n0\r\n\r\n");
  const int count = DesktopImageCount();
  Restart();
  const std::string expected[] = {"DefaultImage|300|20", "DefaultImage|10|10", dir + "red.ico|200|100"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Row(i)->SubItems().Get(1) + "|" + IntToStr(Row(i)->Left()) + "|" + IntToStr(Row(i)->Top()),
              expected[i])
        << i;
  EXPECT_EQ(DesktopImageCount(), count + 1);
  EXPECT_EQ(DesktopImage(1), standard1);

  // The user's refresh gives each desktop icon its own standard image back.
  form->N5->Click();
  EXPECT_EQ(Row(1)->SubItems().Get(4), IntToStr(standard1));
  EXPECT_EQ(Row(2)->SubItems().Get(4), IntToStr(standard2));
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

// Names that show the same caption (a line break shown as a space, bytes that
// are no text shown as a replacement character) each keep their own picture
// and place, also when one of them goes away.
TEST_F(DesktopTest, DesktopIconsOfOneCaptionKeepTheirOwnRowsAcrossARestart) {
  struct Icon {
    std::string file, caption, stored;  // stored: the record's last line
  };
  const Icon icons[] = {
      {"two\nlines.txt", "two lines.txt", "two\\nlines.txt"},
      {"two lines.txt", "two lines.txt", "two lines.txt"},
      {"two\\nlines.txt", "two\\nlines.txt", "two\\\\nlines.txt"},
      {"\xFE.txt", "\uFFFD.txt", "\\xFE.txt"},
      {"\xFF.txt", "\uFFFD.txt", "\\xFF.txt"},
  };
  const auto own = [&](int i) {  // the picture and place icon i was given
    return dir + "c" + IntToStr(i) + ".ico|" + IntToStr(400 + 10 * i) + "|" + IntToStr(30 + i);
  };
  const auto shown = [&](int i) {
    return Row(i)->SubItems().Get(1) + "|" + IntToStr(Row(i)->Left()) + "|" + IntToStr(Row(i)->Top());
  };
  for (int i = 0; i < 5; ++i) {
    WriteFile(desktop + icons[i].file, "");
    WriteFile(dir + "c" + IntToStr(i) + ".ico", IcoBytes(0x100000u * static_cast<unsigned>(i + 1)));
  }
  Restart();
  ASSERT_EQ(Mirror()->Items().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(Row(i)->Caption(), icons[i].caption) << i;
    Row(i)->SubItems().Put(1, dir + "c" + IntToStr(i) + ".ico");
    Row(i)->SubItems().Put(2, IntToStr(400 + 10 * i));
    Row(i)->SubItems().Put(3, IntToStr(30 + i));
  }
  form->Close();
  TStringList file;
  file.LoadFromFile(dir + "F_DTI.inf");
  ASSERT_EQ(file.Count(), 35);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(file[TItemRecord::LineCount * i + 6], icons[i].stored) << i;

  Restart();
  ASSERT_EQ(Mirror()->Items().Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(i), own(i)) << i;
  std::vector<int> images;
  for (int i = 0; i < 5; ++i) images.push_back(DesktopImage(i));
  EXPECT_EQ(std::set<int>(images.begin(), images.end()).size(), 5u);

  // The first of the two "two lines.txt" goes: its row is not handed on.
  unlink((desktop + icons[0].file).c_str());
  form->Close();
  Restart();
  ASSERT_EQ(Mirror()->Items().Count(), 4);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(shown(i - 1), own(i)) << i;
}

TEST_F(DesktopTest, TheCloseKeepsTheCurrentOrdinaryPageAroundTheDesktopPage) {
  struct Case {
    std::vector<std::string> tabs;  // before the close
    int current;
    std::string listedCurrent;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"A", DesktopPageCaption}, 1, "0", {"A"}},
      {{"A", DesktopPageCaption, "B"}, 2, "1", {"A", "B"}},
      {{"A", "B", DesktopPageCaption}, 1, "1", {"A", "B"}},
  };
  for (const auto& c : cases) {
    dir = MakeTempDir();
    seams::SetProgramFileDir(dir);
    Restart();
    form->TabControl1->Tabs().Put(0, "A");
    SetLines(0, Records({{"a", "/a", "0", 10, 10, 0}}));
    form->LoadPageToView(0);
    for (size_t k = 1; k < c.tabs.size(); ++k) {
      if (c.tabs[k] == DesktopPageCaption) {
        form->Show1->Click();
      } else {
        form->CreatePageSlot(static_cast<int>(k));
        form->TabControl1->Tabs().Add(c.tabs[k]);
        SetLines(static_cast<int>(k), Records({{"b", "/b", "0", 10, 10, 0}}));
      }
    }
    Pick(c.current);
    // Only in the view of B so far.
    if (c.tabs[static_cast<size_t>(c.current)] == "B") form->ListView1->Items()[0]->SetCaption("edited");
    form->Close();
    TStringList pages;
    pages.LoadFromFile(dir + "F_Page.inf");
    EXPECT_EQ(pages[0], c.listedCurrent);
    std::vector<std::string> listed;
    for (int i = 5; i < pages.Count() && pages[i] != "//HIDE PAGES//"; ++i) listed.push_back(pages[i]);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(ReadFile(dir + "F_Page0.inf").substr(0, 1), "a");
    if (c.listed.size() == 2) {
      EXPECT_EQ(ReadFile(dir + "F_Page1.inf").substr(0, 6), "edited");
    }
    EXPECT_EQ(ReadFile(dir + "F_Page" + IntToStr(static_cast<int>(c.listed.size())) + ".inf"), "<missing>");
  }
}

}  // namespace
