// The close replaces the page list, the settings and every page file
// together or not at all: a file that fails partway leaves every old file
// as it was, byte for byte, and the next start shows every page with its
// own items. Links the user made stay links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "MainWindowFixture.h"
#include "SavedLayout.h"
#include "SysUtils.h"
#include "impl/TabControlEvents.h"

namespace {

const std::string DisplayFailed = "message|表示情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！";
const std::string HiddenFailed = "message|HIDE情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！";

class SaveAllOrNothingTest : public MainWindowTest {
 protected:
  // Every file of the data folder, dot files too, with its bytes; but the
  // desktop icon file, which the close saves on its own before the others.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : FileNamesIn(dir))
      if (name != "F_DTI.inf") files[name] = ReadFile(dir + name);
    return files;
  }
  // The user deletes the first page: every later page moves down a file.
  void DeleteFirstPage() {
    TabControlEvents::UserSelect(form->TabControl1, 0);
    seams::ScriptAnswer(seams::DialogAnswer::Ok());
    form->deletePage->Click();
    Dialogs();
  }
};

TEST_F(SaveAllOrNothingTest, AWriteThatFailsPartwayKeepsEveryOldFile) {
  // A first close writes the desktop icon file, which later closes then
  // leave alone: the writes counted below are the data set's own, and the
  // desktop icon file is the same before and after.
  saved_layout::Put(dir, 6, 2);
  Reopen();
  form->Close();
  // The writes of a close after the first page is deleted: the page list,
  // the five pages left (the settings are unchanged), the two hidden pages.
  struct Case {
    int write;  // the write that fails, from 1
    std::string shown;
  };
  const Case cases[] = {{1, DisplayFailed}, {2, DisplayFailed}, {6, DisplayFailed},
                        {7, HiddenFailed},  {8, HiddenFailed},  {9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("the write that fails: " + std::to_string(c.write));
    saved_layout::Put(dir, 6, 2);
    Reopen();
    ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    DeleteFirstPage();
    const std::map<std::string, std::string> before = Files();
    seams::FailSaveWriteAt(c.write);
    form->Close();
    seams::FailSaveWriteAt(0);
    if (c.shown.empty()) {
      EXPECT_TRUE(Dialogs().empty());
      Reopen();
      EXPECT_EQ(saved_layout::Loaded(form), saved_layout::Expected(6, 2, 1));
      continue;
    }
    EXPECT_EQ(Dialogs(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(Files() == before) << "every old file stays as it was, and no other is left";
    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    EXPECT_EQ(saved_layout::Loaded(form), saved_layout::Expected(6, 2));
  }
}

// A file that cannot be replaced at all fails the close before anything is
// replaced: a folder, a read-only file, a link that leads nowhere. The
// message is that of the block the file belongs to.
TEST_F(SaveAllOrNothingTest, AFileThatCannotBeReplacedKeepsEveryFile) {
  struct Case {
    const char* what;
    const char* file;
    std::string shown;
  };
  const Case cases[] = {
      {"a read-only page file in the middle", "F_Page2.inf", DisplayFailed},
      {"a read-only hidden page file", "H_Page1.inf", HiddenFailed},
      {"a read-only first page file", "F_Page0.inf", DisplayFailed},
      {"a folder for a hidden page file", "H_Page0.inf", HiddenFailed},
      {"a link that leads nowhere", "F_Page4.inf", DisplayFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saved_layout::Put(dir, 5, 2);
    const std::string file = dir + c.file;
    if (std::string(c.what).find("read-only") != std::string::npos) chmod(file.c_str(), 0444);
    if (std::string(c.what).find("link") != std::string::npos) {
      unlink(file.c_str());
      symlink((dir + "gone/page.inf").c_str(), file.c_str());
    }
    Reopen();
    Dialogs();
    // A folder that is there at the start is a page the load could not read,
    // which the close leaves alone; one that comes during the run is in the
    // close's way.
    if (std::string(c.what).find("folder") != std::string::npos) {
      unlink(file.c_str());
      mkdir(file.c_str(), 0755);
    }
    const std::map<std::string, std::string> before = Files();
    form->Close();
    EXPECT_EQ(Dialogs(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(Files() == before);
    struct stat st {};
    lstat(file.c_str(), &st);
    chmod(file.c_str(), 0644);
    rmdir(file.c_str());
    unlink(file.c_str());
  }
}

// A page file that is a link to a file elsewhere is written through the
// link: the file it leads to holds the page, and the link stays.
TEST_F(SaveAllOrNothingTest, ALinkedPageFileIsSavedThroughItsLink) {
  const std::string elsewhere = MakeTempDir();
  saved_layout::Put(dir, 3, 1);
  rename((dir + "F_Page1.inf").c_str(), (elsewhere + "shared.inf").c_str());
  symlink((elsewhere + "shared.inf").c_str(), (dir + "F_Page1.inf").c_str());
  const std::string old = ReadFile(elsewhere + "shared.inf");
  Reopen();
  ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  form->Close();
  EXPECT_TRUE(Dialogs().empty());
  struct stat st {};
  ASSERT_EQ(lstat((dir + "F_Page1.inf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const std::string saved = ReadFile(elsewhere + "shared.inf");
  EXPECT_NE(saved, old) << "the image index lines are renumbered";
  EXPECT_NE(saved.find("P1/2"), std::string::npos);
  EXPECT_EQ(FileNamesIn(elsewhere), std::vector<std::string>{"shared.inf"});
  Reopen();
  EXPECT_EQ(saved_layout::Loaded(form), saved_layout::Expected(3, 1));
}

}  // namespace
