#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "IconFixtures.h"
#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "Widgets.h"

// GLib is built without frame pointers, so a leak inside its MIME reader is
// traced to GLib alone unless the sanitizer unwinds the slow way; only then
// does the suppression that names the GLib call match. Unused without the
// sanitizer.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

class LaunchingTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::remove(LaunchLogPath().c_str());
    char here[4096];
    cwd = getcwd(here, sizeof here) ? here : "";
  }
  void TearDown() override {
    char here[4096];
    EXPECT_EQ(std::string(getcwd(here, sizeof here) ? here : ""), cwd) << "the current folder is restored";
    MainWindowTest::TearDown();
  }
  // Rows with the given paths; selects the rows listed.
  void Rows(const std::vector<std::string>& paths, std::initializer_list<int> selected) {
    for (const auto& p : paths) {
      TListItem* row = form->ListView1->Items().Add();
      row->SetCaption(ExtractFileName(p));
      row->SetSubItemsText(p + "\r\n1\r\n0\r\n0\r\n0");
    }
    for (int i : selected) form->ListView1->Items()[i]->SetSelected(true);
  }
  // The whole lines the fixture programs wrote, waiting for count of them.
  std::vector<std::string> Log(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100 && (lines = LaunchLogLines()).size() < count; ++i) QThread::msleep(100);
    return lines;
  }
  // A program that logs "tool|<current folder>|arg|arg...", in one write.
  std::string Executable(const std::string& name) {
    std::string path = dir + name;
    WriteFile(path, "#!/bin/sh\nline=\"tool|$(pwd)\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
                    "printf '%s\\n' \"$line\" >> \"" + LaunchLogPath() + "\"\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string cwd;
};

TEST_F(LaunchingTest, AProgramStartsInItsOwnFolder) {
  const std::string tool = Executable("my tool; $(true)");
  // Blanks around a stored path are taken off, unless the name has them.
  const std::string blank = Executable("ends with a blank ");
  Rows({tool + "  ", blank}, {0});
  form->ListView1DblClick(form->ListView1);
  EXPECT_EQ(Log(1), std::vector<std::string>{"tool|" + dir.substr(0, dir.size() - 1)});
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
  form->ListView1->Items()[0]->SetSelected(false);
  form->ListView1->Items()[1]->SetSelected(true);
  form->ListView1DblClick(form->ListView1);
  EXPECT_EQ(Log(2).size(), 2u);
}

// The program found for a document is its default application's desktop
// entry: the application starts in the entry's folder.
TEST_F(LaunchingTest, ADocumentOpensInItsProgramAsOneArgumentByEitherMethod) {
  const std::string doc = dir + "meeting notes.txt";
  WriteFile(doc, "words\n");
  const std::string viewerDir = ExtractFilePath(TestViewerEntry());
  Rows({doc}, {0});
  form->UseMethod1 = true;
  form->MaxState->Click();
  form->UseMethod1 = false;
  KeyUp(VK_SPACE);
  // Return opens as Space does.
  KeyUp(VK_RETURN);
  const std::string expected = "viewer|" + viewerDir.substr(0, viewerDir.size() - 1) + "|" + doc;
  EXPECT_EQ(Log(3), (std::vector<std::string>{expected, expected, expected}));
}

// File systems without permissions (FAT, exFAT, NTFS, CIFS) mark every file
// executable: only a file that starts like a program is one. Any other file
// shows the icon of the program that opens its type and opens in it.
TEST_F(LaunchingTest, OnlyAFileThatStartsLikeAProgramRunsWhateverItsExecutableBit) {
  const std::string viewer = TestViewerEntry();
  const std::string viewerDir = ExtractFilePath(viewer);
  const std::string inViewer = "viewer|" + viewerDir.substr(0, viewerDir.size() - 1) + "|" + dir;
  const std::string here = dir.substr(0, dir.size() - 1);
  struct Case {
    std::string file;
    mode_t mode;
    std::string iconPath;  // "1": the question mark
    std::string opened;    // the log line of what ran
  };
  const Case cases[] = {
      {"marked notes.txt", 0755, viewer, inViewer + "marked notes.txt"},
      {"tool", 0755, "1", "tool|" + here},
      {"letter.txt", 0644, viewer, inViewer + "letter.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir + c.file;
    if (c.file == "tool")
      Executable(c.file);
    else
      WriteFile(path, "words\n");
    chmod(path.c_str(), c.mode);

    EXPECT_EQ(form->LoadItemIcon(path), c.iconPath);
    TImageList* images = form->PageImages[0].get();
    TBitmap shown;
    shown.SetImage(images->Image(images->Count() - 1));
    const TColor centre = shown.Pixel(16, 16);
    const unsigned rgb = ((centre & 0xFF) << 16) | (centre & 0xFF00) | ((centre >> 16) & 0xFF);
    if (c.iconPath == viewer) {
      EXPECT_EQ(rgb, TestViewerColor) << "the viewer's icon";
    }

    std::remove(LaunchLogPath().c_str());
    form->ListView1->Items().Clear();
    Rows({path}, {0});
    form->ListView1DblClick(form->ListView1);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{});
    EXPECT_EQ(Log(1), std::vector<std::string>{c.opened});
  }
}

// Documents open in their default application as the desktop starts it: the
// whole Exec line with its runner and options, in a terminal when the entry
// asks for one, and the document only ever an argument, whatever its mode.
// (GIO hands a local file to %U as its path, as to %f.)
TEST_F(LaunchingTest, ADocumentOpensAsTheDesktopStartsItsDefaultApplication) {
  const std::string apps = ExtractFilePath(TestViewerEntry());
  const std::string inApps = apps.substr(0, apps.size() - 1), here = dir.substr(0, dir.size() - 1);
  const std::string ran = dir + "RAN-AS-PROGRAM";
  // From a FAT stick: marked executable, and a shell would run it.
  const std::string stick = dir + "stick note.md";
  WriteFile(stick, "touch '" + ran + "'\n");
  chmod(stick.c_str(), 0755);
  WriteFile(dir + "notes.md", "# notes\n");
  WriteFile(dir + "sheet.csv", "a,b\n");
  WriteFile(dir + "build.log", "done\n");
  const std::string folder = dir + "a folder";
  mkdir(folder.c_str(), 0755);
  // Entries on a page: the field codes of the name, icon and entry file are
  // expanded, and Path names the folder the program runs in.
  const std::string item = dir + "tool.desktop", placed = dir + "placed.desktop";
  WriteFile(item, "[Desktop Entry]\nType=Application\nName=Tool\nIcon=folder\nExec=pelomira-test-app %c %i %k\n");
  WriteFile(placed, "[Desktop Entry]\nType=Application\nName=Placed\nExec=pelomira-test-app\nPath=" + folder + "\n");
  // Executable: launchers the user trusts, which run without a question.
  chmod(item.c_str(), 0755);
  chmod(placed.c_str(), 0755);

  struct Case {
    std::string path;
    std::string opened;  // the log line of what ran
  };
  const Case cases[] = {
      {dir + "notes.md", "app|" + inApps + "|--view|" + dir + "notes.md|mark=wrapped"},
      {stick, "app|" + inApps + "|--view|" + stick + "|mark=wrapped"},
      {dir + "sheet.csv", "runner|" + inApps +
                              "|run|--branch=stable|--arch=x86_64|--command=app|--file-forwarding|"
                              "org.example.Sandboxed|@@u|" + dir + "sheet.csv|@@"},
      {dir + "build.log", "terminal|" + inApps + "|pelomira-test-app|--tty|" + dir + "build.log"},
      {item, "app|" + here + "|Tool|--icon|folder|" + item},
      {placed, "app|" + folder},
      {folder, "files|" + cwd + "|" + folder},
  };
  for (bool method1 : {true, false}) {
    form->UseMethod1 = method1;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path + (method1 ? " by method 1" : " by method 2"));
      std::remove(LaunchLogPath().c_str());
      form->ListView1->Items().Clear();
      Rows({c.path}, {0});
      form->ListView1DblClick(form->ListView1);
      EXPECT_EQ(Dialogs(), std::vector<std::string>{});
      EXPECT_EQ(Log(1), std::vector<std::string>{c.opened});
    }
  }
  EXPECT_FALSE(FileExists(ran)) << "the document ran as a program";
}

// What told of our own start stays with us: a program started from an item,
// directly or through its desktop entry, sees none of it, and the rest of our
// environment as it is.
TEST_F(LaunchingTest, StartedProgramsDoNotInheritTheVariablesOfOurOwnStart) {
  const std::vector<std::string> ours = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN", "DESKTOP_AUTOSTART_ID",
                                         "GIO_LAUNCHED_DESKTOP_FILE", "BAMF_DESKTOP_FILE_HINT"};
  for (const std::string& name : ours) setenv(name.c_str(), "ours", 1);
  setenv("PELOMIRA_KEPT", "kept", 1);
  const std::string probe = dir + "probe";
  WriteFile(probe, "#!/bin/sh\nprintf 'probe|%s|%s|%s|%s|%s|%s\\n' \"$DESKTOP_STARTUP_ID\" \"$XDG_ACTIVATION_TOKEN\" "
                   "\"$DESKTOP_AUTOSTART_ID\" \"${GIO_LAUNCHED_DESKTOP_FILE##*/}\" \"$BAMF_DESKTOP_FILE_HINT\" "
                   "\"$PELOMIRA_KEPT\" >> \"" + LaunchLogPath() + "\"\n");
  chmod(probe.c_str(), 0755);
  const std::string entry = dir + "probe.desktop";
  WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + probe + "\n");
  chmod(entry.c_str(), 0755);  // a trusted launcher
  // GIO names the entry it started in GIO_LAUNCHED_DESKTOP_FILE.
  const std::pair<std::string, std::string> cases[] = {{probe, "probe||||||kept"},
                                                       {entry, "probe||||probe.desktop||kept"}};
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    std::remove(LaunchLogPath().c_str());
    form->ListView1->Items().Clear();
    Rows({path}, {0});
    form->ListView1DblClick(form->ListView1);
    EXPECT_EQ(Log(1), std::vector<std::string>{expected});
  }
  for (const std::string& name : ours) unsetenv(name.c_str());
  unsetenv("PELOMIRA_KEPT");
}

TEST_F(LaunchingTest, AFolderOpensInTheFileManager) {
  const std::string folder = dir + "two words";
  mkdir(folder.c_str(), 0755);
  Rows({folder}, {0});
  form->NormalState->Click();
  std::vector<std::string> log = Log(1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].substr(0, 6), "files|");
  EXPECT_EQ(log[0].substr(log[0].rfind('|') + 1), folder);
  EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs) << "no box was shown, so the next key acts";
}

// No file manager is installed while this lives: the program of the test
// world's file manager is away, and GIO lists no entry whose program is not
// installed.
class NoFileManager {
 public:
  NoFileManager() : program_(ExtractFilePath(TestViewerPath()) + "pelomira-test-files") {
    EXPECT_EQ(std::rename(program_.c_str(), (program_ + ".away").c_str()), 0);
  }
  ~NoFileManager() { std::rename((program_ + ".away").c_str(), program_.c_str()); }
  NoFileManager(const NoFileManager&) = delete;
  NoFileManager& operator=(const NoFileManager&) = delete;

 private:
  std::string program_;
};

// Opening never fails in silence: what the explorer cannot open it says in a
// box of its own that names the path, and nothing starts. The release of the
// key that closed the box does not act on the window.
TEST_F(LaunchingTest, WhatTheExplorerCannotOpenItSaysAndNothingStarts) {
  const std::string sample = dir + "figures.pmsample", folder = dir + "a folder";
  WriteFile(sample, "x");
  mkdir(folder.c_str(), 0755);
  struct Case {
    const char* what;
    std::string path;
    bool noFileManager;
    std::string text;
  };
  const Case cases[] = {
      {"a document moved away", dir + "moved.txt", false,
       "「" + dir + "moved.txt」が見つかりません。\n削除されたか、移動された可能性があります。"},
      {"a folder moved away", dir + "moved folder", false,
       "「" + dir + "moved folder」が見つかりません。\n削除されたか、移動された可能性があります。"},
      {"a type no application opens", sample, false,
       "「" + sample + "」を開けません。\n「" + kSampleTypeDescription +
           "」の種類のファイルを開くアプリケーションがありません。"},
      {"a folder with no file manager", folder, true,
       "「" + folder + "」を開けません。\nフォルダを開くファイルマネージャがありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->ListView1->Items().Clear();
    Rows({c.path}, {0});
    {
      std::optional<NoFileManager> away;
      if (c.noFileManager) away.emplace();
      KeyUp(VK_SPACE);
    }
    const std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "messagebox");
    EXPECT_EQ(shown[0].caption, "エクスプローラ");
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].flags, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp);
    KeyUp(VK_ESCAPE);
    EXPECT_EQ(KeyGuard, TKeyGuard::KeyUpActs);
    EXPECT_FALSE(WidgetOf(form)->isMinimized()) << "the Escape that closed the box minimised the window";
  }
  // What opens after them is the first and only program the log hears of.
  const std::string notes = dir + "notes.txt";
  WriteFile(notes, "words\n");
  form->ListView1->Items().Clear();
  Rows({notes}, {0});
  form->ListView1DblClick(form->ListView1);
  const std::string viewerDir = ExtractFilePath(TestViewerEntry());
  EXPECT_EQ(Log(1), std::vector<std::string>{"viewer|" + viewerDir.substr(0, viewerDir.size() - 1) + "|" + notes});
}

// An item's path names one file: a program starts only when that file is
// there and is one. Every other path fails to start, says why, and runs
// nothing that its words could name (a program next to it whose name is its
// first word, a command line that an old shortcut left behind).
TEST_F(LaunchingTest, AProgramPathIsOneFileAndAFailureToStartItSaysWhy) {
  const std::string ran = dir + "RAN";
  const std::string notFound = "messagebox|ファイルが見つかりません。削除された可能性があります。";
  const std::string noPath = "messagebox|パスが見つかりませんでした。";
  const std::string notAProgram = "messagebox|実行可能ファイルではありません。";
  const std::string notRunnable = dir + "broken.exe";
  WriteFile(notRunnable, "not a program");
  mkdir((dir + "gone").c_str(), 0755);
  WriteFile(dir + "gone/My", "#!/bin/sh\ntouch '" + ran + "'\n");
  chmod((dir + "gone/My").c_str(), 0755);
  mkdir((dir + "tool.exe").c_str(), 0755);
  mkdir((dir + "x.desktop").c_str(), 0755);
  symlink((dir + "loop.exe").c_str(), (dir + "loop.exe").c_str());
  const std::string shortcut = dir + "report.lnk";
  const std::string zero(1, '\0');
  WriteFile(shortcut, ShellLinkBytes(zero + "/bin/sh -c \"touch '" + ran + "'\" x.exe" + zero + zero + "Q" + zero +
                                     zero + zero));
  struct Case {
    std::string path;
    std::vector<std::string> dialogs;
  };
  const Case cases[] = {
      {dir + "gone/My Tool.exe", {notFound}},
      {dir + "nowhere/app.exe", {noPath}},
      {dir + "gone.exe", {notFound}},
      {notRunnable, {notAProgram}},
      {dir + "tool.exe", {notAProgram}},
      {dir + "x.desktop", {notAProgram}},
      {dir + "loop.exe", {noPath}},
      // Command lines that earlier versions took from shortcuts.
      {"/bin/sh -c \"touch '" + ran + "'\" x.exe", {notFound}},
      {"/usr/bin/touch " + ran + " x.exe", {noPath}},
      // The shortcut stands for itself, a file of a type that nothing here
      // opens, which the explorer says.
      {TfrmMain::ReadShortcutTarget(shortcut), {"messagebox|「" + shortcut + "」を開けません。"}},
  };
  EXPECT_EQ(cases[9].path, shortcut);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    form->ListView1->Items().Clear();
    Rows({c.path}, {0});
    form->MinState->Click();
    // The explorer's second line names the type as the machine's MIME
    // database does, in the user's language: only first lines are compared.
    std::vector<std::string> firstLines;
    for (const std::string& d : Dialogs()) firstLines.push_back(d.substr(0, d.find('\n')));
    EXPECT_EQ(firstLines, c.dialogs);
    KeyGuard = TKeyGuard::KeyUpActs;
  }
  // Each message above told of a start that did not happen.
  EXPECT_FALSE(FileExists(ran)) << "a word of a path ran as a program";
}

// A launcher runs only when the desktop trusts it: executable, or in an
// application folder. Any other asks first, showing what it would run; "開く"
// marks it trusted as a file manager does and runs it, "キャンセル" leaves it
// as it was.
TEST_F(LaunchingTest, ALauncherThatIsNotTrustedRunsOnlyWhenTheUserSaysSo) {
  const std::string downloads = dir + "Downloads/", apps = std::string(getenv("XDG_DATA_HOME")) + "/applications/";
  const std::string dataDirs = getenv("XDG_DATA_DIRS");
  const std::string shared = dataDirs.substr(0, dataDirs.find(':')) + "/applications/";
  const std::string autostart = std::string(getenv("XDG_CONFIG_HOME")) + "/autostart/";
  for (const std::string& folder : {downloads, shared, autostart}) mkdir(folder.c_str(), 0755);
  const std::string tool = Executable("invoice-tool");
  const std::string command = tool + " --quiet";
  const std::string question = "信頼されていないランチャーです。\n\n名前: Invoice\nコマンド: " + command +
                               "\n\n開いてもよろしいですか？";
  struct Case {
    const char* what;
    std::string entry;
    mode_t mode;
    std::string linkTo;  // the entry is a symbolic link to this file
    std::string answer;  // the button chosen, "" when nothing is asked
    bool runs;
    mode_t modeAfter;
  };
  const Case cases[] = {
      {"cancelled", downloads + "invoice.pdf.desktop", 0644, "", "キャンセル", false, 0644},
      {"opened", downloads + "invoice.pdf.desktop", 0640, "", "開く", true, 0740},
      {"executable", downloads + "invoice.pdf.desktop", 0755, "", "", true, 0755},
      {"installed for the user", apps + "pelomira-test-invoice.desktop", 0644, "", "", true, 0644},
      {"installed for everyone", shared + "pelomira-test-shared.desktop", 0644, "", "", true, 0644},
      {"started at login", autostart + "pelomira-test-login.desktop", 0644, "", "", true, 0644},
      {"a link in the applications to a download", apps + "pelomira-test-link.desktop", 0644,
       downloads + "invoice.pdf.desktop", "キャンセル", false, 0644},
      {"a download linking to an installed entry", downloads + "link.desktop", 0644,
       apps + "pelomira-test-invoice.desktop", "", true, 0644},
  };
  size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.linkTo.empty() ? c.entry : c.linkTo;
    std::remove(c.entry.c_str());
    WriteFile(file, "[Desktop Entry]\nType=Application\nName=Invoice\nIcon=x-office-document\nExec=" + command + "\n");
    chmod(file.c_str(), c.mode);
    if (!c.linkTo.empty()) {
      ASSERT_EQ(symlink(file.c_str(), c.entry.c_str()), 0);
    }
    if (!c.answer.empty()) seams::ScriptAnswer(seams::DialogAnswer::Pick(c.answer));
    form->ListView1->Items().Clear();
    Rows({c.entry}, {0});
    form->ListView1DblClick(form->ListView1);

    const std::vector<seams::DialogRecord> shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), c.answer.empty() ? 0u : 1u);
    if (!c.answer.empty()) {
      EXPECT_EQ(shown[0].kind, "confirmation");
      EXPECT_EQ(shown[0].caption, "実行の確認");
      EXPECT_EQ(shown[0].text, question);
      EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"開く", "キャンセル"}));
      EXPECT_EQ(KeyGuard, TKeyGuard::SwallowNextKeyUp) << "the key that closed the box acts on nothing";
    }
    if (c.runs) {
      ++runs;
      EXPECT_EQ(Log(runs).size(), runs);
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
    if (!c.linkTo.empty()) std::remove(c.entry.c_str());
  }
  for (const std::string& entry : {apps + "pelomira-test-invoice.desktop", shared + "pelomira-test-shared.desktop",
                                    autostart + "pelomira-test-login.desktop"})
    std::remove(entry.c_str());
  // One line for each launcher that ran (in the folder of its entry), none
  // for those the user kept from running.
  std::vector<std::string> started;
  for (const std::string& line : Log(runs))
    started.push_back(line.substr(0, line.find('|')) + line.substr(line.rfind('|')));
  EXPECT_EQ(started, std::vector<std::string>(runs, "tool|--quiet"));
}

TEST_F(LaunchingTest, OnlyTheFirstSelectedItemOpensAndNothingSelectedOpensNothing) {
  const std::string tool = Executable("first");
  Rows({dir + "unselected.txt", tool, Executable("second")}, {});
  form->ListView1DblClick(form->ListView1);
  KeyUp(VK_SPACE);
  form->MaxState->Click();
  EXPECT_TRUE(Dialogs().empty());
  form->ListView1->Items()[1]->SetSelected(true);
  form->ListView1->Items()[2]->SetSelected(true);
  form->ListView1DblClick(form->ListView1);
  EXPECT_EQ(Log(1), std::vector<std::string>{"tool|" + dir.substr(0, dir.size() - 1)});
}

TEST_F(LaunchingTest, ExploreOpensFoldersOnly) {
  const std::string file = dir + "a.txt";
  WriteFile(file, "x");
  form->Explore1->Click();  // nothing selected: the home folder
  Rows({file, dir}, {0});
  form->Explore1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{
                           "message|このアイテムはフォルダではありません！\r\nエクスプローラで開けるのはフォルダだけです"});
  form->ListView1->Items()[0]->SetSelected(false);
  form->ListView1->Items()[1]->SetSelected(true);
  form->Explore1->Click();
  // The two programs run side by side: their lines may come in any order.
  std::vector<std::string> opened;
  for (const auto& line : Log(2)) opened.push_back(line.substr(line.rfind('|') + 1));
  std::sort(opened.begin(), opened.end());
  std::vector<std::string> expected = {getenv("HOME"), dir.substr(0, dir.size() - 1)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opened, expected);
}

}  // namespace
