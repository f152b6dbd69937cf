/*
 * Checks which program opens a file, which paths count as programs, what attributes and icons they
 * get, and how the folder and file dialogs hand back a choice. MakeAssociationsWorld must run once
 * before the tests and after the XDG folders are set; it writes the programs, entries and defaults
 * and keeps their paths in gWorld, which the tests then only read. Further files go into temp
 * folders made by the test that needs them. The dialog tests script an answer first, make the call
 * and then look at what was shown.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

#include "Dialogs.h"
#include "ShellApi.h"
#include "TestEnv.h"
#include "TestSeams.h"
#include "impl/Associations.h"

namespace {

// The fixture world: two programs on PATH, desktop entries that start them
// (one by name, one by path), and a mimeapps.list that makes the editor the
// default for plain text.
struct World {
  std::string bin;
  std::string editor;       // its entry's Icon is red.png, by absolute path
  std::string viewer;       // its entry's Icon is the theme name "folder"
  std::string editorEntry;
  std::string viewerEntry;
  std::string bareEntry;    // starts the viewer too, but has no Icon
  std::string brokenEntry;  // its Icon file does not exist
};
// Its paths are empty until MakeAssociationsWorld has run, so read them inside a test body, not in
// a static initialiser.
World gWorld;

const QRgb kRed = qRgb(220, 20, 60);

void WriteProgram(const std::string& path) {
  WriteFile(path, "#!/bin/sh\nexit 0\n");
  chmod(path.c_str(), 0755);
}

// keys holds whole lines, each with its newline. The returned path is also what FindExecutableA is
// expected to answer for a document this entry opens.
std::string WriteEntry(const std::string& applications, const std::string& id, const std::string& keys) {
  std::string path = applications + "/" + id + ".desktop";
  WriteFile(path, "[Desktop Entry]\nType=Application\nName=" + id + "\n" + keys);
  return path;
}

int Code(HINSTANCE instance) { return static_cast<int>(reinterpret_cast<std::intptr_t>(instance)); }

// The program FindExecutableA gives, with its return code.
struct Found {
  int code;
  std::string program;
};
// The buffer is filled with x and no terminator, so an empty program in the answer shows that the
// call itself wrote the end of the string.
Found Find(const std::string& file, const char* directory = nullptr) {
  char result[MAX_PATH];
  std::memset(result, 'x', sizeof result);
  int code = Code(FindExecutableA(file.c_str(), directory, result));
  return {code, result};
}

// Serves pictures out of the machine's icon theme, whose colours a test cannot know.
bool HasOpaquePixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) return true;
  return false;
}

}  // namespace

void MakeAssociationsWorld(const std::string& root) {
  gWorld.bin = root + "/bin";
  std::filesystem::create_directories(gWorld.bin);
  // The new folder goes first on PATH; the entries that name a fixture program without a path are
  // found through it.
  setenv("PATH", (gWorld.bin + ":" + getenv("PATH")).c_str(), 1);
  gWorld.editor = gWorld.bin + "/pelomira-fixture-editor";
  gWorld.viewer = gWorld.bin + "/pelomira-fixture-viewer";
  WriteProgram(gWorld.editor);
  WriteProgram(gWorld.viewer);

  std::string red = root + "/red.png";
  // 48 pixels match neither of the sizes asked for later, 32 and 16, so the icon has to be scaled.
  // One flat colour survives that, and single pixels can be compared exactly.
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(kRed);
  picture.save(QString::fromStdString(red), "PNG");

  std::string applications = std::string(getenv("XDG_DATA_HOME")) + "/applications";
  std::filesystem::create_directories(applications);
  // GIO reads the MimeType keys only through a mimeinfo.cache, which this
  // world lacks: mimeapps.list alone makes the editor open plain text.
  gWorld.editorEntry = WriteEntry(applications, "pelomira-fixture-editor",
                                  "Exec=pelomira-fixture-editor %f\nIcon=" + red + "\nMimeType=text/plain;\n");
  gWorld.viewerEntry = WriteEntry(applications, "pelomira-fixture-viewer",
                                  "Exec=" + gWorld.viewer + " %u\nIcon=folder\n");
  gWorld.bareEntry = WriteEntry(applications, "a-pelomira-fixture-bare", "Exec=pelomira-fixture-viewer\n");
  // missing.png is not written anywhere; "true" gives the entry a program that exists, so the icon
  // alone is broken.
  gWorld.brokenEntry =
      WriteEntry(applications, "pelomira-fixture-broken", "Exec=true\nIcon=" + root + "/missing.png\n");
  WriteFile(std::string(getenv("XDG_CONFIG_HOME")) + "/mimeapps.list",
            "[Default Applications]\ntext/plain=pelomira-fixture-editor.desktop\n");
}

TEST(FindExecutable, DocumentsFindTheirOpenerAndProgramsThemselves) {
  std::string dir = MakeTempDir();
  // Editor expects the path of the desktop entry, not of the program it starts; Itself expects the
  // tested path back; None expects SE_ERR_NOASSOC and an empty result.
  enum Expect { Editor, Itself, None };
  struct Case {
    const char* name;
    std::string bytes;
    mode_t mode;
    Expect expect;
  };
  // The rows vary name, bytes and mode to show which one decides. memo has no extension, so its
  // content makes it text. run-me starts like a script and is executable, whereas script.sh lacks
  // the mark and marked.txt the script start. The exe and desktop names count without an execute
  // mark. The blobs hold zero bytes, hence the explicit length of 7.
  const Case cases[] = {
      {"notes.txt", "hello\n", 0644, Editor},
      {"memo", "plain words, no name to go by\n", 0644, Editor},
      // A shell script is a kind of plain text: the parent type's default.
      {"script.sh", "#!/bin/sh\necho hi\n", 0644, Editor},
      {"run-me", "#!/bin/sh\nexit 0\n", 0755, Itself},
      // Every file of a FAT, NTFS or CIFS mount is marked executable.
      {"marked.txt", "hello\n", 0755, Editor},
      {"marked-memo", "plain words, no name to go by\n", 0755, Editor},
      {"setup.exe", "MZ", 0644, Itself},
      {"SETUP.EXE", "MZ", 0644, Itself},
      {"tool.desktop", "[Desktop Entry]\n", 0644, Itself},
      {"blob.pelomiraunknown", std::string("\x00\x01\x02\xff\xfe\x00\x7f", 7), 0644, None},
      {"blob", std::string("\x00\x01\x02\xff\xfe\x00\x7f", 7), 0644, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    WriteFile(path, c.bytes);
    chmod(path.c_str(), c.mode);
    Found found = Find(path);
    switch (c.expect) {
      case Editor:
        EXPECT_GT(found.code, 32);
        EXPECT_EQ(found.program, gWorld.editorEntry);
        break;
      case Itself:
        EXPECT_GT(found.code, 32);
        EXPECT_EQ(found.program, path);
        break;
      case None:
        EXPECT_EQ(found.code, SE_ERR_NOASSOC);
        EXPECT_EQ(found.program, "");
        break;
    }
  }
}

TEST(FindExecutable, FoldersAndMissingFilesAreNotFound) {
  std::string dir = MakeTempDir();
  for (const std::string& file : {dir, dir + "absent.txt", std::string()}) {
    SCOPED_TRACE(file);
    Found found = Find(file);
    EXPECT_EQ(found.code, SE_ERR_FNF);
    EXPECT_EQ(found.program, "");
  }
  // A null name is an error as well, and the old text must be wiped from the buffer.
  char result[MAX_PATH] = "stale";
  EXPECT_EQ(Code(FindExecutableA(nullptr, nullptr, result)), SE_ERR_FNF);
  EXPECT_STREQ(result, "");
}

TEST(FindExecutable, RelativeNamesUseTheGivenFolderElseTheCurrentOne) {
  std::string dir = MakeTempDir();
  std::string other = MakeTempDir();
  WriteFile(dir + "notes.txt", "hello\n");
  WriteFile(dir + "run-me", "#!/bin/sh\n");
  chmod((dir + "run-me").c_str(), 0755);

  EXPECT_EQ(Find("notes.txt", dir.c_str()).program, gWorld.editorEntry);
  EXPECT_EQ(Find("run-me", dir.c_str()).program, dir + "run-me");
  EXPECT_EQ(Find("notes.txt", other.c_str()).code, SE_ERR_FNF);

  std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // An empty folder string means the current folder. In the next call other is given, and
  // notes.txt in the current folder must not stand in for the one missing there. Both answers are
  // checked after the way back, so a failed check cannot leave the process in dir.
  Found fromCurrent = Find("notes.txt", "");
  Found fromOther = Find("notes.txt", other.c_str());
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(fromCurrent.program, gWorld.editorEntry);
  EXPECT_EQ(fromOther.code, SE_ERR_FNF);
}

// The opener is remembered per type, never per file: a file that changes its
// kind finds its new opener.
TEST(FindExecutable, AChangedFileIsLookedAtAnew) {
  std::string path = MakeTempDir() + "memo";
  WriteFile(path, "some words\n");
  EXPECT_EQ(Find(path).program, gWorld.editorEntry);
  WriteFile(path, std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(Find(path).code, SE_ERR_NOASSOC);
  WriteFile(path, "words again\n");
  EXPECT_EQ(Find(path).program, gWorld.editorEntry);
}

TEST(IsProgramPath, NamesOfProgramsOrExecutableFilesThatStartLikeOne) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "run-me", "#!/bin/sh\n");
  chmod((dir + "run-me").c_str(), 0755);
  WriteFile(dir + "plain", "text\n");
  // All four get the execute mark, so the first bytes tell them apart: \177ELF passes, plain text
  // does not, and an empty file or a lone "#" is too short for "#!".
  const std::pair<const char*, std::string> marked[] = {
      {"marked-text", "text\n"}, {"marked-elf", "\177ELF\2\1\1"}, {"marked-empty", ""}, {"marked-hash", "#"}};
  for (const auto& [name, bytes] : marked) {
    WriteFile(dir + name, bytes);
    chmod((dir + name).c_str(), 0755);
  }
  WriteFile(dir + "unmarked-script", "#!/bin/sh\n");
  std::filesystem::create_directory(dir + "folder");
  chmod((dir + "folder").c_str(), 0755);
  // The /nowhere rows show that these names need no file. The ending .exe counts in any case,
  // .desktop only in lower case, and app.exe.txt fails because .txt comes last. A folder's execute
  // bits do not make it a program.
  const std::pair<std::string, bool> cases[] = {
      {"/nowhere/app.exe", true},  {"/nowhere/APP.Exe", true},  {"/nowhere/app.desktop", true},
      {"/nowhere/app.DESKTOP", false}, {"/nowhere/app.exe.txt", false}, {dir + "run-me", true},
      {dir + "plain", false},      {dir + "folder", false},     {dir + "absent", false},
      {dir + "marked-text", false}, {dir + "marked-elf", true},  {dir + "marked-empty", false},
      {dir + "marked-hash", false}, {dir + "unmarked-script", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(IsProgramPath(path), expected) << path;
}

TEST(GetFileAttributes, KindsAndWritability) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "file", "x");
  // The attributes are those of a link's target, so this link counts as missing, while
  // link-to-folder counts as a folder.
  std::filesystem::create_directory_symlink(dir + "absent", dir + "dangling");
  std::filesystem::create_directory_symlink(dir, dir + "link-to-folder");
  WriteFile(dir + "locked", "x");
  chmod((dir + "locked").c_str(), 0444);
  // Left empty, so it can be removed at the end despite its mode: removal needs write access to
  // the parent folder.
  std::filesystem::create_directory(dir + "locked-folder");
  chmod((dir + "locked-folder").c_str(), 0555);

  std::vector<std::pair<std::string, DWORD>> cases = {
      {dir + "absent", INVALID_FILE_ATTRIBUTES},
      {"", INVALID_FILE_ATTRIBUTES},
      {dir + "dangling", INVALID_FILE_ATTRIBUTES},
      {dir + "file", FILE_ATTRIBUTE_NORMAL},
      {dir, FILE_ATTRIBUTE_DIRECTORY},
      {dir + "link-to-folder", FILE_ATTRIBUTE_DIRECTORY},
  };
  // The super-user may write everything: read-only shows only to others.
  if (geteuid() != 0) {
    cases.push_back({dir + "locked", FILE_ATTRIBUTE_READONLY});
    cases.push_back({dir + "locked-folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY});
  }
  for (const auto& [path, expected] : cases) EXPECT_EQ(GetFileAttributesA(path.c_str()), expected) << path;
}

TEST(AssociationIcons, AnEntryWithAnIconFileGivesThatPicture) {
  for (int size : {32, 16}) {
    auto icon = assoc::DesktopEntryIcon(gWorld.editorEntry, size);
    ASSERT_TRUE(icon) << size;
    EXPECT_EQ(icon->size(), QSize(size, size));
    EXPECT_EQ(icon->pixel(size / 2, size / 2), kRed);
    // The corner is checked besides the middle, as a picture placed with a margin would differ
    // there.
    EXPECT_EQ(icon->pixel(0, 0), kRed);
  }
}

TEST(AssociationIcons, AThemeNameComesFromTheIconTheme) {
  auto icon = assoc::DesktopEntryIcon(gWorld.viewerEntry, 32);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), QSize(32, 32));
  EXPECT_TRUE(HasOpaquePixel(*icon));
}

TEST(AssociationIcons, EntriesWithoutAUsableIconGiveNothing) {
  // Three ways to have no icon: no Icon key, an icon file that does not exist, and no entry at
  // all.
  for (const std::string& entry : {gWorld.bareEntry, gWorld.brokenEntry, MakeTempDir() + "absent.desktop"})
    EXPECT_FALSE(assoc::DesktopEntryIcon(entry, 32)) << entry;
}

TEST(AssociationIcons, AProgramShowsTheIconOfTheEntryThatStartsIt) {
  std::string dir = MakeTempDir();
  // The link's path differs from the one the entry starts, so the icon is found only by following
  // it to the editor.
  std::filesystem::create_symlink(gWorld.editor, dir + "editor-link");
  WriteProgram(dir + "stranger");

  for (const std::string& program : {gWorld.editor, dir + "editor-link"}) {
    auto icon = assoc::ProgramIcon(program, 32);
    ASSERT_TRUE(icon) << program;
    EXPECT_EQ(icon->pixel(16, 16), kRed) << program;
  }
  // The viewer has an entry without an icon too; the one with an icon counts.
  auto viewer = assoc::ProgramIcon(gWorld.viewer, 32);
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(HasOpaquePixel(*viewer));

  EXPECT_FALSE(assoc::ProgramIcon(dir + "stranger", 32));
  EXPECT_FALSE(assoc::ProgramIcon(dir + "absent", 32));
}

// Both dialog suites share this base through an alias. TearDown runs while script_ still lives, so
// ScriptProblems is asked before the scope ends.
class ScriptedDialogs : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(seams::ScriptProblems().empty()); }
  seams::TestScope script_;
};

// The folder browser with flags, its result's path and display name; null
// means cancelled.
struct Browsed {
  LPITEMIDLIST list;
  std::string path;
  std::string displayName;
};
// displayName starts as "untouched", so a test sees whether the call wrote to it. The caller has
// to free a list that is not null with CoTaskMemFree.
Browsed Browse(const char* title, UINT flags) {
  char displayName[MAX_PATH] = "untouched";
  BROWSEINFOA info;
  info.lpszTitle = title;
  info.ulFlags = flags;
  info.pszDisplayName = displayName;
  // Braces evaluate their values from left to right, so displayName is copied after the call has
  // filled it.
  Browsed browsed{SHBrowseForFolderA(&info), "", displayName};
  char path[MAX_PATH] = "";
  if (browsed.list && SHGetPathFromIDListA(browsed.list, path)) browsed.path = path;
  return browsed;
}

using FolderBrowser = ScriptedDialogs;

TEST_F(FolderBrowser, GivesTheChosenFolderAndItsDisplayName) {
  std::string folder = MakeTempDir() + "写真";
  std::filesystem::create_directory(folder);
  // The slash at the end of the answer is dropped from the path, and the display name is the last
  // part of it. The root has no other part and stays "/" in both.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {folder + "/", folder, "写真"},
      {"/", "/", "/"},
  };
  for (const auto& [answer, path, displayName] : cases) {
    SCOPED_TRACE(answer);
    seams::ScriptAnswer(seams::DialogAnswer::Chosen({answer}));
    Browsed browsed = Browse("フォルダの選択", BIF_RETURNONLYFSDIRS);
    ASSERT_NE(browsed.list, nullptr);
    EXPECT_EQ(browsed.path, path);
    EXPECT_EQ(browsed.displayName, displayName);
    CoTaskMemFree(browsed.list);

    auto shown = seams::TakeShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "browsefolder");
    EXPECT_EQ(shown[0].caption, "フォルダの選択");
  }
}

TEST_F(FolderBrowser, CancelAndNonFoldersGiveNothing) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "file.txt", "x");
  // The cancelled answer carries a usable folder, which must be ignored. The others accept with no
  // file, with a plain file and with a missing one, so there is no folder to give.
  const seams::DialogAnswer answers[] = {
      {.ok = false, .result = IDCANCEL, .files = {dir}},
      seams::DialogAnswer::Ok(),
      seams::DialogAnswer::Chosen({dir + "file.txt"}),
      seams::DialogAnswer::Chosen({dir + "absent"}),
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.files.empty() ? "(no files)" : answer.files[0]);
    seams::ScriptAnswer(answer);
    Browsed browsed = Browse("", BIF_RETURNONLYFSDIRS);
    EXPECT_EQ(browsed.list, nullptr);
    EXPECT_EQ(browsed.displayName, "untouched");
    EXPECT_EQ(seams::TakeShownDialogs().size(), 1u);
  }
}

TEST_F(FolderBrowser, PathFromAnEmptyListIsRefused) {
  char path[MAX_PATH] = "stale";
  EXPECT_EQ(SHGetPathFromIDListA(nullptr, path), FALSE);
  EXPECT_STREQ(path, "");
  // CoTaskMemFree does nothing on null, so a cancelled result may be freed like any other.
  CoTaskMemFree(nullptr);
}

using OpenDialog = ScriptedDialogs;

TEST_F(OpenDialog, TakesTheChosenFilesInOrder) {
  TOpenDialog dialog(nullptr);
  dialog.Title = "アイコンの選択";
  dialog.Filter = "アイコン|*.ico;*.exe|すべてのファイル|*.*";
  dialog.InitialDir = "/tmp";
  // Chosen out of alphabetical order, so a dialog that sorted its files would fail. FileName takes
  // the first one chosen.
  seams::ScriptAnswer(seams::DialogAnswer::Chosen({"/tmp/b.ico", "/tmp/a.exe"}));

  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "/tmp/b.ico");
  ASSERT_EQ(dialog.Files().Count(), 2);
  EXPECT_EQ(dialog.Files()[0], "/tmp/b.ico");
  EXPECT_EQ(dialog.Files()[1], "/tmp/a.exe");

  auto shown = seams::TakeShownDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "opendialog");
  EXPECT_EQ(shown[0].caption, dialog.Title);
  EXPECT_EQ(shown[0].prompt, dialog.Filter);
  EXPECT_EQ(shown[0].text, dialog.InitialDir);
}

TEST_F(OpenDialog, CancelLeavesTheLastChoice) {
  TOpenDialog dialog(nullptr);
  seams::ScriptAnswer(seams::DialogAnswer::Chosen({"/tmp/first.ico"}));
  ASSERT_TRUE(dialog.Execute());
  // The cancelled answer names a second file, which shows that FileName and Files change only when
  // the dialog is accepted.
  seams::ScriptAnswer({.ok = false, .result = IDCANCEL, .files = {"/tmp/second.ico"}});
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "/tmp/first.ico");
  ASSERT_EQ(dialog.Files().Count(), 1);
  EXPECT_EQ(dialog.Files()[0], "/tmp/first.ico");
}
