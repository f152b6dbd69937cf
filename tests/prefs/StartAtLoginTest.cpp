// Start at login: the command of the launch method's menu writes and removes
// the desktop's autostart entry, and its check mark follows the entry
// whenever the menu opens.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <functional>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "impl/MenuWidgets.h"

namespace {

class StartAtLoginTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    folder = IncludeTrailingPathDelimiter(getenv("XDG_CONFIG_HOME")) + "autostart/";
    entry = folder + "io.github.pelomira.Pelomira.desktop";
    QDir(QString::fromStdString(folder)).removeRecursively();
  }
  void TearDown() override {
    QDir(QString::fromStdString(folder)).removeRecursively();
    unlink(folder.substr(0, folder.size() - 1).c_str());
    MainWindowTest::TearDown();
  }
  // Opens the launch method's menu as the user does, and closes it again:
  // whether the command shows checked then.
  bool CheckedWhenOpened() {
    QMenu* menu = MenuWidgets::SubMenuOf(form->N24);
    menu->popup(QPoint(0, 0));
    menu->hide();
    return form->StartAtLogin1->Checked();
  }
  // desktop-file-validate's complaints about the file; empty when it is
  // valid or the validator is not installed.
  static std::string Complaints(const std::string& file) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) return {};
    QProcess p;
    p.start(validator, {QString::fromStdString(file)});
    p.waitForFinished();
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
  }

  std::string folder, entry;
};

TEST_F(StartAtLoginTest, TheCommandWritesAValidEntryAndRemovesIt) {
  EXPECT_EQ(form->StartAtLogin1->Caption(), "ﾛｸﾞｲﾝ時に起動 (&G)");
  EXPECT_EQ(form->N24->Items(form->N24->IndexOf(form->StartAtLogin1) - 1)->Caption(), "-");
  EXPECT_FALSE(CheckedWhenOpened());

  form->StartAtLogin1->Click();
  EXPECT_TRUE(form->StartAtLogin1->Checked());
  const std::string text = ReadFile(entry);
  const std::string program = ExtractFileName(Application->ExeName());
  EXPECT_NE(text.find("\nExec=" + dir + program + " --autostart\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u) << text;
  EXPECT_EQ(Complaints(entry), "");
  EXPECT_TRUE(CheckedWhenOpened());

  form->StartAtLogin1->Click();
  EXPECT_FALSE(form->StartAtLogin1->Checked());
  EXPECT_EQ(ReadFile(entry), "<missing>");
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
      << "no temporary file is left behind";
  EXPECT_FALSE(CheckedWhenOpened());
}

// A program folder with characters that an Exec line must quote: the path
// is quoted and escaped as the desktop entry specification says, and the
// entry stays valid.
TEST_F(StartAtLoginTest, AProgramPathWithReservedCharactersIsQuoted) {
  const std::string odd = dir + "a b$c\"d\\e%f/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(odd)));
  seams::SetProgramFileDir(odd);
  form->StartAtLogin1->Click();
  const std::string program = ExtractFileName(Application->ExeName());
  const std::string text = ReadFile(entry);
  EXPECT_NE(text.find("\nExec=\"" + dir + "a b\\\\$c\\\\\"d\\\\\\\\e%%f/" + program + "\" --autostart\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Complaints(entry), "");
  seams::SetProgramFileDir(dir);
}

// The mark shows what the desktop will do, also after a change made in the
// desktop's own settings.
TEST_F(StartAtLoginTest, TheMarkFollowsTheEntryAsTheMenuOpens) {
  const std::string head = "[Desktop Entry]\nType=Application\nName=Pelomira\nExec=pelomira --autostart\n";
  struct Case {
    const char* what;
    std::string text;  // empty: no entry
    bool checked;
  };
  const Case cases[] = {
      {"no entry", "", false},
      {"an entry", head, true},
      {"switched off by the desktop", head + "X-GNOME-Autostart-enabled=false\n", false},
      {"switched on by the desktop", head + "X-GNOME-Autostart-enabled=true\n", true},
      {"hidden", head + "Hidden=true\n", false},
      {"not a desktop entry", "garbage", false},
  };
  for (const Case& c : cases) {
    unlink(entry.c_str());
    if (!c.text.empty()) {
      QDir().mkpath(QString::fromStdString(folder));
      WriteFile(entry, c.text);
    }
    EXPECT_EQ(CheckedWhenOpened(), c.checked) << c.what;
  }
  // A click on a switched-off entry switches it on.
  WriteFile(entry, head + "Hidden=true\n");
  form->StartAtLogin1->Click();
  EXPECT_TRUE(form->StartAtLogin1->Checked());
  EXPECT_NE(ReadFile(entry).find("X-GNOME-Autostart-enabled=true"), std::string::npos);
}

// A folder that cannot be made: the user is told which, and the mark stays
// off.
TEST_F(StartAtLoginTest, AnUnwritableFolderIsToldAndChangesNothing) {
  QDir(QString::fromStdString(folder)).removeRecursively();
  WriteFile(folder.substr(0, folder.size() - 1), "a file where the folder should be");
  form->StartAtLogin1->Click();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"message|ﾛｸﾞｲﾝ時起動の設定中にエラーが発生しました！？\n" + folder +
                                                  "\nに書き込めませんでした！！"});
  EXPECT_FALSE(form->StartAtLogin1->Checked());
  EXPECT_FALSE(CheckedWhenOpened());
}

}  // namespace
