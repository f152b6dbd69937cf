#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MainWindowFixture.h"
#include "SysUtils.h"
#include "datafiles/PasswordDigest.h"
#include "impl/TabControlEvents.h"

namespace {

const std::string LoadFailed = "message|初期化ファイルが開けませんでした。";

class DataFilesTest : public MainWindowTest {
 protected:
  std::string File(const std::string& name) { return ReadFile(dir + name); }
  void Put(const std::string& name, const std::string& text) { WriteFile(dir + name, text); }
  // The page list of the given pages and hidden pages, current tab 0.
  static std::string PageList(const std::vector<std::string>& pages, const std::vector<std::string>& hidden) {
    std::string text = "0\r\n10\r\n20\r\n500\r\n300\r\n";
    for (const auto& p : pages) text += p + "\r\n";
    text += "//HIDE PAGES//\r\n";
    for (const auto& h : hidden) text += h + "\r\n";
    return text;
  }
  static std::string Record(const std::string& name, const std::string& icon, const std::string& image) {
    return name + "\r\n/" + name + "\r\n" + icon + "\r\n5\r\n6\r\n" + image + "\r\n\r\n";
  }
};

TEST_F(DataFilesTest, AFirstStartSaysSoAndTheCloseWritesEveryFile) {
  EXPECT_EQ(creationDialogs, std::vector<std::string>{LoadFailed});
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"よく使うフォルダ"});
  form->Close();
  EXPECT_EQ(File("F_State.inf"), "上側\r\n0\r\nフリー\r\n\r\nMethod1\r\n");
  TStringList list;
  list.LoadFromFile(dir + "F_Page.inf");
  ASSERT_EQ(list.Count(), 7);
  EXPECT_EQ(list[0], "0");
  EXPECT_EQ(list[5], "よく使うフォルダ");
  EXPECT_EQ(list[6], "//HIDE PAGES//");
  EXPECT_EQ(File("F_Page0.inf"), "");
  // No desktop icons: an empty desktop icon file.
  EXPECT_EQ(File("F_DTI.inf"), "");
  EXPECT_TRUE(FileNamesIn(dir) ==
              (std::vector<std::string>{"F_DTI.inf", "F_Page.inf", "F_Page0.inf", "F_State.inf"}));
}

TEST_F(DataFilesTest, EverythingSurvivesARestart) {
  Put("F_State.inf", "下側\r\n1\r\n");
  // The last hidden page has an empty name: its list line is empty, as an
  // editor's added line would be, but its page file is there.
  Put("F_Page.inf", PageList({"ホーム", "仕事", "遊び"}, {"秘密", ""}));
  Put("no-picture.xyz", std::string("\x01\x02\x03\x04\xff\xfe", 6));
  Put("F_Page0.inf", Record("a", "0", "5") + Record("b", "1", "9") + Record("c", dir + "no-picture.xyz", "2"));
  Put("F_Page1.inf", Record("d", "0", "0"));
  Put("F_Page2.inf", "");
  Put("H_Page0.inf", Record("e", "1", "7"));
  Put("H_Page1.inf", "");
  Reopen();

  EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"ホーム", "仕事", "遊び"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  EXPECT_EQ(form->TabControl1->TabPosition(), tpBottom);
  EXPECT_EQ(form->TabControl1->Style(), tsTabs);
  EXPECT_EQ(form->TabStyle, 1);
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"a", "b", "c"}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(form->ListView1->Items()[k]->ImageIndex(), k);
  EXPECT_EQ(form->N17->Count(), 3);
  EXPECT_EQ(form->N17->Items(1)->Caption(), "秘密");
  EXPECT_EQ(form->StatusBar1->Panel(5)->Text(), "2");
  EXPECT_EQ(form->PageImages[HiddenSlotBase]->Count(), 1);

  form->Close();
  EXPECT_EQ(File("F_State.inf"), "下側\r\n1\r\nフリー\r\n\r\nMethod1\r\n");
  // The image index lines are renumbered and a replaced icon path is kept.
  EXPECT_EQ(File("F_Page0.inf"), Record("a", "0", "0") + Record("b", "1", "1") + Record("c", "1", "2"));
  EXPECT_EQ(File("F_Page1.inf"), Record("d", "0", "0"));
  EXPECT_EQ(File("H_Page0.inf"), Record("e", "1", "0"));
  TStringList list;
  list.LoadFromFile(dir + "F_Page.inf");
  EXPECT_EQ(list[5] + list[6] + list[7] + list[8] + list[9], "ホーム仕事遊び//HIDE PAGES//秘密");
  EXPECT_EQ(list.Count(), 11);
  EXPECT_EQ(list[10], "");
}

TEST_F(DataFilesTest, APlainPasswordOfAnOlderFileBecomesADigest) {
  Put("F_State.inf", "上側\r\n0\r\nロック\r\nひらけごま\r\nMethod2\r\n");
  Put("F_Page.inf", PageList({"ホーム"}, {}));
  Reopen();
  EXPECT_TRUE(form->Locked);
  EXPECT_FALSE(form->UseMethod1);
  EXPECT_TRUE(form->Method21->Checked());
  EXPECT_FALSE(form->Method11->Checked());
  EXPECT_TRUE(PasswordMatches("ひらけごま", form->Password));
  form->Close();
  TStringList settings;
  settings.LoadFromFile(dir + "F_State.inf");
  EXPECT_EQ(settings[2], "ロック");
  EXPECT_TRUE(IsPasswordDigest(settings[3])) << settings[3];
  EXPECT_TRUE(PasswordMatches("ひらけごま", settings[3]));
  EXPECT_EQ(File("F_State.inf").find("ひらけごま"), std::string::npos);
}

TEST_F(DataFilesTest, TheMarkerAtLineSixAndACurrentTabThatIsNoTab) {
  Put("F_Page.inf", "7\r\n0\r\n0\r\n600\r\n400\r\nホーム\r\n//HIDE PAGES//\r\nh0\r\nh1\r\nh2\r\n");
  Put("F_Page0.inf", Record("a", "0", "0"));
  Put("H_Page0.inf", "");
  Put("H_Page2.inf", Record("z", "0", "0"));
  Reopen();
  EXPECT_TRUE(creationDialogs.empty());
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"ホーム"});
  EXPECT_EQ(form->TabControl1->TabIndex(), 0);
  // A listed hidden page whose file is missing is an empty page under its name.
  ASSERT_EQ(form->N17->Count(), 4);
  EXPECT_EQ(form->N17->Items(3)->Caption(), "h2");
  EXPECT_EQ(Lines(HiddenSlotBase + 1).size(), 0u);
  EXPECT_EQ(Lines(HiddenSlotBase + 2).size(), 7u);
}

TEST_F(DataFilesTest, AMissingPageFileInTheMiddleLosesNothing) {
  for (const char* f : {"F_Page0.inf", "F_Page1.inf", "F_Page3.inf", "H_Page0.inf"}) Put(f, Record(f, "0", "0"));
  Put("F_Page.inf", "2\r\n0\r\n0\r\n600\r\n400\r\np0\r\np1\r\np2\r\np3\r\n//HIDE PAGES//\r\nh0\r\n");
  Reopen();
  EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
  EXPECT_EQ(form->TabControl1->TabIndex(), 2);
  EXPECT_EQ(ViewCaptions().size(), 0u);
  EXPECT_EQ(form->N17->Count(), 2);
  form->Close();
  EXPECT_EQ(File("F_Page2.inf"), "");
  EXPECT_EQ(File("F_Page3.inf"), Record("F_Page3.inf", "0", "0"));
  TStringList list;
  list.LoadFromFile(dir + "F_Page.inf");
  EXPECT_EQ(list.Count(), 11);
}

// A hand-edited list may name more visible pages than the tab strip holds:
// the first 254 are loaded, the hidden pages after the marker too, and the
// user is told that something was left out.
TEST_F(DataFilesTest, APageListBeyondTheSlotsLoadsWhatFitsAndSaysSo) {
  std::vector<std::string> pages;
  for (int n = 0; n < 260; ++n) pages.push_back("p" + IntToStr(n));
  std::string list = PageList(pages, {"h0", "h1"});
  list.replace(0, 1, "3");
  Put("F_Page.inf", list);
  Put("F_Page253.inf", Record("last", "0", "0"));
  Put("F_Page254.inf", Record("beyond", "0", "0"));
  Put("H_Page1.inf", Record("hidden", "0", "0"));
  Reopen();

  ASSERT_EQ(creationDialogs.size(), 1u);
  EXPECT_EQ(creationDialogs[0].rfind(LoadFailed, 0), 0u) << creationDialogs[0];
  const std::vector<std::string> tabs = TabCaptions();
  ASSERT_EQ(tabs.size(), 254u);
  EXPECT_EQ(tabs.back(), "p253");
  EXPECT_EQ(Lines(253).size(), 7u);
  EXPECT_EQ(form->TabControl1->TabIndex(), 3) << "the current tab is still read";
  EXPECT_EQ(form->N17->Count(), 3);
  EXPECT_EQ(Lines(HiddenSlotBase + 1).size(), 7u);

  form->Close();
  EXPECT_EQ(File("F_Page254.inf"), Record("beyond", "0", "0")) << "a page that was not loaded is not overwritten";
  std::string folder = creationDialogs[0].substr(creationDialogs[0].find("backup-"));
  folder = folder.substr(0, folder.find(' '));
  EXPECT_EQ(ReadFile(dir + folder + "/F_Page.inf"), list) << "the list as it was, before the close shortened it";
}

// A record whose x is no number ends what the view shows of the page, and
// the load says the file is damaged; the close still writes every record the
// file held, the damaged one as it was.
TEST_F(DataFilesTest, ADamagedRecordLosesNothingAtTheClose) {
  const std::string damaged = "b\r\n/b\r\n0\r\nabc\r\n6\r\n1\r\n\r\n";
  const std::string file = Record("a", "0", "0") + damaged + Record("c", "1", "2");
  Put("F_Page.inf", PageList({"ホーム", "二"}, {}));
  Put("F_Page0.inf", file);
  Put("F_Page1.inf", Record("d", "0", "0"));
  Reopen();
  ASSERT_EQ(creationDialogs.size(), 1u);
  EXPECT_EQ(creationDialogs[0].rfind(LoadFailed, 0), 0u) << creationDialogs[0];
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"a", "b"}));
  // Through a page change and back, then the close.
  TabControlEvents::UserSelect(form->TabControl1, 1);
  TabControlEvents::UserSelect(form->TabControl1, 0);
  EXPECT_EQ(ViewCaptions(), (std::vector<std::string>{"a", "b"}));
  form->Close();
  EXPECT_EQ(File("F_Page0.inf"), file);
  Reopen();
  form->Close();
  EXPECT_EQ(File("F_Page0.inf"), file);
}

// A page list with a line beyond the limit is not read: no page is loaded.
TEST_F(DataFilesTest, AFailedLoadOverDataKeepsABackupBeforeTheClose) {
  Put("F_State.inf", "上側\r\nx\r\n");
  Put("F_Page.inf", PageList({"ホーム", std::string(TStringList::MaxLineBytes + 1, 'n')}, {}));
  Put("F_Page0.inf", Record("never loaded", "0", "0"));
  Put("F_Page1.inf", Record("also never loaded", "0", "0"));
  Reopen();
  ASSERT_EQ(creationDialogs.size(), 1u);
  EXPECT_EQ(creationDialogs[0].rfind(LoadFailed + "\n", 0), 0u) << creationDialogs[0];
  EXPECT_NE(creationDialogs[0].find("backup-"), std::string::npos);
  EXPECT_EQ(TabCaptions(), std::vector<std::string>{"よく使うフォルダ"});
  EXPECT_EQ(ViewCaptions().size(), 0u);

  form->Close();
  EXPECT_EQ(File("F_Page0.inf"), "");
  std::string folder = creationDialogs[0].substr(creationDialogs[0].find("backup-"));
  folder = folder.substr(0, folder.find(' '));
  EXPECT_EQ(ReadFile(dir + folder + "/F_Page0.inf"), Record("never loaded", "0", "0"));
  EXPECT_EQ(ReadFile(dir + folder + "/F_Page1.inf"), Record("also never loaded", "0", "0"));
  EXPECT_EQ(ReadFile(dir + folder + "/F_State.inf"), "上側\r\nx\r\n");
}

// A file that cannot be replaced fails the whole save with its block's
// message, and every file stays as it was.
TEST_F(DataFilesTest, AFailingFileEndsTheSaveWithItsBlocksMessage) {
  Put("F_Page.inf", PageList({"ホーム"}, {"h0", "h1", "h2"}));
  for (const char* f : {"H_Page0.inf", "H_Page2.inf"}) Put(f, "old\r\n");
  Reopen();
  mkdir((dir + "H_Page1.inf").c_str(), 0755);  // cannot be replaced
  for (int h = 0; h < 3; ++h) {
    form->PageLines[HiddenSlotBase + h]->Clear();
    form->PageLines[HiddenSlotBase + h]->Add("new");
  }
  form->Close();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{
                           "message|HIDE情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！"});
  EXPECT_EQ(File("H_Page0.inf"), "old\r\n");
  EXPECT_EQ(File("H_Page2.inf"), "old\r\n");
  EXPECT_EQ(File("F_Page0.inf"), "<missing>");
  EXPECT_EQ(File("F_Page.inf"), PageList({"ホーム"}, {"h0", "h1", "h2"}));

  Reopen();
  rmdir((dir + "H_Page1.inf").c_str());
  mkdir((dir + "F_Page0.inf").c_str(), 0755);
  form->Close();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{
                           "message|表示情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！"});
  EXPECT_EQ(File("H_Page1.inf"), "<missing>");
}

// A page file the user made read-only stays as it is, with its mode; the
// close says that it could not save, and every other file stays as it was
// too, each with the mode it had.
TEST_F(DataFilesTest, AReadOnlyPageFileKeepsEveryFileAsItWas) {
  Put("F_Page.inf", PageList({"ホーム", "二", "三"}, {"h0"}));
  for (const char* f : {"F_Page0.inf", "F_Page1.inf", "F_Page2.inf", "H_Page0.inf"}) Put(f, Record(f, "0", "0"));
  chmod((dir + "F_Page1.inf").c_str(), 0444);
  chmod((dir + "F_Page2.inf").c_str(), 0600);
  Reopen();
  ASSERT_TRUE(creationDialogs.empty()) << creationDialogs[0];
  form->ListView1->Items()[0]->SetCaption("renamed");
  for (int slot : {1, 2, HiddenSlotBase}) form->PageLines[slot]->Put(0, "renamed");
  form->Close();

  EXPECT_EQ(Dialogs(), std::vector<std::string>{
                           "message|表示情報の保存中にエラーが発生しました！？\n正しく保存できませんでした！！"});
  for (const char* f : {"F_Page0.inf", "F_Page1.inf", "F_Page2.inf", "H_Page0.inf"})
    EXPECT_EQ(File(f), Record(f, "0", "0")) << f;
  const std::pair<const char*, mode_t> modes[] = {{"F_Page0.inf", 0644}, {"F_Page1.inf", 0444}, {"F_Page2.inf", 0600}};
  for (const auto& [f, mode] : modes) {
    struct stat st {};
    stat((dir + f).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, mode) << f;
  }
  // Once the file may be written again, the next close saves everything.
  chmod((dir + "F_Page1.inf").c_str(), 0644);
  Reopen();
  form->ListView1->Items()[0]->SetCaption("renamed");
  for (int slot : {1, 2, HiddenSlotBase}) form->PageLines[slot]->Put(0, "renamed");
  form->Close();
  EXPECT_TRUE(Dialogs().empty());
  for (const char* f : {"F_Page0.inf", "F_Page1.inf", "F_Page2.inf", "H_Page0.inf"}) {
    const std::string saved = Record(f, "0", "0");
    EXPECT_EQ(File(f), "renamed" + saved.substr(saved.find("\r\n"))) << f;
  }
  struct stat st {};
  stat((dir + "F_Page2.inf").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Where the data files live: next to a copy run from its build tree; in the
// user's data folder for an installed copy (share/pelomira/ beside its bin
// folder), whose first start there takes over the data files lying next to
// the program and leaves them as they were; and in the data folder for a
// copy in a folder that others may write, whose files are not taken over,
// since anybody could have put them there.
TEST_F(DataFilesTest, AnInstalledCopyKeepsItsDataInTheUsersDataFolder) {
  const std::string savedDataHome = getenv("XDG_DATA_HOME");
  struct Case {
    const char* what;
    bool installed;
    std::string besideProgram;  // the page name in the data files next to the program, "" for none
    std::string inDataFolder;   // the page name in the data folder's files, "" for none
    std::string shown;          // the page shown; "" for a first start
    bool savedInDataFolder;
    mode_t programMode = 0755;  // of the program's folder
  };
  const Case cases[] = {
      {"a copy in its build tree", false, "持ち込み", "", "持ち込み", false},
      {"an installed copy, first start", true, "", "", "", true},
      {"an installed copy with data files beside it", true, "持ち込み", "", "持ち込み", true},
      {"an installed copy that has its own files", true, "持ち込み", "自分", "自分", true},
      {"a copy in a folder that everybody may write", false, "植えた", "", "", true, 0777},
      {"a copy in a shared folder with the sticky bit", false, "植えた", "", "", true, 01777},
      {"a copy in a folder that its group may write", false, "植えた", "", "", true, 0775},
      {"such a copy that has its own files", false, "植えた", "自分", "自分", true, 0777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = MakeTempDir(), program = root + "prefix/bin/", data = root + "data/";
    ForceDirectories(program);
    if (c.installed) ForceDirectories(root + "prefix/share/pelomira");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto putLayout = [](const std::string& folder, const std::string& page) {
      ForceDirectories(folder);
      WriteFile(folder + "F_Page.inf", PageList({page}, {}));
      WriteFile(folder + "F_Page0.inf", Record("a", "0", "0"));
    };
    if (!c.besideProgram.empty()) putLayout(program, c.besideProgram);
    if (!c.inDataFolder.empty()) putLayout(data + "pelomira/", c.inDataFolder);
    chmod(program.c_str(), c.programMode);
    dir = program;
    seams::SetProgramFileDir(program);
    Reopen();
    EXPECT_EQ(creationDialogs.empty(), !c.shown.empty());
    if (!c.shown.empty()) {
      EXPECT_EQ(TabCaptions(), std::vector<std::string>{c.shown});
    }
    form->ListView1->Items().Clear();
    form->Close();

    const std::string saved = c.savedInDataFolder ? data + "pelomira/" : program;
    EXPECT_EQ(ReadFile(saved + "F_Page0.inf"), "") << "the close writes where the load read";
    if (c.savedInDataFolder) {
      // What lay next to the program is left as it was.
      EXPECT_EQ(ReadFile(program + "F_Page.inf"),
                c.besideProgram.empty() ? "<missing>" : PageList({c.besideProgram}, {}));
      EXPECT_EQ(ReadFile(program + "F_Page0.inf"), c.besideProgram.empty() ? "<missing>" : Record("a", "0", "0"));
    } else {
      EXPECT_FALSE(DirectoryExists(data + "pelomira"));
    }
  }
  setenv("XDG_DATA_HOME", savedDataHome.c_str(), 1);
}

}  // namespace
