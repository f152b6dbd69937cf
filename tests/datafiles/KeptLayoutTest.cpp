// The start-up load keeps the layout whatever one file says: a page list cut
// short, a settings line or a bound that is no number, a page file that
// cannot be read. Each case is started and closed through the real creation
// and close sequences, then started again. The load says what it could not
// read and keeps a backup; the close never writes over a file that the load
// could not read, and the next start finds every other page as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "impl/TabControlEvents.h"

namespace {

const std::string LoadFailed = "message|初期化ファイルが開けませんでした。";

std::string Record(const std::string& name) { return name + "\r\n/" + name + "\r\n0\r\n5\r\n6\r\n0\r\n\r\n"; }

const std::vector<std::string> Pages = {"p0", "p1", "p2", "p3"};
const std::vector<std::string> HiddenPages = {"h0", "h1"};

// Four pages and two hidden ones, each with one item named after its file.
std::map<std::string, std::string> Layout() {
  std::map<std::string, std::string> files = {
      {"F_State.inf", "下側\r\n1\r\nフリー\r\n\r\nMethod2\r\n"},
      {"F_Page.inf", "1\r\n10\r\n20\r\n600\r\n340\r\np0\r\np1\r\np2\r\np3\r\n//HIDE PAGES//\r\nh0\r\nh1\r\n"},
  };
  for (int n = 0; n < 4; ++n) files["F_Page" + IntToStr(n) + ".inf"] = Record("F_Page" + IntToStr(n) + ".inf");
  for (int h = 0; h < 2; ++h) files["H_Page" + IntToStr(h) + ".inf"] = Record("H_Page" + IntToStr(h) + ".inf");
  return files;
}

// A file's kind, mode bits, identity, size and times: all that is the same
// when nobody wrote to, replaced or changed the file.
std::string StatusOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "missing";
  return IntToStr(static_cast<int>(st.st_mode)) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_nsec);
}

class KeptLayoutTest : public MainWindowTest {
 protected:
  void Start(const std::map<std::string, std::string>& files) {
    dir = MakeTempDir();
    seams::SetProgramFileDir(dir);
    for (const auto& [name, bytes] : files) WriteFile(dir + name, bytes);
  }

  // The load's message, naming the backup folder that the close makes.
  void ExpectMessage() {
    ASSERT_EQ(creationDialogs.size(), 1u);
    const std::string& shown = creationDialogs[0];
    ASSERT_EQ(shown.rfind(LoadFailed + "\n", 0), 0u) << shown;
    const size_t at = shown.find("backup-");
    ASSERT_NE(at, std::string::npos) << shown;
    backup = dir + shown.substr(at, shown.find(' ', at) - at) + "/";
  }

  // After the close: the backup holds every file of files as it was, but
  // for the one that could not be read.
  void ExpectBackup(const std::map<std::string, std::string>& files, const std::string& unread = "") {
    for (const auto& [name, bytes] : files) {
      if (name != unread) {
        EXPECT_EQ(ReadFile(backup + name), bytes) << name;
      }
    }
  }

  // Every page and hidden page of the layout under its name, each holding
  // its file's item, but for the page of the unread file: empty.
  void ExpectEveryPage(const std::string& unread) {
    EXPECT_EQ(TabCaptions(), Pages);
    ASSERT_EQ(form->N17->Count(), 3);
    for (int h = 0; h < 2; ++h) EXPECT_EQ(form->N17->Items(h + 1)->Caption(), HiddenPages[static_cast<size_t>(h)]);
    for (int slot : {0, 1, 2, 3, HiddenSlotBase, HiddenSlotBase + 1}) {
      const std::string file = (slot < HiddenSlotBase ? "F_Page" + IntToStr(slot)
                                                       : "H_Page" + IntToStr(slot - HiddenSlotBase)) + ".inf";
      const std::vector<std::string> lines = Lines(slot);
      if (file == unread) {
        EXPECT_TRUE(lines.empty()) << file;
      } else {
        ASSERT_EQ(lines.size(), 7u) << file;
        EXPECT_EQ(lines[0], file);
      }
    }
  }

  std::string backup;
};

// A page list without its marker, a settings line or a bound that is no
// number: what can be read is loaded, the rest keeps its default, the load
// says so, and the close writes whole files that the next start reads
// without a word.
TEST_F(KeptLayoutTest, DamagedLinesKeepTheLayout) {
  struct Case {
    const char* what;
    std::string file;
    std::function<std::string(const std::string&)> damage;
    std::function<void(TfrmMain*)> expectLoaded;
  };
  const std::vector<Case> cases = {
      {"the page list cut after the third name", "F_Page.inf",
       [](const std::string& s) { return s.substr(0, s.find("p3")); },
       [](TfrmMain* form) {
         EXPECT_EQ(form->TabControl1->Tabs().Count(), 3);
         EXPECT_EQ(form->N17->Count(), 1) << "no hidden page without the marker";
       }},
      {"a full-width style digit", "F_State.inf",
       [](const std::string& s) { return s.substr(0, s.find("1\r\n")) + "１" + s.substr(s.find("\r\nフリー")); },
       [](TfrmMain* form) {
         EXPECT_EQ(form->TabStyle, 0);
         EXPECT_FALSE(form->TabsOnTop) << "the lines around it are still read";
         EXPECT_FALSE(form->UseMethod1);
       }},
      {"a width that is no number", "F_Page.inf",
       [](const std::string& s) { return s.substr(0, s.find("600")) + "6OO" + s.substr(s.find("\r\n340")); },
       [](TfrmMain* form) {
         EXPECT_NE(form->Width(), 600);
         EXPECT_EQ(form->Height(), 340) << "the bounds after it are still read";
         EXPECT_EQ(form->TabControl1->TabIndex(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = Layout();
    files[c.file] = c.damage(files[c.file]);
    Start(files);
    Reopen();
    ExpectMessage();
    c.expectLoaded(form);
    if (c.file != "F_Page.inf" || files[c.file].find("//HIDE") != std::string::npos) ExpectEveryPage("");
    form->Close();
    EXPECT_TRUE(Dialogs().empty());
    ExpectBackup(files);
    // Page files the shortened list no longer names stay as they were.
    for (const auto& [name, bytes] : files) {
      if (name.find("_Page") != std::string::npos && name != "F_Page.inf") {
        EXPECT_EQ(ReadFile(dir + name), bytes);
      }
    }

    Reopen();
    EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    c.expectLoaded(form);
  }
}

// A page file that is there but cannot be read is an empty page under its
// name; every later page still loads, and the close leaves the file as it
// is. So does a settings file that cannot be read, whose settings keep
// their defaults.
TEST_F(KeptLayoutTest, AnUnreadableFileKeepsItsPageAndIsNotWrittenOver) {
  struct Case {
    const char* what;
    std::string file;
    std::function<void(const std::string&)> make;
  };
  auto sparse = [](off_t size) {
    return [size](const std::string& path) {
      const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, size), 0);
      close(fd);
    };
  };
  auto replacedBy = [](std::function<void(const std::string&)> make) {
    return [make](const std::string& path) {
      ASSERT_EQ(unlink(path.c_str()), 0);
      make(path);
    };
  };
  auto fifo = replacedBy([](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); });
  std::vector<Case> cases = {
      {"a pipe as a page file", "F_Page2.inf", fifo},
      {"a folder as a page file", "F_Page2.inf",
       replacedBy([](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); })},
      {"a page file a byte beyond the size limit", "F_Page2.inf",
       sparse(static_cast<off_t>(TStringList::MaxFileBytes) + 1)},
      {"a page file with a line a byte beyond the limit", "F_Page1.inf",
       [](const std::string& path) { WriteFile(path, std::string(TStringList::MaxLineBytes + 1, 'x') + "\r\n"); }},
      {"a pipe as the first page file", "F_Page0.inf", fifo},
      {"a pipe as a hidden page file", "H_Page0.inf", fifo},
      {"a pipe as the settings file", "F_State.inf", fifo},
  };
  // As root every mode can be read: the pipe, the folder and the sizes stand
  // for the same case there.
  if (geteuid() != 0)
    cases.push_back({"a page file of mode 000", "F_Page3.inf",
                     [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> files = Layout();
    Start(files);
    c.make(dir + c.file);
    const std::string before = StatusOf(dir + c.file);
    Reopen();
    ExpectMessage();
    ExpectEveryPage(c.file);
    if (c.file == "F_State.inf") {
      EXPECT_TRUE(form->TabsOnTop);
      EXPECT_TRUE(form->UseMethod1);
    }
    form->Close();
    EXPECT_TRUE(Dialogs().empty());
    ExpectBackup(files, c.file);
    EXPECT_EQ(StatusOf(dir + c.file), before) << "the file is left as it is";

    Reopen();
    ExpectMessage();
    ExpectEveryPage(c.file);
    form->Close();
    EXPECT_EQ(StatusOf(dir + c.file), before);
    chmod((dir + c.file).c_str(), 0644);
  }
}

// The close leaves an unread file where it is, whichever page sits at its
// position then: after page 1 is deleted, the unread page 2 moves to tab 1
// and is saved there as the empty page it is, and page 3, now at the unread
// file's position, is not saved over it. Its own file, beyond the pages the
// list names now, stays as it was, and so does the backup.
TEST_F(KeptLayoutTest, AnUnreadFileStaysWhenPagesMove) {
  const std::map<std::string, std::string> files = Layout();
  Start(files);
  ASSERT_EQ(unlink((dir + "F_Page2.inf").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "F_Page2.inf").c_str(), 0644), 0);
  const std::string before = StatusOf(dir + "F_Page2.inf");
  Reopen();
  ExpectMessage();
  TabControlEvents::UserSelect(form->TabControl1, 1);
  seams::ScriptAnswer(seams::DialogAnswer::Ok());
  form->deletePage->Click();
  Dialogs();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"p0", "p2", "p3"}));
  form->Close();
  EXPECT_TRUE(Dialogs().empty());
  ExpectBackup(files, "F_Page2.inf");
  EXPECT_EQ(StatusOf(dir + "F_Page2.inf"), before);
  EXPECT_EQ(ReadFile(dir + "F_Page1.inf"), "");
  EXPECT_EQ(ReadFile(dir + "F_Page3.inf"), files.at("F_Page3.inf"));
}

}  // namespace
