#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <functional>

#include "HangGuard.h"
#include "IconFixtures.h"
#include "ItemRecord.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"
#include "impl/FormEvents.h"
#include "impl/TabControlEvents.h"

namespace {

using seams::DialogAnswer;

class RegisteringTest : public MainWindowTest {
 protected:
  std::vector<std::string> Row(int i) {
    TListItem* row = form->ListView1->Items()[i];
    std::vector<std::string> out = {row->Caption()};
    for (int k = 0; k < row->SubItems().Count(); ++k) out.push_back(row->SubItems()[k]);
    out.push_back(IntToStr(row->ImageIndex()));
    return out;
  }
  std::string Pos(int i) {
    TListItem* row = form->ListView1->Items()[i];
    return IntToStr(row->Left()) + "\n" + IntToStr(row->Top());
  }
  void ShowDesktopPage() {
    form->CreatePageSlot(1);
    form->TabControl1->Tabs().Add(DesktopPageCaption);
    TabControlEvents::UserSelect(form->TabControl1, 1);
  }
};

const char* const NameCaption = "吹き出しメニューに表示される名前を入力して下さい。";

TEST_F(RegisteringTest, ChosenFilesAreNamedAndAddedInOrder) {
  WriteFile(dir + "a.txt", "text");
  WriteFile(dir + "target.lnk", ShellLinkBytes(std::string("\0/AB\0\0Q\0\0\0", 10)));
  mkdir((dir + "sub").c_str(), 0755);
  DialogAnswer files;
  files.files = {dir + "a.txt", dir + "target.lnk", dir + "sub"};
  seams::ScriptAnswer(files);
  seams::ScriptAnswer(DialogAnswer::Typed("first"));
  seams::ScriptAnswer({.ok = false, .result = IDCANCEL, .text = "ignored"});  // Cancel keeps the default name
  seams::ScriptAnswer(DialogAnswer::Ok());          // an empty name is a name

  form->AddFiles->Click();

  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, "opendialog");
  EXPECT_EQ(shown[0].caption, "ファイルの登録");
  EXPECT_EQ(shown[0].prompt, "*.*|*.*|*.exe|*.EXE|*.com|*.COM|*.bat|*.BAT|*.txt|*.TXT|*.doc|*.DOC|*.xls|*.XLS");
  const std::string defaults[] = {"a.txt", "target.lnk", "sub"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(shown[i].kind, "inputbox");
    EXPECT_EQ(shown[i].caption, NameCaption);
    EXPECT_EQ(shown[i].prompt, "登録名を入力");
    EXPECT_EQ(shown[i].text, defaults[i - 1]);
  }
  ASSERT_EQ(form->ListView1->Items().Count(), 3);
  // Caption; path, icon path, x, y, image index; the row's image index.
  const std::vector<std::vector<std::string>> rows = {
      {"first", dir + "a.txt", TestViewerEntry(), "0"},
      {"target.lnk", "/AB", "1", "1"},
      {"", dir + "sub", "0", "2"},
  };
  for (int i = 0; i < 3; ++i) {
    const auto& r = rows[static_cast<size_t>(i)];
    TListItem* row = form->ListView1->Items()[i];
    EXPECT_EQ(Row(i), (std::vector<std::string>{r[0], r[1], r[2], IntToStr(row->Left()), IntToStr(row->Top()),
                                                 r[3], r[3]}))
        << i;
  }
  EXPECT_NE(Pos(0), Pos(1)) << "each new row takes the next free place";
  // The last icon registered is the one selected, and it has the focus.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form->ListView1->Items()[i]->Selected(), i == 2) << i;
  EXPECT_EQ(form->ListView1->ItemFocused(), form->ListView1->Items()[2]);
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "3");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

TEST_F(RegisteringTest, CancelledChoicesAddNothingButRefreshTheCount) {
  form->ListView1->Items().Add();
  seams::ScriptAnswer(DialogAnswer::Cancel());
  form->AddFiles->Click();
  seams::ScriptAnswer(DialogAnswer::Cancel());
  KeyGuard = TKeyGuard::KeyUpActs;
  form->AddForlders->Click();
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"opendialog|", "browsefolder|"}));
  EXPECT_EQ(form->ListView1->Items().Count(), 1);
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "1");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

TEST_F(RegisteringTest, AFolderFromTheBrowserShowsTheFolderImage) {
  const std::string folder = dir + "写真";
  mkdir(folder.c_str(), 0755);
  DialogAnswer chosen;
  chosen.files = {folder};
  seams::ScriptAnswer(chosen);
  seams::ScriptAnswer(DialogAnswer::Cancel());

  form->AddForlders->Click();

  std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, "browsefolder");
  EXPECT_EQ(shown[0].caption, "フォルダを選択してください");
  EXPECT_EQ(shown[1].text, "写真");
  TListItem* row = form->ListView1->Items()[0];
  EXPECT_EQ(row->Caption(), "写真");
  EXPECT_EQ(row->SubItems()[0], folder);
  EXPECT_EQ(row->SubItems()[1], "0");
  EXPECT_EQ(form->PageImages[0]->Image(row->ImageIndex()), form->ImageList1->Image(0));
  EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), "1");
}

TEST_F(RegisteringTest, DroppedPathsAreRegisteredAndTheWindowComesToTheFront) {
  const std::string folder = dir + "dropped folder";
  mkdir(folder.c_str(), 0755);
  WriteFile(dir + "SHORT.LNK", std::string("Lx\0" "AB\0\0Q\0\0\0", 11));
  for (int i = 0; i < 4; ++i) seams::ScriptAnswer(DialogAnswer::Cancel());

  // A name may end with a blank: such a file keeps it.
  WriteFile(dir + "ends with a blank ", "x");
  seams::ScriptAnswer(DialogAnswer::Cancel());

  FormEvents::DoDropFiles(form,
                          {folder, dir + "SHORT.LNK", " " + dir + "padded.txt\t", "/", dir + "ends with a blank "});

  std::vector<std::string> names;
  for (const auto& d : seams::TakeShownDialogs()) names.push_back(d.text);
  EXPECT_EQ(names, (std::vector<std::string>{"dropped folder", "SHORT.LNK", "padded.txt", "", "ends with a blank "}));
  ASSERT_EQ(form->ListView1->Items().Count(), 5);
  EXPECT_EQ(form->ListView1->Items()[4]->SubItems()[0], dir + "ends with a blank ");
  EXPECT_EQ(form->ListView1->Items()[0]->SubItems()[1], "0");
  EXPECT_EQ(form->ListView1->Items()[1]->SubItems()[0], dir + "SHORT.LNK") << "only a lower-case .lnk is a shortcut";
  EXPECT_EQ(form->ListView1->Items()[2]->SubItems()[0], dir + "padded.txt");
  EXPECT_EQ(form->ListView1->Items()[3]->SubItems()[1], "0");
  EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
}

// A drop ends before its files are named: the file manager that dragged them
// is not kept waiting for the dialogs. The files are named by their bytes.
TEST_F(RegisteringTest, ADropEndsBeforeItsFilesAreNamed) {
  WriteFile(dir + "a.txt", "a");
  WriteFile(dir + "b.txt", "b");
  // A Shift_JIS name: its bytes reach the item as they are.
  const std::string sjis = dir + "\x82\xA0.txt";
  WriteFile(sjis, "c");
  seams::ScriptAnswer(DialogAnswer::Typed("first"));
  seams::ScriptAnswer(DialogAnswer::Typed("second"));
  seams::ScriptAnswer(DialogAnswer::Typed("third"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "a.txt")),
                QUrl::fromLocalFile(QString::fromStdString(dir + "b.txt")),
                QUrl::fromEncoded("file://" + QByteArray::fromStdString(sjis).toPercentEncoding("/"))});
  QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the window, as the platform's drag and drop hands it over
  // (the application's routing of drops needs a drag under way).
  static_cast<QObject*>(WidgetOf(form)->window())->event(&drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_TRUE(seams::TakeShownDialogs().empty()) << "a name was asked while the drop was under way";
  EXPECT_EQ(form->ListView1->Items().Count(), 0);

  QCoreApplication::processEvents();
  EXPECT_EQ(seams::TakeShownDialogs().size(), 3u);
  ASSERT_EQ(form->ListView1->Items().Count(), 3);
  EXPECT_EQ(form->ListView1->Items()[1]->Caption(), "second");
  EXPECT_EQ(form->ListView1->Items()[2]->SubItems()[0], sjis);
  unlink(sjis.c_str());  // Qt could not remove it with the temp folder
}

// A drop, as the window receives it from a file manager, shows the page's
// new icon count as soon as its files are registered, refused ones not
// counted.
TEST_F(RegisteringTest, TheIconCountIsRightAfterEveryDrop) {
  struct Case {
    const char* what;
    int before;          // items on the page before the drop
    int dropped;         // files dropped
    bool oneRefused;     // one more dropped file has a line break in its name
    const char* count;
  };
  const Case cases[] = {
      {"three on an empty page", 0, 3, false, "3"},
      {"thirty on a page of three", 3, 30, false, "33"},
      {"two and a refused one on a page of one", 1, 2, true, "3"},
  };
  for (const Case& c : cases) {
    std::vector<Item> items;
    for (int i = 0; i < c.before; ++i) items.push_back({"I" + IntToStr(i), "/i" + IntToStr(i), "0", 75 * i, 0, i});
    SetLines(0, Records(items));
    form->LoadPageToView(0);
    QList<QUrl> urls;
    for (int i = 0; i < c.dropped; ++i) {
      const std::string file = dir + "dropped" + IntToStr(i) + ".txt";
      WriteFile(file, "x");
      urls << QUrl::fromLocalFile(QString::fromStdString(file));
      seams::ScriptAnswer(DialogAnswer::Cancel());
    }
    if (c.oneRefused) urls.insert(1, QUrl::fromLocalFile(QString::fromStdString(dir + "x\ny.txt")));
    QMimeData data;
    data.setUrls(urls);
    QDropEvent drop(QPointF(20, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(WidgetOf(form)->window())->event(&drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ListView1->Items().Count(), c.before + c.dropped) << c.what;
    EXPECT_EQ(form->StatusBar1->Panel(1)->Text(), c.count) << c.what;
    EXPECT_TRUE(seams::ScriptProblems().empty()) << c.what;
    Dialogs();
  }
}

TEST_F(RegisteringTest, TheDesktopIconPageRefusesEveryRegistration) {
  ShowDesktopPage();
  KeyGuard = TKeyGuard::KeyUpActs;
  form->AddFiles->Click();
  form->AddForlders->Click();
  FormEvents::DoDropFiles(form, {"/a", "/b", "/c", "/d", "/e"});
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"message|このページへのファイル追加は出来ません",
                                                  "message|このページへのフォルダ追加は出来ません",
                                                  "message|このページへのファイル追加は出来ません"}));
  EXPECT_EQ(form->ListView1->Items().Count(), 0);
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
}

// A pipe or a socket is never opened for reading (a pipe would hold the
// window until something wrote to it): dropped or chosen, it registers as a
// missing file does, under its own path with the question mark and "1".
TEST_F(RegisteringTest, PipesAndSocketsRegisterAsMissingFilesDo) {
  const std::string names[] = {"pipe.bmp",   "pipe.ico",   "pipe.lnk",    "pipe.png",
                               "socket.png", "socket.lnk", "missing.png", "missing.lnk"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    const std::string path = dir + name;
    const bool pipe = name.rfind("pipe", 0) == 0, socket = name.rfind("socket", 0) == 0;
    ASSERT_TRUE(!pipe || MakeFifo(path)) << name;
    ASSERT_TRUE(!socket || MakeSocket(path)) << name;
    paths.push_back(path);
  }
  for (const bool dropped : {true, false}) {
    SCOPED_TRACE(dropped ? "dropped" : "chosen in the file dialog");
    form->ListView1->Items().Clear();
    if (!dropped) {
      DialogAnswer chosen;
      chosen.files = paths;
      seams::ScriptAnswer(chosen);
    }
    for (size_t i = 0; i < paths.size(); ++i) seams::ScriptAnswer(DialogAnswer::Cancel());
    {
      HangGuard guard(dropped ? "registering dropped pipes and sockets" : "registering chosen pipes and sockets");
      if (dropped)
        FormEvents::DoDropFiles(form, paths);
      else
        form->AddFiles->Click();
    }
    EXPECT_EQ(Dialogs().size(), paths.size() + (dropped ? 0 : 1));
    ASSERT_EQ(form->ListView1->Items().Count(), static_cast<int>(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
      TListItem* row = form->ListView1->Items()[static_cast<int>(i)];
      EXPECT_EQ(row->SubItems()[0], paths[i]);
      EXPECT_EQ(row->SubItems()[1], "1") << paths[i];
      EXPECT_EQ(form->PageImages[0]->Image(row->ImageIndex()), form->ImageList1->Image(1)) << paths[i];
    }
  }
}

TEST_F(RegisteringTest, ShortcutTargetsAreReadFromTheLinkBytes) {
  struct Case {
    const char* what;
    std::string bytes;  // "<missing>": no file
    std::string target; // "<self>": the shortcut's own path
  };
  const Case cases[] = {
      {"the target text", ShellLinkBytes(std::string("\0/AB\0\0Q\0\0\0", 10)), "/AB"},
      {"a run of three zeros: an empty target", ShellLinkBytes(std::string("\0X\0\0\0Y\0\0", 8)), "<self>"},
      {"no shell link", std::string("Mx\0AB\0\0Q\0", 9), "<self>"},
      // ".lnk" may be part of any name: only a shell link's header counts.
      {"text that starts with L", "Lorem ipsum\r\nLesson two\r\n", "<self>"},
      {"an L and zeros", std::string("Lx\0AB\0\0Q\0\0\0", 11), "<self>"},
      {"a header cut short", ShellLinkBytes("").substr(0, 19), "<self>"},
      {"empty file", "", "<self>"},
      {"missing file", "<missing>", "<self>"},
      {"only the first 2000 bytes count",
       ShellLinkBytes(std::string("\0/AB\0\0Q", 8)) + std::string(1972, '\0') + "TAIL\0\0X", "/AB"},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "case.lnk";
    std::remove(path.c_str());
    if (c.bytes != "<missing>") WriteFile(path, c.bytes);
    std::string expected = c.target == "<self>" ? path : c.target;
    EXPECT_EQ(TfrmMain::ReadShortcutTarget(path), expected) << c.what;
  }
}

// A shortcut's target is kept only as one absolute path; any other text,
// such as a command line a crafted shortcut carries, leaves the item the
// shortcut file itself.
TEST_F(RegisteringTest, ShortcutTargetsAreKeptOnlyWhenTheyAreOneAbsolutePath) {
  const std::pair<std::string, bool> cases[] = {
      {"/usr/bin/x", true},
      {"/tools/My Tool.exe", true},                 // blanks belong to names
      {"/home/\xE5\xA4\xAA\xE9\x83\x8E/memo", true},  // bytes above ASCII too
      {"bin/x", false},
      {"C:\\x.exe", false},
      {"/bin/sh -c \"touch /tmp/x\" x.exe", false},
      {"/a\tb", false},
      {"/a\x1B[2Jb", false},
      {"/a\x7F", false},
      {"L", false},  // the walk found no target text
  };
  const std::string path = dir + "report.lnk";
  for (const auto& [target, kept] : cases) {
    WriteFile(path, ShellLinkBytes(std::string(1, '\0') + target + std::string("\0\0Q\0\0\0", 6)));
    EXPECT_EQ(TfrmMain::ReadShortcutTarget(path), kept ? target : path) << target;
  }
}

// The data files are line lists: a line break that got into a name or a
// path would split its record, and every later record would shift. Each
// door a break could come in by is tried, then the window is closed and
// started again, and every record must come back whole.
TEST_F(RegisteringTest, NoLineBreakReachesTheDataFiles) {
  const std::string refused = "message|改行を含む名前は登録出来ません。\n";
  struct Case {
    const char* door;
    std::function<void()> act;
    std::vector<std::string> messages;
    std::string firstCaption;  // item A's caption after the restart
    std::string tab;           // tab 0's caption after the restart
    std::vector<std::string> added;  // captions of rows added after A, B, C
  };
  auto selectFirst = [&] { form->ListView1->Items()[0]->SetSelected(true); };
  const std::vector<Case> cases = {
      {"the name dialog", [&] {
         selectFirst();
         seams::ScriptAnswer(DialogAnswer::Typed("new\nname"));
         form->Edit1->Click();
       }, {"inputquery|"}, "new", "ホーム", {}},
      {"the in-place editor", [&] {
         form->ListView1->EditCaption(form->ListView1->Items()[0]);
         QLineEdit* editor = WidgetOf(form->ListView1)->findChild<QLineEdit*>();
         ASSERT_NE(editor, nullptr);
         editor->selectAll();
         editor->insert(QString::fromUtf8("new\r\nname"));
         QTest::keyClick(editor, Qt::Key_Return);
       }, {}, "new", "ホーム", {}},
      {"the page name dialog", [&] {
         seams::ScriptAnswer(DialogAnswer::Typed("x\ny"));
         form->RenamePage->Click();
       }, {"inputquery|"}, "A", "x", {}},
      {"a dropped file name", [&] {
         seams::ScriptAnswer(DialogAnswer::Cancel());
         seams::ScriptAnswer(DialogAnswer::Cancel());
         FormEvents::DoDropFiles(form, {dir + "a.txt", dir + "x\ny.txt", dir + "b.txt"});
       }, {"inputbox|a.txt", refused + dir + "x\\ny.txt", "inputbox|b.txt"}, "A", "ホーム", {"a.txt", "b.txt"}},
      {"a file from the file dialog", [&] {
         DialogAnswer chosen;
         chosen.files = {dir + "x\ny.txt", dir + "a.txt"};
         seams::ScriptAnswer(chosen);
         seams::ScriptAnswer(DialogAnswer::Cancel());
         form->AddFiles->Click();
       }, {"opendialog|", refused + dir + "x\\ny.txt", "inputbox|a.txt"}, "A", "ホーム", {"a.txt"}},
      {"a folder from the browser", [&] {
         DialogAnswer chosen;
         chosen.files = {dir + "f\r\nolder"};
         seams::ScriptAnswer(chosen);
         form->AddForlders->Click();
       }, {"browsefolder|", refused + dir + "f\\r\\nolder"}, "A", "ホーム", {}},
      {"an icon file", [&] {
         selectFirst();
         DialogAnswer chosen;
         chosen.files = {dir + "x\ny.txt"};
         seams::ScriptAnswer(chosen);
         form->IconChange->Click();
       }, {"opendialog|" + dir, refused + dir + "x\\ny.txt"}, "A", "ホーム", {}},
  };
  WriteFile(dir + "a.txt", "a");
  WriteFile(dir + "b.txt", "b");
  WriteFile(dir + "x\ny.txt", "xy");
  mkdir((dir + "f\r\nolder").c_str(), 0755);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    form->TabControl1->Tabs().Put(0, "ホーム");
    SetLines(0, Records({{"A", "/a", "0", 0, 0, 0}, {"B", "/b", "0", 75, 0, 1}, {"C", "/c", "0", 150, 0, 2}}));
    form->LoadPageToView(0);
    Dialogs();
    c.act();
    EXPECT_EQ(Dialogs(), c.messages);
    form->Close();
    Reopen();

    EXPECT_EQ(TabCaptions(), std::vector<std::string>{c.tab});
    std::vector<std::string> captions = {c.firstCaption, "B", "C"};
    captions.insert(captions.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(ViewCaptions(), captions);
    const std::vector<std::string> lines = Lines(0);
    ASSERT_EQ(lines.size(), TItemRecord::LineCount * captions.size());
    const char* paths[] = {"/a", "/b", "/c"};
    for (size_t r = 0; r < captions.size(); ++r) {
      EXPECT_EQ(lines[TItemRecord::LineCount * r + TItemRecord::LineOf(TItemRecord::Path)], r < 3 ? paths[r] : dir + captions[r]) << r;
      EXPECT_EQ(lines[7 * r + 6], "") << r;
    }
  }
}

}  // namespace
