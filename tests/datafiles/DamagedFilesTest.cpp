// Data files damaged by a crash of another tool, a sync client or a hand
// edit: each is started and closed through the real creation and close
// sequences. Whatever the damage, the program neither crashes nor loses what
// it could read: a failed load says so and keeps the originals in a backup
// folder before the close replaces them, and every page that was loaded is
// written back whole. A damaged page file (records cut or shifted, a number
// that is none) is loaded as far as it reads, and reported the same way; so
// are a settings line or a number line of the page list that is none, which
// keep their defaults while the load goes on. A page file beyond the size
// limits is an empty page that the close leaves as it is.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "MainWindowFixture.h"
#include "SysUtils.h"

namespace {

const std::string LoadFailed = "message|初期化ファイルが開けませんでした。";

std::string Record(const std::string& name, const std::string& icon, int image, int x = 5) {
  return name + "\r\n/" + name + "\r\n" + icon + "\r\n" + IntToStr(x) + "\r\n6\r\n" + IntToStr(image) + "\r\n\r\n";
}

// A layout as a user has it: settings, three pages, one hidden page and the
// desktop icon file. Image indexes already count up, as a close writes them.
std::map<std::string, std::string> Layout() {
  return {
      {"F_State.inf", "上側\r\n1\r\nフリー\r\n\r\nMethod2\r\n"},
      {"F_Page.inf", "1\r\n10\r\n20\r\n614\r\n351\r\nホーム\r\n仕事\r\n遊び\r\n//HIDE PAGES//\r\n秘密\r\n"},
      {"F_Page0.inf", Record("a", "0", 0) + Record("b", "1", 1) + Record("写真", "0", 2)},
      {"F_Page1.inf", Record("c", "1", 0)},
      {"F_Page2.inf", Record("d", "0", 0) + Record("e", "0", 1)},
      {"H_Page0.inf", Record("f", "1", 0)},
      {"F_DTI.inf", "Alpha\r\n1048592\r\nDefaultImage\r\n0\r\n0\r\n0\r\n\r\n"},
  };
}

class DamagedFilesTest : public MainWindowTest {
 protected:
  // Starts over a fresh program folder holding files, then closes.
  void StartAndClose(const std::map<std::string, std::string>& files) {
    dir = MakeTempDir();
    seams::SetProgramFileDir(dir);
    for (const auto& [name, bytes] : files) WriteFile(dir + name, bytes);
    Reopen();
    loadedTabs = static_cast<int>(TabCaptions().size());
    loadedHidden = form->N17->Count() - 1;
    form->Close();
  }

  // What a failed load must leave: its message, and the files as they were
  // in the backup folder it names.
  void ExpectBackupOf(const std::map<std::string, std::string>& files) {
    ASSERT_EQ(creationDialogs.size(), 1u);
    const std::string& shown = creationDialogs[0];
    ASSERT_EQ(shown.rfind(LoadFailed, 0), 0u) << shown;
    const size_t at = shown.find("backup-");
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string folder = shown.substr(at, shown.find(' ', at) - at);
    for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFile(dir + folder + "/" + name), bytes) << name;
  }

  // Every page that was loaded from an undamaged file is written back as it
  // was; a damaged one keeps every line the line list read of it, but for
  // the lines a load resolves again: an icon path that gives no picture
  // becomes the question mark, and image indexes are renumbered.
  void ExpectPagesWrittenBack(const std::map<std::string, std::string>& files, const std::string& damaged,
                              bool damagedKeptAsItWas = false) {
    std::vector<std::string> pages;
    for (int n = 0; n < loadedTabs; ++n) pages.push_back("F_Page" + IntToStr(n) + ".inf");
    for (int h = 0; h < loadedHidden; ++h) pages.push_back("H_Page" + IntToStr(h) + ".inf");
    for (const std::string& page : pages) {
      auto it = files.find(page);
      if (it == files.end()) continue;
      if (page != damaged || damagedKeptAsItWas) {
        EXPECT_EQ(ReadFile(dir + page), it->second) << page;
        continue;
      }
      TStringList before, after;
      before.SetText(it->second);
      after.LoadFromFile(dir + page);
      ASSERT_GE(after.Count(), before.Count() - 1) << page;
      for (int i = 0; i < before.Count(); ++i) {
        if (i % 7 == 2 || i % 7 == 5 || i % 7 == 6) continue;
        EXPECT_EQ(after.Get(i), before.Get(i)) << page << " line " << i;
      }
    }
  }

  int loadedTabs = 0;
  int loadedHidden = 0;
};

std::string RandomBytes(std::mt19937& random, size_t n) {
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST_F(DamagedFilesTest, EachKindOfDamage) {
  std::mt19937 random(20261215);
  const std::string noise = RandomBytes(random, 600);
  // LoadsAndReports: every page is loaded and the damage is reported;
  // KeptAsItWas: the same, and the close leaves the damaged file as it was.
  enum Outcome { Loads, Fails, LoadsAndReports, KeptAsItWas };
  struct Case {
    const char* what;
    std::string file;
    std::function<std::string(const std::string&)> damage;
    Outcome outcome;
  };
  auto replaced = [](const std::string& bytes) { return [bytes](const std::string&) { return bytes; }; };
  auto cutAt = [](double fraction) {
    return [fraction](const std::string& s) { return s.substr(0, static_cast<size_t>(s.size() * fraction)); };
  };
  // The text with its line at index i (from 0) taken out, or with a line put
  // in before it.
  auto withoutLine = [](int i) {
    return [i](const std::string& s) {
      size_t start = 0;
      for (int k = 0; k < i; ++k) start = s.find("\r\n", start) + 2;
      return s.substr(0, start) + s.substr(s.find("\r\n", start) + 2);
    };
  };
  auto withLine = [](int i, const std::string& line) {
    return [i, line](const std::string& s) {
      size_t start = 0;
      for (int k = 0; k < i; ++k) start = s.find("\r\n", start) + 2;
      return s.substr(0, start) + line + "\r\n" + s.substr(start);
    };
  };
  const std::string megabyte(1 << 20, 'm');
  const std::vector<Case> cases = {
      {"random bytes in the settings", "F_State.inf", replaced(noise), LoadsAndReports},
      {"random bytes in the page list", "F_Page.inf", replaced(noise), Fails},
      {"random bytes in a page file", "F_Page1.inf", replaced(noise), LoadsAndReports},
      {"random bytes in a hidden page file", "H_Page0.inf", replaced(noise), LoadsAndReports},
      {"random bytes in the desktop icon file", "F_DTI.inf", replaced(noise), Loads},
      {"the page list cut in a line", "F_Page.inf", [](const std::string& s) { return s.substr(0, 8); }, Fails},
      {"a page file cut in a line", "F_Page2.inf", cutAt(0.6), LoadsAndReports},
      {"a page file cut in a character", "F_Page0.inf",
       [](const std::string& s) { return s.substr(0, s.find("写") + 1); }, LoadsAndReports},
      {"a line taken out of a page file", "F_Page0.inf", withoutLine(3), LoadsAndReports},
      {"a line put into a hidden page file", "H_Page0.inf", withLine(1, "/extra"), LoadsAndReports},
      {"an x that is no number", "F_Page2.inf", [](const std::string& s) { return "d\r\n/d\r\n0\r\nx5" + s.substr(10); },
       LoadsAndReports},
      {"an image index that is no number", "F_Page1.inf",
       [](const std::string& s) { return s.substr(0, s.rfind("0\r\n\r\n")) + "?\r\n\r\n"; }, LoadsAndReports},
      {"a page name cut in a character", "F_Page.inf",
       [](const std::string& s) { return s.substr(0, s.find("秘") + 2); }, Loads},
      {"a blank line after the page list", "F_Page.inf", [](const std::string& s) { return s + "\r\n"; }, Loads},
      {"blank lines after the page list", "F_Page.inf", [](const std::string& s) { return s + "\n\n\n"; }, Loads},
      {"a line of a megabyte in a page file", "F_Page0.inf",
       [&](const std::string& s) { return megabyte + s; }, KeptAsItWas},
      {"a line one byte beyond the limit in a hidden page file", "H_Page0.inf",
       [&](const std::string& s) { return std::string(TStringList::MaxLineBytes + 1, 'l') + s; }, KeptAsItWas},
      {"a line at the limit in a page file", "F_Page2.inf",
       [&](const std::string& s) { return s + std::string(TStringList::MaxLineBytes, 'l') + "\r\n"; },
       LoadsAndReports},
      {"a line of a megabyte as a page name", "F_Page.inf",
       [&](const std::string& s) { return s.substr(0, s.find("ホーム")) + megabyte + s.substr(s.find("\r\n仕事")); },
       Fails},
      {"NUL bytes in a page file", "F_Page1.inf",
       [](const std::string& s) { return std::string("c\0d", 3) + s.substr(1); }, Loads},
      {"NUL bytes in the page list", "F_Page.inf",
       [](const std::string& s) { return std::string("\0\0", 2) + s; }, LoadsAndReports},
      {"a current tab beyond 32 bits", "F_Page.inf", [](const std::string& s) { return "4294967297" + s.substr(1); },
       LoadsAndReports},
      {"a width beyond 32 bits", "F_Page.inf",
       [](const std::string& s) { return s.substr(0, s.find("614")) + "99999999999" + s.substr(s.find("\r\n351")); },
       LoadsAndReports},
      {"a style beyond 32 bits", "F_State.inf",
       [](const std::string& s) { return s.substr(0, s.find("1\r\n")) + "2147483648" + s.substr(s.find("\r\nフリー")); },
       LoadsAndReports},
      {"lone CR line endings", "F_Page0.inf",
       [](std::string s) {
         std::string out;
         for (size_t i = 0; i < s.size(); ++i)
           if (!(s[i] == '\n' && i > 0 && s[i - 1] == '\r')) out += s[i];
         return out;
       },
       Loads},
      {"an empty settings file", "F_State.inf", replaced(""), LoadsAndReports},
      {"an empty page list", "F_Page.inf", replaced(""), Fails},
      {"an empty page file", "F_Page2.inf", replaced(""), Loads},
      {"an empty hidden page file", "H_Page0.inf", replaced(""), Loads},
      {"an empty desktop icon file", "F_DTI.inf", replaced(""), Loads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> files = Layout();
    files[c.file] = c.damage(files[c.file]);
    StartAndClose(files);
    if (c.outcome != Loads) {
      ExpectBackupOf(files);
    } else {
      EXPECT_TRUE(creationDialogs.empty()) << creationDialogs[0];
    }
    if (c.outcome != Fails) ExpectPagesWrittenBack(files, c.file, c.outcome == KeptAsItWas);
    if (c.outcome != Fails) {
      EXPECT_EQ(loadedTabs, 3);
      EXPECT_EQ(loadedHidden, 1);
    }
  }
}

// Random damages of the same layout, seeded so that a failure repeats: a
// byte changed, a stretch cut out, random bytes put in, the file cut short,
// a line break added or taken away.
TEST_F(DamagedFilesTest, RandomDamagesOfARealisticLayout) {
  std::mt19937 random(4242);
  const std::vector<std::string> names = {"F_State.inf", "F_Page.inf", "F_Page0.inf", "F_Page1.inf",
                                          "F_Page2.inf", "H_Page0.inf", "F_DTI.inf"};
  for (int round = 0; round < 300; ++round) {
    std::map<std::string, std::string> files = Layout();
    const std::string& name = names[random() % names.size()];
    std::string& bytes = files[name];
    const int damages = 1 + static_cast<int>(random() % 3);
    for (int d = 0; d < damages; ++d) {
      const size_t at = bytes.empty() ? 0 : random() % bytes.size();
      switch (random() % 6) {
        case 0:
          if (!bytes.empty()) bytes[at] = static_cast<char>(random() & 0xFF);
          break;
        case 1:
          bytes.erase(at, random() % 16);
          break;
        case 2:
          bytes.insert(at, RandomBytes(random, random() % 16));
          break;
        case 3:
          bytes.resize(at);
          break;
        case 4:
          bytes.insert(at, random() % 2 ? "\r" : "\n");
          break;
        default:
          if (!bytes.empty() && (bytes[at] == '\r' || bytes[at] == '\n')) bytes.erase(at, 1);
          break;
      }
    }
    SCOPED_TRACE("round " + IntToStr(round) + ", " + name);
    StartAndClose(files);
    if (!creationDialogs.empty()) {
      ExpectBackupOf(files);
    } else {
      ExpectPagesWrittenBack(files, name);
    }
    if (HasFailure()) break;
  }
}

}  // namespace
